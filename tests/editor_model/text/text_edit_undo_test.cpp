#include <gtest/gtest.h>

#include <string>

#include "editor_model/text/text_edit_undo.h"
#include "editor_model/undo.h"
#include "foundations/editdata/buffered_data.h"
#include "platform/exceptions.h"
#include "tests/editor_model/support/test_editor_text.h"

namespace scandroft {
namespace {

using test::TTextRig;

std::string Bytes(TVXEditorData& data) {
  AnsiString bytes;
  data.GetAllBytes(data.Format, bytes);
  return bytes;
}

// A text model with an undo list over single-byte text; steps are made the
// way the commands make them: a batch around changes of the data.
struct TUndoRig : TTextRig {
  TUndoBase UndoList;
  explicit TUndoRig(WideStringView text) {
    Model->Undo = &UndoList;
    Load(text, dfWin1252);
  }
  ~TUndoRig() { Model->Undo = nullptr; }
  template <typename T, typename F>
  void Step(F&& f) {
    Model->BeginUndoBatch(std::make_unique<T>(*Model));
    f();
    Model->EndUndoBatch();
  }
  std::int64_t Caret() const { return Model->Caret().Offset; }
  // Caret, or selection with the caret at its end, set without an undo step.
  void Place(std::int64_t offset) {
    Model->DisableUndo();
    Model->ClampOffset(offset);
    Model->EnableUndo();
  }
  void PlaceSelection(std::int64_t a, std::int64_t b) {
    Model->DisableUndo();
    Model->SelectOffsets(false, a, b);
    Model->ClampOffset(b);
    Model->EnableUndo();
  }
  void Type(WideStringView text) {
    Step<TVXEditorUndoTyping>([&] { Data->InsertTextAt(Caret(), text); });
  }
  void Backspace() {
    Step<TVXEditorUndoBackspace>([&] { Data->DeleteRange(Caret() - 1, Caret()); });
  }
  void Delete() {
    Step<TVXEditorUndoDelete>([&] { Data->DeleteRange(Caret(), Caret() + 1); });
  }
  void TypeOver(WideStringView text) {
    Step<TVXEditorUndoTypeOver>([&] {
      Data->DeleteRange(Caret(), Caret() + 1);
      Data->InsertTextAt(Caret(), text);
    });
  }
  std::string Newest() const {
    const TUndoItem& item = *UndoList.UndoList().back();
    return item.GetCaption() + ": " + item.GetDescription();
  }
};

TEST(TextEditUndoTest, TypingIsOneStep) {
  TUndoRig rig(u"ab");
  rig.Place(1);
  for (const char16_t* ch : {u"x", u"y", u"z"}) rig.Type(ch);
  ASSERT_EQ(rig.UndoList.UndoCount(), 1);
  EXPECT_EQ(rig.Newest(), "typing: typing \"xyz\"");
  rig.UndoList.Undo();
  EXPECT_EQ(Bytes(*rig.Data), "ab");
  EXPECT_EQ(rig.Caret(), 1);
  rig.UndoList.Redo();
  EXPECT_EQ(Bytes(*rig.Data), "axyzb");
  EXPECT_EQ(rig.Caret(), 4);
}

TEST(TextEditUndoTest, TypingOverASelection) {
  TUndoRig rig(u"abcdef");
  rig.PlaceSelection(1, 4);
  rig.Step<TVXEditorUndoTyping>([&] {
    rig.Data->DeleteRange(1, 4);
    rig.Data->InsertTextAt(1, u"X");
  });
  rig.Type(u"Y");  // merges behind the typed text
  ASSERT_EQ(rig.UndoList.UndoCount(), 1);
  EXPECT_EQ(rig.Newest(), "typing: typing \"XY\"");
  rig.UndoList.Undo();
  EXPECT_EQ(Bytes(*rig.Data), "abcdef");
  EXPECT_EQ(rig.Model->GetSelStart(), 1);
  EXPECT_EQ(rig.Model->GetSelEnd(), 4);
  rig.UndoList.Redo();
  EXPECT_EQ(Bytes(*rig.Data), "aXYef");
  EXPECT_EQ(rig.Caret(), 3);
}

// Each burst merges with its own kind at the adjacent position only.
TEST(TextEditUndoTest, BurstsMerge) {
  struct Case {
    const char* name;
    void (*run)(TUndoRig&);
    int steps;
    const char* newest;
    const char* after;
  } cases[] = {
      {"backspace twice", [](TUndoRig& r) { r.Backspace(), r.Backspace(); }, 1,
       "backspace: backspace, erasing \"de\"", "abcfgh"},
      {"delete three times", [](TUndoRig& r) { r.Delete(), r.Delete(), r.Delete(); }, 1,
       "delete: deleting \"fgh\"", "abcde"},
      {"type-over twice", [](TUndoRig& r) { r.TypeOver(u"X"), r.TypeOver(u"Y"); }, 1,
       "typing: typing \"XY\"", "abcdeXYh"},
      {"type-over, then typing", [](TUndoRig& r) { r.TypeOver(u"X"), r.Type(u"Y"); }, 1,
       "typing: typing \"XY\"", "abcdeXYgh"},
      {"typing, then type-over", [](TUndoRig& r) { r.Type(u"X"), r.TypeOver(u"Y"); }, 2,
       "typing: typing \"Y\"", "abcdeXYgh"},
      {"typing, then backspace", [](TUndoRig& r) { r.Type(u"X"), r.Backspace(); }, 2,
       "backspace: backspace, erasing \"X\"", "abcdefgh"},
      {"typing apart", [](TUndoRig& r) {
         r.Type(u"X");
         r.Place(1);
         r.Type(u"Y");
       }, 2, "typing: typing \"Y\"", "aYbcdeXfgh"},
      {"delete, caret move step, delete", [](TUndoRig& r) {
         r.Delete();
         r.Model->ClampOffset(1);
         r.Delete();
       }, 3, "delete: deleting \"b\"", "acdegh"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TUndoRig rig(u"abcdefgh");
    rig.Place(5);
    c.run(rig);
    EXPECT_EQ(Bytes(*rig.Data), c.after);
    EXPECT_EQ(rig.UndoList.UndoCount(), c.steps);
    EXPECT_EQ(rig.Newest(), c.newest);
    while (rig.UndoList.UndoCount() > 0) rig.UndoList.Undo();
    EXPECT_EQ(Bytes(*rig.Data), "abcdefgh");
    EXPECT_EQ(rig.Caret(), 5);
    while (rig.UndoList.RedoCount() > 0) rig.UndoList.Redo();
    EXPECT_EQ(Bytes(*rig.Data), c.after);
  }
}

TEST(TextEditUndoTest, DescriptionsQuoteFortyCharacters) {
  std::u16string hundred;
  for (int i = 0; i < 100; ++i) hundred += static_cast<char16_t>(u'a' + i % 26);
  TUndoRig rig(hundred + u"\u00e9");
  rig.Step<TVXEditorUndoDeleteSelection>([&] { rig.Data->DeleteRange(0, 100); });
  EXPECT_EQ(rig.Newest(), "delete selection: deleting selected text \"" +
                              WideToUtf8(hundred.substr(0, 40)) + "...\"");
  rig.Step<TVXEditorUndoDeleteLine>([&] { rig.Data->DeleteRange(0, 1); });
  EXPECT_EQ(rig.Newest(), "delete line: deleting the line \"\u00e9\"");  // whole, in UTF-8
  rig.Step<TVXEditorUndoPasteSwap>([&] { rig.Data->InsertTextAt(0, u"new"); });
  EXPECT_EQ(rig.Newest(), "swap with clipboard: swapping \"\" with clipboard text \"new\"");
  rig.Model->Undo = nullptr;
  TVXEditorUndoInsertData named(*rig.Model, "clip");
  EXPECT_EQ(named.GetCaption() + ": " + named.GetDescription(), "insert clip: inserting data from clip");
  rig.Model->Undo = &rig.UndoList;
}

// After a load the first step's undo leaves the data unmodified, a later
// one's modified; redo always modifies.
TEST(TextEditUndoTest, TheModifiedFlagFollowsTheSteps) {
  TUndoRig rig(u"abc");
  rig.Type(u"x");
  rig.Place(0);
  rig.Type(u"y");
  rig.UndoList.Undo();
  EXPECT_TRUE(rig.Data->Modified);
  rig.UndoList.Undo();
  EXPECT_FALSE(rig.Data->Modified);
  rig.UndoList.Redo();
  EXPECT_TRUE(rig.Data->Modified);
}

TEST(TextEditUndoTest, UndoPastASaveMarksTheTextModified) {
  TUndoRig rig(u"abc");
  rig.UndoList.SetSavePoint();  // loaded
  rig.Type(u"x");
  rig.UndoList.SetSavePoint();  // saved
  rig.Data->Modified = false;
  rig.UndoList.Undo();
  EXPECT_TRUE(rig.Data->Modified);  // "abc", the file holds "xabc"
  rig.UndoList.Redo();
  EXPECT_FALSE(rig.Data->Modified);
  // Typing after the save is a step of its own.
  rig.Type(u"y");
  EXPECT_EQ(rig.UndoList.UndoCount(), 2);
  rig.UndoList.Undo();
  EXPECT_FALSE(rig.Data->Modified);
  rig.UndoList.Undo();
  EXPECT_TRUE(rig.Data->Modified);
  // A new step drops the saved one from the redo list: the save point is
  // gone, and no state matches the file any more.
  rig.Type(u"z");
  rig.UndoList.Undo();
  EXPECT_EQ(Bytes(*rig.Data), "abc");
  EXPECT_TRUE(rig.Data->Modified);
}

// A move deletes bytes and inserts the same object again: both records
// hold one data object, freed once.
TEST(TextEditUndoTest, ARecordCanShareItsData) {
  TUndoRig rig(u"abcdef");
  rig.Step<TVXEditorUndoMoveSelection>([&] {
    rig.Model->MovingSelection = true;
    rig.Data->DeleteRange(0, 2);
    ASSERT_TRUE(rig.Model->MovedData);
    rig.Data->InsertDataCopyAt(2, *rig.Model->MovedData);
    rig.Model->UndoBatch()->ShareLastChangeWith(0);
    rig.Model->MovedData.reset();
  });
  EXPECT_EQ(Bytes(*rig.Data), "cdabef");
  auto& item = dynamic_cast<TVXEditorUndoEdit&>(*rig.UndoList.UndoList().back());
  ASSERT_EQ(item.Changes().size(), 2u);
  EXPECT_TRUE(item.Changes()[1].Shared());
  EXPECT_EQ(item.Changes()[0].Data, item.Changes()[1].Data);
  rig.UndoList.Undo();
  EXPECT_EQ(Bytes(*rig.Data), "abcdef");
  rig.UndoList.Redo();
  EXPECT_EQ(Bytes(*rig.Data), "cdabef");
}

// Data whose insertions fail from the FailAt-th on.
class TFailingData final : public TVXEditorDataBuffered {
 public:
  int FailAt = 0;  // 0: never
  void InsertData(TVXDataCursor& cursor, std::unique_ptr<TVXEditorData>& source) override {
    if (FailAt > 0 && --FailAt == 0) throw EStreamError("disk gone");
    TVXEditorDataBuffered::InsertData(cursor, source);
  }
};

std::unique_ptr<TVXEditorData> Text(WideStringView text) {
  return TVXEditorDataBuffered::CreateFromText(text, dfWin1252);
}

TEST(TextEditUndoTest, InsertingDataIsOneStep) {
  TUndoRig rig(u"ab\ncd");
  TTextCaretPos pos = rig.At(2);
  rig.Model->SetCaretColumn(pos, 4, true, true, false);
  rig.Model->DisableUndo();
  rig.Model->SetCaret(pos);
  rig.Model->EnableUndo();
  ASSERT_EQ(rig.Model->Caret().VirtualColumns, 2);
  auto data = Text(u"XY");
  rig.Model->InsertData(data, "clipboard");
  EXPECT_EQ(Bytes(*rig.Data), "ab  XY\ncd");
  EXPECT_EQ(rig.Caret(), 6);
  ASSERT_EQ(rig.UndoList.UndoCount(), 1);
  EXPECT_EQ(rig.Newest(), "insert clipboard: inserting data from clipboard");
  rig.UndoList.Undo();
  EXPECT_EQ(Bytes(*rig.Data), "ab\ncd");

  // A copy at a position, selected.
  auto copy = Text(u"12");
  rig.Model->InsertDataAt(rig.At(4), copy, true, false, true);
  EXPECT_TRUE(copy);  // the caller keeps its object
  EXPECT_EQ(Bytes(*rig.Data), "ab\nc12d");
  EXPECT_EQ(rig.Model->GetSelStart(), 4);
  EXPECT_EQ(rig.Model->GetSelEnd(), 6);
  EXPECT_EQ(rig.Newest(), "drag-and-drop: dragging and dropping \"12\"");

  // A read-only model inserts nothing and leaves the object to the caller.
  rig.Data->ReadOnly = true;
  rig.Model->InsertFile(copy, "f.txt");
  EXPECT_TRUE(copy);
  EXPECT_EQ(Bytes(*rig.Data), "ab\nc12d");
}

// A failed insertion closes the view update and the batch: what it changed
// before the error is one undoable step.
TEST(TextEditUndoTest, AFailedInsertionClosesTheStep) {
  TUndoRig rig(u"");
  auto failing = std::make_unique<TFailingData>();
  failing->Format = dfWin1252;
  failing->SetupDataFormat();
  failing->InsertTextAt(0, u"ab\ncd");
  failing->Modified = false;
  failing->FailAt = 2;  // the spaces go in, the data does not
  rig.Model->SetData(failing.get());
  rig.Data = std::move(failing);
  TTextCaretPos pos = rig.At(2);
  rig.Model->SetCaretColumn(pos, 3, true, true, false);
  rig.Model->DisableUndo();
  rig.Model->SetCaret(pos);
  rig.Model->EnableUndo();
  auto data = Text(u"XY");
  EXPECT_THROW(rig.Model->InsertFile(data, "f.txt"), EStreamError);
  EXPECT_EQ(rig.Model->UpdateCount(), 0);
  EXPECT_EQ(rig.Model->UndoBatch(), nullptr);
  EXPECT_EQ(Bytes(*rig.Data), "ab \ncd");
  ASSERT_EQ(rig.UndoList.UndoCount(), 1);
  EXPECT_EQ(rig.Newest(), "insert file: inserting file f.txt");
  rig.UndoList.Undo();
  EXPECT_EQ(Bytes(*rig.Data), "ab\ncd");
}

}  // namespace
}  // namespace scandroft

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "editor_model/code_units.h"
#include "editor_model/text/text_edit_undo.h"
#include "editor_model/undo.h"
#include "foundations/editdata/buffered_data.h"
#include "tests/editor_model/support/test_editor_text.h"

namespace scandroft {
namespace {

using test::NaiveParagraphs;
using test::RecordsText;
using test::TableText;
using test::TCountingData;
using test::TTextRig;
using test::UnitBytes;

std::string Bytes(TVXEditorData& data) {
  AnsiString bytes;
  data.GetAllBytes(data.Format, bytes);
  return bytes;
}

std::string Encoded(WideStringView text, TVXDataFormat format) {
  return Bytes(*TVXEditorDataBuffered::CreateFromText(text, format));
}

std::int64_t ByteOffset(WideStringView text, std::size_t units, TVXDataFormat format) {
  std::int64_t bytes = 0;
  for (std::size_t i = 0; i < units; ++i) bytes += UnitBytes(text[i], format);
  return bytes;
}

// The paragraph table equals a recount of the text, the line table a
// fresh model's over the same bytes.
void ExpectTablesFresh(TTextRig& rig, WideStringView text, TVXDataFormat format) {
  TVXBreakCounts counts;
  EXPECT_EQ(TableText(rig.Model->Paragraphs()), RecordsText(NaiveParagraphs(text, format, counts)));
  TTextRig fresh;
  fresh.Model->SetWordWrap(rig.Model->WordWrap(), rig.Model->WordWrapIndent());
  fresh.LoadBytes(Bytes(*rig.Data), format);
  EXPECT_EQ(TableText(rig.Model->Lines()), TableText(fresh.Model->Lines()));
}

// A text model with an undo list, over text in format.
struct TUndoRig : TTextRig {
  TUndoBase UndoList;
  TUndoRig(WideStringView text, TVXDataFormat format) {
    Model->Undo = &UndoList;
    Load(text, format);
  }
  ~TUndoRig() { Model->Undo = nullptr; }
  // One step of class T around f.
  template <typename T, typename F>
  void Step(F&& f) {
    Model->BeginUndoBatch(std::make_unique<T>(*Model));
    f();
    Model->EndUndoBatch();
  }
  void Type(std::int64_t offset, WideStringView text) {
    Step<TVXEditorUndoTyping>([&] { Data->InsertTextAt(offset, text); });
  }
};

// Random inserts and deletes, each one undo step, at once or inside a
// command level, mirrored on a string: bytes and tables stay right after
// every step; undoing all gives back the start unmodified, redoing all the end.
TEST(TextChangesTest, RandomEditsKeepTablesAndUndoExact) {
  static const std::u16string kPieces[] = {u"\r", u"\n", u"\r\n", u"a", u"b ", u"\u00e9",
                                           u"\u20ac", u"\f", u"\U0001F600"};
  std::mt19937 random(32);
  for (TVXDataFormat format : {dfUTF8, dfUTF16LE, dfWin1252}) {
    int pieces = format == dfWin1252 ? 8 : 9;
    for (int wrap : {0, 3}) {
      SCOPED_TRACE(std::string(DataFormatNames[format]) + " wrap " + std::to_string(wrap));
      auto piece = [&] { return kPieces[random() % pieces]; };
      std::u16string text;
      for (int i = 0; i < 12; ++i) text += piece();
      TUndoRig rig(text, format);
      rig.Model->SetWordWrap(wrap, 0);
      const std::string startBytes = Bytes(*rig.Data);
      // A unit index that does not split a surrogate pair.
      auto boundary = [&](std::size_t i) {
        if (i > 0 && i < text.size() && IsLowSurrogate(text[i])) --i;
        return i;
      };
      for (int step = 0; step < 80; ++step) {
        SCOPED_TRACE("step " + std::to_string(step));
        bool inCommand = random() % 3 == 0;
        int edits = inCommand ? 1 + static_cast<int>(random() % 4) : 1;
        rig.Step<TVXEditorUndoPaste>([&] {
          if (inCommand) rig.Model->BeginCommand(true);
          for (int e = 0; e < edits; ++e) {
            std::size_t at = boundary(random() % (text.size() + 1));
            if (random() % 2 == 0 || text.empty()) {
              std::u16string add = piece();
              rig.Data->InsertTextAt(ByteOffset(text, at, format), add);
              text.insert(at, add);
            } else {
              std::size_t end = boundary(std::min(text.size(), at + 1 + random() % 4));
              if (end == at) continue;
              rig.Data->DeleteRange(ByteOffset(text, at, format), ByteOffset(text, end, format));
              text.erase(at, end - at);
            }
          }
          if (inCommand) rig.Model->EndCommand(random() % 4 == 0, false);
        });
        ASSERT_EQ(Bytes(*rig.Data), Encoded(text, format));
        ExpectTablesFresh(rig, text, format);
        ASSERT_LE(rig.Model->Caret().Offset, rig.Data->Size);
        if (::testing::Test::HasFailure()) return;
      }
      const std::string endBytes = Bytes(*rig.Data);
      while (rig.UndoList.UndoCount() > 0) rig.UndoList.Undo();
      EXPECT_EQ(Bytes(*rig.Data), startBytes);
      EXPECT_FALSE(rig.Data->Modified);
      while (rig.UndoList.RedoCount() > 0) rig.UndoList.Redo();
      EXPECT_EQ(Bytes(*rig.Data), endBytes);
      EXPECT_TRUE(rig.Data->Modified);
      ExpectTablesFresh(rig, text, format);
    }
  }
}

// 1,000 replacements in one command level: the tables equal a fresh scan,
// and the follow-up reads about the region between the first and the last.
TEST(TextChangesTest, ACommandRescansOnlyItsRegion) {
  std::u16string line = u"the quick brown fox jumps over the lazy dog\r\n";  // 45 units
  std::u16string text;
  for (int i = 0; i < 20000; ++i) text += line;
  TTextRig rig;
  auto data = std::make_unique<TCountingData>();
  data->Format = dfUTF8;
  data->SetupDataFormat();
  data->InsertTextAt(0, text);
  data->Modified = false;
  TCountingData& counting = *data;
  rig.Model->SetData(data.get());
  rig.Data = std::move(data);
  const std::int64_t first = 300000, spacing = 200;
  rig.Model->BeginCommand(true);
  for (int i = 0; i < 1000; ++i) {
    std::int64_t at = first + i * spacing;  // inside text or at a break alike
    rig.Data->DeleteRange(at, at + 3);
    rig.Data->InsertTextAt(at, u"\nxyz\r");
    text.replace(at, 3, u"\nxyz\r");
  }
  counting.Lent = 0;
  rig.Model->EndCommand(false, false);
  ExpectTablesFresh(rig, text, dfUTF8);
  const std::int64_t region = 1000 * spacing;
  // Spans may reach to the ends of the blocks holding the region.
  EXPECT_LT(counting.Lent.load(), region + 2 * 65536 + 4096) << "of " << rig.Data->Size;
}

// Keys typed into a line of 4 MB, and a break put in and taken out there:
// the tables read what lies around each edit, not the line whole.
TEST(TextChangesTest, AnEditInALongLineReadsOnlyAroundIt) {
  std::u16string text(4 << 20, u'a');
  text += u"\nend";
  TTextRig rig;
  auto data = std::make_unique<TCountingData>();
  data->Format = dfUTF8;
  data->SetupDataFormat();
  data->InsertTextAt(0, text);
  data->Modified = false;
  TCountingData& counting = *data;
  rig.Model->SetData(data.get());
  rig.Data = std::move(data);
  const std::int64_t at = 3 << 20;
  struct TEdit {
    bool Insert;
    std::int64_t Offset;
    std::u16string Text;
  } const edits[] = {{true, at, u"x"},      {true, at, u"\r"},      {true, at + 1, u"\n"},
                     {false, at + 1, u"\n"}, {false, at, u"\r"}, {false, at, u"x"}};
  for (const TEdit& edit : edits) {
    SCOPED_TRACE(std::string(edit.Insert ? "insert " : "delete ") +
                 std::to_string(int(edit.Text[0])) + " at " + std::to_string(edit.Offset));
    counting.Lent = 0;
    const auto where = static_cast<std::size_t>(edit.Offset);
    if (edit.Insert) {
      rig.Data->InsertTextAt(edit.Offset, edit.Text);
      text.insert(where, edit.Text);
    } else {
      rig.Data->DeleteRange(edit.Offset, edit.Offset + static_cast<std::int64_t>(edit.Text.size()));
      text.erase(where, edit.Text.size());
    }
    EXPECT_LT(counting.Lent.load(), 4 * 65536) << "of " << rig.Data->Size;
    ExpectTablesFresh(rig, text, dfUTF8);
  }
}

struct TEditCase {
  const char* name;
  std::u16string text;
  std::int64_t caret, selStart, selEnd;
  bool moveCaretOnInsert;
  bool insert;  // else delete
  std::int64_t at, size;  // size: bytes deleted, or the inserted text's
  std::u16string inserted;
  std::int64_t caretAfter, selStartAfter, selEndAfter;
};

// Where caret and selection go at an insertion or deletion, handled at once
// and inside a command.
TEST(TextChangesTest, PositionsFollowEdits) {
  const TEditCase cases[] = {
      {"typing at the caret", u"abcdef", 2, 2, 2, true, true, 2, 0, u"xy", 4, 4, 4},
      {"caret at a selection's end stays", u"abcdef", 4, 1, 4, false, true, 4, 0, u"x", 4, 1, 4},
      {"at a selection's start it moves", u"abcdef", 0, 1, 4, true, true, 1, 0, u"x", 0, 2, 5},
      {"at its end it does not grow", u"abcdef", 0, 1, 4, true, true, 4, 0, u"x", 0, 1, 4},
      {"a deletion holding the caret", u"abcdef", 3, 3, 3, true, false, 1, 4, u"", 1, 1, 1},
      {"a deletion before the selection", u"abcdef", 5, 3, 5, true, false, 0, 2, u"", 3, 1, 3},
  };
  for (bool inCommand : {false, true}) {
    for (const TEditCase& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (inCommand ? " in a command" : ""));
      TTextRig rig;
      rig.Load(c.text, dfWin1252);
      rig.Model->SelectOffsets(false, c.selStart, c.selEnd);
      rig.Model->ClampOffset(c.caret);
      rig.Model->MoveCaretOnInsert = c.moveCaretOnInsert;
      if (inCommand) rig.Model->BeginCommand(true);
      if (c.insert)
        rig.Data->InsertTextAt(c.at, c.inserted);
      else
        rig.Data->DeleteRange(c.at, c.at + c.size);
      if (inCommand) rig.Model->EndCommand(false, false);
      EXPECT_EQ(rig.Model->Caret().Offset, c.caretAfter);
      EXPECT_EQ(rig.Model->GetSelStart(), c.selStartAfter);
      EXPECT_EQ(rig.Model->GetSelEnd(), c.selEndAfter);
      EXPECT_EQ(rig.Model->Caret().Column, c.caretAfter);  // one line of single bytes
    }
  }
}

// Breaks brought together or split by an edit outside a command: the
// tables read the data as it now stands (no phantom lines).
TEST(TextChangesTest, BreaksAroundAnEditAreReadAgain) {
  struct Case {
    const char* name;
    std::u16string text;
    bool insert;
    std::int64_t at;  // in units
    std::u16string inserted;
    std::int64_t deleted;  // units
  } cases[] = {
      {"x deleted from CR x LF", u"a\rx\nb", false, 2, u"", 1},
      {"text put between CR and LF", u"a\r\nb", true, 2, u"x", 0},
      {"LF behind a trailing CR", u"ab\r", true, 3, u"\n", 0},
      {"CR before an LF", u"ab\ncd", true, 2, u"\r", 0},
      {"LF deleted from CR LF", u"a\r\nb", false, 2, u"", 1},
      {"CR LF split by a deletion of both halves' neighbours", u"\r\r\n\n", false, 1, u"", 2},
  };
  for (TVXDataFormat format : {dfUTF8, dfUTF16LE}) {
    for (int wrap : {0, 1}) {
      for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " in " + std::string(DataFormatNames[format]) + " wrap " +
                     std::to_string(wrap));
        TTextRig rig;
        rig.Model->SetWordWrap(wrap, 0);
        rig.Load(c.text, format);
        std::u16string text = c.text;
        std::int64_t at = ByteOffset(text, c.at, format);
        if (c.insert) {
          rig.Data->InsertTextAt(at, c.inserted);
          text.insert(c.at, c.inserted);
        } else {
          rig.Data->DeleteRange(at, ByteOffset(text, c.at + c.deleted, format));
          text.erase(c.at, c.deleted);
        }
        ExpectTablesFresh(rig, text, format);
      }
    }
  }
}

TEST(TextChangesTest, DeletingEverythingResetsTheModel) {
  TTextRig rig;
  rig.Load(u"ab\ncd", dfWin1252);
  rig.Model->ClampOffset(4);
  rig.Data->DeleteRange(0, 5);
  EXPECT_EQ(TableText(rig.Model->Paragraphs()), "0/0 0/0");
  EXPECT_EQ(rig.Model->Caret().Offset, 0);
  EXPECT_EQ(rig.Model->Caret().Line, 0);
  // And an insertion into empty data is the whole text.
  rig.Data->InsertTextAt(0, u"x\ny");
  EXPECT_EQ(TableText(rig.Model->Paragraphs()), "0/0 2/2 3/0");
  EXPECT_EQ(rig.Model->Caret().Offset, 3);
}

TEST(TextChangesTest, ADeletionInACommandMovesTheSearchRange) {
  TTextRig rig;
  rig.Load(u"0123456789", dfWin1252);
  TTextSelectionRange range;
  range.Start = rig.At(4);
  range.End = rig.At(8);
  rig.Model->SetSearchRange(range);
  rig.Model->SearchStart = 6;
  rig.Model->BeginCommand(true);
  rig.Data->DeleteRange(1, 3);
  rig.Data->DeleteRange(4, 7);  // 5 to 9 before: the range's end falls inside
  rig.Model->EndCommand(false, false);
  EXPECT_EQ(rig.Model->SearchRange().Start.Offset, 2);
  EXPECT_EQ(rig.Model->SearchRange().End.Offset, 4);
  EXPECT_EQ(rig.Model->SearchStart, 4);
  EXPECT_EQ(rig.Model->SearchRange().End.Column, 4);
}

// Data that notes reads of text reaching past its end.
class TEndCheckedData final : public TVXEditorDataBuffered {
 public:
  int ReadsPastEnd = 0;
  void GetText(const TVXDataCursor& cursor, WideString& text, std::int64_t endPos) override {
    if (endPos > Size) {
      ++ReadsPastEnd;
      endPos = Size;
    }
    TVXEditorDataBuffered::GetText(cursor, text, endPos);
  }
};

// Edits a command level defers leave the tables at the old offsets until
// the level ends: nothing paints from them before (the old records of the
// last lines shown lie past the end of the text).
TEST(TextChangesTest, DeferredEditsPaintOnlyAfterTheFollowUp) {
  std::u16string text;
  for (int i = 10; i < 40; ++i) {
    const std::string line = "line" + std::to_string(i) + "\n";
    text.append(line.begin(), line.end());
  }
  TTextRig rig;
  auto data = std::make_unique<TEndCheckedData>();
  data->Format = dfWin1252;
  data->SetupDataFormat();
  data->InsertTextAt(0, text);
  TEndCheckedData& checked = *data;
  rig.Model->SetData(data.get());
  rig.Data = std::move(data);
  rig.Model->ClampOffset(rig.Data->Size);
  rig.Model->BeginCommand(false);
  rig.Model->SelectOffsets(false, 7 * 26, 7 * 28);
  rig.Model->DeleteSelection();
  rig.Model->EndCommand(true, false);
  EXPECT_EQ(checked.ReadsPastEnd, 0);
  text.erase(7 * 26, 14);
  ExpectTablesFresh(rig, text, dfWin1252);
}

// A change that no undo step records leaves no older step to replay at
// shifted offsets.
TEST(TextChangesTest, AChangeOutsideABatchClearsTheUndoLists) {
  TUndoRig rig(u"abc", dfWin1252);
  rig.Type(0, u"x");
  ASSERT_EQ(rig.UndoList.UndoCount(), 1);
  EXPECT_DEBUG_DEATH(rig.Data->InsertTextAt(0, u"y"), "outside an undo batch");
#ifdef NDEBUG
  EXPECT_EQ(rig.UndoList.UndoCount(), 0);
  EXPECT_EQ(Bytes(*rig.Data), "yxabc");
#endif
}

}  // namespace
}  // namespace scandroft

/*
 * Drives the file and string editor controls against a test host and checks the data, the current
 * model and the saved bytes afterwards. Most tests build a rig that loads bytes into a control,
 * act through the control, and then look at the model behind it. A switch between text, hex and
 * syntax hex puts another model behind the same data, so much of the checking is about what
 * survives it: text, encoding, settings and links to borrowed objects. The undo list, parser and
 * carets belong to the tests, which destroy them before or after the control to check that neither
 * side keeps a dead pointer. The rest covers byte offsets, which snap to whole characters, and the
 * keys that a control may type, pass on or refuse.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "editor_controls/control/editor_control.h"
#include "editor_controls/control/hex_editor_control.h"
#include "editor_controls/syntax/editor_syntax.h"
#include "editor_controls/hex/editor_hex.h"
#include "editor_controls/hex/editor_hex_syntax.h"
#include "editor_model/caret.h"
#include "editor_model/text/editor_text.h"
#include "editor_model/undo.h"
#include "foundations/editdata/editor_file.h"
#include "foundations/editdata/wide_string_data.h"
#include "platform/streams.h"
#include "tests/editor_controls/support/toy_parsers.h"
#include "tests/editor_model/support/recording_canvas.h"
#include "tests/editor_model/support/test_view_host.h"
#include "tests/support/file_io.h"
#include "tests/support/temp_dir.h"

namespace scandroft {
namespace {

using test::TRecordingCanvas;
using test::TTestViewHost;
using test::TWordParser;

// A file control over bytes in a format, with an undo list, sized as a
// window of 400 x 300.
struct TFileRig {
  // The control must have its size and its bytes before a test acts on it. The undo list is
  // attached last, after the load.
  explicit TFileRig(const std::string& bytes = "", TVXDataFormat format = dfUTF8) {
    Control = TVXCustomEditorControl::New<TVXFileEditorControl>(Host);
    Control->Resized(Host.Size.Width, Host.Size.Height);
    Load(bytes, format);
    Control->SetUndo(&UndoList);
  }
  // The control borrows the host and the undo list, so it is destroyed here while both are still
  // alive.
  ~TFileRig() { Control.reset(); }

  // Writing leaves the stream's position at its end, so it is moved back to the start; without
  // that there would be nothing left to read.
  void Load(const std::string& bytes, TVXDataFormat format) {
    TMemoryStream stream;
    stream.Write(bytes.data(), bytes.size());
    stream.Seek(0, TSeekOrigin::soBeginning);
    Control->FileData().LoadFromStream(stream, format);
  }
  // Asks for the bytes in the format the data already has, so a UTF-16 file comes back as UTF-16
  // and can be compared directly with what was passed to Load.
  std::string Bytes() {
    AnsiString bytes;
    Control->FileData().GetAllBytes(Control->FileData().Format, bytes);
    return bytes;
  }
  // Null when the current model is of another kind, which the tests use to tell the models apart.
  // Fetch it again after a switch to or from hex: the control then has a different model object,
  // and an earlier pointer no longer names it.
  TVXEditorText* Text() { return dynamic_cast<TVXEditorText*>(Control->Model()); }
  // Matches the syntax hex model as well, since that derives from this class. Telling the plain
  // hex model apart takes a second cast to TVXEditorHexSyntax.
  TVXEditorHex* Hex() { return dynamic_cast<TVXEditorHex*>(Control->Model()); }
  // Text and hex models are both linear editors, so the offset tests can ask either one for its
  // selection and caret in the same way.
  TVXLinearEditor& Linear() { return *dynamic_cast<TVXLinearEditor*>(Control->Model()); }

  // Declared ahead of Control, so the host and the undo list are built before the control that
  // uses them.
  TTestViewHost Host;
  TUndoBase UndoList;
  std::unique_ptr<TVXFileEditorControl> Control;
};

// ---- Construction ----

// A file edited in the control and saved keeps the byte-order mark it was
// loaded with, under its own name and under a new one; a file without a
// mark gains none. The text model and the hex model save alike.
TEST(EditorControlTest, SavingKeepsTheLoadedByteOrderMark) {
  struct {
    const char* Name;
    // The literals are split after the mark because a hex escape takes in every hex digit that
    // follows: "\xBFab" would be one escape. The UTF-16 entries pass a length because they contain
    // zero bytes, at which a plain C string would end.
    std::string Bytes;
    std::string Saved;  // "x" typed at the start
  } cases[] = {
      {"UTF-8 with a mark", "\xEF\xBB\xBF" "ab\n", "\xEF\xBB\xBF" "xab\n"},
      {"UTF-8 without one", "ab\n", "xab\n"},
      {"UTF-16 LE with a mark", std::string("\xFF\xFE" "a\0b\0", 6),
       std::string("\xFF\xFE" "x\0a\0b\0", 8)},
      {"UTF-16 BE with a mark", std::string("\xFE\xFF\0a\0b", 6),
       std::string("\xFE\xFF\0x\0a\0b", 8)},
  };
  for (const auto& c : cases) {
    for (const bool hex : {false, true}) {
      SCOPED_TRACE(testing::Message() << c.Name << (hex ? ", hex" : ", text"));
      test::TTempDir dir;
      const std::string path = dir.Write("f.txt", c.Bytes);
      TFileRig rig;
      // dfUTF8 is passed for the UTF-16 files too. They are still expected to be saved as UTF-16,
      // so the mark in the file has to win over this argument.
      rig.Control->FileData().LoadFromFile(path, {}, dfUTF8);
      rig.Control->SetHexEditor(hex);
      // Both branches insert at the start of the text, which lies behind the mark: offset 0 of the
      // data does not count the mark's bytes. In UTF-16 the x adds two bytes, so 6 bytes on disk
      // become 8.
      if (hex)
        rig.Control->FileData().InsertTextAt(0, u"x");  // in the file's format
      else
        rig.Text()->InsertString(u"x");
      rig.Control->SaveFile();
      EXPECT_EQ(test::ReadFile(path), c.Saved);
      rig.Control->SaveFileAs(dir / "g.txt");
      EXPECT_EQ(test::ReadFile(dir / "g.txt"), c.Saved);
      // Read again, the text is whole.
      TFileRig again;
      again.Control->FileData().LoadFromFile(dir / "g.txt", {}, dfUTF8);
      EXPECT_EQ(again.Bytes(), rig.Bytes());
      EXPECT_EQ(again.Control->FileData().Format, rig.Control->FileData().Format);
    }
  }
}

TEST(EditorControlTest, ControlsStartWithTheirDefaultsAndModels) {
  TTestViewHost host;
  auto file = TVXCustomEditorControl::New<TVXFileEditorControl>(host);
  auto text = TVXCustomEditorControl::New<TVXStringEditorControl>(host);
  // The two controls have different types, so they are cast to their common base to run through
  // one set of checks.
  for (TVXCustomEditorControl* control : {static_cast<TVXCustomEditorControl*>(file.get()),
                                          static_cast<TVXCustomEditorControl*>(text.get())}) {
    SCOPED_TRACE(control == file.get() ? "file" : "string");
    EXPECT_TRUE(control->AllowTypeOver());
    EXPECT_TRUE(control->AllowPageBreak());
    EXPECT_FALSE(control->MatchBrackets());
    EXPECT_EQ(control->NumberLines(), numNone);
    EXPECT_EQ(control->NumberLinesOffset(), 1);
    EXPECT_EQ(control->Options(), editUseTabChars | editCtrlScroll);
    EXPECT_FALSE(control->ShowParaMarkers());
    EXPECT_FALSE(control->ShowSpaces());
    EXPECT_EQ(control->SyntaxParser(), nullptr);
    EXPECT_EQ(control->Undo(), nullptr);
    EXPECT_EQ(control->WordWrap(), 0);
    EXPECT_EQ(control->WordWrapIndent(), 0);
    EXPECT_EQ(control->TabSize(), 8);
    EXPECT_TRUE(control->WantTabs);
    EXPECT_TRUE(control->WantReturns);
    EXPECT_FALSE(control->ReadOnly());
    EXPECT_EQ(control->ActiveLineColor, 0xF0CAA6u);
    // The file control and the string control both start with a model built on this class, before
    // anything has been loaded or set.
    auto* model = dynamic_cast<TVXEditorSyntax*>(control->Model());
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(model->Options(), editUseTabChars | editCtrlScroll);
    // The model works on the control's own data object, not on a copy, which is why edits made
    // through the model show up in the control.
    EXPECT_EQ(model->Data(), control->GetData());
    EXPECT_EQ(control->GetData()->Size, 0);
  }
  EXPECT_FALSE(file->HexEditor());
  EXPECT_FALSE(file->UseSyntaxHex());
  EXPECT_NE(dynamic_cast<TVXEditorFile*>(file->GetData()), nullptr);
  EXPECT_NE(dynamic_cast<TVXEditorDataWideString*>(text->GetData()), nullptr);
}

TEST(EditorControlTest, TheStringControlsTextIsItsData) {
  TTestViewHost host;
  auto control = TVXCustomEditorControl::New<TVXStringEditorControl>(host);
  control->SetText(u"a.*b\r\nc");
  EXPECT_EQ(control->Text(), u"a.*b\r\nc");
  auto& model = dynamic_cast<TVXEditorText&>(*control->Model());
  // CR LF is one line break, so these seven UTF-16 units make two lines and not three.
  EXPECT_EQ(model.LineCount(), 2);
  control->SelectOffsets(false, 0, 8);
  model.InsertString(u"x");
  EXPECT_EQ(control->Text(), u"x\r\nc");  // offsets count bytes: 8 is behind "b"
}

// ---- Settings across a switch to hex and back ----

struct TSettingCase {
  const char* Name;
  // Applies the setting through the control, whichever model is current. In the hex runs that
  // model may have no place for it.
  std::function<void(TVXFileEditorControl&, TSyntaxParser&)> Set;
  // Asks the text model that is in place after the switch back, not the control, so a value that
  // the control merely remembered does not pass.
  std::function<bool(TVXEditorSyntax&, TSyntaxParser&)> Reached;
};

// Each row sets a value that differs from the control's default, for example a tab size of 3 where
// the default is 8. A new text model that was not given the setting would show the default and
// fail. The table is built once, on the first call.
const std::vector<TSettingCase>& SettingCases() {
  static const std::vector<TSettingCase> cases = {
      {"AllowPageBreak", [](auto& c, auto&) { c.SetAllowPageBreak(false); },
       [](auto& m, auto&) { return !m.AllowPageBreak; }},
      {"MatchBrackets", [](auto& c, auto&) { c.SetMatchBrackets(true); },
       [](auto& m, auto&) { return m.MatchBrackets(); }},
      {"NumberLines", [](auto& c, auto&) { c.SetNumberLines(numParas); },
       [](auto& m, auto&) { return m.NumberLines() == numParas; }},
      {"NumberLinesOffset", [](auto& c, auto&) { c.SetNumberLinesOffset(0); },
       [](auto& m, auto&) { return m.NumberLinesOffset == 0; }},
      {"Options", [](auto& c, auto&) { c.SetOptions(editAutoIndent | editSmartTabs); },
       [](auto& m, auto&) { return m.Options() == (editAutoIndent | editSmartTabs); }},
      {"ShowParaMarkers", [](auto& c, auto&) { c.SetShowParaMarkers(true); },
       [](auto& m, auto&) { return m.ShowParaMarkers; }},
      {"ShowSpaces", [](auto& c, auto&) { c.SetShowSpaces(true); },
       [](auto& m, auto&) { return m.ShowSpaces(); }},
      {"TabSize", [](auto& c, auto&) { c.SetTabSize(3); },
       [](auto& m, auto&) { return m.TabSize() == 3; }},
      {"WordWrap", [](auto& c, auto&) { c.SetWordWrap(-1); c.SetWordWrapIndent(2); },
       [](auto& m, auto&) { return m.WordWrap() == -1 && m.WordWrapIndent() == 2; }},
      {"SyntaxParser", [](auto& c, auto& p) { c.SetSyntaxParser(&p); },
       [](auto& m, auto& p) { return m.SyntaxParser() == &p && m.SyntaxData(); }},
      {"ReadOnly", [](auto& c, auto&) { c.SetReadOnly(true); },
       [](auto& m, auto&) { return m.ReadOnly; }},
  };
  return cases;
}

TEST(EditorControlTest, TextToHexAndBackKeepsTextEncodingAndEverySetting) {
  static const char kText[] = "a\0\t\0b\0 \0\r\0\n\0=\xd8\0\xde";  // a, tab, b, space, CR LF, a pair
  // sizeof counts the literal's closing zero, so one is taken off: 17 - 1 = 16 bytes, or eight
  // UTF-16 units. Without the length the string would end after "a".
  const std::string bytes(kText, sizeof kText - 1);
  for (const TSettingCase& c : SettingCases()) {
    for (bool whileHex : {false, true}) {
      SCOPED_TRACE(std::string(c.Name) + (whileHex ? " set while hex" : " set as text"));
      TFileRig rig(bytes, dfUTF16LE);
      TWordParser parser;
      // Gives the undo list an entry, so that finding it empty after the switch means something.
      // It has to come before the setting is applied, because one row makes the control read-only.
      rig.Text()->InsertString(u"x");
      ASSERT_GT(rig.UndoList.UndoCount(), 0);
      if (!whileHex) c.Set(*rig.Control, parser);
      rig.Control->SetHexEditor(true);
      ASSERT_NE(rig.Hex(), nullptr);
      EXPECT_TRUE(rig.Control->HexEditor());
      // The switch empties the undo list but keeps it: the new model is linked to the same list,
      // as the next check shows.
      EXPECT_EQ(rig.UndoList.UndoCount(), 0);
      EXPECT_EQ(rig.Hex()->Undo, &rig.UndoList);
      if (whileHex) c.Set(*rig.Control, parser);
      rig.Control->SetHexEditor(false);
      auto* model = dynamic_cast<TVXEditorSyntax*>(rig.Control->Model());
      ASSERT_NE(model, nullptr);
      EXPECT_TRUE(c.Reached(*model, parser));
      EXPECT_EQ(rig.UndoList.UndoCount(), 0);
      EXPECT_EQ(rig.UndoList.RedoCount(), 0);
      EXPECT_EQ(model->Undo, &rig.UndoList);
      EXPECT_EQ(rig.Control->FileData().Format, dfUTF16LE);
      // Eighteen bytes: the typed x in UTF-16, then the original sixteen. Tab, CR LF and the
      // surrogate pair must come through both switches unchanged.
      EXPECT_EQ(rig.Bytes(), std::string("x\0", 2) + bytes);
      EXPECT_EQ(model->Data(), &rig.Control->FileData());
      // The parser is declared after the rig and so dies before it. The control lets go of it here
      // while it is still alive.
      rig.Control->SetSyntaxParser(nullptr);
    }
  }
}

TEST(EditorControlTest, ASettingTheHexModelLacksWaitsInTheControl) {
  TFileRig rig("abc");
  rig.Control->SetHexEditor(true);
  rig.Control->SetShowSpaces(true);
  rig.Control->SetTabSize(2);
  // These two getters answer from the values the control keeps. SyntaxParser below behaves
  // differently and returns null while the plain hex model is in place.
  EXPECT_TRUE(rig.Control->ShowSpaces());
  EXPECT_EQ(rig.Control->TabSize(), 2);
  EXPECT_NE(rig.Hex(), nullptr);
  // The hex model shows no parser, though the control keeps one.
  TWordParser parser;
  rig.Control->SetSyntaxParser(&parser);
  EXPECT_EQ(rig.Control->SyntaxParser(), nullptr);
  rig.Control->SetHexEditor(false);
  EXPECT_EQ(rig.Control->SyntaxParser(), &parser);
}

TEST(EditorControlTest, BetweenTheHexModelsCaretAndSelectionStay) {
  TFileRig rig("0123456789abcdefghij");
  TWordParser parser;
  rig.Control->SetSyntaxParser(&parser);
  rig.Control->SetHexEditor(true);
  // Puts an entry in the undo list, so the later check for an empty list can fail. It also makes
  // the data 21 bytes long.
  rig.Hex()->InsertString(u"z");
  rig.Hex()->SetCaret(THexCaretPos(13, false, false));
  rig.Hex()->SetSelection(THexSelectionRange(5, 13));
  ASSERT_GT(rig.UndoList.UndoCount(), 0);
  // Takes the base hex class, so the same checks serve the syntax hex model and the plain one.
  auto expectKept = [&](const TVXEditorHex& hex) {
    EXPECT_EQ(hex.Caret().Offset, 13);
    EXPECT_FALSE(hex.Caret().InHex);
    EXPECT_EQ(hex.Selection().StartOffset, 5);
    EXPECT_EQ(hex.Selection().EndOffset, 13);
  };
  rig.Control->SetUseSyntaxHex(true);
  auto* syntax = dynamic_cast<TVXEditorHexSyntax*>(rig.Control->Model());
  ASSERT_NE(syntax, nullptr);
  expectKept(*syntax);
  EXPECT_EQ(syntax->SyntaxParser(), &parser);
  EXPECT_EQ(rig.Control->SyntaxParser(), &parser);
  EXPECT_EQ(syntax->Undo, &rig.UndoList);
  // Caret and selection carry over between the two hex models, but the undo list is emptied just
  // as on a switch from text.
  EXPECT_EQ(rig.UndoList.UndoCount(), 0);
  rig.Control->SetUseSyntaxHex(false);
  ASSERT_NE(rig.Hex(), nullptr);
  // The check above also holds for a syntax hex model, so this one is needed to show that the
  // plain model is back.
  EXPECT_EQ(dynamic_cast<TVXEditorHexSyntax*>(rig.Control->Model()), nullptr);
  expectKept(*rig.Hex());
}

TEST(EditorControlTest, UseSyntaxHexOnATextModelOnlyChoosesTheNextHexModel) {
  TFileRig rig("ab");
  rig.Control->SetUseSyntaxHex(true);
  EXPECT_NE(rig.Text(), nullptr);
  rig.Control->SetHexEditor(true);
  EXPECT_NE(dynamic_cast<TVXEditorHexSyntax*>(rig.Control->Model()), nullptr);
}

// While WordWrap is 0 the model's indent stays 0 and the control holds the 4 back. Turning
// wrapping on hands over both values; from then on a new indent, here 6, reaches the model at
// once.
TEST(EditorControlTest, WordWrapIndentWaitsForWordWrap) {
  TFileRig rig("one two three four five six seven eight nine ten eleven twelve thirteen");
  rig.Control->SetWordWrapIndent(4);
  EXPECT_EQ(rig.Text()->WordWrap(), 0);
  EXPECT_EQ(rig.Text()->WordWrapIndent(), 0);
  rig.Control->SetWordWrap(-1);
  EXPECT_EQ(rig.Text()->WordWrap(), -1);
  EXPECT_EQ(rig.Text()->WordWrapIndent(), 4);
  rig.Control->SetWordWrapIndent(6);
  EXPECT_EQ(rig.Text()->WordWrapIndent(), 6);
}

TEST(EditorControlTest, AllowTypeOverFalseEndsOverwriteModeOnce) {
  TFileRig rig("abc");
  int modeChanges = 0;
  rig.Control->OnModeChanged = [&](TVXEditorBaseView&) { ++modeChanges; };
  // Set directly on the model, which does not report a mode change, so the count is still 0 when
  // the control ends overwrite mode.
  rig.Text()->TypeOver = true;
  rig.Control->SetAllowTypeOver(false);
  EXPECT_FALSE(rig.Text()->TypeOver);
  EXPECT_EQ(modeChanges, 1);
  // Overwrite mode is already off, so refusing it again reports nothing, and allowing it again is
  // not a change of mode either.
  rig.Control->SetAllowTypeOver(false);
  rig.Control->SetAllowTypeOver(true);
  EXPECT_EQ(modeChanges, 1);
}

// ---- Borrowed objects that go away ----

TEST(EditorControlTest, RemovingTheUndoListClearsThePropertyAndTheModelsLink) {
  TFileRig rig("abc");
  auto undo = std::make_unique<TUndoBase>();
  // Takes the place of the rig's own list, which lives as long as the rig, so that this one can be
  // destroyed in the middle of the test.
  rig.Control->SetUndo(undo.get());
  rig.Text()->InsertString(u"x");
  EXPECT_EQ(undo->UndoCount(), 1);
  undo.reset();
  EXPECT_EQ(rig.Control->Undo(), nullptr);
  EXPECT_EQ(rig.Text()->Undo, nullptr);
  rig.Text()->InsertString(u"y");
  // Going to hex and back creates a new text model, which would be handed any pointer to the dead
  // list that the control still held.
  rig.Control->SetHexEditor(true);
  rig.Control->SetHexEditor(false);
  EXPECT_EQ(rig.Text()->Undo, nullptr);
  // The second letter lands behind the first, so typing goes on normally at the caret once the
  // list is gone.
  EXPECT_EQ(rig.Bytes(), "xyabc");
}

// The colours the text of a paint is drawn in.
std::set<std::string> TextColours(const std::vector<std::string>& lines) {
  std::set<std::string> colours;
  for (const std::string& line : lines) {
    // Searching backwards from position 0 can match only at the very start, so this skips the
    // lines that do not begin with "text ".
    if (line.rfind("text ", 0) != 0) continue;
    const std::size_t at = line.find('#');
    // Takes the "#" and the six characters after it. The set drops repeats, so its size is the
    // number of different colours: more than one when a parser colours the words, exactly one for
    // plain text.
    if (at != std::string::npos) colours.insert(line.substr(at, 7));
  }
  return colours;
}

TEST(EditorControlTest, ADestroyedParserLeavesPlainTextAndIsNotAttachedAgain) {
  TFileRig rig("if x do 12\nend");
  TRecordingCanvas canvas;
  {
    TWordParser parser;
    rig.Control->SetSyntaxParser(&parser);
    rig.Control->Paint({}, canvas);
    EXPECT_GT(TextColours(canvas.Lines).size(), 1u);
  }
  EXPECT_EQ(rig.Control->SyntaxParser(), nullptr);
  // The canvas collects lines from paint to paint, so the coloured ones must go before the colours
  // are counted again.
  canvas.Clear();
  rig.Control->Paint({}, canvas);
  EXPECT_EQ(TextColours(canvas.Lines).size(), 1u);
  // The control's own reference went too: a new text model gets none.
  rig.Control->SetHexEditor(true);
  // The syntax hex model takes a parser too, so passing through it gives a stale pointer one more
  // place to turn up.
  rig.Control->SetUseSyntaxHex(true);
  rig.Control->SetUseSyntaxHex(false);
  rig.Control->SetHexEditor(false);
  EXPECT_EQ(rig.Control->SyntaxParser(), nullptr);
  auto* model = dynamic_cast<TVXEditorSyntax*>(rig.Control->Model());
  ASSERT_NE(model, nullptr);
  EXPECT_EQ(model->SyntaxData(), nullptr);
}

TEST(EditorControlTest, DestroyedCaretsAreDropped) {
  TFileRig rig("abc");
  auto caret = std::make_unique<TVXCaretBar>();
  auto ghost = std::make_unique<TVXCaretBar>();
  rig.Control->SetCaret(caret.get());
  rig.Control->SetCaretGhost(ghost.get());
  rig.Control->FocusIn();
  EXPECT_TRUE(caret->Visible());
  // Emptied so that whatever the log holds further down comes from destroying the carets and not
  // from gaining the focus.
  rig.Host.Log.clear();
  // The ghost goes first, to show that losing one caret leaves the other in place.
  ghost.reset();
  EXPECT_EQ(rig.Control->CaretGhost(), nullptr);
  EXPECT_EQ(rig.Control->Caret(), caret.get());
  caret.reset();
  EXPECT_EQ(rig.Control->Caret(), nullptr);
  EXPECT_FALSE(rig.Host.Log.empty());  // where they were is painted again
  TRecordingCanvas canvas;
  // Painting and moving the caret would both use a caret pointer that was left behind, so they are
  // run with both carets gone.
  rig.Control->Paint({}, canvas);
  rig.Text()->CaretRight(false, false, false);
  // A caret set later is watched the same way.
  auto next = std::make_unique<TVXCaretBar>();
  rig.Control->SetCaret(next.get());
  next.reset();
  EXPECT_EQ(rig.Control->Caret(), nullptr);
}

TEST(EditorControlTest, CaretsOutliveTheControlWithoutCallingIt) {
  TTestViewHost host;
  // Blinks on the host's manual timers, so time passes only when the test advances it. The host is
  // declared first because the caret needs those timers for its whole life.
  TVXCaretBlinkingBar caret(host.ManualTimers());
  TVXCaretBar ghost;
  {
    auto control = TVXCustomEditorControl::New<TVXStringEditorControl>(host);
    control->Resized(host.Size.Width, host.Size.Height);
    control->SetCaret(&caret);
    control->SetCaretGhost(&ghost);
    control->FocusIn();
    EXPECT_TRUE(caret.Visible());
  }
  EXPECT_EQ(caret.Control(), nullptr);
  EXPECT_EQ(ghost.Control(), nullptr);
  EXPECT_FALSE(caret.Visible());
  host.ManualTimers().Advance(2000);  // a blink would reach a freed view
  // A caret without a control must still accept these calls, because its owner may go on using it.
  caret.Show();
  caret.Hide();
}

// ---- Offsets ----

TEST(EditorControlTest, SelectOffsetsMovesEachEndOutwardToWholeCharacters) {
  struct TCase {
    const char* name;
    std::string bytes;
    TVXDataFormat format;
    // The format decides what counts as a whole character, even in hex. With dfBytes each byte
    // stands alone, so 2 and 1 stay as they are; the same bytes as dfUTF8 move the 2 to 3, the end
    // of the two-byte character.
    bool hex;
    // Byte offsets in either order; the selection keeps their direction. The lower end moves back
    // and the higher end moves on. In "a\xc3\xa9" "b\xe2\x82\xac" the characters start at 0, 1, 3
    // and 4 and the data ends at 7, so 2 to 5 becomes 1 to 7, and 5 to 2 becomes 7 to 1. Equal
    // ends stay equal and both move back: 2, 2 becomes 1, 1. CR LF counts as one character.
    std::int64_t a, b;
    std::int64_t start, end;  // the selection made, as GetSelStart / GetSelEnd
  } cases[] = {
      {"whole characters", "abcdef", dfUTF8, false, 1, 4, 1, 4},
      {"A > B", "abcdef", dfUTF8, false, 4, 1, 4, 1},
      {"equal ends", "abcdef", dfUTF8, false, 3, 3, 3, 3},
      {"equal ends inside a character", "a\xc3\xa9" "b", dfUTF8, false, 2, 2, 1, 1},
      {"end between CR and LF", "ab\r\ncd", dfUTF8, false, 0, 3, 0, 4},
      {"start between CR and LF", "ab\r\ncd", dfUTF8, false, 3, 6, 2, 6},
      {"A > B between CR and LF", "ab\r\ncd", dfUTF8, false, 3, 0, 4, 0},
      {"inside UTF-8 characters", "a\xc3\xa9" "b\xe2\x82\xac", dfUTF8, false, 2, 5, 1, 7},
      {"A > B inside UTF-8 characters", "a\xc3\xa9" "b\xe2\x82\xac", dfUTF8, false, 5, 2, 7, 1},
      {"inside a four-byte UTF-8 character", "a\xf0\x9f\x98\x80" "b", dfUTF8, false, 3, 3 + 2, 1, 5},
      {"inside a surrogate pair", std::string("a\0=\xd8\0\xde" "b\0", 8), dfUTF16LE, false, 0, 4, 0, 6},
      {"start inside a surrogate pair", std::string("a\0=\xd8\0\xde" "b\0", 8), dfUTF16LE, false, 4, 8, 2, 8},
      {"odd byte of UTF-16", std::string("a\0b\0c\0", 6), dfUTF16LE, false, 1, 3, 0, 4},
      {"beyond the data", "abc", dfUTF8, false, -5, 99, 0, 3},
      {"hex model over bytes", "a\xc3\xa9" "b", dfBytes, true, 2, 1, 2, 1},
      // The hex view selects bytes, but of whole characters of the data.
      {"hex model over UTF-8", "a\xc3\xa9" "b", dfUTF8, true, 2, 1, 3, 1},
      {"hex model beyond the data", "abc", dfUTF8, true, 7, -1, 3, 0},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    TFileRig rig(c.bytes, c.format);
    rig.Control->SetHexEditor(c.hex);
    rig.Control->SelectOffsets(false, c.a, c.b);
    EXPECT_EQ(rig.Linear().GetSelStart(), c.start);
    EXPECT_EQ(rig.Linear().GetSelEnd(), c.end);
  }
}

TEST(EditorControlTest, SetCaretOffsetMovesBackToACharacterAndStaysInTheData) {
  // The characters start at 0, 1, 3 and 4, and the data is 7 bytes long. Offset 2 falls back to 1,
  // and 5 and 6 fall back to 4. The end, 7, is a valid place for the caret, and offsets outside
  // the data stop at 0 or 7.
  struct TCase {
    std::int64_t offset, caret;
  } cases[] = {{0, 0}, {2, 1}, {3, 3}, {4, 4}, {5, 4}, {6, 4}, {7, 7}, {100, 7}, {-3, 0}};
  TFileRig rig("a\xc3\xa9" "b\xe2\x82\xac", dfUTF8);  // a é b €
  // One rig serves the cases in turn, so each call starts from where the last one left the caret;
  // the result must depend on the offset alone.
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.offset);
    rig.Control->SetCaretOffset(c.offset);
    EXPECT_EQ(rig.Linear().GetCaretOffset(), c.caret);
  }
}

// ---- Keys ----

struct TKeyRig : TFileRig {
  TKeyRig() : TFileRig("ab") {
    Control->OnFocusMove = [this](bool next) { Moves += next ? "next " : "prev "; };
    // The key arrives by reference, and setting it to vkNone is how a handler takes it. It is
    // noted in Seen first, while it still has its value.
    Control->OnKeyDown = [this](TVXEditorView&, TKey& key, TShift) {
      Seen += std::to_string(key) + " ";
      if (key == vkReturn && TakeEnter) key = vkNone;
    };
    // The key cases count on the caret standing between the two letters, so that a typed tab gives
    // "a\tb".
    Text()->ClampOffset(1);
  }
  std::string Moves, Seen;
  bool TakeEnter = false;
};

TEST(EditorControlTest, TabAndEnterFollowWantTabsAndWantReturns) {
  struct TCase {
    const char* name;
    bool wantTabs, wantReturns;
    TKey key;
    TShift shift;
    // What KeyDown returns; false leaves the key to the caller. Ctrl reverses the meaning of Tab:
    // with WantTabs it moves the focus, without it it types a tab. An unwanted Enter still breaks
    // the line with Ctrl or Shift, and with both it inserts a form feed.
    bool consumed;
    std::string bytes, moves;
  } cases[] = {
      {"Tab wanted", true, true, vkTab, 0, true, "a\tb", ""},
      {"Ctrl+Tab moves on", true, true, vkTab, ssCtrl, true, "ab", "next "},
      {"Ctrl+Shift+Tab moves back", true, true, vkTab, ssCtrl | ssShift, true, "ab", "prev "},
      {"Tab not wanted", false, true, vkTab, 0, false, "ab", ""},
      {"Shift+Tab not wanted", false, true, vkTab, ssShift, false, "ab", ""},
      {"Ctrl+Tab types a tab", false, true, vkTab, ssCtrl, true, "a\tb", ""},
      {"Enter wanted", true, true, vkReturn, 0, true, "a\r\nb", ""},
      {"Enter not wanted", true, false, vkReturn, 0, false, "ab", ""},
      {"Ctrl+Enter", true, false, vkReturn, ssCtrl, true, "a\r\nb", ""},
      {"Shift+Enter", true, false, vkReturn, ssShift, true, "a\r\nb", ""},
      {"Ctrl+Shift+Enter", true, false, vkReturn, ssCtrl | ssShift, true, "a\fb", ""},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    TKeyRig rig;
    rig.Control->WantTabs = c.wantTabs;
    rig.Control->WantReturns = c.wantReturns;
    EXPECT_EQ(rig.Control->KeyDown(c.key, c.shift), c.consumed);
    EXPECT_EQ(rig.Bytes(), c.bytes);
    EXPECT_EQ(rig.Moves, c.moves);
  }
}

TEST(EditorControlTest, AnUnwantedEnterGoesToOnKeyDownWhichMayTakeIt) {
  TKeyRig rig;
  rig.Control->WantReturns = false;
  EXPECT_FALSE(rig.Control->KeyDown(vkReturn, 0));
  EXPECT_EQ(rig.Seen, std::to_string(vkReturn) + " ");
  // With the handler taking the key, KeyDown reports it as consumed although no line break is
  // typed. The text is "ab" after both calls.
  rig.TakeEnter = true;
  EXPECT_TRUE(rig.Control->KeyDown(vkReturn, 0));
  EXPECT_EQ(rig.Bytes(), "ab");
}

TEST(EditorControlTest, InsertTogglesOverwriteOnlyWhileAllowTypeOver) {
  TKeyRig rig;
  int modeChanges = 0;
  rig.Control->OnModeChanged = [&](TVXEditorBaseView&) { ++modeChanges; };
  EXPECT_TRUE(rig.Control->KeyDown(vkInsert, 0));
  EXPECT_TRUE(rig.Text()->TypeOver);
  rig.Control->SetAllowTypeOver(false);
  // One change came from the Insert key turning overwrite mode on, the second from the control
  // ending it when type-over was refused.
  EXPECT_EQ(modeChanges, 2);
  // The key still counts as consumed and still reaches OnKeyDown, but the mode stays as it is and
  // no change is reported.
  EXPECT_TRUE(rig.Control->KeyDown(vkInsert, 0));
  EXPECT_FALSE(rig.Text()->TypeOver);
  EXPECT_EQ(modeChanges, 2);
  // Shift+Insert still pastes, Ctrl+Insert copies: only the bare key is refused.
  EXPECT_EQ(rig.Seen, std::to_string(vkInsert) + " " + std::to_string(vkInsert) + " ");
}

}  // namespace
}  // namespace scandroft

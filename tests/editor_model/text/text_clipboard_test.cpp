/*
 * Drives a text model through its clipboard and drop operations and compares the outcome with
 * state strings, in which | marks the caret, « and » enclose the selection, [rect] marks a column
 * selection and +n counts virtual columns past the line's end. Clipboard tests first open a
 * TClipboardScope, whose fake backend can offer foreign formats, refuse to open and count render
 * calls. A rig then loads text through SetState, an operation runs, and State shows text, caret
 * and selection together. Tests that count undo steps attach a TUndoBase to the model and detach
 * it before they end.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "editor_model/clipboard/clip.h"
#include "editor_model/clipboard/clipboard_ext.h"
#include "editor_model/undo.h"
#include "foundations/editdata/buffered_data.h"
#include "platform/streams.h"
#include "tests/editor_model/support/fake_clipboard.h"
#include "tests/editor_model/support/stub_editor.h"
#include "tests/editor_model/support/test_editor_text.h"

namespace scandroft {
namespace {

using test::TClipboardScope;
using test::TTextRig;

std::string Held(TClipboardScope& c) {
  std::unique_ptr<TVXEditorData> data = c.Clipboard.GetEditorData(false, 0);
  if (!data) return "<none>";
  WideString text;
  data->GetAllText(text);
  return WideToUtf8(text);
}

// Serializes a clip into the bytes that the fake clipboard can then offer under FormatClip.
std::string ClipDocument(const TClip& clip) {
  TMemoryStream stream;
  WriteClipDocument(clip, stream, false);
  return stream.ToString();
}

// Without a selection the whole paragraph goes, break included, wherever the caret stands in it:
// "tw|o" gives "two\n".
TEST(TextClipboardTest, CopyAndCutTakeTheCaretsParagraphWithoutASelection) {
  TClipboardScope c;
  TTextRig rig;
  rig.SetState(u"one\ntw|o\n");
  rig.Run("CopyToClipboard");
  EXPECT_EQ(Held(c), "two\n");
  EXPECT_EQ(c.Clipboard.HeldLineBreakStyle(), lbsLF);
  // The empty last line copies nothing and leaves the clipboard as it was.
  rig.SetState(u"one\ntwo\n|");
  rig.Run("CopyToClipboard");
  EXPECT_EQ(Held(c), "two\n");
  rig.SetState(u"one\nt|wo\nthree");
  rig.Run("CutToClipboard");
  EXPECT_EQ(Held(c), "two\n");
  // The cut took the break along with the text, so the caret lands at the start of the next
  // paragraph.
  EXPECT_EQ(rig.State(), "one\n|three");
  // Append twice: first, then second, then third.
  rig.SetState(u"\u00aba|\u00bbbc");
  rig.Run("CopyToClipboard");
  rig.SetState(u"a\u00abb|\u00bbc");
  rig.Run("CopyToClipboard Append=1");
  rig.SetState(u"ab\u00abc|\u00bb");
  rig.Run("CutToClipboard Append=1");
  // SetState replaced the text between the copies but not the clipboard, so the three pieces add
  // up in the order they were taken.
  EXPECT_EQ(Held(c), "abc");
  EXPECT_EQ(rig.State(), "ab|");
}

TEST(TextClipboardTest, MixedBreaksCopyWithStyleZeroAndPasteInTheTextsBreaks) {
  TClipboardScope c;
  TTextRig source;
  source.SetState(u"\u00aba\r\nb\nc\r\n|\u00bb");
  source.Run("CopyToClipboard");
  // The copied text holds both CR LF and LF, so no single break style fits it and the style is 0.
  // The first test has the contrast: a text with LF alone reports lbsLF.
  EXPECT_EQ(c.Clipboard.HeldLineBreakStyle(), 0);
  TTextRig target;
  target.SetState(u"x\ny|");
  target.Run("PasteFromClipboard");
  // The CR LF pairs became LF because the target text uses LF.
  EXPECT_EQ(target.State(), "x\nya\nb\nc\n|");
}

TEST(TextClipboardTest, APasteInsideTheProgramKeepsTheBytesAndRendersNothing) {
  TClipboardScope c;
  TTextRig source;
  source.SetState(u"\u00ab\u00e9\U0001F600\n|\u00bb", dfUTF8);
  source.Run("CopyToClipboard");
  TTextRig target;
  target.SetState(u"|x\n", dfUTF8);
  target.Run("PasteFromClipboard");
  EXPECT_EQ(target.State(), "\u00e9\U0001F600\n|x\n");
  AnsiString bytes;
  target.Data->GetAllBytes(dfBytes, bytes);
  // Compared as raw bytes too: two bytes for U+00E9 and four for U+1F600, just as UTF-8 stores
  // them in the source.
  EXPECT_EQ(bytes, "\xc3\xa9\xf0\x9f\x98\x80\nx\n");
  // Into UTF-16 text the same characters, converted.
  TTextRig wide;
  wide.SetState(u"|\n", dfUTF16BE);
  wide.Run("PasteFromClipboard");
  EXPECT_EQ(wide.State(), "\u00e9\U0001F600\n|\n");
  // Both pastes got their data without the backend being asked to render a format, even the one
  // that had to convert to UTF-16.
  EXPECT_EQ(c.Backend.RenderCalls, 0);
}

TEST(TextClipboardTest, AColumnBlockPastesPaddedOverShortLines) {
  TClipboardScope c;
  TTextRig rig;
  // The selection runs from column 1 of the first line to column 2 of the second, so the block is
  // one column wide and holds "b" and "f".
  rig.SetState(u"a\u00abbc\nef|\u00bbgh\ni\nj [rect]");
  rig.Run("CopyToClipboard");
  EXPECT_TRUE(c.Clipboard.HasColumnText());
  EXPECT_EQ(WideToUtf8(c.Clipboard.GetUnicodeText(0)), "b\nf\n");
  // At column 3 of a line of one character, the next line shorter still.
  rig.Model->SetOptions(editBeyondEOL);
  rig.SetState(u"abcd\nx|\ni\nj");
  rig.Run("CaretRight");
  rig.Run("CaretRight");
  EXPECT_EQ(rig.State(), "abcd\nx|+2\ni\nj");
  rig.Run("PasteFromClipboard");
  // Both rows start at column 3. "x" and "i" are one character long, so two spaces are added to
  // each before the block's character.
  EXPECT_EQ(rig.State(), "abcd\nx  b\ni  f|\nj");
}

TEST(TextClipboardTest, ForeignTextTakesTheTextsLineBreaks) {
  TClipboardScope c;
  c.Backend.PlaceForeign({{cfUnicodeText, "one\ntwo"}});
  TTextRig rig;
  rig.SetState(u"a\r\n|b");
  rig.Run("PasteFromClipboard");
  EXPECT_EQ(rig.State(), "a\r\none\r\ntwo|b");
  // Over a column selection foreign text goes in as a column.
  rig.SetState(u"\u00abx|\u00bby\r\nzw [rect]");
  rig.Run("PasteFromClipboard");
  EXPECT_EQ(rig.State(), "oney\r\ntwo|zw");
}

TEST(TextClipboardTest, SwapExchangesSelectionAndClipboardInOneStep) {
  TClipboardScope c;
  TUndoBase undo;  // outlives the model
  TTextRig rig;
  rig.Model->Undo = &undo;
  c.Backend.PlaceForeign({{cfUnicodeText, "X"}});
  rig.SetState(u"say \u00abword|\u00bb now");
  // Counted after SetState, so that the comparison below measures the swap alone.
  const int steps = undo.UndoCount();
  rig.Model->PasteFromClipboard(true);
  EXPECT_EQ(rig.State(), "say X| now");
  EXPECT_EQ(Held(c), "word");
  EXPECT_EQ(undo.UndoCount(), steps + 1);
  EXPECT_EQ(undo.UndoList().back()->GetDescription(),
            "swapping \"word\" with clipboard text \"X\"");
  undo.Undo();
  // One undo brings back both the replaced word and its selection.
  EXPECT_EQ(rig.State(), "say \u00abword|\u00bb now");
  rig.Model->Undo = nullptr;
}

// A plain clip replaces the selection, and with Indent its later lines start at the caret's
// column: two spaces before "y". A rectangular clip appends a line when the text has too few,
// padded to column 2. A before/after clip wraps the selection and puts the caret behind it;
// without a selection the caret ends between the two parts.
TEST(TextClipboardTest, ClipsPasteByKind) {
  struct TCase {
    TClipKind kind;
    const char* text;
    bool indent;
    const char16_t* before;
    std::string after;
  } cases[] = {
      {ckText, "x\ny", false, u"ab\u00abcd|\u00bbe", "abx\ny|e"},
      {ckText, "x\ny", true, u"  |z\n", "  x\n  y|z\n"},
      {ckRectangular, "1\n2", false, u"ab\ncd|", "ab\ncd1\n  2|"},
      {ckBeforeAfter, "", false, u"a\u00abbc|\u00bbd", "a<b>bc</b>|d"},
      {ckBeforeAfter, "", false, u"ab|c", "ab<b>|</b>c"},
  };
  for (const TCase& t : cases) {
    SCOPED_TRACE(t.after);
    TClipboardScope c;
    TClip clip;
    clip.Kind = t.kind;
    clip.Text = Utf8ToWide(t.text);
    clip.Indent = t.indent;
    clip.Before = u"<b>";
    clip.After = u"</b>";
    // The clip is offered next to ordinary text. "plain" appears in no expected state, so the clip
    // format must win over the Unicode text.
    c.Backend.PlaceForeign({{c.Clipboard.FormatClip, ClipDocument(clip)}, {cfUnicodeText, "plain"}});
    TTextRig rig;
    rig.SetState(t.before);
    rig.Run("PasteFromClipboard");
    EXPECT_EQ(rig.State(), t.after);
  }
}

TEST(TextClipboardTest, PersistentSelectionKeepsThePastedTextSelected) {
  TClipboardScope c;
  c.Backend.PlaceForeign({{cfUnicodeText, "new"}});
  TTextRig rig;
  rig.Model->SetOptions(editPersistentSelection);
  rig.SetState(u"\u00abold|\u00bb ");
  rig.Run("PasteFromClipboard");
  // With persistent selections the old text stays, and the new text goes in at the caret and
  // becomes the selection. Without the option, below, the paste replaces "old".
  EXPECT_EQ(rig.State(), "old\u00abnew|\u00bb ");
  rig.Model->SetOptions(0);
  rig.SetState(u"\u00abold|\u00bb ");
  rig.Run("PasteFromClipboard");
  EXPECT_EQ(rig.State(), "new| ");
}

TEST(TextClipboardTest, DropsInsertSelectAndWrap) {
  // DropText doesn't replace a selection: "x" goes in behind the selected "b". With Select=1 the
  // dropped text ends up selected, including the parts put around an existing selection. The
  // rectangular drop has no second line to go to, so it appends one and pads it to column 2.
  struct TCase {
    const char16_t* before;
    const char* command;
    std::string after;
  } cases[] = {
      {u"ab|cd", "DropText Select=1 Before=xy", "ab\u00abxy|\u00bbcd"},
      {u"a\u00abb|\u00bbcd", "DropText Before=x", "abx|cd"},
      {u"ab|cd\n", "DropText Select=1 Rectangular=1 Before=1\n2", "ab\u00ab1cd\n  2|\u00bb [rect]"},
      {u"ab|cd", "DropTextBeforeAfter Before=< After=>", "ab<|>cd"},
      {u"ab|cd", "DropTextBeforeAfter Select=1 Before=<", "ab\u00ab<|\u00bbcd"},
      {u"\u00abab|\u00bbcd", "DropTextBeforeAfter Before=( After=)", "(ab)|cd"},
      {u"\u00abab|\u00bbcd", "DropTextBeforeAfter Select=1 Before=( After=)", "\u00ab(ab)|\u00bbcd"},
  };
  for (const TCase& t : cases) {
    SCOPED_TRACE(t.command);
    TTextRig rig;
    rig.SetState(t.before);
    // The drop lands at the caret for DropText; around the selection when
    // it lies in it.
    rig.Run(t.command);
    EXPECT_EQ(rig.State(), t.after);
  }
}

TEST(TextClipboardTest, DropMoveBetweenTwoModelsLeavesAStepInEach) {
  TUndoBase sourceUndo, targetUndo;
  TTextRig source, target;
  source.Model->Undo = &sourceUndo;
  target.Model->Undo = &targetUndo;
  source.SetState(u"ke\u00abep|\u00bb me");
  target.SetState(u"\u00abst|\u00bbay");
  // Positions are byte offsets. The rig's text takes two bytes per character here, so 6 lies
  // behind "sta".
  ASSERT_TRUE(target.Model->CanDropFrom(*source.Model, target.At(6)));
  target.Model->DropMove(*source.Model, target.At(6), true);
  // The source loses the moved text in its own undo list. Undoing the target therefore leaves the
  // source as it is, and each side has to be undone separately.
  EXPECT_EQ(source.State(), "ke| me");
  EXPECT_EQ(target.State(), "staep|y");
  EXPECT_EQ(sourceUndo.UndoCount(), 1);
  EXPECT_EQ(targetUndo.UndoCount(), 1);
  targetUndo.Undo();
  EXPECT_EQ(target.State(), "\u00abst|\u00bbay");
  sourceUndo.Undo();
  EXPECT_EQ(source.State(), "ke\u00abep|\u00bb me");
  // A copy leaves the source alone.
  target.Model->DropMove(*source.Model, target.At(0), false);
  EXPECT_EQ(source.State(), "ke\u00abep|\u00bb me");
  EXPECT_EQ(target.State(), "ep|stay");
  source.Model->Undo = target.Model->Undo = nullptr;
}

TEST(TextClipboardTest, WhoMayDropHere) {
  TTextRig rig, other;
  rig.SetState(u"a|b");
  other.SetState(u"\u00abx|\u00bby");
  test::TStubEditor hex(nullptr);
  EXPECT_TRUE(rig.Model->CanDropFrom(*other.Model, rig.At(0)));
  // The dragged editor must be a text model as well; the stub is refused at the same position
  // where the other rig was accepted.
  EXPECT_FALSE(rig.Model->CanDropFrom(hex, rig.At(0)));
  other.SetState(u"x|y");
  // Without a selection the source has nothing to drop.
  EXPECT_FALSE(rig.Model->CanDropFrom(*other.Model, rig.At(0)));
  // The selection is set again so that the refusal below can come only from ReadOnly.
  other.SetState(u"\u00abx|\u00bby");
  rig.Model->ReadOnly = true;
  EXPECT_FALSE(rig.Model->CanDropFrom(*other.Model, rig.At(0)));
}

TEST(TextClipboardTest, AReadOnlyTextCopiesButNeverChanges) {
  TClipboardScope c;
  TTextRig rig;
  rig.SetState(u"\u00abab|\u00bbc");
  rig.Model->ReadOnly = true;
  rig.Run("CutToClipboard");
  // Cut still fills the clipboard and leaves out only the deletion, so the selection survives too.
  EXPECT_EQ(Held(c), "ab");
  EXPECT_EQ(rig.State(), "\u00abab|\u00bbc");
  rig.Run("PasteFromClipboard");
  rig.Run("DropText Before=z");
  EXPECT_EQ(rig.State(), "\u00abab|\u00bbc");
}

TEST(TextClipboardTest, IndentedTextStartsEveryLineAtTheCaretsColumn) {
  TTextRig rig;
  rig.SetState(u"\tx|\r\n");
  rig.Model->InsertTextIndented(u"one\ntwo\rthree");
  // The tab reaches column 8 and "x" column 9, so the later lines get nine spaces. Both LF and CR
  // in the argument count as breaks and become the text's CR LF.
  EXPECT_EQ(rig.State(), "\txone\r\n         two\r\n         three|\r\n");
}

TEST(TextClipboardTest, AClipboardThatWillNotOpenLeavesNoStepOpen) {
  TClipboardScope c;
  TUndoBase undo;
  TTextRig rig;
  rig.Model->Undo = &undo;
  c.Backend.PlaceForeign({{cfUnicodeText, "X"}});
  rig.SetState(u"\u00abab|\u00bbc");
  // Refused only now, after the foreign text has been placed and the state set, so that the
  // failure falls in the swap itself.
  c.Backend.RefuseOpen = true;
  EXPECT_THROW(rig.Model->PasteFromClipboard(true), EClipboardError);
  // The exception must pass through with the undo batch, the view update and the clipboard all
  // closed again; a count left above zero would show up here.
  EXPECT_EQ(rig.Model->UndoBatch(), nullptr);
  EXPECT_EQ(rig.Model->UpdateCount(), 0);
  EXPECT_EQ(c.Clipboard.OpenCount(), 0);
  EXPECT_THROW(rig.Run("CopyToClipboard"), EClipboardError);
  EXPECT_EQ(rig.State(), "\u00abab|\u00bbc");
  rig.Model->Undo = nullptr;
}

}  // namespace
}  // namespace scandroft

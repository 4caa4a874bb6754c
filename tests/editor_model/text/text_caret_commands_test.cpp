/*
 * Drives the text model's caret and selection commands by their command lines and compares the
 * outcome with marked-up text. SetState takes a text with the caret and selection marked in it,
 * Run executes one command line, and State gives the result back in the same notation, so an
 * expected value reads like the input. What that notation does not show, such as the caret's line
 * at a wrap, the top line or the number of undo steps, is asked of the model directly. One table
 * holds the short cases; the tests behind it need a wrap width, an undo list, mouse input or
 * checks between commands.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "editor_model/input.h"
#include "editor_model/undo.h"
#include "tests/editor_model/support/test_editor_text.h"

namespace scandroft {
namespace {

using test::TTextRig;

// One row of the table: marked-up text before, command lines run in order, marked-up text after.
// The options come last with a default, so rows that need none leave them out.
struct TCommandCase {
  const char* before;
  std::vector<const char*> commands;
  const char* after;
  TVXEditorOptions options = 0;
};

// States before and after command lines, run through the rig.
TEST(TextCaretCommandsTest, StatesAfterCommands) {
  const TCommandCase cases[] = {
      // Sideways by characters.
      {"|ab", {"CaretLeft"}, "|ab"},
      {"ab\ncd|", {"CaretRight"}, "ab\ncd|"},
      {"ab|\ncd", {"CaretRight"}, "ab\n|cd"},
      {"ab\r\n|cd", {"CaretLeft"}, "ab|\r\ncd"},
      {"ab|\ncd", {"CaretRight", "CaretRight"}, "ab|+2\ncd", editBeyondEOL},
      {"ab|\ncd", {"CaretRight", "CaretRight", "CaretLeft", "CaretLeft", "CaretLeft"}, "a|b\ncd",
       editBeyondEOL},
      {"a\t|b", {"CaretLeft"}, "a|\tb"},
      {"ae\u0301|b", {"CaretLeft"}, "a|e\u0301b"},
      {"a\U0001F600|b", {"CaretLeft"}, "a|\U0001F600b"},
      {"|a\U0001F600b", {"CaretRight", "CaretRight"}, "a\U0001F600|b"},
      // Words.
      {"|one, two", {"CaretRight WholeUnit=1"}, "one, |two"},
      {"|one, two", {"CaretRight WholeUnit=1 ExpandSel=1"}, "\u00abone|\u00bb, two"},
      {"|one, two", {"CaretRight WholeUnit=1 ExpandSel=1", "CaretRight WholeUnit=1 ExpandSel=1"},
       "\u00abone, two|\u00bb"},
      {"one, two|", {"CaretLeft WholeUnit=1"}, "one, |two"},
      {"one, |two", {"CaretLeft WholeUnit=1"}, "|one, two"},
      {"  , |x", {"CaretLeft WholeUnit=1", "CaretLeft WholeUnit=1"}, "|  , x"},
      {"ab|\n  cd", {"CaretRight WholeUnit=1"}, "ab\n  |cd"},
      // A spacing mark (Mc) is no word character.
      {"|ka\u0903b", {"CaretRight WholeUnit=1"}, "ka\u0903|b"},
      // Up and down keep the column they aim for.
      {"abcd|\nx\nabcdef", {"CaretDown", "CaretDown"}, "abcd\nx\nabcd|ef"},
      {"abcd|\nx\nabcdef", {"CaretDown"}, "abcd\nx|\nabcdef"},
      {"ab\ncd|", {"CaretDown"}, "ab\ncd|"},
      {"a\n\n  \n\t\nb|c", {"CaretUp WholeUnit=1"}, "a|\n\n  \n\t\nbc"},
      {"a\n\nb\n|\n", {"CaretUp WholeUnit=1"}, "a\n\n|b\n\n"},
      {"a|\n\n  \nbc\n", {"CaretDown WholeUnit=1"}, "a\n\n  \nb|c\n"},
      // Home and End.
      {"    word|", {"CaretHome"}, "    |word", editSmartHomeKey},
      {"    word|", {"CaretHome", "CaretHome"}, "|    word", editSmartHomeKey},
      {"    word|", {"CaretHome", "CaretHome", "CaretHome"}, "    |word", editSmartHomeKey},
      {"    word|", {"CaretHome"}, "|    word"},
      {"ab\nc|d\nef", {"CaretHome WholeText=1"}, "|ab\ncd\nef"},
      {"ab\nc|d\nef", {"CaretEnd WholeText=1"}, "ab\ncd\nef|"},
      {"ab\n|cd\nef", {"CaretEnd"}, "ab\ncd|\nef"},
      {"ab\n|cd\nef", {"CaretEnd ExpandSel=1"}, "ab\n\u00abcd|\u00bb\nef"},
      // Selections.
      {"ab|cd", {"SelectAll"}, "\u00abab|cd\u00bb"},
      {"ab|cd", {"SelectAll", "CaretLeft ExpandSel=1"}, "a|\u00abb\u00bbcd"},
      {"ab\nc|d", {"CaretLeft ExpandSel=1 Rectangular=1", "ClearSelection"}, "ab\n|cd"},
      {"one\nt\u00abw|\u00bbo\nthree", {"SelectFullParas"}, "one\n\u00abtwo\n|\u00bbthree"},
      {"one\nt\u00abwo\n|\u00bbthree", {"SelectFullParas"}, "one\n\u00abtwo\n|\u00bbthree"},
      {"one\nt|\u00abwo\nth\u00bbree", {"SelectFullParas"}, "one\n|\u00abtwo\nthree\u00bb"},
      {"say hel|lo there", {"SelectFullUnits"}, "say \u00abhello|\u00bb there"},
      {"a|b", {"ExpandSelection"}, "a|b"},
  };
  for (const TCommandCase& c : cases) {
    std::string trace = c.before;
    for (const char* command : c.commands) trace += std::string(" / ") + command;
    SCOPED_TRACE(trace);
    // Offsets count bytes, so the same row lands on different numbers: "a" takes one byte in UTF-8
    // and two in UTF-16. The expected text must come out alike in both.
    for (TVXDataFormat format : {dfUTF16LE, dfUTF8}) {
      TTextRig rig;
      rig.Model->SetOptions(c.options);
      rig.SetState(Utf8ToWide(c.before), format);
      // Checked before any command runs, so a state that was not set up as written stops here and
      // is not mistaken for a command's error.
      ASSERT_EQ(rig.State(), c.before);
      for (const char* command : c.commands) rig.Run(command);
      EXPECT_EQ(rig.State(), c.after) << DataFormatNames[format];
    }
  }
}

TEST(TextCaretCommandsTest, ARectangularSelectionStretchesPastLineEnds) {
  TTextRig rig;
  rig.SetState(u"abc|d\nab");
  rig.Run("CaretDown ExpandSel=1 Rectangular=1");
  EXPECT_FALSE(rig.Model->HasSelection());  // a block no column wide
  rig.Run("CaretRight ExpandSel=1 Rectangular=1");
  // The block spans columns 3 to 4. The caret's line "ab" ends at column 2, so column 4 shows
  // there as +2, while the first line gives its "d" to the block.
  EXPECT_EQ(rig.State(), "abc\u00abd\nab|+2\u00bb [rect]");
  rig.Run("ClearSelection");
  EXPECT_TRUE(rig.Model->Selection().Rectangular);  // empty, still rectangular
  EXPECT_FALSE(rig.Model->HasSelection());
}

TEST(TextCaretCommandsTest, PagesMoveTheCaretThenScroll) {
  std::u16string text;
  for (int i = 0; i < 40; ++i) text += u"line\n";
  TTextRig rig;  // ten lines a page
  rig.SetState(u"|" + text);
  rig.Run("CaretDown WholePage=1");
  EXPECT_EQ(rig.Model->Caret().Line, 9);  // the page's last line first
  EXPECT_EQ(rig.Model->TopLine(), 0);
  rig.Run("CaretDown WholePage=1");
  EXPECT_EQ(rig.Model->Caret().Line, 19);
  EXPECT_EQ(rig.Model->TopLine(), 10);
  rig.Run("CaretUp WholePage=1");
  EXPECT_EQ(rig.Model->Caret().Line, 10);  // the top line first
  EXPECT_EQ(rig.Model->TopLine(), 10);
  // Caret and top line both go down by one, so the caret stays on the first line shown.
  rig.Run("CaretDown ScrollAlong=1");
  EXPECT_EQ(rig.Model->Caret().Line, 11);
  EXPECT_EQ(rig.Model->TopLine(), 11);
}

TEST(TextCaretCommandsTest, WrappedLinesAreLines) {
  TTextRig rig;
  rig.Model->SetWordWrap(4, 0);
  rig.SetState(u"abc def|");
  EXPECT_EQ(rig.Model->Caret().Line, 1);
  rig.Run("CaretHome");
  EXPECT_EQ(rig.State(), "abc |def");
  EXPECT_EQ(rig.Model->Caret().Line, 1);
  rig.Run("CaretLeft");  // to the end of the line before: the same offset
  EXPECT_EQ(rig.State(), "abc |def");
  EXPECT_EQ(rig.Model->Caret().Line, 0);
  rig.Run("CaretRight");
  EXPECT_EQ(rig.Model->Caret().Line, 1);
}

TEST(TextCaretCommandsTest, CaretMovesUndoAsOneStep) {
  TTextRig rig;
  TUndoBase undo;
  rig.Model->Undo = &undo;
  rig.SetState(u"ab\ncd\nef|");
  for (const char* command : {"CaretUp", "CaretUp", "CaretLeft", "CaretHome WholeText=1"})
    rig.Run(command);
  EXPECT_EQ(rig.State(), "|ab\ncd\nef");
  // An assertion that ends the test, since the next check reads element 0 of the list.
  ASSERT_EQ(undo.UndoCount(), 1);
  // Each command also collapsed the selection: one selection step for all.
  EXPECT_EQ(undo.UndoList()[0]->GetCaption(), "selection");
  // One undo takes back all four moves, from the start of the text to behind "ef".
  undo.Undo();
  EXPECT_EQ(rig.State(), "ab\ncd\nef|");
  // The undo list is declared after the rig and so destroyed before it; without this the model
  // would be left with a dangling pointer.
  rig.Model->Undo = nullptr;
}

TEST(TextCaretCommandsTest, ADoubleClickOnTheMarginSelectsTheParagraph) {
  for (TNumberLines numbers : {numLines, numParas}) {
    TTextRig rig;
    rig.Model->SetWordWrap(4, 0);
    rig.Model->SetNumberLines(numbers);
    rig.SetState(u"x\nabc def ghi|\ny");
    int margin = rig.Model->MarginWidth();
    // Neither a single click inside the margin nor a double click just right of it is handled; the
    // double click at x 2 is.
    EXPECT_FALSE(rig.Model->MarginMouseDown(TMouseButton::mbLeft, 0, 2, 20));
    EXPECT_FALSE(rig.Model->MarginMouseDown(TMouseButton::mbLeft, ssDouble, margin + 1, 20));
    EXPECT_TRUE(rig.Model->MarginMouseDown(TMouseButton::mbLeft, ssDouble, 2, 20));
    // By paragraphs the selection covers "abc def ghi" and its break. By lines it covers only the
    // wrapped line "ghi" and the break.
    EXPECT_EQ(rig.State(), numbers == numParas ? "x\n\u00ababc def ghi|\n\u00bby"
                                               : "x\nabc def \u00abghi|\n\u00bby");
  }
}

TEST(TextCaretCommandsTest, ClearingTheSearchRange) {
  TTextRig rig;
  rig.SetState(u"abcdef");
  rig.Model->SelectOffsets(false, 2, 4);
  rig.Model->SelectionToSearchRange();
  EXPECT_TRUE(rig.Model->HasSearchRange());
  rig.Run("ClearSearchRange");
  EXPECT_FALSE(rig.Model->HasSearchRange());
  // Clearing also puts the end offset back from 4 to 0, so no old position stays behind in the
  // range.
  EXPECT_EQ(rig.Model->SearchRange().End.Offset, 0);
}

}  // namespace
}  // namespace scandroft

// What the user does to folds: box clicks, caret moves into hidden lines,
// commands next to folds; the fold timer, marks and styles, clones.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "editor_controls/ide/editor_ide.h"
#include "tests/editor_controls/support/fold_rig.h"

namespace scandroft {
namespace {

using test::CheckEndOrder;
using test::Folds;
using test::Text;

// Rows of 16 pixels; the folding area is the margin's 12 pixels.
struct TClickRig : test::TFoldRig {
  // ViewResized comes after the folding area is switched on, so that the margin is laid out with
  // its 12 pixels before any click is made.
  explicit TClickRig(int lines = 10) {
    View.HasFoldingArea = true;
    Model.ViewResized();
    LoadLines(lines);
  }
  // The row counts from the top of the page and is not a line number: after scrolling or with
  // folds collapsed the two differ. The default x of 6 is the middle of the folding area.
  bool Press(int row, TShift shift = ssLeft, TMouseButton button = TMouseButton::mbLeft,
             int x = 6) {
    return Model.MarginMouseDown(button, shift, x, row * 16 + 3);
  }
  // A selection made by the caret: it ends at the caret.
  void Select(std::int64_t anchor, std::int64_t end) {
    CaretTo(end);
    Model.SelectOffsets(false, anchor, end);
  }
  void CaretTo(std::int64_t offset) { Model.SetCaret(*Model.CaretPosFromOffset(offset)); }
  // The offsets are put in order, so the text does not tell which end of a selection the caret
  // made; the caret is given separately.
  std::string State() {
    std::int64_t low = 0, high = 0;
    Model.Selection().GetOrderedOffsets(low, high);
    std::string s = "caret " + std::to_string(Model.Caret().Offset) + " line " +
                    std::to_string(Model.Caret().Line);
    if (Model.HasSelection()) s += " sel " + std::to_string(low) + ".." + std::to_string(high);
    return s;
  }
};

TEST(FoldActionsTest, TheMarginHoldsTheFoldingArea) {
  TClickRig rig;
  EXPECT_EQ(rig.Model.MarginWidth(), 12);
  EXPECT_EQ(rig.Model.FoldArea(), (TRect{0, 0, 12, 160}));
  rig.Model.SetNumberLines(numLines);
  // The area, four digits and half a digit.
  EXPECT_EQ(rig.Model.MarginWidth(), 12 + 4 * 8 + 4);
  // The numbers stand left of the folding area and push it right by 4 * 8 + 4 = 36 pixels. Its
  // height is the page's ten rows of 16.
  EXPECT_EQ(rig.Model.FoldArea(), (TRect{36, 0, 48, 160}));
}

// Paragraph p of "0\n1\n...9" starts at 2p; fold (2,5) hides 6..11 after
// the header's text ends at 5.
TEST(FoldActionsTest, BoxClicks) {
  struct TCase {
    const char* Name;
    bool Collapsed;
    std::function<void(TClickRig&)> Before;
    std::function<bool(TClickRig&)> Click;
    bool Hit;
    // The plus sign marks a collapsed fold, and the number after L is its nesting level, 0 for an
    // outer one.
    const char* Folds;
    const char* State;
  };
  // Collapsing may leave neither the caret nor an end of the selection in the hidden part, 6 to
  // 11. The caret at 8 goes back to 5, the end of the header's text. A selection 4 to 9 is cut to
  // 4 to 5, and 9 to 15 to 12 to 15, from the first offset behind the fold. One that lies inside,
  // 7 to 10, has nothing left to show and is dropped.
  const TCase cases[] = {
      {"a collapsed box expands", true, nullptr, [](TClickRig& r) { return r.Press(2); }, true,
       "(2,5 L0)", "caret 0 line 0"},
      {"an expanded box collapses", false, nullptr, [](TClickRig& r) { return r.Press(2); }, true,
       "(2,5+ L0)", "caret 0 line 0"},
      {"the caret leaves the hidden part", false, [](TClickRig& r) { r.CaretTo(8); },
       [](TClickRig& r) { return r.Press(2); }, true, "(2,5+ L0)", "caret 5 line 2"},
      {"a selection into the hidden part ends at the header line's end", false,
       [](TClickRig& r) { r.Select(4, 9); }, [](TClickRig& r) { return r.Press(2); }, true,
       "(2,5+ L0)", "caret 5 line 2 sel 4..5"},
      {"a selection out of the hidden part starts at the fold's end", false,
       [](TClickRig& r) { r.Select(9, 15); }, [](TClickRig& r) { return r.Press(2); }, true,
       "(2,5+ L0)", "caret 15 line 7 sel 12..15"},
      {"a selection inside the hidden part goes", false, [](TClickRig& r) { r.Select(7, 10); },
       [](TClickRig& r) { return r.Press(2); }, true, "(2,5+ L0)", "caret 5 line 2"},
      {"a double click toggles once", false, nullptr,
       [](TClickRig& r) { return r.Press(2) && r.Press(2, ssLeft | ssDouble); }, true,
       "(2,5+ L0)", "caret 0 line 0"},
      {"a line without a box", false, nullptr, [](TClickRig& r) { return r.Press(3); }, false,
       "(2,5 L0)", "caret 0 line 0"},
      {"right of the folding area", false, nullptr,
       [](TClickRig& r) { return r.Press(2, ssLeft, TMouseButton::mbLeft, 30); }, false,
       "(2,5 L0)", "caret 0 line 0"},
      {"the right button", false, nullptr,
       [](TClickRig& r) { return r.Press(2, ssRight, TMouseButton::mbRight); }, false,
       "(2,5 L0)", "caret 0 line 0"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TClickRig rig;
    rig.Apply({2}, {5}, c.Collapsed);
    // Runs after the folds are applied, so the caret is set while the fold is still open and its
    // lines can be reached.
    if (c.Before) c.Before(rig);
    EXPECT_EQ(c.Click(rig), c.Hit);
    EXPECT_EQ(Text(Folds(rig.Model)), c.Folds);
    EXPECT_EQ(rig.State(), c.State);
  }
}

TEST(FoldActionsTest, CollapsingNearTheEndScrollsBackToFillThePage) {
  TClickRig rig(30);
  rig.Apply({22}, {28}, false);
  rig.Model.SetTopLine(20);  // the last full page: lines 20..29
  ASSERT_TRUE(rig.Press(2));
  // Six lines hid: the page starts six lines higher.
  EXPECT_EQ(rig.Model.TopLine(), 14);
  EXPECT_EQ(rig.Model.MoveVisibleLine(14, 9, -1), 29);
}

TEST(FoldActionsTest, TheCaretInAHiddenLineExpandsTheFoldsAroundIt) {
  struct TCase {
    const char* Name;
    std::int64_t Caret;
    const char* Folds;
  };
  // (2,8) holds (3,5); both collapsed.
  const TCase cases[] = {
      {"into the inner fold", 8, "(2,8 L0)(3,5 L1)"},
      {"into the outer fold only", 14, "(2,8 L0)(3,5+ L1)"},
      {"onto the outer header", 4, "(2,8+ L0)(3,5+ L1)"},
      {"onto the end of the outer header line", 5, "(2,8+ L0)(3,5+ L1)"},
      {"behind the folds", 18, "(2,8+ L0)(3,5+ L1)"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TClickRig rig;
    rig.Apply({2, 3}, {8, 5}, true);
    rig.CaretTo(c.Caret);
    EXPECT_EQ(Text(Folds(rig.Model)), c.Folds);
  }
}

TEST(FoldActionsTest, ACaretMovedDuringAnUpdateExpandsWhenItCloses) {
  TClickRig rig;
  rig.Apply({2}, {5}, true);
  rig.Model.BeginUpdate();
  rig.CaretTo(8);
  EXPECT_EQ(Text(Folds(rig.Model)), "(2,5+ L0)");
  rig.Model.EndUpdate();
  EXPECT_EQ(Text(Folds(rig.Model)), "(2,5 L0)");
}

TEST(FoldActionsTest, TheHandCursorOverBoxes) {
  TClickRig rig;
  rig.Apply({2}, {5}, true);
  EXPECT_EQ(rig.Model.GetCursorAt(6, 2 * 16 + 1), crHandPoint);
  EXPECT_NE(rig.Model.GetCursorAt(6, 1 * 16 + 1), crHandPoint);
  EXPECT_NE(rig.Model.GetCursorAt(40, 2 * 16 + 1), crHandPoint);
}

// Inside a command level the tables are rescanned once at its end, from the
// paragraph before the edit; folds must move as they do under a direct edit
// (a line break typed next to a header used to remove the fold).
TEST(FoldActionsTest, EditsInsideACommandMoveFoldsAsDirectEditsDo) {
  std::mt19937 random(5);
  // Gives a number from 0 to n - 1, and 0 for an n of zero or less, where the remainder would
  // divide by zero.
  auto below = [&](std::int64_t n) {
    return n <= 0 ? 0 : static_cast<std::int64_t>(random() % static_cast<std::uint64_t>(n));
  };
  for (int round = 0; round < 300; ++round) {
    SCOPED_TRACE(round);
    test::TEditRig direct, command;
    std::vector<std::int64_t> firsts, lasts;
    for (int n = 1 + static_cast<int>(below(4)); n > 0; --n) {
      firsts.push_back(below(11));
      // Each last is drawn one to five paragraphs after its first.
      lasts.push_back(firsts.back() + 1 + below(5));
    }
    std::sort(firsts.begin(), firsts.end());
    const bool collapsed = below(2) == 0;
    // Both rigs start from the same folds and get the same edit, so a difference can come only
    // from the command around it. The direct rig gives the expected result.
    direct.Apply(firsts, lasts, collapsed);
    command.Apply(firsts, lasts, collapsed);
    const std::int64_t at = below(direct.Data->Size);
    const bool insert = below(2) == 0;
    // Removes one to seven bytes, cut at the end of the data. As the start lies before that end,
    // the range is not empty.
    const std::int64_t to = std::min<std::int64_t>(direct.Data->Size, at + 1 + below(7));
    // Either a single line break or text with two breaks, so both one and several new paragraphs
    // are tried.
    const std::string bytes = below(2) == 0 ? "\n" : "a\n\nb";
    for (test::TEditRig* rig : {&direct, &command}) {
      if (rig == &command) rig->Model.BeginCommand(true);
      if (insert)
        rig->Insert(at, bytes);
      else
        rig->Remove(at, to);
      if (rig == &command) rig->Model.EndCommand(false, false);
    }
    ASSERT_EQ(Text(Folds(command.Model)), Text(Folds(direct.Model)))
        << (insert ? "insert at " : "remove from ") << at << (insert ? "" : " to " + std::to_string(to));
    // An empty text means that the order of the folds by their ends holds; equal lists of folds
    // alone would not show that.
    ASSERT_EQ(CheckEndOrder(command.Model), "");
  }
}

TEST(FoldActionsTest, TheFoldTimerActsOnItsFifthTickAfterTheLastEdit) {
  test::TEditRig rig;
  // The timers move only when Advance is called, so the ticks are exact and the test does not
  // wait.
  auto& timers = rig.Host.ManualTimers();
  EXPECT_FALSE(rig.Model.FoldTimerActive());
  rig.Insert(rig.Start(3), "x\n");
  EXPECT_TRUE(rig.Model.FoldTimerActive());
  timers.Advance(4 * 400);
  EXPECT_EQ(rig.Model.FoldTimerTicks(), 4);
  // Without the restart the count would be 4 here, and the next tick would already be the fifth.
  rig.Remove(rig.Start(3), rig.Start(3) + 1);  // restarts the count
  EXPECT_EQ(rig.Model.FoldTimerTicks(), 0);
  timers.Advance(4 * 400);
  EXPECT_TRUE(rig.Model.FoldTimerActive());
  timers.Advance(400);
  EXPECT_EQ(rig.Model.FoldTimerTicks(), 5);
  // The timer stops itself after acting; the count stays at 5 until an edit starts it again.
  EXPECT_FALSE(rig.Model.FoldTimerActive());
  // With folding switched off an edit does not start the timer.
  rig.Model.FoldingEnabled = false;
  rig.Insert(0, "\n");
  EXPECT_FALSE(rig.Model.FoldTimerActive());
}

// SetLineMark takes the mark's number, then the paragraph. Inserting or removing line breaks
// renumbers the paragraphs behind them, and marks and styles must be moved along.
TEST(FoldActionsTest, MarksAndStylesFollowTheParagraphs) {
  test::TEditRig rig;
  rig.Model.SetLineMark(1, 3);
  rig.Model.SetLineMark(2, 6);
  rig.Model.SetLineMark(3, 7);
  rig.Model.SetParagraphStyle(6, 0x20001);
  EXPECT_EQ(rig.Model.LineMarkNumber(6), 2);
  // Two new paragraphs shift the marks from 3, 6 and 7 to 5, 8 and 9, and the style from 6 to 8.
  rig.Insert(rig.Start(2), "\n\n");  // two paragraphs before the marks
  EXPECT_EQ(rig.Model.LineMarkNumber(5), 1);
  EXPECT_EQ(rig.Model.LineMarkNumber(8), 2);
  EXPECT_EQ(rig.Model.ParagraphStyles()[8], 0x20001u);
  // There is one style per paragraph record, so the table must grow with an insertion and shrink
  // with a removal.
  EXPECT_EQ(rig.Model.ParagraphStyles().size(), static_cast<std::size_t>(rig.Model.ParagraphRecCount()));
  rig.Model.SetLineMark(4, 10);
  rig.Model.SetLineMark(5, 12);
  // Paragraphs 9 and 10 go: of the marks on 9..11 the first stays, on 9.
  rig.Remove(rig.Start(9), rig.Start(11));
  // Entry i belongs to mark i + 1. Marks 3 and 4 stood on 9 and 10, which now meet on paragraph 9;
  // it can hold one, so mark 4 goes and becomes -1. Mark 5 moves from 12 to 10.
  const std::int32_t marks[] = {5, 8, 9, -1, 10};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(rig.Model.LineMarks[static_cast<std::size_t>(i)], marks[i]) << i;
  EXPECT_EQ(rig.Model.ParagraphStyles()[8], 0x20001u);
  EXPECT_EQ(rig.Model.ParagraphStyles().size(), static_cast<std::size_t>(rig.Model.ParagraphRecCount()));
  rig.Model.ResetLineMarks(true);
  EXPECT_TRUE(rig.Model.ParagraphStyles().empty());
  // For a paragraph without a mark the number is 0, while a mark without a paragraph is -1.
  EXPECT_EQ(rig.Model.LineMarkNumber(5), 0);
}

// The argument decides: with true the folds stay as they are, collapsed state included, and with
// false they go, together with the marks.
TEST(FoldActionsTest, AResetDropsFoldsAndMarks) {
  test::TEditRig rig;
  rig.Apply({2, 5}, {4, 9}, true);
  rig.Model.SetLineMark(1, 3);
  rig.Model.DataModified(true);
  EXPECT_EQ(Text(Folds(rig.Model)), "(2,4+ L0)(5,9+ L0)");
  rig.Model.DataModified(false);
  EXPECT_EQ(Text(Folds(rig.Model)), "");
  EXPECT_EQ(rig.Model.LineMarks[0], -1);
}

TEST(FoldActionsTest, AClonePaintsTheSameFolds) {
  TClickRig rig(20);
  rig.Apply({2, 3, 9, 12}, {8, 5, 11, 19}, false);
  ASSERT_TRUE(rig.Press(3));
  ASSERT_TRUE(rig.Press(7));  // line 9
  test::TRecordingCanvas canvas;
  test::TPaintView view(rig.Host);
  // The clone's view must have the same page and folding area, since both decide where things are
  // drawn and the logs are compared as text.
  view.PageRect = rig.View.PageRect;
  view.HasFoldingArea = true;
  view.SetCanvas(&canvas);
  std::unique_ptr<TVXViewableEditor> clone = rig.Model.Clone(&view);
  auto& ide = static_cast<TVXEditorIDE&>(*clone);
  view.SetModel(&ide);
  // The clone is now shown in another view, so its layout is computed again before anything is
  // painted.
  ide.ViewResized();
  EXPECT_EQ(Text(Folds(ide)), Text(Folds(rig.Model)));
  EXPECT_EQ(CheckEndOrder(ide), "");
  rig.Canvas.Clear();
  canvas.Clear();
  // The whole page is passed as the rectangle, so both models paint all their rows, and from empty
  // logs.
  rig.Model.InvalidateCaretLine(rig.View.PageRect);
  ide.InvalidateCaretLine(view.PageRect);
  EXPECT_EQ(canvas.Log(), rig.Canvas.Log());
  // The clone is declared after the view and is destroyed before it; detaching it keeps the view
  // from pointing to a model that is gone.
  view.SetModel(nullptr);
}

}  // namespace
}  // namespace scandroft

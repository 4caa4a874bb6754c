/*
 * Simulates mouse presses, moves, releases, wheel turns and drag-and-drop on an editor view and
 * checks the caret, selection, scrolling and host calls that result. Most tests set text with
 * SetState and read it back with State in one notation, where | is the caret and «» encloses the
 * selection. Points are given as text cells or raw pixels. The tests move time themselves, through
 * the manual clock or Wait, so click intervals and timer ticks can be checked exactly at their
 * limits.
 */
#include <gtest/gtest.h>

#include <string>

#include "editor_model/caret.h"
#include "editor_model/timers.h"
#include "editor_model/undo.h"
#include "tests/editor_model/support/screen_rig.h"
#include "tests/editor_model/support/stub_editor.h"

namespace scandroft::test {
namespace {

TPoint Shifted(TPoint p, int dx, int dy) { return {p.X + dx, p.Y + dy}; }

TEST(EditorMouseTest, ClicksPlaceTheCaretAndDraggingSelects) {
  TScreenRig rig;
  rig.SetState(u"|hello world\nnext");
  rig.Click(TScreenRig::Cell(3, 0));
  EXPECT_EQ(rig.State(), "hel|lo world\nnext");
  rig.Press(TScreenRig::Cell(1, 0));
  rig.Move(TScreenRig::Cell(8, 0));
  rig.Move(TScreenRig::Cell(2, 1));
  rig.Release(TScreenRig::Cell(2, 1));
  EXPECT_EQ(rig.State(), "h«ello world\nne|»xt");
  EXPECT_FALSE(rig.View->LeftButtonDown());
  // Shift extends from the selection's start; with Ctrl by paragraphs.
  rig.Click(TScreenRig::Cell(4, 0), ssShift);
  EXPECT_EQ(rig.State(), "h«ell|»o world\nnext");
  rig.Click(TScreenRig::Cell(8, 0));
  rig.Click(TScreenRig::Cell(2, 1), ssShift | ssCtrl);
  EXPECT_EQ(rig.State(), "«hello world\nnext|»");
  // Alt selects a column.
  rig.Click(TScreenRig::Cell(0, 0));
  // State adds [rect] for a column block, because the marks alone would read the same as an
  // ordinary selection from column 1 of the first line to column 3 of the second.
  rig.Press(TScreenRig::Cell(1, 0), ssAlt);
  rig.Move(TScreenRig::Cell(3, 1), ssLeft | ssAlt);
  rig.Release(TScreenRig::Cell(3, 1), ssAlt);
  EXPECT_EQ(rig.State(), "h«ello world\nnex|»t [rect]");
}

// A press inside the selection may begin a click or a drag, so the view holds it as DragPending. A
// release settles it as a click, which places the caret and drops the selection; a move past the
// threshold settles it as a drag, seen in the log as "view drag".
TEST(EditorMouseTest, AClickInTheSelectionClearsItUnlessTheMouseMovesFarEnough) {
  TScreenRig rig;
  rig.SetState(u"«hello|» world");
  const TPoint p = TScreenRig::Cell(2, 0);
  rig.Press(p);
  EXPECT_TRUE(rig.View->DragPending());
  // Both axes move by exactly the threshold, the largest distance that still counts as a click.
  rig.Move(Shifted(p, rig.Host.Threshold, -rig.Host.Threshold));  // not past the threshold
  EXPECT_TRUE(rig.View->DragPending());
  rig.Release(p);
  EXPECT_EQ(rig.State(), "he|llo world");
  EXPECT_FALSE(rig.View->DragPending());
  EXPECT_EQ(rig.Host.LogText().find("view drag"), std::string::npos);

  rig.SetState(u"«hello|» world");
  rig.Host.Log.clear();
  rig.Press(p);
  rig.Move(Shifted(p, 0, rig.Host.Threshold + 1));
  EXPECT_FALSE(rig.View->DragPending());
  EXPECT_FALSE(rig.View->LeftButtonDown());
  EXPECT_NE(rig.Host.LogText().find("view drag"), std::string::npos);
  rig.Release(Shifted(p, 0, rig.Host.Threshold + 1));
  EXPECT_EQ(rig.State(), "«hello|» world");
}

TEST(EditorMouseTest, DoubleAndTripleClicks) {
  TScreenRig rig;
  rig.SetState(u"|one two\nthree");
  const TPoint p = TScreenRig::Cell(5, 0);
  rig.Click(p);
  // The double click is announced by ssDouble, but the third press carries no flag, so the view
  // has to recognise it by time and distance.
  rig.Host.ManualClock().Advance(200);
  rig.Click(p, ssDouble);
  EXPECT_EQ(rig.State(), "one «two|»\nthree");
  EXPECT_TRUE(rig.View->SelectingWords());
  // A third press within 500 ms and 5 pixels: the paragraph.
  rig.Host.ManualClock().Advance(499);
  rig.Click(Shifted(p, 4, -4));
  EXPECT_EQ(rig.State(), "«one two\n|»three");
  EXPECT_TRUE(rig.View->SelectingParas());
  EXPECT_FALSE(rig.View->SelectingWords());

  // Too late or too far: a plain click in the word, which clears it.
  struct TLate {
    int Ms;
    int Dx;
    int Dy;
  } const notTriple[] = {{500, 0, 0}, {100, 5, 0}, {100, -5, 0}, {100, 0, 5}, {300, 6, 0}};
  // The first four rows each sit exactly on one limit, 500 ms or 5 pixels, and already fail, so
  // both limits are exclusive; 499 ms and 4 pixels passed above.
  for (TLate late : notTriple) {
    rig.SetState(u"|one two\nthree");
    rig.Click(p);
    rig.Click(p, ssDouble);
    rig.Host.ManualClock().Advance(late.Ms);
    rig.Click(Shifted(p, late.Dx, late.Dy));
    EXPECT_FALSE(rig.View->SelectingParas()) << late.Ms << " ms, " << late.Dx << " px";
    EXPECT_FALSE(rig.Model->HasSelection()) << late.Ms << " ms, " << late.Dx << " px";
    // Puts the next row's first click well over 500 ms after this row's double click, so that it
    // can't count as a third press.
    rig.Host.ManualClock().Advance(1000);
  }
}

TEST(EditorMouseTest, DraggingByWordsAndParagraphs) {
  TScreenRig rig;
  rig.SetState(u"|one two three\nfour five\nsix");
  rig.Click(TScreenRig::Cell(1, 0));
  rig.Press(TScreenRig::Cell(1, 0), ssDouble);
  rig.Move(TScreenRig::Cell(9, 0));
  rig.Release(TScreenRig::Cell(9, 0));
  EXPECT_EQ(rig.State(), "«one two three|»\nfour five\nsix");
  rig.Host.ManualClock().Advance(1000);
  rig.Press(TScreenRig::Cell(1, 1), ssCtrl);
  rig.Move(TScreenRig::Cell(1, 2), ssLeft | ssCtrl);
  rig.Release(TScreenRig::Cell(1, 2), ssCtrl);
  EXPECT_EQ(rig.State(), "one two three\n«four five\nsix|»");
}

TEST(EditorMouseTest, APersistentSelectionSurvivesAClickUntilTheMouseMoves) {
  TScreenRig rig;
  rig.Model->SetOptions(rig.Model->Options() | editPersistentSelection);
  rig.SetState(u"«ab|»cdefgh");
  rig.Click(TScreenRig::Cell(5, 0));
  EXPECT_EQ(rig.State(), "«ab»cde|fgh");
  rig.Press(TScreenRig::Cell(5, 0));
  EXPECT_TRUE(rig.View->KeepSelectionOnClick());
  // The first move ends the keeping: the old selection gives way to one from the press at column 5
  // to the mouse at 7.
  rig.Move(TScreenRig::Cell(7, 0));
  EXPECT_FALSE(rig.View->KeepSelectionOnClick());
  rig.Release(TScreenRig::Cell(7, 0));
  EXPECT_EQ(rig.State(), "abcde«fg|»h");
}

TEST(EditorMouseTest, ARightClickKeepsTheSelection) {
  TScreenRig rig;
  rig.SetState(u"«ab|»cdefgh");
  rig.Press(TScreenRig::Cell(5, 0), 0, TMouseButton::mbRight);
  rig.Release(TScreenRig::Cell(5, 0), 0, TMouseButton::mbRight);
  EXPECT_EQ(rig.State(), "«ab|»cdefgh");
  // Without a selection it moves the caret there.
  rig.SetState(u"|abcdefgh");
  rig.Press(TScreenRig::Cell(5, 0), 0, TMouseButton::mbRight);
  rig.Release(TScreenRig::Cell(5, 0), 0, TMouseButton::mbRight);
  EXPECT_EQ(rig.State(), "abcde|fgh");
}

// The caret a right click places is no undo step: the newest step is still
// the edit before the click, so the context menu's Undo undoes the edit. A
// left click stays a step of its own.
TEST(EditorMouseTest, ARightClickPlacesTheCaretWithoutAnUndoStep) {
  TUndoBase undo;  // outlives the model, which clears it
  TScreenRig rig;
  rig.Model->Undo = &undo;
  rig.SetState(u"abc def|");
  rig.Keys("Ctrl+Shift+Left Del");
  ASSERT_EQ(rig.State(), "abc |");
  const int steps = undo.UndoCount();
  ASSERT_GT(steps, 0);
  // The count alone would not notice a step replaced by another, so the identity of the newest
  // step is compared as well.
  const TUndoItem* edit = undo.UndoList().back().get();
  rig.Press(TScreenRig::Cell(1, 0), 0, TMouseButton::mbRight);
  rig.Release(TScreenRig::Cell(1, 0), 0, TMouseButton::mbRight);
  EXPECT_EQ(rig.State(), "a|bc ");
  EXPECT_EQ(undo.UndoCount(), steps);
  EXPECT_EQ(undo.UndoList().back().get(), edit);
  rig.Click(TScreenRig::Cell(2, 0));
  EXPECT_TRUE(undo.UndoList().back()->IsNavigationOnly());
}

TEST(EditorMouseTest, APressTakesTheFocusAndEndsAComposition) {
  TScreenRig rig;
  rig.SetState(u"|ab");
  rig.Host.Focus = false;
  rig.Host.Log.clear();
  rig.Click(TScreenRig::Cell(1, 0));
  const std::string log = rig.Host.LogText();
  EXPECT_EQ(log.find("focus\ncomplete ime\n"), 0u) << log;
}

TEST(EditorMouseTest, SelectingPastTheBottomScrollsOneLinePerTickUntilTheEnd) {
  TScreenRig rig;
  rig.Load(NumberedLines(30), dfUTF8);
  rig.Press(TScreenRig::Cell(0, 0));
  // The mouse rests after this move, so the scrolling comes from the timer alone. One tick of 16
  // ms scrolls one line, and four more bring the top line to 5.
  rig.Move({100, 170});  // below the page
  EXPECT_TRUE(rig.View->AutoScrollTimer().Active());
  EXPECT_EQ(rig.View->AutoScrollTimer().Interval(), 16);
  EXPECT_EQ(rig.Model->TopLine(), 0);
  rig.Wait(16);
  EXPECT_EQ(rig.Model->TopLine(), 1);
  rig.Wait(16 * 4);
  EXPECT_EQ(rig.Model->TopLine(), 5);
  // The selection follows the mouse below the page.
  EXPECT_GE(rig.Model->Caret().Line, 14);
  // A hundred ticks are more than the text has lines; the timer must stop by itself at the last
  // top line, with the button still down.
  rig.Wait(16 * 100);
  EXPECT_EQ(rig.Model->TopLine(), rig.Model->LastTopLine());
  EXPECT_FALSE(rig.View->AutoScrollTimer().Active());
  EXPECT_EQ(rig.View->AutoScrollDirection(), 0u);
  rig.Release({100, 170});
  EXPECT_EQ(rig.State().find("«line 0"), 0u);
  EXPECT_EQ(rig.Model->Caret().Line, 30);
}

TEST(EditorMouseTest, MiddleScrollingSpeedsFollowTheDistance) {
  TScreenRig rig({407, 500});  // page 2..497
  rig.Load(NumberedLines(200), dfUTF8);
  rig.Model->Scroll(sdDown, false, false, 50);
  const TPoint anchor{100, 150};
  rig.Press(anchor, 0, TMouseButton::mbMiddle);
  EXPECT_TRUE(rig.View->MiddleScrolling());
  EXPECT_EQ(rig.View->MiddleAnchorRect(), (TRect{84, 134, 116, 166}));
  struct TRow {
    int Y;
    int Speed;
    int Interval;  // 0: the timer stands still
    TCursorKind Cursor;
  } const rows[] = {
      {150 + 16, 0, 0, crMiddleScroll},       // inside the dead zone
      {150 - 16, 0, 0, crMiddleScroll},
      {150 + 17, 1, 300, crMiddleScrollDown},  // 200 px range, 1 px: slowest
      {150 + 16 + 100, 1, 20, crMiddleScrollDown},
      {150 + 16 + 200, 1, 10, crMiddleScrollDown},  // the far edge: 10 ms
      {480, 1, 10, crMiddleScrollDown},
      {150 - 17, -1, 300, crMiddleScrollUp},  // 132 px range upward
      {150 - 16 - 132, -1, 10, crMiddleScrollUp},
  };
  // The intervals fit 10 ms * range / distance, limited to 300 ms, with the distance counted from
  // the edge of the dead zone. Downwards, 10 * 200 / 100 gives 20, while 1 pixel would give 2000
  // and is cut to 300. The page has 497 - 166 = 331 pixels there, but 10 ms is reached at 200 and
  // kept beyond it. Upwards only 150 - 16 - 2 = 132 pixels are left.
  for (const TRow& row : rows) {
    rig.Host.Log.clear();
    rig.Move({100, 150}, 0);  // back to rest first, so the timer restarts
    rig.Move({100, row.Y}, 0);
    EXPECT_EQ(rig.View->MiddleScrollSpeed(), row.Speed) << row.Y;
    EXPECT_EQ(rig.View->MiddleScrollTimer().Active(), row.Interval != 0) << row.Y;
    if (row.Interval) {
      EXPECT_EQ(rig.View->MiddleScrollTimer().Interval(), row.Interval) << row.Y;
    }
    EXPECT_NE(rig.Host.LogText().rfind("cursor " + std::to_string(row.Cursor)),
              std::string::npos)
        << row.Y << ": " << rig.Host.LogText();
  }
  // Scrolling down one line per tick of 10 ms.
  rig.Move({100, 150}, 0);
  rig.Move({100, 400}, 0);
  // y 400 is 234 pixels past the dead zone, so the timer runs at 10 ms and 30 ms make three ticks.
  const int top = rig.Model->TopLine();
  rig.Wait(30);
  EXPECT_EQ(rig.Model->TopLine(), top + 3);
  // Any press ends it.
  rig.Host.Log.clear();
  rig.Click(TScreenRig::Cell(0, 0));
  EXPECT_FALSE(rig.View->MiddleScrolling());
  EXPECT_FALSE(rig.View->MiddleScrollTimer().Active());
  EXPECT_NE(rig.Host.LogText().find("capture off"), std::string::npos);
}

// With the anchor within 16 pixels of the page's edge there is no range to
// scale over; it stays at rest instead of dividing by zero.
TEST(EditorMouseTest, MiddleScrollingFromAnAnchorAtThePageEdgeStaysAtRest) {
  TScreenRig rig;  // page 2..162
  rig.Load(NumberedLines(100), dfUTF8);
  // The first two anchors leave a range of exactly 0 pixels, the other two a negative one: 12 - 16
  // - 2 = -6 at the top and 162 - 158 - 16 = -12 at the bottom.
  for (int anchorY : {2 + 16, 162 - 16, 2 + 10, 162 - 4}) {
    rig.Press({100, anchorY}, 0, TMouseButton::mbMiddle);
    rig.Release({100, anchorY}, 0, TMouseButton::mbMiddle);
    for (int y : {0, anchorY - 17, anchorY + 17, 165}) {
      rig.Host.Log.clear();
      rig.Move({100, y}, 0);
      // Only the side without room is checked. For the anchor at 18 these are y 0 and 1; 35 and
      // 165 are skipped, as 128 pixels remain below it.
      const bool beyondEdge = (y < anchorY && anchorY - 16 - 2 <= 0) ||
                              (y > anchorY && 162 - anchorY - 16 <= 0);
      if (!beyondEdge) continue;
      EXPECT_EQ(rig.View->MiddleScrollSpeed(), 0) << anchorY << " " << y;
      EXPECT_FALSE(rig.View->MiddleScrollTimer().Active()) << anchorY << " " << y;
      EXPECT_EQ(rig.Host.LogText(), "cursor " + std::to_string(crMiddleScroll) + "\n");
    }
    // Ends the scrolling mode, so that the next middle press sets a new anchor.
    rig.Click(TScreenRig::Cell(0, 0));
  }
}

TEST(EditorMouseTest, TheAnchorIsPaintedWhileMiddleScrolling) {
  TScreenRig rig;
  rig.Load(u"ab");
  rig.Press({100, 80}, 0, TMouseButton::mbMiddle);
  std::string log = rig.Paint();
  // Reading from the last "icon" to the end of the log shows that it is painted after the text.
  // Its corner is the anchor less 16 on both axes.
  EXPECT_EQ(log.substr(log.rfind("icon")), "icon 84,64 anchor\n");
  rig.Click(TScreenRig::Cell(0, 0));
  EXPECT_EQ(rig.Paint().find("icon"), std::string::npos);
}

TEST(EditorMouseTest, DropOnTheSelectionItself) {
  TScreenRig rig;
  TVXCaretBar ghost;
  rig.View->SetCaretGhost(&ghost);
  struct TRow {
    int Column;
    bool Ctrl;
    bool Accept;
    const char* After;
  } const rows[] = {
      {1, false, false, "a«bc|»def"},  // the start
      {2, false, false, "a«bc|»def"},
      {3, false, false, "a«bc|»def"},  // the end: refused when moving
      {3, true, true, "abc«bc|»def"},  // a copy may go at its end
      {1, true, true, "a«bc|»bcdef"},
      {2, true, false, "a«bc|»def"},
      {5, false, true, "ade«bc|»f"},
      {0, false, true, "«bc|»adef"},
  };
  // The selection spans columns 1 to 3. A move is refused at both ends and inside, a copy only
  // inside. Moving to column 5 removes "bc" first, so the text goes in at 5 - 2 = 3, which gives
  // "ade", "bc", "f".
  for (const TRow& row : rows) {
    rig.SetState(u"a«bc|»def");
    TViewDragInfo info;
    info.Source = rig.View.get();
    info.Point = TScreenRig::Cell(row.Column, 0);
    info.Ctrl = row.Ctrl;
    rig.View->DragOver(info);
    EXPECT_EQ(info.Accept, row.Accept) << row.Column << (row.Ctrl ? " ctrl" : "");
    EXPECT_EQ(ghost.Visible(), row.Accept) << row.Column;
    EXPECT_EQ(rig.View->DragOverActive(), row.Accept);
    // Refused rows are dropped too: text and selection must then stay as they were.
    rig.View->Drop(info);
    EXPECT_FALSE(ghost.Visible());
    EXPECT_FALSE(rig.View->DragOverActive());
    EXPECT_EQ(rig.State(), row.After) << row.Column << (row.Ctrl ? " ctrl" : "");
  }
  // ghost is declared after rig and is destroyed first, so it is unlinked while both exist.
  rig.View->SetCaretGhost(nullptr);
}

TEST(EditorMouseTest, ADragNearTheEdgeScrollsAndLeavingStopsIt) {
  TScreenRig rig;
  rig.SetState(u"«ab|»\n" + NumberedLines(100));
  TViewDragInfo info;
  info.Source = rig.View.get();
  // Ten pixels above the page's bottom is still inside the page, yet a drag already scrolls there.
  info.Point = {200, 162 - 10};
  rig.View->DragOver(info);
  ASSERT_TRUE(info.Accept);
  EXPECT_EQ(rig.View->AutoScrollDirection(), unsigned(sdDown));
  rig.Wait(16 * 3);
  EXPECT_EQ(rig.Model->TopLine(), 3);
  // The selection stays while a drag is over the view.
  EXPECT_EQ(rig.State().find("«ab|»\nline 0"), 0u);
  rig.View->DragLeave();
  EXPECT_FALSE(rig.View->AutoScrollTimer().Active());
  rig.Wait(100);
  EXPECT_EQ(rig.Model->TopLine(), 3);
}

TEST(EditorMouseTest, ADropFromAnotherViewMovesOrCopies) {
  TScreenRig source, target;
  for (bool ctrl : {false, true}) {
    source.SetState(u"x«ab|»y");
    target.SetState(u"|12");
    TViewDragInfo info;
    info.Source = source.View.get();
    info.Point = TScreenRig::Cell(1, 0);
    info.Ctrl = ctrl;
    target.View->DragOver(info);
    EXPECT_TRUE(info.Accept);
    target.View->Drop(info);
    // Unlike a drop within one view, this one leaves the dropped text unselected, with the caret
    // behind it.
    EXPECT_EQ(target.State(), "1ab|2");
    EXPECT_EQ(source.State().find("ab") != std::string::npos, ctrl);
  }
}

TEST(EditorMouseTest, TheKeyboardContextMenuOpensAtTheCaret) {
  TScreenRig rig;
  rig.SetState(u"ab|c");
  rig.Host.Log.clear();
  EXPECT_TRUE(rig.View->ContextPopup({-1, -1}));
  // The caret's cell is the third character's: 20..28 x 2..18.
  EXPECT_EQ(rig.Host.LogText(), "menu 28,18\n");
  // By mouse it is left to the window.
  EXPECT_FALSE(rig.View->ContextPopup({30, 10}));
  rig.Host.HasMenu = false;
  EXPECT_FALSE(rig.View->ContextPopup({-1, -1}));
}

struct TWheelRow {
  int Lines;
  TShift Shift;
  int Notches;
  const char* Calls;
};

TEST(EditorMouseTest, TheWheel) {
  TTestViewHost host;
  TVXEditorView view(host);
  TStubEditor model(&view);
  view.Resized(400, 300);
  view.SetModel(&model);
  const TWheelRow rows[] = {
      {3, 0, -1, "Scroll down Count=3"},
      {3, 0, 2, "Scroll up Count=3 | Scroll up Count=3"},
      {3, ssCtrl, -1, "Scroll down ByPage=1 Count=1"},
      {3, ssShift, -1, "CaretDown WholeUnit=1"},
      {3, ssShift | ssCtrl, 1, "CaretUp WholePage=1 WholeUnit=1"},
      // A page per notch.
      {40, 0, -1, "Scroll down ByPage=1 Count=1"},
      {40, ssCtrl, -1, "Scroll down Count=3"},
      {0, ssCtrl, 1, "Scroll up Count=3"},
      {-1, 0, 1, "Scroll up ByPage=1 Count=1"},
      {40, ssShift, -1, "CaretDown WholePage=1 WholeUnit=1"},
      {40, ssShift | ssCtrl, -1, "CaretDown WholeUnit=1"},
      {3, 0, 0, ""},
  };
  // Ctrl swaps scrolling by lines and by pages, and Shift moves the caret instead of scrolling.
  // With 40 lines a plain notch is a page, and Ctrl then gives 3 lines, not 40. Two notches make
  // two calls, not one of 6 lines.
  for (const TWheelRow& row : rows) {
    host.WheelLines = row.Lines;
    model.Calls.clear();
    view.MouseWheel(row.Notches, row.Shift, {10, 10});
    EXPECT_EQ(model.TakeCalls(), row.Calls) << row.Lines << " lines, shift " << row.Shift;
  }
  // model is declared after view and is destroyed first, so the view has to let go of it here.
  view.SetModel(nullptr);
}

}  // namespace
}  // namespace scandroft::test

/*
 * Checks what carets draw, restore and report, with a manual clock in place of real time. The
 * fixture attaches a caret to a test host and a recording canvas. A test then moves, shows, hides
 * or waits, and compares the text gathered in host.Log with a literal or a golden. Step and Wait
 * write headings into that log, so a golden reads as actions with their effects beneath them.
 * TakeLog also empties the log, which makes a check cover what happened since the previous one.
 */
#include <gtest/gtest.h>

#include <string>

#include "editor_model/caret.h"
#include "tests/editor_model/support/golden.h"
#include "tests/editor_model/support/recording_canvas.h"
#include "tests/editor_model/support/test_view_host.h"

namespace scandroft {
namespace {

using test::ExpectGolden;
using test::RectText;
using test::TRecordingCanvas;
using test::TTestViewHost;

// The caret paints on a recording canvas and restores through a handler
// that logs; both write into the host's log, so one log shows the order of
// painting, restoring and input-method moves.
class CaretTest : public ::testing::Test {
 protected:
  // The log is cleared last, so whatever attaching writes does not count against the test. With
  // withRestore false the caret has no OnRestore handler, which SuspendAndResume uses to get a
  // caret that cannot put pixels back.
  void Attach(TVXCaretPainted& caret, bool withRestore = true) {
    caret.SetCanvas(&canvas, &host.Palette);
    if (withRestore) {
      caret.OnRestore = [this](TVXCaret&, const TRect& rect) {
        host.Log.push_back("restore " + RectText(rect));
      };
    }
    caret.SetControl(&host);
    caret.SetClipRect({0, 0, 100, 48});
    host.Log.clear();
  }
  void Step(const std::string& what) { host.Log.push_back("# " + what); }
  // The heading goes in before the clock moves, so what the timers log lands beneath it.
  void Wait(int ms) {
    Step(std::to_string(ms) + " ms");
    host.ManualTimers().Advance(ms);
  }
  std::string TakeLog() {
    std::string log = host.LogText();
    host.Log.clear();
    return log;
  }

  // host must come before canvas, which takes the address of host.Log; members are built in this
  // order and destroyed in reverse.
  TTestViewHost host;
  TRecordingCanvas canvas{&host.Log};
};

TEST_F(CaretTest, ShapeGeometry) {
  struct Case {
    const char* name;
    int width;  // 0: square
    TRect caretRect;
    const char* fill;
  } cases[] = {
      {"bar 2 at x 10 covers 9 and 10", 2, {10, 0, 18, 16}, "fill 9,0-11,16 #000000\n"},
      {"bar 3 at x 10 covers 9 to 11", 3, {10, 0, 18, 16}, "fill 9,0-12,16 #000000\n"},
      {"bar 1 covers x itself", 1, {10, 0, 18, 16}, "fill 10,0-11,16 #000000\n"},
      {"square covers the cell", 0, {10, 16, 18, 32}, "fill 10,16-18,32 #000000\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TVXCaretBar bar;
    TVXCaretSquare square;
    TVXCaretPainted& caret = c.width ? static_cast<TVXCaretPainted&>(bar) : square;
    if (c.width) bar.SetWidth(c.width);
    caret.WinCaret = false;
    Attach(caret);
    caret.SetCaretRect(c.caretRect);
    caret.Show();
    EXPECT_EQ(TakeLog(), c.fill);
    EXPECT_EQ(caret.Shape(), c.width ? kCaretShapeBar : kCaretShapeSquare);
  }
}

TEST_F(CaretTest, ClipRectangle) {
  TVXCaretBar caret;
  Attach(caret);
  Step("show outside the clip");
  caret.SetCaretRect({200, 0, 208, 16});
  caret.Show();
  Step("hide");
  caret.Hide();
  Step("show at the clip's right edge");
  caret.SetCaretRect({96, 0, 104, 16});
  caret.Show();
  Step("clip narrowed: less of the cell shows");
  // The default bar is 2 wide and covers 95 to 97 at x 96, so a right clip edge at 96 leaves just
  // column 95.
  caret.SetClipRect({0, 0, 96, 48});
  Step("clip lowered: the same part shows");
  caret.SetClipRect({0, 0, 96, 40});
  ExpectGolden("caret_clip", TakeLog());
}

TEST_F(CaretTest, BlinkingCaretShowsAtOnceWhenMoved) {
  TVXCaretBlinkingBar caret(host.Timers());
  Attach(caret);
  Step("show");
  caret.SetCaretRect({10, 0, 18, 16});
  caret.Show();
  Wait(500);
  Wait(200);
  Step("move in the off phase");
  caret.SetCaretRect({30, 16, 38, 32});
  // 700 ms have passed since Show, so a blink phase left running would flip 300 ms after the move.
  // The waits of 499 and 1 ms bracket the 500 ms mark counted from the move itself.
  Wait(499);
  Wait(1);
  Wait(500);
  Step("hide");
  caret.Hide();
  Wait(1000);
  ExpectGolden("caret_blinking", TakeLog());
  EXPECT_EQ(host.ManualTimers().ActiveCount(), 0);
}

TEST_F(CaretTest, LookChangesRepaintWithoutLeavingTheOld) {
  TVXCaretBar bar;
  Attach(bar);
  bar.SetCaretRect({10, 0, 18, 16});
  bar.Show();
  Step("colour");
  bar.SetColor(0x0000FF);
  Step("system colour");
  bar.SetColor(clHighlight);
  Step("width");
  bar.SetWidth(4);
  Step("hidden: nothing to repaint");
  bar.Hide();
  bar.SetColor(0x00FF00);
  ExpectGolden("caret_look", TakeLog());
}

TEST_F(CaretTest, AlternatingCaret) {
  TVXCaretAlternatingSquare caret(host.Timers());
  Attach(caret);
  caret.WinCaret = false;
  Step("show");
  caret.SetCaretRect({10, 0, 18, 16});
  caret.Show();
  Wait(500);
  Step("alternate colour changed in its phase");
  caret.SetColorAlternate(0x00FF00);
  Wait(500);
  Step("interval 100");
  caret.SetBlinkInterval(100);
  Wait(100);
  Step("deactivate");
  caret.Deactivate();
  // Three intervals of 100 ms go by, enough for a timer that outlived Deactivate to leave entries
  // in the log.
  Wait(300);
  ExpectGolden("caret_alternating", TakeLog());
  EXPECT_EQ(host.ManualTimers().ActiveCount(), 0);

  // Deactivate dropped the canvas, so it is set again; the control is not, and Show is still
  // expected to start the timer.
  caret.SetCanvas(&canvas, &host.Palette);
  caret.Show();  // shown again: it alternates again
  EXPECT_EQ(host.ManualTimers().ActiveCount(), 1);
}

TEST_F(CaretTest, SuspendAndResume) {
  TVXCaretBar repainted;
  Attach(repainted);
  repainted.WinCaret = false;
  repainted.SetCaretRect({10, 0, 18, 16});
  repainted.Show();
  TakeLog();
  repainted.Suspend();  // the view paints over it: nothing to do
  EXPECT_EQ(TakeLog(), "");
  repainted.Resume();  // drawn again on top of the new text
  EXPECT_EQ(TakeLog(), "fill 9,0-11,16 #000000\n");
  EXPECT_TRUE(repainted.Visible());

  TVXCaretBar plain;
  Attach(plain, false);
  plain.WinCaret = false;
  plain.SetCaretRect({10, 0, 18, 16});
  plain.Show();
  TakeLog();
  plain.Suspend();
  EXPECT_FALSE(plain.Visible());
  EXPECT_EQ(TakeLog(), "");  // no saved pixels to put back
  plain.Resume();
  EXPECT_TRUE(plain.Visible());
  EXPECT_EQ(TakeLog(), "fill 9,0-11,16 #000000\n");
}

TEST_F(CaretTest, InputMethodRectangleFollowsOnlyWithWinCaret) {
  TVXCaretSquare caret;
  Attach(caret);
  caret.SetCaretRect({10, 0, 18, 16});
  caret.Show();
  caret.SetCaretRect({20, 0, 28, 16});
  caret.Hide();
  // The order differs by action: Show moves the input method before drawing, a move restores and
  // draws first, and Hide clears it before restoring. The rectangle reported is one pixel wide at
  // the cell's left edge, even for a square 8 wide.
  EXPECT_EQ(TakeLog(),
            "ime 10,0-11,16\nfill 10,0-18,16 #000000\n"
            "restore 10,0-18,16\nfill 20,0-28,16 #000000\nime 20,0-21,16\n"
            "ime none\nrestore 20,0-28,16\n");

  caret.WinCaret = false;
  caret.Show();
  caret.SetCaretRect({30, 0, 38, 16});
  caret.Hide();
  EXPECT_EQ(TakeLog().find("ime"), std::string::npos);
}

TEST_F(CaretTest, DeactivateDetaches) {
  TVXCaretBlinkingSquare caret(host.Timers());
  Attach(caret);
  caret.SetCaretRect({10, 0, 18, 16});
  caret.Show();
  TakeLog();
  caret.Deactivate();
  // No restore line is expected: the painted caret stays on the canvas and just the input method
  // is told.
  EXPECT_EQ(TakeLog(), "ime none\n");
  EXPECT_FALSE(caret.Visible());
  EXPECT_FALSE(caret.Drawn());
  EXPECT_EQ(caret.Canvas(), nullptr);
  EXPECT_EQ(caret.Control(), nullptr);
  EXPECT_EQ(host.ManualTimers().ActiveCount(), 0);
}

TEST_F(CaretTest, ANewCanvasHidesTheCaretFirst) {
  TVXCaretBar caret;
  Attach(caret);
  caret.WinCaret = false;
  caret.SetCaretRect({10, 0, 18, 16});
  caret.Show();
  TakeLog();
  TRecordingCanvas other;
  caret.SetCanvas(&other);
  EXPECT_EQ(TakeLog(), "restore 9,0-11,16\n");
  EXPECT_FALSE(caret.Visible());
}

}  // namespace
}  // namespace scandroft

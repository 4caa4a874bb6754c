#include <gtest/gtest.h>

#include <string>

#include "tests/editor_model/support/golden.h"
#include "tests/editor_model/support/test_editor_text.h"

namespace scandroft {
namespace {

using test::ExpectGolden;
using test::TFixedMetrics;
using test::TTextRig;

// A rig with a small page (three lines of 120 pixels) so logs stay short.
class TextPaintingTest : public ::testing::Test {
 protected:
  TextPaintingTest() : rig(nullptr, {0, 0, 120, 48}) {}
  // Loads text in win1252 (offsets are characters) and drops the paint of
  // the load.
  void Load(std::u16string_view text) {
    rig.Load(text, dfWin1252);
    rig.TakePaint();
    rig.View->TakeFrames();
  }
  // Only what PaintLine draws now.
  std::string PaintLines(int from, int to) {
    // Earlier drawing, such as the repaint after a selection change, is dropped so that it doesn't
    // mix with the lines asked for.
    rig.TakePaint();
    rig.Model->PaintLine(from, to);
    rig.View->TakeFrames();
    return rig.TakePaint();
  }
  TTextRig rig;
};

TEST_F(TextPaintingTest, ASelectionEndingInsideALine) {
  Load(u"abcdef\nghij");
  rig.Model->SelectOffsets(false, 2, 5);
  ExpectGolden("text_selection_mid_line", PaintLines(0, 0));
}

TEST_F(TextPaintingTest, TheParagraphMarkIsSelectedOnlyPastTheBreak) {
  rig.Model->ShowParaMarkers = true;
  Load(u"ab\ncd\nef");
  rig.Model->SelectOffsets(false, 1, 2);
  std::string log = "-- selection up to the break\n" + PaintLines(0, 0);
  rig.Model->SelectOffsets(false, 1, 3);
  log += "-- selection past the break\n" + PaintLines(0, 0);
  rig.Model->ShowParaMarkers = false;
  log += "-- past the break, marks hidden\n" + PaintLines(0, 0);
  ExpectGolden("text_para_mark_selected", log);
}

TEST_F(TextPaintingTest, ParagraphNumbersSkipContinuationLines) {
  rig.Model->SetWordWrap(5, 0);
  rig.Model->NumberLinesOffset = 1;
  rig.Model->SetNumberLines(numParas);
  Load(u"aaaa bbbb\ncc");
  // The three lines on display come with one more record.
  ASSERT_EQ(rig.Model->LineRecCount(), 4);
  ExpectGolden("text_para_numbers", PaintLines(0, 2));
}

// An empty text has its one line, and the margin numbers it, whether the
// window paints or a selection change repaints; without numbers nothing
// but the background is drawn.
TEST_F(TextPaintingTest, AnEmptyTextNumbersItsOneLine) {
  for (const TNumberLines numbers : {numLines, numParas, numNone}) {
    SCOPED_TRACE(int(numbers));
    rig.Model->NumberLinesOffset = 1;
    rig.Model->SetNumberLines(numbers);
    Load(u"");
    // The whole page is painted first, then a selection change repaints. Taking the log in between
    // keeps the two apart, so each must show the number by itself.
    rig.Model->InvalidateCaretLine(rig.View->PageRect);
    const std::string painted = rig.TakePaint();
    rig.Model->SelectionChanged();
    const std::string repainted = rig.TakePaint();
    const bool shown = numbers != numNone;
    EXPECT_EQ(painted.find("\"1\"") != std::string::npos, shown) << painted;
    EXPECT_EQ(repainted.find("\"1\"") != std::string::npos, shown) << repainted;
    EXPECT_EQ(painted.find("\"2\""), std::string::npos) << painted;
  }
}

TEST_F(TextPaintingTest, APageBreakLineFollowsAFormFeed) {
  Load(u"ab\fcd");
  ExpectGolden("text_page_break", PaintLines(0, 1));
}

TEST_F(TextPaintingTest, TheActiveLineShowsOnlyWhenFocused) {
  rig.View->ActiveLineHighlight = true;
  rig.Model->SetShowSpaces(true);
  Load(u"a b\ncd");
  std::string log = "-- focused\n" + PaintLines(0, 0);
  // Nothing but the focus changes between the two logs, so they differ only by what depends on it.
  rig.Host.Focus = false;
  log += "-- unfocused\n" + PaintLines(0, 0);
  ExpectGolden("text_active_line", log);
}

// The tab runs from column 7 to 8, which is 8 pixels, but its mark is 12 wide. The tab grows to
// fit, so the x starts at 68 instead of 64.
TEST(TextPaintingMarksTest, ATabInOneColumnKeepsTheMarksWidth) {
  TTextRig rig([](TFixedMetrics& metrics) { metrics.SetCharWidth(0x00BB, 12); },
               {0, 0, 120, 16});
  rig.Model->SetShowSpaces(true);
  rig.Load(u"abcdefg\tx", dfWin1252);
  rig.TakePaint();
  rig.Model->PaintLine(0, 0);
  ExpectGolden("text_tab_mark_width", rig.TakePaint());
  // The caret behind the tab agrees.
  EXPECT_EQ(rig.Model->CaretPosToPoint(rig.At(8)).Left, 7 * 8 + 12);
}

TEST_F(TextPaintingTest, PaintsInsideAnUpdateBecomeOnePaint) {
  Load(u"a\nb\nc\nd\ne");
  rig.Model->BeginUpdate();
  rig.Model->PaintLine(2, 2);
  rig.Model->PaintLine(0, 0);
  EXPECT_EQ(rig.TakePaint(), "");
  EXPECT_EQ(rig.Model->PendingFirstLine(), 0);
  EXPECT_EQ(rig.Model->PendingLastLine(), 2);
  rig.Model->EndUpdate();
  // One frame covers all three lines, and the last pending line goes back to -1, meaning that
  // nothing waits.
  EXPECT_EQ(rig.View->TakeFrames(), "frame 0,0-120,48");
  EXPECT_EQ(rig.Model->PendingLastLine(), -1);
  // A range off the page stays pending.
  rig.Model->BeginUpdate();
  rig.Model->PaintLine(4, 4);
  rig.Model->EndUpdateNoRedraw();
  EXPECT_EQ(rig.View->TakeFrames(), "");
  EXPECT_EQ(rig.Model->PendingFirstLine(), 4);
}

TEST_F(TextPaintingTest, ARectangleIsPaintedLineByLine) {
  Load(u"ab\ncd");
  rig.Model->InvalidateCaretLine({10, 20, 60, 48});
  EXPECT_EQ(rig.View->TakeFrames(), "frame 0,16-120,48");
  rig.Model->InvalidateCaretLine({10, 40, 60, 48});  // below the text
  EXPECT_EQ(rig.View->TakeFrames(), "frame 0,16-120,48");
  rig.Load(u"", dfWin1252);
  rig.TakePaint();
  rig.View->TakeFrames();
  // With no text, a rectangle below the first line is just filled with the background, and the
  // frame is no larger than the rectangle.
  rig.Model->InvalidateCaretLine({10, 20, 60, 48});
  EXPECT_EQ(rig.View->TakeFrames(), "frame 10,20-60,48");
  EXPECT_EQ(rig.TakePaint(), "fill 10,20-60,48 #ffffff\n");
}

TEST_F(TextPaintingTest, ABlockColoursColumnsBeyondLineEnds) {
  Load(u"abcd\na\nabcdef");
  rig.Model->SelectOffsets(true, 2, 11);  // columns 2 to 4 of lines 0 to 2
  ASSERT_EQ(rig.Model->Selection().End.Column, 4);
  ExpectGolden("text_block_tail", PaintLines(0, 2));
}

// A line too long for 32 bits of pixels keeps a sound scroll range.
TEST(TextPaintingWidthTest, TheWidestLineIsClamped) {
  // The average width follows the x, not the letters loaded: 40000 columns of 60000 pixels make
  // 2,400,000,000, more than a signed 32-bit number holds. The width is held at 1,073,741,824
  // instead.
  TTextRig rig([](TFixedMetrics& metrics) { metrics.SetCharWidth(u'x', 60000); });
  rig.Load(std::u16string(40000, u'a'), dfWin1252);
  EXPECT_EQ(rig.Model->AvgCharWidth(), 60000);
  EXPECT_EQ(rig.Model->MaxLineWidth(), 1 << 30);
  TScrollInfo info;
  int scale = 0;
  rig.Model->GetScrollInfo(sbHorizontal, info, scale);
  EXPECT_GT(info.Max, 0);
  EXPECT_LT(info.Max, 32768);
  // Even the largest request must leave a positive position, not one wrapped round to a negative
  // number.
  rig.Model->SetHorzScroll(INT32_MAX);
  EXPECT_GT(rig.Model->HorzScroll(), 0);
}

}  // namespace
}  // namespace scandroft

#include <gtest/gtest.h>

#include <string>

#include "editor_model/text/text_edit_undo.h"
#include "editor_model/undo.h"
#include "tests/editor_model/support/test_editor_text.h"

namespace scandroft {
namespace {

using test::TTextRig;

std::u16string NumberedLines(int count, std::u16string_view suffix = u"") {
  std::u16string text;
  for (int i = 0; i < count; ++i) {
    std::string number = std::to_string(i);
    text += std::u16string(number.begin(), number.end()) + std::u16string(suffix) + u"\n";
  }
  return text;
}

// A long range is divided down for the scroll bar. With a scale of 4, 100,000 lines become
// positions 0 to 24999, and the page of ten lines becomes 10 / 4 = 2, rounded down.
TEST(TextScrollingTest, ScrollBarsScaleLargeRanges) {
  TTextRig rig;
  TScrollInfo info;
  int scale = 0;
  rig.Model->GetScrollInfo(sbVertical, info, scale);
  EXPECT_EQ(scale, 1);  // no records at all
  EXPECT_EQ(info.Max, 0);
  rig.Load(std::u16string(99999, u'\n'), dfWin1252);  // 100,000 lines
  rig.Model->GetScrollInfo(sbVertical, info, scale);
  EXPECT_EQ(scale, 4);
  EXPECT_EQ(info.Max, 24999);
  EXPECT_EQ(info.Page, 2);
  EXPECT_EQ(info.Pos, 0);
  // The setter takes a position already multiplied by the scale, while GetScrollInfo reports it
  // divided: 4000 goes in and 1000 comes back.
  rig.Model->SetVertScrollPos(1000 * scale);
  EXPECT_EQ(rig.Model->TopLine(), 4000);
  rig.Model->GetScrollInfo(sbVertical, info, scale);
  EXPECT_EQ(info.Pos, 1000);
  rig.Model->SetVertScrollPos(int64_t(1) << 40);
  EXPECT_EQ(rig.Model->TopLine(), rig.Model->LastTopLine());
  EXPECT_EQ(rig.Model->TopLine(), 99990);
}

// The sideways range follows the widest painted line: 100 characters of 8 pixels give 800, and Max
// is one less.
TEST(TextScrollingTest, HorizontalBar) {
  TTextRig rig;
  TScrollInfo info;
  int scale = 0;
  rig.Load(u"short");
  rig.Model->GetScrollInfo(sbHorizontal, info, scale);
  EXPECT_EQ(info.Max, 399);  // the page while no line is wider
  rig.Load(u"short\n" + std::u16string(100, u'x'));  // painted when loaded
  EXPECT_EQ(rig.Model->MaxLineWidth(), 800);
  rig.Model->GetScrollInfo(sbHorizontal, info, scale);
  EXPECT_EQ(scale, 1);
  EXPECT_EQ(info.Max, 799);
  EXPECT_EQ(info.Page, 400);
  rig.Model->SetHorzScroll(10000);  // eight characters past the widest line
  EXPECT_EQ(rig.Model->HorzScroll(), 800 - 400 + 64);
  rig.Model->SetWordWrap(-1, 0);
  info = TScrollInfo{};
  // The 7 is a marker: when wrapping at the view's width, the call must leave the caller's Page as
  // it was.
  info.Page = 7;
  rig.Model->GetScrollInfo(sbHorizontal, info, scale);
  EXPECT_EQ(info.Max, 0);
  EXPECT_EQ(info.Pos, 0);
  EXPECT_EQ(info.Page, 7);
}

// Scroll returns whether the view could go further the same way, not whether it moved. The flags
// choose a page or the far end, and the last argument counts lines or characters otherwise.
TEST(TextScrollingTest, ScrollClampsAndTellsWhetherItCanGoOn) {
  TTextRig rig;
  rig.Load(NumberedLines(5), dfWin1252);
  rig.Model->SetTopLine(3);
  EXPECT_EQ(rig.Model->TopLine(), 0);  // shorter than a page
  EXPECT_FALSE(rig.Model->Scroll(sdDown, false, false, 1));
  rig.Load(NumberedLines(30), dfWin1252);  // 31 lines, ten on a page
  EXPECT_TRUE(rig.Model->Scroll(sdDown, false, false, 3));
  EXPECT_EQ(rig.Model->TopLine(), 3);
  EXPECT_TRUE(rig.Model->Scroll(sdDown, true, false, 0));
  EXPECT_EQ(rig.Model->TopLine(), 13);
  // It does move here, from 13 to 31 - 10 = 21, but reports false because nothing is left below.
  EXPECT_FALSE(rig.Model->Scroll(sdDown, false, true, 0));
  EXPECT_EQ(rig.Model->TopLine(), 21);  // the last line at the page's bottom
  EXPECT_TRUE(rig.Model->Scroll(sdUp, true, false, 0));
  EXPECT_EQ(rig.Model->TopLine(), 11);
  EXPECT_FALSE(rig.Model->Scroll(sdUp, false, true, 0));
  EXPECT_EQ(rig.Model->TopLine(), 0);
  rig.Load(std::u16string(200, u'x'), dfWin1252);
  rig.Model->PaintLine(0, 0);
  EXPECT_TRUE(rig.Model->Scroll(sdRight, false, false, 5));
  EXPECT_EQ(rig.Model->HorzScroll(), 40);
  EXPECT_TRUE(rig.Model->Scroll(sdLeft, false, false, 2));
  // After 40 - 16 = 24 pixels, four characters would need 32, so the position stops at 0.
  EXPECT_FALSE(rig.Model->Scroll(sdLeft, false, false, 4));
  EXPECT_EQ(rig.Model->HorzScroll(), 0);
  EXPECT_FALSE(rig.Model->Scroll(sdRight, false, true, 0));
  // Going to the end stops at the text's right edge, without the eight extra characters that
  // SetHorzScroll allows.
  EXPECT_EQ(rig.Model->HorzScroll(), 1600 - 400);
}

TEST(TextScrollingTest, ScrollToCaret) {
  TTextRig rig;
  rig.Load(NumberedLines(30), dfWin1252);
  struct Case {
    const char* name;
    int top, caretLine, newTop;
  } cases[] = {{"above the page", 10, 9, 9},
               {"below the page", 10, 20, 11},
               {"on the page", 10, 15, 10},
               {"on the last line of the page", 10, 19, 10}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    rig.Model->SetTopLine(c.top);
    TTextCaretPos pos = rig.Model->Caret();
    pos.Line = c.caretLine;
    rig.Model->SetCaretLine(pos, c.caretLine, false);
    rig.Model->SetCaret(pos);
    rig.Model->ScrollToCaret();
    EXPECT_EQ(rig.Model->TopLine(), c.newTop);
  }
  rig.Model->SetTopLine(0);
  rig.Model->ClampOffset(rig.Model->LineStart(25));
  rig.Model->ScrollToCaretCentered(true);
  EXPECT_EQ(rig.Model->TopLine(), 20);
  rig.Model->ScrollToCaretCentered(true);
  EXPECT_EQ(rig.Model->TopLine(), 20);  // on the page: stays
  rig.Model->ScrollToCaretCentered(false);
  EXPECT_EQ(rig.Model->TopLine(), 20);  // five whole lines above the caret's
}

TEST(TextScrollingTest, ScrollToCaretKeepsEightCharactersSideways) {
  TTextRig rig;
  rig.Load(std::u16string(200, u'x'), dfWin1252);
  rig.Model->PaintLine(0, 0);
  rig.Model->ClampOffset(150);  // x 1200
  rig.Model->ScrollToCaret();
  // The page now spans 864 to 1264, leaving 64 pixels to the right of the caret at 1200.
  EXPECT_EQ(rig.Model->HorzScroll(), 1200 - 400 + 64);
  EXPECT_TRUE(rig.Model->IsCaretInView());
  rig.Model->ClampOffset(100);  // x 800: left of the page
  rig.Model->ScrollToCaret();
  EXPECT_EQ(rig.Model->HorzScroll(), 800 - 64);
  rig.Model->ClampOffset(2);
  rig.Model->ScrollToCaret();
  // The caret at x 16 would put the scroll at 16 - 64, which is clamped to 0.
  EXPECT_EQ(rig.Model->HorzScroll(), 0);
}

// A caret off the page goes to the nearest edge: the top line when it was above, the bottom line
// when it was below.
TEST(TextScrollingTest, CaretMovesOntoThePage) {
  TTextRig rig;
  rig.Load(NumberedLines(30, u"abc"), dfWin1252);
  rig.Model->ClampOffset(rig.Model->LineStart(2) + 3);
  rig.Model->SetTopLine(12);
  EXPECT_FALSE(rig.Model->IsCaretInView());
  rig.Model->MoveCaretIntoView();
  EXPECT_EQ(rig.Model->Caret().Line, 12);
  EXPECT_EQ(rig.Model->Caret().Column, 3);  // keeps its preferred column
  rig.Model->SetTopLine(0);
  rig.Model->MoveCaretIntoView();
  EXPECT_EQ(rig.Model->Caret().Line, 9);
  EXPECT_TRUE(rig.Model->IsCaretInView());
}

// Unit offset 2 lies inside the CR LF pair and goes to 3 or 1 by direction. Offsets after a lone
// CR or LF stay, and those outside the text are clamped to 0 or 8.
TEST(TextScrollingTest, ConvertOffsetNeverStopsBetweenCrAndLf) {
  for (TVXDataFormat format : {dfWin1252, dfUTF16LE}) {
    SCOPED_TRACE(DataFormatNames[format]);
    TTextRig rig;
    rig.Load(u"a\r\nb\rc\nd", format);  // units: a CR LF b CR c LF d
    const int u = format == dfUTF16LE ? 2 : 1;
    struct Case {
      std::int64_t unitOffset;
      bool forward;
      std::int64_t result;
    } cases[] = {{2, true, 3}, {2, false, 1}, {1, true, 1}, {3, false, 3},
                 {5, true, 5}, {5, false, 5}, {6, true, 6}, {7, false, 7},
                 {-3, true, 0}, {99, false, 8}};
    for (const Case& c : cases) {
      SCOPED_TRACE(std::to_string(c.unitOffset) + (c.forward ? " forward" : " backward"));
      EXPECT_EQ(rig.Model->ConvertOffset(c.forward, c.unitOffset * u), c.result * u);
    }
    if (u == 2) {  // inside a code unit: aligned first
      // Byte 3 is first aligned up to 4, which falls between CR and LF, so it moves on to 6.
      // Backward, 5 aligns down to 4 and then goes to 2.
      EXPECT_EQ(rig.Model->ConvertOffset(true, 3), 6);
      EXPECT_EQ(rig.Model->ConvertOffset(false, 5), 2);
    }
  }
}

// The 48 characters of a line fit the fifty columns, but take two rows at twenty-five. The top
// must follow its text offset, since row 21 holds other text after the rewrap.
TEST(TextScrollingTest, AResizeKeepsTheTopTextWhenWrappingAtTheWidth) {
  TTextRig rig;
  rig.Model->SetWordWrap(-1, 0);
  std::u16string text;
  for (int i = 0; i < 40; ++i) text += u"one two three four five six seven eight nine ten\n";
  rig.Load(text);
  rig.Model->SetTopLine(21);
  std::int64_t topOffset = rig.Model->LineStart(21);
  rig.View->PageRect = {0, 0, 200, 160};
  rig.Model->ViewResized();
  EXPECT_GT(rig.Model->TopLine(), 21);  // narrower: more lines above
  EXPECT_EQ(rig.Model->LineFromOffset(topOffset), rig.Model->TopLine());
  EXPECT_EQ(rig.Model->Caret().Offset, 0);  // no jump to the caret
  EXPECT_EQ(rig.Model->TextAreaWidth(), 200);
  // Only the height changes, so the wrap stays the same and 80 / 16 gives five lines.
  rig.View->PageRect = {0, 0, 200, 80};
  rig.Model->ViewResized();
  EXPECT_EQ(rig.Model->LinesPerPage(), 5);
  EXPECT_EQ(rig.Model->LineFromOffset(topOffset), rig.Model->TopLine());
}

TEST(TextScrollingTest, TheTextRectangleLeavesTheMargin) {
  TTextRig rig;
  rig.Model->SetNumberLines(numLines);
  // The 44 is a margin of four digits: 4 * 8 for them, 4 for half a digit and 8 for an average
  // character.
  EXPECT_EQ(rig.View->TextRect(), (TRect{0 + 44 - 1, 0, 400, 160}));
}

// Caret and selection steps on the undo list.
class TextNavigationUndoTest : public ::testing::Test {
 protected:
  TextNavigationUndoTest() {
    rig.Model->Undo = &undo;
    rig.Load(NumberedLines(5, u"abc"), dfWin1252);
  }
  // Members are destroyed in reverse order, so `undo` goes before `rig`. The model's raw pointer
  // must be cleared while both still exist.
  ~TextNavigationUndoTest() override { rig.Model->Undo = nullptr; }
  TTextRig rig;
  TUndoBase undo;
};

TEST_F(TextNavigationUndoTest, CaretMovesMergeIntoOneStep) {
  rig.Model->ClampOffset(2);
  rig.Model->ClampOffset(7);
  rig.Model->ClampOffset(12);
  ASSERT_EQ(undo.UndoCount(), 1);
  EXPECT_EQ(undo.UndoList()[0]->GetCaption(), "cursor move");
  EXPECT_TRUE(undo.UndoList()[0]->IsNavigationOnly());
  EXPECT_EQ(static_cast<TVXEditorUndoItem&>(*undo.UndoList()[0]).ModifiedState,
            TVXEditorUndoItem::kNavigation);
  undo.Undo();
  EXPECT_EQ(rig.Model->Caret().Offset, 0);
  undo.Redo();
  EXPECT_EQ(rig.Model->Caret().Offset, 12);
  EXPECT_EQ(rig.Model->Caret().Line, 2);
}

// A move to where the caret already stands is still recorded at first. It is dropped when the next
// item arrives, so the list holds only the edit.
TEST_F(TextNavigationUndoTest, AMoveThatWentNowhereVanishes) {
  rig.Model->ClampOffset(0);
  ASSERT_EQ(undo.UndoCount(), 1);
  class TEdit final : public TUndoItem {
   public:
    std::string GetCaption() const override { return "edit"; }
    std::string GetDescription() const override { return "edit"; }
    void Redo() override {}
    void Undo() override {}
  };
  undo.AddUndoItem(std::make_unique<TEdit>());
  ASSERT_EQ(undo.UndoCount(), 1);
  EXPECT_EQ(undo.UndoList()[0]->GetCaption(), "edit");
}

TEST_F(TextNavigationUndoTest, SelectionsAndCaretMovesMerge) {
  rig.Model->SelectOffsets(false, 0, 5);
  rig.Model->ClampOffset(5);
  rig.Model->SelectOffsets(false, 0, 9);
  rig.Model->ClampOffset(9);
  ASSERT_EQ(undo.UndoCount(), 1);
  EXPECT_EQ(undo.UndoList()[0]->GetCaption(), "selection");
  undo.Undo();
  EXPECT_FALSE(rig.Model->HasSelection());
  EXPECT_EQ(rig.Model->Caret().Offset, 0);
  undo.Redo();
  EXPECT_EQ(rig.Model->GetSelEnd(), 9);
  EXPECT_EQ(rig.Model->Caret().Offset, 9);
}

TEST_F(TextNavigationUndoTest, NothingIsRecordedInsideABatchOrForOwnObjects) {
  // Passing the model's own caret object records nothing, unlike ClampOffset to the same place.
  rig.Model->SetCaret(rig.Model->Caret());
  EXPECT_EQ(undo.UndoCount(), 0);
  // The list stays empty until EndUndoBatch adds the batch item, yet caret moves and selections
  // take effect meanwhile.
  rig.Model->BeginUndoBatch(std::make_unique<TVXEditorUndoTyping>(*rig.Model));
  rig.Model->ClampOffset(4);
  rig.Model->SelectOffsets(false, 1, 2);
  EXPECT_EQ(undo.UndoCount(), 0);
  EXPECT_EQ(rig.Model->Caret().Offset, 4);
  rig.Model->EndUndoBatch();
  ASSERT_EQ(undo.UndoCount(), 1);  // the batch alone
  EXPECT_EQ(undo.UndoList()[0]->GetCaption(), "typing");
}

TEST(TextSelectionTest, TheActiveLineRepaintsOnlyTheTwoLines) {
  TTextRig rig;
  rig.View->ActiveLineHighlight = true;
  rig.Load(NumberedLines(6), dfWin1252);
  rig.Model->ClampOffset(rig.Model->LineStart(1));
  // Taking the frames also empties the log, so the next check sees only what the following move
  // repaints.
  rig.View->TakeFrames();
  rig.Model->ClampOffset(rig.Model->LineStart(3) + 1);
  EXPECT_EQ(rig.View->TakeFrames(), "frame 0,16-400,32 frame 0,48-400,64");
  rig.Host.Focus = false;
  rig.Model->ClampOffset(rig.Model->LineStart(4));
  EXPECT_EQ(rig.View->TakeFrames(), "");
}

TEST(TextSelectionTest, SelectionChangesRepaintTheirLines) {
  TTextRig rig;
  rig.Load(NumberedLines(8), dfWin1252);  // lines of two bytes
  rig.View->TakeFrames();
  rig.Model->SelectOffsets(false, 2, 7);  // lines 1 to 3
  EXPECT_EQ(rig.View->TakeFrames(), "frame 0,16-400,64");
  rig.Model->SelectOffsets(false, 2, 11);  // only the end moved: lines 3 to 5
  EXPECT_EQ(rig.View->TakeFrames(), "frame 0,48-400,96");
  rig.Model->ClearSelection();  // lines 1 to 5
  EXPECT_EQ(rig.View->TakeFrames(), "frame 0,16-400,96");
  EXPECT_FALSE(rig.Model->HasSelection());
  EXPECT_EQ(rig.Model->GetSelStart(), 0);
  rig.Model->SelectOffsets(true, 4, 9);
  rig.Model->ClearSelection();
  EXPECT_TRUE(rig.Model->Selection().Rectangular);  // kept by the empty selection
  rig.Model->SelectOffsets(false, 4, 9);
  rig.Model->SelectionToSearchRange();
  EXPECT_EQ(rig.Model->SearchRange().Start.Offset, 4);
  EXPECT_EQ(rig.Model->SearchRange().End.Line, 4);
  EXPECT_TRUE(rig.Model->HasSearchRange());
}

TEST(TextSelectionTest, PositionsOfAnotherKindAreRefused) {
  TTextRig rig;
  rig.Load(u"abc");
  // A position class the text model does not know: it compiles through the base interface, so the
  // refusal has to come at run time.
  class TOther final : public TCaretPos {
   public:
    std::unique_ptr<TCaretPos> Clone() const override { return std::make_unique<TOther>(); }
    std::unique_ptr<TCaretPos> CloneOffset() const override { return Clone(); }
    bool Equals(const TCaretPos&) const override { return false; }
  } other;
  EXPECT_THROW(rig.Model->SetCaret(other), EInvalidCast);
  EXPECT_THROW(rig.Model->Select(other, other, false), EInvalidCast);
}

}  // namespace
}  // namespace scandroft

// The page: top line and sideways scroll, scroll bars, keeping the caret
// on the page, resizing, and the close of a view update.
#include <algorithm>

#include "editor_model/base_view.h"
#include "editor_model/text/editor_text.h"
#include "editor_model/update_scope.h"

namespace scandroft {

namespace {

constexpr int kScrollMargin = 8;  // average characters kept left or right of the caret
// Scroll bar values are divided by a whole-number scale so that the maximum stays below this. A
// maximum of 100000 gives scale 100000 / 32768 + 1 = 4 and a reported maximum of 25000.
constexpr std::int64_t kScrollRange = 32768;

}  // namespace

std::int32_t TVXEditorText::LastTopLine() {
  return MoveVisibleLine(LineRecCount() - 1, -FLinesPerPage, -1);
}

// FLinesPerPage counts only full lines, so moving that far from the top reaches the partly visible
// line below them, which has to be painted too.
std::int32_t TVXEditorText::PageLastLine() {
  return MoveVisibleLine(FTopLine, FLinesPerPage, LineRecCount() - 2);
}

void TVXEditorText::SetTopLine(std::int32_t line) {
  // The upper bound keeps FLinesPerPage + line below from overflowing.
  line = std::clamp(line, 0, INT32_MAX - FLinesPerPage);
  {
    // The wait comes before LastTopLine, which works on the records present: during a scan, a far
    // jump would otherwise be cut back to what has been found so far.
    TScanWait wait(*this);
    wait.ForLine(FLinesPerPage + line);
  }
  line = std::min(line, LastTopLine());
  if (line == FTopLine) return;
  FTopLine = line;
  if (ViewHasWindow()) SelectionChanged();
  if (NotUpdating()) UpdateCaretRect();
  NotifyScrollBars();
}

// The limit is the part of the widest line that doesn't fit the page, plus spare room when lines
// are not wrapped. With a widest line of 1000, 600 visible and characters of 10, it is 400 + 80 =
// 480. The maximum with 0 is taken last, because the limit is negative when the text is narrower
// than the page.
void TVXEditorText::SetHorzScroll(std::int32_t pos) {
  std::int64_t x0 = View()->PageRect.Left + FMarginWidth;
  std::int64_t limit = FMaxLineWidth - (View()->PageRect.Right - x0);
  if (FWordWrap == 0) limit += kScrollMargin * FAvgCharWidth;
  std::int32_t clamped = static_cast<std::int32_t>(std::max<std::int64_t>(std::min<std::int64_t>(pos, limit), 0));
  if (clamped == FHorzScroll) return;
  FHorzScroll = clamped;
  if (ViewHasWindow()) SelectionChanged();
  if (NotUpdating()) UpdateCaretRect();
  NotifyScrollBars();
}

// Returns whether there is still room to go on in a requested direction, read after the move has
// been clamped. Left wins over right and up over down; toEnd wins over byPage, and count matters
// only for single steps.
bool TVXEditorText::Scroll(unsigned directions, bool byPage, bool toEnd, int count) {
  bool result = false;
  const std::int32_t width = View()->PageRect.Right - (View()->PageRect.Left + FMarginWidth);
  if (directions & sdLeft) {
    SetHorzScroll(toEnd ? 0 : byPage ? FHorzScroll - width : FHorzScroll - FAvgCharWidth * count);
    result = FHorzScroll > 0;
  } else if (directions & sdRight) {
    SetHorzScroll(toEnd    ? FMaxLineWidth - width
                  : byPage ? FHorzScroll + width
                           : FHorzScroll + FAvgCharWidth * count);
    result = FMaxLineWidth - width > FHorzScroll;
  }
  if (directions & sdUp) {
    SetTopLine(toEnd    ? 0
               : byPage ? MoveVisibleLine(FTopLine, -FLinesPerPage, -1)
                        : MoveVisibleLine(FTopLine, -count, -1));
    result = result || FTopLine > 0;
  } else if (directions & sdDown) {
    SetTopLine(toEnd    ? LastTopLine()
               : byPage ? MoveVisibleLine(FTopLine, FLinesPerPage, -1)
                        : MoveVisibleLine(FTopLine, count, -1));
    result = result || LastTopLine() > FTopLine;
  }
  return result;
}

void TVXEditorText::SetHorzScrollPos(std::int64_t pos) {
  SetHorzScroll(static_cast<std::int32_t>(std::clamp<std::int64_t>(pos, 0, INT32_MAX)));
}

// pos counts visible lines from the start, unscaled, and is turned into a line index here.
void TVXEditorText::SetVertScrollPos(std::int64_t pos) {
  SetTopLine(MoveVisibleLine(0, static_cast<std::int32_t>(std::clamp<std::int64_t>(pos, 0, INT32_MAX)), -1));
}

// Brings the caret's left edge, and x (its left or right edge) on the
// right, into the text width with some characters to spare.
void TVXEditorText::ScrollSidewaysToCaret(std::int32_t x) {
  std::int32_t x0 = View()->PageRect.Left + FMarginWidth;
  std::int32_t right = View()->PageRect.Right;
  std::int32_t margin = kScrollMargin * FAvgCharWidth;
  // With the caret at 30, the text starting at 50, a scroll of 200 and a margin of 80, the new
  // scroll is 100, which puts the caret at 130, a full margin inside. Near the start of a line the
  // result goes negative and SetHorzScroll makes it 0.
  if (FCaretRect.Left <= x0)
    SetHorzScroll(FHorzScroll + FCaretRect.Left - x0 - margin);
  else if (x > right)
    SetHorzScroll(FHorzScroll + x - right + margin);
}

void TVXEditorText::ScrollToCaret() {
  std::int32_t caretLine = FCaret.Line;
  if (caretLine < FTopLine) {
    SetTopLine(caretLine);
  } else {
    std::int32_t top = MoveVisibleLine(caretLine, 1 - FLinesPerPage, -1);
    if (top > FTopLine) SetTopLine(top);
  }
  ScrollSidewaysToCaret(FCaretRect.Left);
}

// Even when the caret's line is on the page and the top line stays, the sideways check still runs.
// It passes the caret's right edge, so the full width of the caret has to fit.
void TVXEditorText::ScrollToCaretCentered(bool onlyWhenHidden) {
  std::int32_t caretLine = FCaret.Line;
  bool onPage = FTopLine <= caretLine && caretLine <= FTopLine + FLinesPerPage - 1;
  if (!(onlyWhenHidden && onPage)) {
    std::int32_t half = FLineHeight > 0 ? (FTextHeight / FLineHeight) / 2 : 0;
    SetTopLine(MoveVisibleLine(caretLine, -half, -1));
  }
  ScrollSidewaysToCaret(FCaretRect.Right);
}

bool TVXEditorText::IsCaretInView() {
  if (!Data() || Data()->Size == 0) return false;
  std::int32_t caretLine = FCaret.Line;
  std::int32_t x0 = View()->PageRect.Left + FMarginWidth;
  return FTopLine <= caretLine && caretLine <= MoveVisibleLine(FTopLine, FLinesPerPage - 1, -1) &&
         FCaretRect.Left >= x0 && FCaretRect.Right <= View()->PageRect.Right;
}

// Works vertically first, since the caret's rectangle must be taken again on its new line before
// its sideways position can be judged. The sideways move aims at the middle of the caret's height
// to stay on that line, one average character inside the edge.
void TVXEditorText::MoveCaretIntoView() {
  bool beyondEnd = Options() & editBeyondEOL;
  if (FCaret.Line < FTopLine) {
    SetCaretLine(FCaret, FTopLine, beyondEnd);
  } else {
    std::int32_t last = MoveVisibleLine(FTopLine, FLinesPerPage - 1, LineRecCount() - 2);
    if (FCaret.Line > last) SetCaretLine(FCaret, last, beyondEnd);
  }
  UpdateCaretRect();
  std::int32_t x0 = View()->PageRect.Left + FMarginWidth;
  std::int32_t y = (FCaretRect.Top + FCaretRect.Bottom) / 2;
  if (FCaretRect.Left < x0)
    CaretToPoint(x0 + FAvgCharWidth, y);
  else if (FCaretRect.Right > View()->PageRect.Right)
    CaretToPoint(View()->PageRect.Right - FAvgCharWidth, y);
}

void TVXEditorText::GetScrollInfo(int bar, TScrollInfo& info, int& scale) {
  info.Min = 0;
  std::int64_t maximum;
  if (bar == sbVertical) {
    // While scanning, plain line indexes stand in for counts of visible lines, for both the
    // maximum and the position.
    bool scanning = !TablesComplete();
    maximum = LineRecCount() == 0 ? 0
              : scanning          ? LineRecCount() - 2
                                  : CountVisibleLines(0, LineRecCount() - 2);
    maximum = std::max<std::int64_t>(maximum, 0);
    scale = static_cast<int>(maximum / kScrollRange + 1);
    info.Max = static_cast<int>(maximum / scale);
    info.Page = FLinesPerPage / scale;
    info.Pos = (scanning ? FTopLine : CountVisibleLines(0, FTopLine)) / scale;
    return;
  }
  if (FWordWrap == -1) {
    info.Max = 0;
    info.Pos = 0;
    return;
  }
  std::int32_t x0 = View()->PageRect.Left + FMarginWidth;
  // The last pixel column now shown, in text coordinates. The spare room in SetHorzScroll allows
  // scrolling past the widest line, and the range must then still contain the page: 600 visible at
  // scroll 480 reaches 1079, beyond a widest line of 1000.
  std::int64_t reach = std::int64_t(View()->PageRect.Right) + FHorzScroll - x0 - 1;
  maximum = reach > FMaxLineWidth ? reach : FMaxLineWidth - 1;
  maximum = std::max<std::int64_t>(maximum, 0);
  scale = static_cast<int>(maximum / kScrollRange + 1);
  info.Max = static_cast<int>(maximum / scale);
  info.Page = (View()->PageRect.Right - x0) / scale;
  info.Pos = FHorzScroll / scale;
}

void TVXEditorText::ViewResized() {
  const TRect& page = View()->PageRect;
  std::int32_t width = page.Width();
  FTextHeight = page.Height() - FHeaderHeight;
  // Without a line height the lines per page can't be worked out (it would divide by zero), so
  // only the sizes are stored.
  if (FLineHeight == 0) {
    FTextWidth = width;
    UpdateTextRect();
    return;
  }
  bool widthChanged = width != FTextWidth;
  FTextWidth = width;
  FLinesPerPage = std::max(FTextHeight / FLineHeight, 1);
  if (Data() && Data()->Size > 0 && LineRecCount() > 0) {
    TUpdateScope update(*this, false);  // does not scroll to the caret
    if (widthChanged && FWordWrap == -1) {
      FMaxLineWidth = 0;
      // A taller page lowers the last allowed top line, so the old top may now lie past it.
      RewrapKeepingTop();  // the text that was at the top stays there
    } else if (LastTopLine() < FTopLine) {
      SetTopLine(LastTopLine());
    }
    if (ViewHasWindow()) SelectionChanged();
    NotifyScrollBars();
  }
  UpdateTextRect();
}

void TVXEditorText::UpdateCaretRect() {
  if (!NotUpdating() || !View()) return;
  WrapPointHint = FCaret.Line;
  FCaretRect = CaretPosToPoint(FCaret);
  std::int32_t x0 = View()->PageRect.Left + FMarginWidth;
  // Converts the caret's right edge from page to text coordinates: 700 on the page, with text
  // starting at 50 and a scroll of 200, is 850.
  SetMaxLineWidth(std::int64_t(FCaretRect.Right) - x0 + FHorzScroll);
  View()->PositionCarets(FCaretRect);
}

void TVXEditorText::UpdateTextRect() {
  if (!View()) return;
  const TRect& page = View()->PageRect;
  View()->SetTextRect({page.Left + FMarginWidth - 1, page.Top + FHeaderHeight, page.Right,
                       page.Bottom});
}

// The caret's rectangle is taken before ScrollToCaret, which relies on it, and the page's last
// line after it, so that the pending lines are matched against the page as finally scrolled.
void TVXEditorText::UpdateView(bool redraw) {
  // A change during the scan left the positions' lines stale.
  RefreshTrackedLines();
  if (!ViewHasWindow()) return;
  UpdateCaretRect();
  if (redraw) ScrollToCaret();
  if (!Data() || Data()->Size == 0) {
    View()->Host().Invalidate(View()->PageRect);
  } else {
    std::int32_t pageLast = PageLastLine();
    if (FTopLine <= FPendingLastLine && pageLast >= FPendingFirstLine) {
      FPendingFirstLine = std::max(FTopLine, FPendingFirstLine);
      FPendingLastLine = std::min(pageLast, FPendingLastLine);
      PaintLine(FPendingFirstLine, FPendingLastLine);
    }
  }
  TVXLinearEditor::UpdateView(redraw);
}

}  // namespace scandroft

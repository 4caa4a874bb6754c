// The hexadecimal model's metrics, row layout, points to positions and back,
// and scrolling over 64-bit row numbers.
#include <algorithm>
#include <climits>

#include "editor_controls/hex/editor_hex.h"
#include "editor_model/base_view.h"
#include "editor_model/update_scope.h"

namespace scandroft {

namespace {

// Limits to half the int range, so that callers can still add a cell's width or height without
// overflow.
int ToInt(std::int64_t value) {
  return static_cast<int>(std::clamp<std::int64_t>(value, INT_MIN / 2, INT_MAX / 2));
}

// Rounds down instead of towards zero: -1 by 10 gives -1, not 0, so a point just left of the page
// does not count as the first cell. The divisor must not be zero.
std::int64_t FloorDiv(std::int64_t a, std::int64_t b) {
  std::int64_t q = a / b;
  return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

}  // namespace

// ---- Metrics and layout ----

void TVXEditorHex::UpdateMetrics() {
  if (!View()) return;
  TVXEditorBaseView& view = *View();
  const TFontStyles style = view.Font().Style;
  TFontMetricsArray& widths = view.GetCharWidths(style & fsBold, style & fsItalic);
  int widest = 0;
  for (WideChar ch : WideStringView(u"0123456789ABCDEF")) {
    int width = widths[ch];
    // A zero in the table is taken as a width not yet measured.
    if (width == 0) width = view.MeasureCharWidth(widths, ch);
    widest = std::max(widest, width);
  }
  // At least 1, because the layout code divides by it.
  FDigitWidth = std::max(widest, 1);
  FRowHeight = view.GetFontInfo(u"0123456789ABCDEFJjYy_");
  // Comes last because the layout needs both the digit width and the row height.
  ViewResized();
}

void TVXEditorHex::ViewResized() {
  // A row height of zero means that UpdateMetrics has not yet supplied the measures.
  if (FRowHeight == 0 || !View()) return;
  const TRect& area = View()->PageRect;
  FRowsPerPage = std::max(area.Height() / FRowHeight, 1);
  // Saved before the bytes per row change, so that the same byte can be kept in the top row.
  const std::int64_t firstByte = FTopRow * FBytesPerRow;
  const int cells = area.Width() / FDigitWidth;
  // A group of eight takes 33 cells: three for each byte's digits and space, one extra space, and
  // eight characters. The address takes its digits and two more cells.
  const int rest = cells - (FAddressDigits + 2) - 33;
  if (rest >= 0) FLeftColumn = 0;
  // One more group of eight as soon as 33 more cells fit.
  FBytesPerRow = 8 + (rest >= 33 ? 8 * (rest / 33) : 0);
  FRowWidth = (FBytesPerRow / 8) * 33 + FAddressDigits + 2;
  FMaxLeftColumn = std::max(FRowWidth - cells, 0);
  FLeftColumn = std::min(FLeftColumn, FMaxLeftColumn);
  if (Data() && Data()->Size > 0) {
    TUpdateScope update(*this, false);
    // Finds the row that now holds the old first byte: byte 64 was in row 4 at 16 bytes per row
    // and is in row 2 at 24.
    SetTopRow(firstByte / FBytesPerRow);
    // Repeated here because SetTopRow returns early when the row number stays the same, although
    // the layout may have changed.
    if (ViewHasWindow()) SelectionChanged();
    UpdateCaretRect();
    NotifyScrollBars();
  }
  View()->SetTextRect(View()->PageRect);
}

// ---- Points and positions ----

namespace {

struct THexHit {
  std::int64_t Offset = 0;
  bool InHex = false;
  bool SecondNibble = false;
};

}  // namespace

// Turns a point into a byte offset and column. With exactOnly a point outside the layout or the
// data gives null; otherwise it is drawn to the nearest valid place.
std::unique_ptr<TCaretPos> TVXEditorHex::PointToCaretPos(int x, int y, bool exactOnly, bool) {
  if (!View() || FRowHeight == 0) return nullptr;
  const TRect& area = View()->PageRect;
  if (exactOnly && (y < area.Top || y >= area.Bottom)) return nullptr;
  // The inner maximum keeps the clamp's bounds in order when the page has no height.
  std::int64_t row = std::clamp(y, area.Top, std::max(area.Bottom - 1, area.Top)) - area.Top;
  row = std::min<std::int64_t>(row / FRowHeight, FRowsPerPage) + FTopRow;
  if (row > LastRow()) {
    if (exactOnly) return nullptr;
    row = LastRow();
  }
  // Counted from the first digit cell, with the cells scrolled off to the left added back.
  std::int64_t col = FloorDiv(std::int64_t(x) - area.Left, FDigitWidth) - (FAddressDigits + 2) +
                     FLeftColumn;
  if (col < 0) {
    if (exactOnly) return nullptr;
    col = 0;
  }
  const std::int64_t hexWidth = (FBytesPerRow / 8) * kCellsPerGroup;
  THexHit hit;
  std::int64_t i = 0;
  if (col >= hexWidth) {
    i = col - hexWidth;
    if (i > FBytesPerRow) {
      if (exactOnly) return nullptr;
      i = FBytesPerRow;
    }
  } else {
    // A space after a byte, or a group's extra space, belongs to the next.
    const std::int64_t g = col % kCellsPerGroup;
    // With g at 0 or 1 the sum gives byte 0, and at 2, 3 or 4 byte 1. Cells 23 and 24 both give 8,
    // the first byte of the next group.
    i = (g + 1) / 3 + (col / kCellsPerGroup) * 8;
    hit.InHex = true;
    hit.SecondNibble = g % 3 == 1;
  }
  hit.Offset = row * FBytesPerRow + i;
  // The offset equal to the size is valid, as the caret may stand behind the last byte.
  if (hit.Offset > DataSize()) {
    if (exactOnly) return nullptr;
    hit.Offset = DataSize();
    // No byte stands there whose second digit could be meant.
    hit.SecondNibble = false;
  }
  return std::make_unique<THexCaretPos>(hit.Offset, hit.InHex, hit.SecondNibble);
}

void TVXEditorHex::CaretToPoint(int x, int y) {
  if (!Data() || Data()->Size == 0) return;
  std::unique_ptr<TCaretPos> pos = PointToCaretPos(x, y, false, false);
  if (!pos) return;
  const THexCaretPos& hex = AsHexCaretPos(*pos);
  SetCaretTo(hex.InHex, hex.SecondNibble, hex.Offset);
}

// The reverse of PointToCaretPos. The result is not cut to the page, so ScrollToCaret can tell
// from it how far the caret lies outside.
TRect TVXEditorHex::CaretPosToPoint(const TCaretPos& basePos) {
  const THexCaretPos& pos = AsHexCaretPos(basePos);
  const TRect area = View() ? View()->PageRect : TRect{};
  const std::int64_t x0 = std::int64_t(area.Left) - std::int64_t(FLeftColumn) * FDigitWidth;
  const std::int64_t i = pos.Offset % FBytesPerRow;
  std::int64_t x = 0;
  if (pos.InHex) {
    // With 8 address digits, offset 9 in a row of 16 stands in cell 8 + 2 + 27 + 1 = 38, the last
    // 1 being the first group's extra space.
    x = (FAddressDigits + 2 + 3 * i + i / 8) * FDigitWidth + x0;
    if (pos.SecondNibble) x += FDigitWidth;
  } else {
    x = (i + (FBytesPerRow / 8) * kCellsPerGroup + FAddressDigits + 2) * FDigitWidth + x0;
  }
  // Worked out in 64 bits, since a row far from the top can exceed int before ToInt limits it.
  const std::int64_t y = (pos.Offset / FBytesPerRow - FTopRow) * FRowHeight + area.Top;
  TRect rect;
  rect.Left = ToInt(x);
  rect.Top = ToInt(y);
  rect.Right = rect.Left + FDigitWidth;
  rect.Bottom = rect.Top + FRowHeight;
  return rect;
}

TRect TVXEditorHex::GetSelectionPoints() {
  const bool forward = FSelection.IsForward();
  THexCaretPos& start = FSelection.StartPos();
  THexCaretPos& end = FSelection.EndPos();
  FSelection.GetStart();
  FSelection.GetEnd();
  // Changes the selection's own positions: the earlier end is measured among the digits and the
  // later one among the characters, whichever way the selection runs.
  start.InHex = forward;
  end.InHex = !forward;
  start.SecondNibble = end.SecondNibble = false;
  const THexCaretPos& earlier = forward ? start : end;
  const THexCaretPos& later = forward ? end : start;
  const TRect first = CaretPosToPoint(earlier);
  const TRect last = CaretPosToPoint(later);
  TRect rect{first.Left, first.Top, last.Right, last.Bottom};
  // Across several rows the two ends no longer bound the selection sideways, so the sides of a
  // whole column replace them; top and bottom stay.
  if (earlier.Offset / FBytesPerRow != later.Offset / FBytesPerRow) {
    const int x0 = (View() ? View()->PageRect.Left : 0) - FLeftColumn * FDigitWidth;
    if (FCaret.InHex) {
      rect.Left = x0 + (FAddressDigits + 2 + (FBytesPerRow / 8) * kCellsPerGroup) * FDigitWidth;
      rect.Right = rect.Left + FBytesPerRow * FDigitWidth;
    } else {
      rect.Left = x0 + (FAddressDigits + 2) * FDigitWidth;
      rect.Right = x0 + (FAddressDigits + 2 + 3 * FBytesPerRow + FBytesPerRow / 8) * FDigitWidth;
    }
  }
  return rect;
}

void TVXEditorHex::UpdateCaretRect() {
  FCaretRect = CaretPosToPoint(FCaret);
  // The stored rectangle is renewed even during an update, but the view is not told until none is
  // running.
  if (NotUpdating() && View()) View()->PositionCarets(FCaretRect);
}

// ---- Scrolling ----

void TVXEditorHex::SetTopRow(std::int64_t row) {
  // The upper limit goes first: with 5 rows of data and 20 on the page it is -15, which the next
  // line lifts to 0.
  row = std::min(row, LastRow() + 1 - FRowsPerPage);
  row = std::max<std::int64_t>(row, 0);
  if (row == FTopRow) return;
  FTopRow = row;
  if (ViewHasWindow()) SelectionChanged();
  UpdateCaretRect();
  NotifyScrollBars();
}

void TVXEditorHex::SetLeftColumn(int column) {
  column = std::clamp(column, 0, FMaxLeftColumn);
  if (column == FLeftColumn) return;
  FLeftColumn = column;
  if (ViewHasWindow()) SelectionChanged();
  UpdateCaretRect();
  NotifyScrollBars();
}

void TVXEditorHex::GetScrollInfo(int bar, TScrollInfo& info, int& scale) {
  std::int64_t units = 0, page = 0, pos = 0;
  if (bar == sbVertical) {
    units = Data() ? LastRow() : 0;
    page = FRowsPerPage;
    pos = FTopRow;
  } else {
    units = FRowWidth - 1;
    page = View() && FDigitWidth > 0 ? View()->PageRect.Width() / FDigitWidth : 0;
    pos = FLeftColumn;
  }
  // The bars never see more than kMaxScrollRange units.
  const std::int64_t factor = units / kMaxScrollRange + 1;
  scale = ToInt(factor);
  info.Min = 0;
  info.Max = ToInt(factor == 1 ? units : (units + factor - 1) / factor);
  info.Page = ToInt(page / factor);
  info.Pos = ToInt(pos / factor);
}

// Relies on the setters to limit overshoot. The result tells whether there is still room to scroll
// in a requested direction.
bool TVXEditorHex::Scroll(unsigned directions, bool byPage, bool toEnd, int count) {
  const int visible = View() && FDigitWidth > 0 ? View()->PageRect.Width() / FDigitWidth : 0;
  bool result = false;
  if (directions & sdLeft) {
    SetLeftColumn(toEnd ? 0 : byPage ? FLeftColumn - visible : FLeftColumn - count);
    result = FLeftColumn > 0;
  } else if (directions & sdRight) {
    SetLeftColumn(toEnd ? FMaxLeftColumn : byPage ? FLeftColumn + visible : FLeftColumn + count);
    result = FLeftColumn < FMaxLeftColumn;
  }
  // Negative when the data is shorter than the page; the comparison below then reports no room
  // further down.
  const std::int64_t bottomTop = LastRow() + 1 - FRowsPerPage;
  if (directions & sdUp) {
    SetTopRow(toEnd ? 0 : byPage ? FTopRow - FRowsPerPage : FTopRow - count);
    result = result || FTopRow > 0;
  } else if (directions & sdDown) {
    SetTopRow(toEnd ? bottomTop : byPage ? FTopRow + FRowsPerPage : FTopRow + count);
    result = result || FTopRow < bottomTop;
  }
  return result;
}

void TVXEditorHex::ScrollToCaret() {
  const std::int64_t row = FCaret.Offset / FBytesPerRow;
  if (FTopRow > row)
    SetTopRow(row);
  else if (row - FRowsPerPage >= FTopRow)
    SetTopRow(row - FRowsPerPage + 1);
  if (!View() || FDigitWidth == 0) return;
  const TRect& area = View()->PageRect;
  const TRect cell = CaretPosToPoint(FCaret);
  // The caret's cell counted from the start of the row, whatever the current scroll position.
  const int column = FLeftColumn + (cell.Left - area.Left) / FDigitWidth;
  const int visible = std::max(area.Width() / FDigitWidth, 1);
  // A caret off to the left becomes the first visible cell, one off to the right the last: cell 60
  // with 30 visible scrolls to 31.
  if (cell.Left < area.Left)
    SetLeftColumn(column);
  else if (cell.Right > area.Right)
    SetLeftColumn(column - visible + 1);
}

void TVXEditorHex::ScrollToCaretCentered(bool onlyWhenHidden) {
  const std::int64_t row = FCaret.Offset / FBytesPerRow;
  if (onlyWhenHidden && row >= FTopRow && row <= FTopRow + FRowsPerPage - 1) return;
  const int rows = View() && FRowHeight > 0 ? View()->PageRect.Height() / FRowHeight : 0;
  // Near either end of the data SetTopRow limits the row, so the caret is then not centred.
  SetTopRow(row - rows / 2);
}

// Judges by rows alone; a caret scrolled off sideways still counts as in view.
bool TVXEditorHex::IsCaretInView() {
  const std::int64_t row = FCaret.Offset / FBytesPerRow;
  return FTopRow <= row && row < FTopRow + FRowsPerPage;
}

// Moves by whole rows, so the caret keeps its column: at 16 bytes per row, from row 7 to a top row
// of 10 adds 48.
void TVXEditorHex::MoveCaretIntoView() {
  const std::int64_t row = FCaret.Offset / FBytesPerRow;
  if (row < FTopRow)
    ClampOffset(FCaret.Offset + (FTopRow - row) * FBytesPerRow);
  else if (row >= FTopRow + FRowsPerPage)
    ClampOffset(FCaret.Offset - (row - (FTopRow + FRowsPerPage - 1)) * FBytesPerRow);
}

}  // namespace scandroft

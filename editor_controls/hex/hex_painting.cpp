// Painting of the hexadecimal model: row texts, runs cut at the selection,
// the search range and the caret, and repaints collected while an update is
// open and drawn once when it closes.
#include <algorithm>

#include "editor_controls/hex/editor_hex.h"
#include "editor_model/base_view.h"
#include "foundations/unicode/code_pages.h"

namespace scandroft {

namespace {

constexpr WideChar kHexDigits[] = u"0123456789ABCDEF";
constexpr WideChar kMiddleDot = 0x00B7;

// Digits come from the low nibble up and go in at the front. The loop runs until both the value
// and the digit count are used up, so a large offset widens the address instead of losing its top:
// 0x1A3 gives "000001A3" with 8 digits and "1A3" with 2. The two closing spaces are part of the
// width PaintRows reserves.
WideString AddressText(std::int64_t offset, int digits) {
  WideString text;
  // The offset is shifted as an unsigned value, so zeros come in from the left and the loop ends
  // for any input.
  for (std::uint64_t rest = static_cast<std::uint64_t>(offset); rest != 0 || digits > 0;
       rest >>= 4, --digits)
    text.insert(text.begin(), kHexDigits[rest & 15]);
  return text + u"  ";
}

}  // namespace

// ---- Row text ----

WideChar TVXEditorHex::ByteChar(std::uint8_t b) {
  if (b < 0x20) return kMiddleDot;
  TVXDataFormat format = Default8BitDataFormat;
  // A default format outside the dfWin1250 to dfWin1258 range is shown as dfWin1252, so every byte
  // maps through a table of one of these formats.
  if (format < dfWin1250 || format > dfWin1258) format = dfWin1252;
  const WideChar ch = CodePageToUnicode(format)[b];
  // Control characters (DEL, C1) have no glyph: a screen font leaves a gap,
  // a printer a box. Both show the dot.
  if (ch == 0x7F || (ch >= 0x80 && ch <= 0x9F)) return kMiddleDot;
  return ch;
}

// The text has a fixed number of cells whatever the count: three for each byte, one more after
// each eighth, then one character for each byte. With 16 bytes per row that is 48 + 2 + 16 = 66
// cells. PaintRowPart cuts pieces by cell number alone, so a short last row must be padded with
// spaces in both columns.
WideString TVXEditorHex::RowText(const std::uint8_t* bytes, int count) const {
  WideString text;
  text.reserve(static_cast<std::size_t>(4 * FBytesPerRow + FBytesPerRow / 8));
  for (int i = 1; i <= FBytesPerRow; ++i) {
    if (i <= count) {
      text += kHexDigits[bytes[i - 1] >> 4];
      text += kHexDigits[bytes[i - 1] & 15];
      text += u' ';
    } else {
      text += u"   ";
    }
    if (i % 8 == 0) text += u' ';
  }
  for (int i = 0; i < FBytesPerRow; ++i) text += i < count ? ByteChar(bytes[i]) : u' ';
  return text;
}

// ---- Pending rows ----

void TVXEditorHex::AddPendingRows(std::int64_t fromRow, std::int64_t toRow) {
  // The range and its flag change together under FPaintLock, so a reader cannot see one without
  // the other.
  std::lock_guard<std::mutex> lock(FPaintLock);
  if (!FPaintPending) {
    FPaintFromRow = fromRow;
    FPaintToRow = toRow;
    FPaintPending = true;
    return;
  }
  // Pending rows are kept as one span, which also takes in the rows between: 2 to 3 joined with 9
  // to 9 gives 2 to 9.
  FPaintFromRow = std::min(FPaintFromRow, fromRow);
  FPaintToRow = std::max(FPaintToRow, toRow);
}

void TVXEditorHex::ClearPendingRows() {
  std::lock_guard<std::mutex> lock(FPaintLock);
  FPaintPending = false;
}

// Both rows are written even when nothing is pending, so they mean something only when the result
// is true.
bool TVXEditorHex::PendingPaint(std::int64_t& fromRow, std::int64_t& toRow) const {
  std::lock_guard<std::mutex> lock(FPaintLock);
  fromRow = FPaintFromRow;
  toRow = FPaintToRow;
  return FPaintPending;
}

// The row after the full ones counts as visible, since part of it may show at the bottom. With 16
// bytes per row, 100 bytes and the top row at 0, a page of 5 rows gives row 5, while a page of 10
// would start at offset 160, past the data, and gives LastRow().
std::int64_t TVXEditorHex::LastVisibleRow() const {
  const std::int64_t next = FTopRow + FRowsPerPage;
  return next * FBytesPerRow >= DataSize() ? LastRow() : next;
}

// ---- Repaints ----

void TVXEditorHex::RepaintOffsets(std::int64_t a, std::int64_t b) {
  if (a > b) std::swap(a, b);
  const std::int64_t size = DataSize();
  // The append position is painted with the last byte's row.
  if (a == size && a > 0) --a;
  // With 32 bytes in rows of 16, offset 32 would fall into row 2, which has no bytes; 31 gives row
  // 1.
  if (b == size && b > 0) --b;
  std::int64_t from = a / FBytesPerRow;
  if (from > FTopRow + FRowsPerPage) return;
  from = std::max(from, FTopRow);
  std::int64_t to = b / FBytesPerRow;
  if (to < FTopRow) return;
  to = std::min({to, FTopRow + FRowsPerPage, LastRow()});
  if (to < from) return;
  PaintRows(from, to);
}

// The whole page is painted, so rows collected earlier add nothing. While an update is open
// PaintRows collects the page again as the new pending span.
void TVXEditorHex::SelectionChanged() {
  ClearPendingRows();
  PaintRows(FTopRow, LastVisibleRow());
}

// Repaints the caret's row when it is on the page; the scroll position is not changed here.
void TVXEditorHex::ScrollCaretIntoView() {
  if (DataSize() == 0) return;
  const std::int64_t row = FCaret.Offset / FBytesPerRow;
  if (row >= FTopRow && row <= FTopRow + FRowsPerPage) PaintRows(row, row);
}

void TVXEditorHex::UpdateView(bool redraw) {
  if (!ViewHasWindow()) {
    TVXLinearEditor::UpdateView(redraw);
    return;
  }
  UpdateCaretRect();
  // Scrolling comes before the pending rows are read, because they are cut to the page by the top
  // row that is valid after it.
  if (redraw) ScrollToCaret();
  if (DataSize() == 0) {
    ClearPendingRows();
    // Without bytes there is no row to paint, so the whole page is invalidated.
    View()->Host().Invalidate(View()->PageRect);
  } else {
    std::int64_t from = 0, to = 0;
    if (PendingPaint(from, to)) {
      from = std::max(from, FTopRow);
      to = std::min({to, FTopRow + FRowsPerPage, LastRow()});
      // Cleared even when the span has left the page and nothing is drawn, so that old rows do not
      // join a later paint.
      ClearPendingRows();
      if (from <= to) PaintRows(from, to);
    }
  }
  TVXLinearEditor::UpdateView(redraw);
}

void TVXEditorHex::PaintFrom(int firstLine, int lastLine, bool) {
  // Painted as if firstLine were the top row; the top row comes back after.
  // A page ends at lastLine: the next page's first row is not drawn half
  // below it, and paper shows no caret, selection or search range.
  const std::int64_t saved = FTopRow;
  FTopRow = firstLine;
  FPaperLastRow = std::max(lastLine, firstLine);
  // PaintRows joins pending rows to its range; rows collected for the screen must not get onto the
  // paper.
  ClearPendingRows();
  try {
    PaintRows(firstLine, lastLine);
  } catch (...) {
    // Without this an exception while painting would leave the view scrolled to the printed page
    // and still in paper mode.
    FTopRow = saved;
    FPaperLastRow = -1;
    throw;
  }
  FTopRow = saved;
  FPaperLastRow = -1;
}

void TVXEditorHex::DrawEmptyArea(const TRect& rect, bool withAddress) {
  TVXEditorBaseView& view = *View();
  TViewDrawing drawing(view, rect);
  view.FillTextBackground(rect, false, false, false);
  if (!withAddress) return;
  const TRect& area = view.PageRect;
  // The address begins left of the page by the columns scrolled away: 3 columns of 8 pixels put it
  // 24 pixels to the left.
  view.DrawTextRunStyled({area.Left - FLeftColumn * FDigitWidth, area.Top},
                         {FAddressDigits * FDigitWidth, FRowHeight}, u"00000000", clDefault,
                         view.Color, view.Font().Style, FDigitWidth);
}

// Turns a pixel rectangle into rows, paints those and fills what is left below them. With rows 20
// high, the page at 0 and top row 100, a rectangle from 30 to 70 gives rows 101 to 103.
void TVXEditorHex::InvalidateCaretLine(const TRect& rect) {
  if (!View()) return;
  if (FRowHeight == 0 || !Data()) {
    DrawEmptyArea(rect, false);
    return;
  }
  const TRect& area = View()->PageRect;
  const std::int64_t from = (rect.Top - area.Top) / FRowHeight + FTopRow;
  if (from > LastRow() || from > FTopRow + FRowsPerPage) {
    // Only empty data has its one address there to show; a scrolled view's
    // top row keeps its own.
    DrawEmptyArea(rect, DataSize() == 0);
    return;
  }
  // The bottom edge is not part of the rectangle, hence the minus one: an edge at 60 with rows 20
  // high ends in the third row on the page, not the fourth.
  const std::int64_t to = std::min({(rect.Bottom - 1 - area.Top) / FRowHeight + FTopRow,
                                    LastRow(), FTopRow + FRowsPerPage});
  PaintRows(from, to);
  // Painting the last row fills the page below it already.
  const std::int64_t bottom = (to - FTopRow + 1) * FRowHeight + area.Top;
  if (to < LastRow() && bottom < rect.Bottom)
    DrawEmptyArea({rect.Left, static_cast<int>(bottom), rect.Right, rect.Bottom}, false);
}

// ---- Drawing rows ----

void TVXEditorHex::FillCells(int x, int y, int width, int clipBottom, bool selected,
                             bool inSearch, bool active) {
  // A row cut off by the page's bottom is filled only down to the clip edge.
  View()->FillTextBackground({x, y, x + width, std::min(y + FRowHeight, clipBottom)}, selected,
                             inSearch, active);
}

// While an update is open the rows are only collected. Otherwise pending rows are joined, the
// range is cut to page and data, and each row is drawn from left to right: address, bytes through
// PaintRowPart, the gap between the columns and the rest up to the page's edge.
void TVXEditorHex::PaintRows(std::int64_t fromRow, std::int64_t toRow) {
  if (!NotUpdating()) {
    AddPendingRows(fromRow, toRow);
    return;
  }
  std::int64_t pendingFrom = 0, pendingTo = 0;
  // One pass draws both ranges, and clearing them keeps UpdateView from drawing the same rows
  // again.
  if (PendingPaint(pendingFrom, pendingTo)) {
    if (pendingFrom < fromRow) fromRow = std::max(pendingFrom, FTopRow);
    if (pendingTo > toRow) toRow = std::min(pendingTo, FTopRow + FRowsPerPage);
    ClearPendingRows();
  }
  if (!View() || !Data() || FRowHeight == 0) return;
  // Rows above the page or after the last row are not drawn.
  fromRow = std::max(fromRow, FTopRow);
  toRow = std::min({toRow, LastRow(), FTopRow + FRowsPerPage});
  if (PaintingPaper()) toRow = std::min(toRow, FPaperLastRow);
  if (toRow < fromRow) return;
  TVXEditorBaseView& view = *View();
  TVXEditorData& data = *Data();
  const TRect& area = view.PageRect;
  const std::int64_t size = data.Size;
  // An absent range stays at -1 to -1; no offset lies in it and it cuts no run.
  std::int64_t selLow = -1, selHigh = -1, searchLow = -1, searchHigh = -1;
  if (HasSelection() && !PaintingPaper()) FSelection.GetOrderedOffsets(selLow, selHigh);
  if (HasSearchRange() && !PaintingPaper()) FSearchRange.GetOrderedOffsets(searchLow, searchHigh);
  const std::int64_t caret = PaintedCaret();
  std::int64_t rowOffset = fromRow * FBytesPerRow;
  // The cursor is located once and then carried from row to row, so its Position has to be moved
  // to each next row before ResyncCursor.
  TVXDataCursor cursor(rowOffset);
  data.LocateCursor(cursor);
  const int x0 = area.Left - FLeftColumn * FDigitWidth;
  int y = static_cast<int>((fromRow - FTopRow) * FRowHeight + area.Top);
  // When the data's last row is among those painted, this pass also owns the empty page below it.
  // Otherwise it ends under its own last row: two rows 20 high from y 40 end at 80. The product is
  // formed in 64 bits.
  const int clipBottom =
      toRow >= LastRow()
          ? area.Bottom
          : static_cast<int>(std::min<std::int64_t>(
                y + (toRow - fromRow + 1) * std::int64_t(FRowHeight), area.Bottom));
  TViewDrawing drawing(view, {area.Left, y, area.Right, clipBottom});
  TBytes bytes;
  // With 8 address digits and 16 bytes per row the characters start at column 8 + 2 + 48 + 2 = 60.
  const int charColumn = FAddressDigits + 2 + 3 * FBytesPerRow + FBytesPerRow / 8;
  for (std::int64_t row = fromRow; row <= toRow; ++row) {
    const bool active = rowOffset <= caret && caret < rowOffset + FBytesPerRow;
    const int count = static_cast<int>(std::min<std::int64_t>(FBytesPerRow, size - rowOffset));
    bytes.clear();
    if (count > 0) data.GetBytes(cursor, bytes, rowOffset + count);
    const WideString text = RowText(bytes.data(), count);
    view.DrawTextRun({x0, y}, {(FAddressDigits + 2) * FDigitWidth, FRowHeight},
                     AddressText(rowOffset, FAddressDigits), false, false, active, FDigitWidth);
    PaintRowPart(text, {x0, y}, rowOffset, selLow, selHigh, searchLow, searchHigh, active);
    // The space after the last byte and the group's extra space.
    const int x = charColumn * FDigitWidth + x0;
    FillCells(x - 2 * FDigitWidth, y, 2 * FDigitWidth, clipBottom, false, false, active);
    const int rowEnd = x0 + FRowWidth * FDigitWidth;
    if (rowEnd < area.Right)
      FillCells(rowEnd, y, area.Right - rowEnd, clipBottom, false, false, active);
    y += FRowHeight;
    if (row < toRow) {
      // Only the data's last row can be short and none follows it, so count is a full row here.
      rowOffset += count;
      cursor.Position = rowOffset;
      data.ResyncCursor(cursor);
    }
  }
  // Space is left only when the data ends above the page's bottom.
  if (y < clipBottom) view.FillTextBackground({area.Left, y, area.Right, clipBottom}, false, false,
                                              false);
}

// Gives the index after the last byte that can be drawn together with byte i. In a row of 16 at
// offset 0 with 4 to 10 selected and the caret at 10, the runs are 0 to 4, 4 to 10, 10 to 11 and
// 11 to 16.
int TVXEditorHex::RunEnd(int i, std::int64_t rowOffset, std::int64_t selLow,
                         std::int64_t selHigh, std::int64_t searchLow,
                         std::int64_t searchHigh) const {
  const std::int64_t o = rowOffset + i;
  const std::int64_t caret = PaintedCaret();
  // The caret's byte is a run of its own.
  if (o == caret) return i + 1;
  int e = FBytesPerRow;
  // A range still ahead cuts the run at its start, one that holds the byte cuts it at its end, and
  // one already passed leaves it alone.
  auto cut = [&](std::int64_t low, std::int64_t high) {
    if (o < low && rowOffset + e > low)
      e = static_cast<int>(low - rowOffset);
    else if (o < high && rowOffset + e > high)
      e = static_cast<int>(high - rowOffset);
  };
  cut(selLow, selHigh);
  cut(searchLow, searchHigh);
  if (caret > o && caret < rowOffset + e) e = static_cast<int>(caret - rowOffset);
  return e;
}

// Each run is drawn twice, in the digits' column and in the characters' column, with the same
// marking. The spaces between digit runs belong to no run and are filled separately.
void TVXEditorHex::PaintRowPart(WideStringView text, TPoint pos, std::int64_t rowOffset,
                                std::int64_t selLow, std::int64_t selHigh, std::int64_t searchLow,
                                std::int64_t searchHigh, bool active) {
  TVXEditorBaseView& view = *View();
  const std::int64_t caret = PaintedCaret();
  const int b = FBytesPerRow;
  const int textBottom = view.PageRect.Bottom;
  const int charStart = 3 * b + b / 8;
  auto draw = [&](int cell, int count, bool isCaret, bool inSel, bool inSearch) {
    const TPoint origin{(FAddressDigits + 2 + cell) * FDigitWidth + pos.X, pos.Y};
    const TSize box{count * FDigitWidth, FRowHeight};
    const WideStringView cells = text.substr(static_cast<std::size_t>(cell),
                                             static_cast<std::size_t>(count));
    // The caret's colours win over selection and search range here.
    if (isCaret)
      view.DrawTextRunStyled(origin, box, cells, view.CharMatchTextColor, view.CharMatchColor,
                             view.Font().Style, FDigitWidth);
    else
      view.DrawTextRun(origin, box, cells, inSel, inSearch, active, FDigitWidth);
    return origin.X;
  };
  for (int i = 0; i < b;) {
    const std::int64_t o = rowOffset + i;
    const bool inSel = selLow <= o && o < selHigh;
    const bool inSearch = searchLow <= o && o < searchHigh;
    const bool isCaret = o == caret;
    const int e = RunEnd(i, rowOffset, selLow, selHigh, searchLow, searchHigh);
    const int cell = 3 * i + i / 8;
    // Three cells a byte plus the group spaces inside the run, less the space after its last byte.
    // Bytes 4 to 9 take 18 + 1 - 0 - 1 = 18 cells, from cell 12 up to 30.
    const int count = (e - i) * 3 + (e - 1) / 8 - i / 8 - 1;
    const int x = draw(cell, count, isCaret, inSel, inSearch);
    if (i > 0) {
      // The gap is marked only between two marked bytes.
      const int width = (i % 8 == 0 ? 2 : 1) * FDigitWidth;
      // The lower bound is strict, so the gap before the first marked byte stays plain; the first
      // gap marked is the one before the second byte.
      view.FillTextBackground({x - width, pos.Y, x, std::min(pos.Y + FRowHeight, textBottom)},
                              selLow < o && o < selHigh, searchLow < o && o < searchHigh, active);
    }
    draw(charStart + i, e - i, isCaret, inSel, inSearch);
    i = e;
  }
}

}  // namespace scandroft

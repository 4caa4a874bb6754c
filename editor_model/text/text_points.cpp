// Pixels: the position under a point of the view and the cell of a
// position. Widths are summed while the line is read, as painting places
// the characters.
#include <algorithm>

#include "editor_model/base_view.h"
#include "editor_model/text/editor_text.h"
#include "editor_model/text/text_walker.h"

namespace scandroft {

namespace {

constexpr std::uint8_t kSquareCaret = 2;

// value / unit rounded to the nearest integer, halves to even.
std::int32_t RoundHalfEven(std::int32_t value, std::int32_t unit) {
  std::int32_t quotient = value / unit;
  std::int32_t twice = 2 * (value % unit);
  if (twice > unit || (twice == unit && quotient % 2 != 0)) ++quotient;
  return quotient;
}

}  // namespace

std::int32_t TVXEditorText::RowFromY(std::int32_t y) {
  if (FLineHeight <= 0) return FTopLine;
  std::int32_t offset = y - View()->PageRect.Top - FHeaderHeight;
  std::int32_t row = std::min(offset < 0 ? -1 : offset / FLineHeight, FLinesPerPage);
  return row >= 1 ? MoveVisibleLine(FTopLine, row, -1) : FTopLine;
}

std::unique_ptr<TCaretPos> TVXEditorText::PointToCaretPos(int x, int y, bool exactOnly,
                                                          bool allowVirtual) {
  WrapPointHint = -1;
  auto pos = std::make_unique<TTextCaretPos>();
  if (!Data() || Data()->Size == 0 || LineRecCount() < 2) {
    if (exactOnly) return nullptr;
    return pos;
  }
  std::int32_t top = View()->PageRect.Top + FHeaderHeight;
  if (y < top) {
    if (exactOnly) return nullptr;
    y = top;
  }
  std::int32_t line = RowFromY(y);
  WrapPointHint = line;
  TScanWait wait(*this);
  wait.ForLine(line + 1);
  x += FHorzScroll;
  std::int32_t indent = LineIndent(line);
  std::int32_t x0 = View()->PageRect.Left + FMarginWidth;
  std::int32_t unit = std::max(FShownSpaceWidth, 1);
  pos->Line = line;
  pos->Offset = LineStart(line);
  pos->Column = indent;
  if (x < x0 + indent * unit) {  // left of the line's text
    if (exactOnly) return nullptr;
    pos->PreferredColumn = x <= x0 ? 0 : RoundHalfEven(x - x0, unit);
    return pos;
  }
  std::int32_t localX = x - x0 - indent * unit;
  bool square = View()->CaretShape() == kSquareCaret;
  if (LineTextEnd(line) <= LineStart(line)) {
    if (exactOnly) return nullptr;
    std::int32_t columns = (localX + (square ? 0 : unit / 2)) / unit;
    pos->PreferredColumn = indent + columns;
    if (allowVirtual) {
      pos->Column = indent + columns;
      pos->VirtualColumns = columns;
    }
    return pos;
  }
  bool outside = false;
  PlaceOnLine(*pos, line, localX, exactOnly, allowVirtual, outside);
  if (outside) return nullptr;
  return pos;
}

void TVXEditorText::PlaceOnLine(TTextCaretPos& pos, std::int32_t line, std::int32_t localX,
                                bool exactOnly, bool allowVirtual, bool& outside) {
  bool square = View()->CaretShape() == kSquareCaret;
  std::int32_t unit = std::max(FShownSpaceWidth, 1);
  TTextWalker walker(*Data(), *this, LineStart(line), LineTextEnd(line), LineIndent(line));
  TFontStyles style = 0;
  std::int64_t styleEnd = -1;
  std::int32_t x = 0;
  while (walker.More()) {
    walker.Read();
    std::int64_t start = walker.Start;
    std::int32_t columnBefore = walker.ColumnBefore;
    WideChar ch = walker.Char;
    TFontMetricsArray& widths = StyleWidthsAt(start, style, styleEnd);
    std::int32_t width =
        CharPixelWidth(widths, style, ch, walker.ColumnBefore, walker.Column, walker.Mark);
    while (walker.MarkFollows()) walker.Read();
    if (!walker.More() || walker.End >= styleEnd) width += CharPixelOverhang(ch, style);
    if (x + width > localX) {
      bool behind = !square && localX - x >= x + width - localX;
      pos.Offset = behind ? walker.End : start;
      pos.Column = behind ? walker.Column : columnBefore;
      pos.PreferredColumn = pos.Column;
      pos.VirtualColumns = 0;
      return;
    }
    x += width;
  }
  // Right of the line's text.
  pos.Offset = walker.End;
  pos.Column = walker.Column;
  std::int32_t beyond = localX - x;
  if (exactOnly && !allowVirtual && beyond >= FAvgCharWidth) {
    outside = true;
    return;
  }
  std::int32_t extra = (beyond + (square ? 0 : unit / 2)) / unit;
  pos.VirtualColumns = 0;
  pos.PreferredColumn = pos.Column + extra;
  if (allowVirtual && !exactOnly) {
    pos.VirtualColumns = extra;
    pos.Column += extra;
  }
}

TRect TVXEditorText::CaretPosToPoint(const TCaretPos& basePos) {
  const TTextCaretPos& pos = AsTextCaretPos(basePos);
  const TRect& page = View()->PageRect;
  std::int32_t x0 = page.Left + FMarginWidth;
  std::int32_t unit = FShownSpaceWidth;
  TRect r;
  if (!Data() || Data()->Size == 0 || LineRecCount() < 2) {
    r.Left = x0 - FHorzScroll;
    r.Top = page.Top + FHeaderHeight - FLineHeight * FTopLine;
    r.Right = r.Left + FAvgCharWidth;
    r.Bottom = r.Top + FLineHeight;
    return r;
  }
  TScanWait wait(*this);
  wait.ForOffset(pos.Offset);
  // The hint names the line only where the position lies on it.
  std::int32_t line = WrapPointHint;
  if (line < 0 || line > LastLine() || pos.Offset < LineStart(line) ||
      pos.Offset > Lines()[line + 1].Start)
    line = std::min(LineFromOffset(pos.Offset), LastLine());
  std::int64_t textEnd = LineTextEnd(line);
  std::int64_t target = std::min(pos.Offset, textEnd);
  TTextWalker walker(*Data(), *this, LineStart(line), textEnd, LineIndent(line));
  TFontStyles style = 0;
  TFontStyles lastStyle = 0;
  std::int64_t styleEnd = -1;
  std::int64_t x = 0;
  std::int32_t cell = 0;
  WideChar last = 0;
  while (walker.More()) {
    walker.Read();
    TFontMetricsArray& widths = StyleWidthsAt(walker.Start, style, styleEnd);
    std::int32_t width = CharPixelWidth(widths, style, walker.Char, walker.ColumnBefore,
                                        walker.Column, walker.Mark);
    if (walker.Start >= target) {  // the character at the position
      WideChar ch = walker.Char;
      while (walker.MarkFollows()) walker.Read();
      bool runEnds = !walker.More() || walker.End >= styleEnd;
      cell = width + (runEnds ? CharPixelOverhang(ch, style) : 0);
      break;
    }
    x += width;
    if (!walker.Mark) {
      last = walker.Char;
      lastStyle = style;
    }
    // Text after a style's end starts behind the overhang.
    if (last && walker.More() && !walker.MarkFollows() && walker.End >= styleEnd)
      x += CharPixelOverhang(last, lastStyle);
  }
  if (pos.Offset >= textEnd && last) x += CharPixelOverhang(last, lastStyle);
  std::int64_t left = x0 - FHorzScroll + x + std::int64_t(LineIndent(line)) * unit;
  r.Left = static_cast<int>(std::clamp<std::int64_t>(left, INT32_MIN / 2, INT32_MAX / 2));
  r.Top = CountVisibleLines(FTopLine, line) * FLineHeight + page.Top + FHeaderHeight;
  r.Bottom = r.Top + FLineHeight;
  r.Right = r.Left + (cell > 0 ? cell : FAvgCharWidth);
  if (pos.VirtualColumns > 0) {
    r.Left += pos.VirtualColumns * unit;
    r.Right += pos.VirtualColumns * unit;
  }
  return r;
}

TFontMetricsArray& TVXEditorText::StyleWidthsAt(std::int64_t offset, TFontStyles& style,
                                                std::int64_t& styleEnd) {
  if (styleEnd < 0 || offset >= styleEnd) style = MeasureStyleAt(offset, styleEnd);
  return View()->GetCharWidths(style & fsBold, style & fsItalic);
}

TRect TVXEditorText::GetSelectionPoints() {
  const TTextCaretPos& start = FSelection.Start;
  const TTextCaretPos& end = FSelection.End;
  bool forward = FSelection.IsForward();
  const TTextCaretPos& first = forward ? start : end;
  const TTextCaretPos& second = forward ? end : start;
  WrapPointHint = first.Line;
  TRect a = CaretPosToPoint(first);
  WrapPointHint = second.Line;
  TRect b = CaretPosToPoint(second);
  TRect r{a.Left, a.Top, b.Right, b.Bottom};
  if (FSelection.IsMultiLine() && !FSelection.Rectangular) {
    r.Left = View()->PageRect.Left;
    r.Right = View()->PageRect.Right;
  }
  return r;
}

}  // namespace scandroft

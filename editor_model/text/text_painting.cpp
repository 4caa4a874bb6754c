// Painting display lines through the view: text in runs cut at the ends of
// selection and search range, tabs and spaces (shown as marks or not),
// paragraph marks, page breaks, the columns of rectangular ranges beyond a
// line's end, and the line-number margin.
#include <algorithm>
#include <string>

#include "editor_model/base_view.h"
#include "editor_model/code_units.h"
#include "editor_model/text/editor_text.h"
#include "editor_model/text/text_walker.h"

namespace scandroft {

namespace {

constexpr WideChar kParaMark = 0x00B6;
constexpr WideChar kTabMark = 0x00BB;
constexpr WideChar kSpaceMark = 0x00B7;
// This bounds the runs that RunEnd cuts by characters. Marks that follow the last character may
// lengthen such a run a little.
constexpr std::int32_t kRunChars = 128;
constexpr std::int64_t kMeasuredRest = 1024;  // longer rests off the page are estimated

}  // namespace

// Works out what one line shows of a range. The result is reset first, so an empty range, or a
// line above or below a rectangle, leaves it at its defaults. A text range is compared by offsets,
// while a rectangular one is measured by columns through MeasureLine, which also yields the Gap
// and Pad that PaintTail draws beyond the text.
void TVXEditorText::RangeOnLine(const TTextSelectionRange& range, std::int32_t line,
                                TRangeOnLine& out) {
  out = TRangeOnLine();
  if (range.IsEmpty()) return;
  std::int64_t lineStart = LineStart(line);
  std::int64_t textEnd = LineTextEnd(line);
  if (!range.Rectangular) {
    // Low and High are the ends of the whole range and are not clipped to this line. A range 10 to
    // 50 gives 10 and 50 even for a line holding 20 to 30, so users must compare them with their
    // own offsets, as RunEnd does.
    range.GetOrderedOffsets(out.Low, out.High);
    out.Present = out.Low < out.High;
    // The break that ends a line is kept in the next line's record, so a record must exist after
    // the last line. With the text ending at 30, a range 10 to 30 leaves the break out and a range
    // 10 to 31 covers it.
    out.CoversBreak = Lines()[line + 1].BreakBefore != lbkNone && out.Low <= textEnd &&
                      textEnd < out.High;
    // The range must reach the start of the next line, not just the end of the text. PaintMargin
    // colours the line's number by this flag.
    out.WholeLine = out.Low <= lineStart && Lines()[line + 1].Start <= out.High;
    return;
  }
  std::int32_t left, right, bottom, top;
  range.GetColumnRange(left, right, bottom, top);
  if (line < top || line > bottom) return;
  MeasureLine(line, left, right, out.Low, out.High, out.Gap, out.Pad);
  out.Present = out.Low < out.High;
}

// ---- Lines ----

void TVXEditorText::PaintLine(std::int32_t fromLine, std::int32_t toLine) {
  if (!NotUpdating() || FEditsDeferred) {
    FPendingFirstLine = std::min(FPendingFirstLine, fromLine);
    FPendingLastLine = std::max(FPendingLastLine, toLine);
    return;
  }
  // Lines waiting for a repaint join in on a screen; a view without a
  // window (a printed page) gets exactly the lines it asked for, never the
  // part of the next page's first line that the page's last row shows.
  if (ViewHasWindow()) {
    if (FPendingFirstLine < fromLine) fromLine = std::max(FPendingFirstLine, FTopLine);
    if (FPendingLastLine > toLine) toLine = std::min(FPendingLastLine, PageLastLine());
  }
  // These two values stand for an empty span: the next min and max replace them with the request
  // itself. They are set before the checks below, so a call that returns early there drops the
  // pending lines too.
  FPendingFirstLine = INT32_MAX;
  FPendingLastLine = -1;
  if (!View() || !Data() || LineRecCount() < 2 || FLineHeight <= 0) return;
  TScanWait wait(*this);
  // One line more than is painted is needed, because each row reads the BreakBefore and Start of
  // the record after it.
  wait.ForLine(toLine + 1);
  fromLine = std::max(fromLine, FTopLine);
  toLine = std::min(toLine, PageLastLine());
  if (fromLine > toLine) return;
  TVXEditorBaseView& view = *View();
  const TRect& page = view.PageRect;
  TRect frame;
  frame.Left = page.Left + FMarginWidth;
  frame.Right = page.Right;
  frame.Top = CountVisibleLines(FTopLine, fromLine) * FLineHeight + page.Top + FHeaderHeight;
  frame.Bottom = std::min(frame.Top + (CountVisibleLines(fromLine, toLine) + 1) * FLineHeight,
                          page.Bottom);
  // Nothing follows the last line, so its paint also clears the page below it. InvalidateCaretLine
  // counts on this.
  if (toLine == LastLine()) frame.Bottom = page.Bottom;
  if (frame.Top >= frame.Bottom) return;  // below the page
  std::int64_t widest = frame.Left;
  {
    // The enclosing block ends this drawing before PaintMargin opens its own one for the margin
    // area.
    TViewDrawing draw(view, frame);
    std::int32_t y = frame.Top;
    for (std::int32_t line = fromLine; line <= toLine; line = NextVisibleLine(line), y += FLineHeight)
      widest = std::max(widest, PaintRow(line, y, frame));
    if (y < frame.Bottom) view.FillTextBackground({frame.Left, y, frame.Right, frame.Bottom}, false,
                                                   false, false);
    DrawColumnLeaders(frame);
  }
  // Row ends are view positions with the scroll already taken off, so it is added back. With the
  // frame at 40, a scroll of 100 and a row ending at 340, the line is 340 - 40 + 100 = 400 wide.
  SetMaxLineWidth(widest - frame.Left + FHorzScroll);
  PaintMargin(fromLine, toLine, frame.Top, frame.Bottom);
}

// Paints one row from left to right, with x as the running edge that each step moves on: indent,
// text, the columns beyond the text, paragraph mark, then background up to the frame. The result
// is x before that last fill, so it tells how far the content reaches, which may be well beyond
// the frame.
std::int64_t TVXEditorText::PaintRow(std::int32_t line, std::int32_t y, const TRect& frame) {
  TVXEditorBaseView& view = *View();
  TRangeOnLine selection, range;
  RangeOnLine(FSelection, line, selection);
  RangeOnLine(FSearchRange, line, range);
  std::int64_t lineStart = LineStart(line);
  std::int64_t textEnd = LineTextEnd(line);
  std::int32_t indent = LineIndent(line);
  bool active = line == FCaret.Line;
  // The edge is kept in 64 bits because a scrolled or very long line can lie far outside the view.
  // It is narrowed only for drawing.
  std::int64_t x = frame.Left - FHorzScroll;
  bool tail = selection.Pad > 0 || range.Pad > 0;
  TColor lineText = clDefault, lineBack = clDefault;
  if (HasLineColors()) LineColors(line, lineText, lineBack);
  // A line colour equal to the view's background is none, so the active
  // line shows as in the text.
  const TRgb background = view.BackgroundRgb();
  if (lineBack != clDefault && view.ResolveColor(lineBack, background) == background)
    lineBack = clDefault;
  // A line colour takes the place of the active line's highlight. The active flag is passed on
  // only where no line colour is set.
  auto fillBack = [&](std::int64_t from, std::int32_t to) {
    const TRect r{static_cast<int>(from), y, to, y + FLineHeight};
    if (lineBack != clDefault)
      view.FillRectColor(r, lineBack);
    else
      view.FillTextBackground(r, false, false, active);
  };
  if (textEnd <= lineStart) {
    TPoint pt{static_cast<int>(x), y};
    // On an empty line the indent has not been painted yet, so it goes along as the start column
    // and the gap and pad are counted from behind it.
    if (tail) PaintTail(pt, frame, indent, selection, range, active);
    x = pt.X;
  } else {
    if (indent > 0) {
      std::int64_t right = x + std::int64_t(indent) * FShownSpaceWidth;
      fillBack(x, static_cast<int>(right));
      x = right;
    }
    PaintText(line, y, x, frame.Right, active, selection, range);
    if (tail && x < frame.Right) {
      TPoint pt{static_cast<int>(x), y};
      // Here x already stands behind the indent and the text, so the start column is 0.
      PaintTail(pt, frame, 0, selection, range, active);
      x = pt.X;
    }
  }
  PaintParaMark(line, y, x, frame.Right, selection);
  std::int64_t widest = x;
  if (x < frame.Right) fillBack(x, frame.Right);
  // The break line lies on the border of two rows and is drawn by both: at the top of the row
  // after the break and at the bottom of the row before it. Either row can then be painted alone
  // without losing it.
  if (Lines()[line].BreakBefore == lbkFF) view.DrawPageBreakLine(y);
  if (line < LastLine() && Lines()[line + 1].BreakBefore == lbkFF)
    view.DrawPageBreakLine(y + FLineHeight);
  return widest;
}

// Yields clDefault for both colours, which PaintRow treats as no line colour.
void TVXEditorText::LineColors(std::int32_t, TColor& text, TColor& back) {
  text = back = clDefault;
}

// ---- Text runs ----

void TVXEditorText::MarkColors(bool selected, bool inRange, bool active, TColor& text,
                               TColor& back) const {
  // Colours for tabs, spaces and their marks. Selection wins over the search range, and that wins
  // over the active line, which counts only while the view has the focus and highlighting is on.
  const TVXEditorBaseView& view = *View();
  text = back = clDefault;
  if (selected) {
    text = view.SelectionTextColor;
    back = view.SelectionColor;
  } else if (inRange) {
    text = view.SearchRangeTextColor;
    back = view.SearchRangeColor;
  } else if (active && view.ActiveLineHighlight && view.Focused()) {
    text = view.ActiveLineTextColor;
    back = view.ActiveLineColor;
  }
  TRgb font = view.FontRgb();
  TRgb background = view.BackgroundRgb();
  // A state colour that resolves to the plain font colour says nothing special, so the whitespace
  // colour is used, or the font's own if none is set. The background below follows the same
  // scheme.
  if (text == clDefault || view.ResolveColor(text, font) == font)
    text = view.WhitespaceColor != clDefault ? view.WhitespaceColor : view.Font().Color;
  if (back == clDefault || view.ResolveColor(back, background) == background)
    back = view.WhitespaceBackColor != clDefault ? view.WhitespaceBackColor : view.Color;
}

// Cuts a run so that it lies wholly inside or wholly outside each range, which lets PaintText give
// it a single style. For text 0 to 100, selection 10 to 40 and search range 30 to 60, the runs end
// at 10, 30, 40, 60 and 100.
std::int64_t TVXEditorText::RunEnd(std::int64_t start, std::int64_t limit,
                                   const TRangeOnLine& selection, const TRangeOnLine& range) {
  std::int64_t end = limit;
  for (const TRangeOnLine* r : {&selection, &range}) {
    if (!r->Present) continue;
    // Only bounds beyond the start may cut. A bound equal to the start would give an empty run,
    // and the loop in PaintText would never move on.
    if (r->Low > start) end = std::min(end, r->Low);
    if (r->High > start) end = std::min(end, r->High);
  }
  TVXEditorData& data = *Data();
  std::int32_t maxBytes = std::max(data.MaxBytesPerChar, 1);
  // This test is on offsets and saves walking the text. With at most 2 bytes per character, spans
  // of up to 256 pass uncut, though they may hold more than 128 characters.
  if (end - start <= std::int64_t(kRunChars) * maxBytes) return end;
  if (data.FixedCharWidth > 0) return std::min(end, start + std::int64_t(kRunChars) * data.FixedCharWidth);
  TVXDataCursor cursor(start);
  data.LocateCursor(cursor);
  data.Advance(cursor, kRunChars);
  // Marks stay with their character.
  while (cursor.Position < end) {
    // The previous character is read on a copy of the cursor, which is then set back, so that the
    // next unit can be judged together with what it follows. The cursor itself moves only over
    // units that are marks.
    TVXDataCursor next = cursor;
    WideChar previous = data.ReadPrevious(next);
    next = cursor;
    if (!IsMarkUnit(data.ReadNext(next), previous)) break;
    cursor = next;
  }
  return std::min(end, cursor.Position);
}

// Paints the text run by run and leaves x at the end of the line's text, including the parts
// skipped on either side of the view. PaintRow goes on from there.
void TVXEditorText::PaintText(std::int32_t line, std::int32_t y, std::int64_t& x,
                              std::int32_t right, bool active, const TRangeOnLine& selection,
                              const TRangeOnLine& range) {
  TVXEditorData& data = *Data();
  std::int64_t pos = LineStart(line);
  const std::int64_t textEnd = LineTextEnd(line);
  std::int32_t column = LineIndent(line);
  // May move pos, column and x together to a point further along the line. The three must stay in
  // step, since tab widths depend on the column.
  SkipHiddenStart(line, pos, column, x);
  WideString text;
  while (pos < textEnd) {
    std::int64_t end = RunEnd(pos, textEnd, selection, range);
    data.GetRangeText(text, pos, end);
    TRunStyle run{selection.Contains(pos, end), range.Contains(pos, end), active};
    PaintRun(text, y, x, column, run);
    pos = end;
    // What lies beyond the right edge is no longer drawn, but its width still goes into x, because
    // PaintLine derives the widest line from it.
    if (pos < textEnd && x > right) {  // the rest lies right of the view
      SkipRestOfLine(pos, textEnd, column, x);
      return;
    }
  }
}

void TVXEditorText::SkipRestOfLine(std::int64_t pos, std::int64_t textEnd, std::int32_t column,
                                   std::int64_t& x) {
  TVXEditorData& data = *Data();
  std::int64_t rest = textEnd - pos;
  if (rest >= kMeasuredRest) {
    // The estimate takes every character at its smallest size in bytes. A rest of 2048 with at
    // least 2 bytes per character and an average width of 8 adds 8 * 2048 / 2 = 8192 pixels.
    x += std::int64_t(FAvgCharWidth) * rest / std::max(data.MinBytesPerChar, 1);
    return;
  }
  TTextWalker walker(data, *this, pos, textEnd, column);
  TFontMetricsArray& widths = WidthTable();
  while (walker.More()) {
    walker.Read();
    x += CharPixelWidth(widths, walker.Char, walker.ColumnBefore, walker.Column, walker.Mark);
  }
}

// Splits a run into single tabs, stretches of spaces and stretches of other text, and moves x and
// column past each. Cells are drawn wider than the step x takes, by the overhang, so the next
// piece starts inside the previous cell and paints over its surplus.
void TVXEditorText::PaintRun(WideStringView text, std::int32_t y, std::int64_t& x,
                             std::int32_t& column, const TRunStyle& run) {
  TVXEditorBaseView& view = *View();
  TFontStyles style = view.Font().Style;
  TColor markText, markBack;
  MarkColors(run.Selected, run.InRange, run.Active, markText, markBack);
  // A function rather than a value, because x moves on between the calls.
  auto origin = [&] { return TPoint{static_cast<int>(x), y}; };
  TFontMetricsArray& widths = WidthTable();
  std::size_t i = 0;
  while (i < text.size()) {
    WideChar ch = text[i];
    if (ch == u'\t') {
      // A tab's width depends on where it starts. If stops lay every 8 columns, a tab at column 5
      // would reach to column 8 and be measured over 3 columns.
      std::int32_t next = NextTabStop(column);
      int width = CharPixelWidth(widths, ch, column, next, false);
      TSize cell{width + FSpaceOverhang, FLineHeight};
      if (FShowSpaces)
        view.DrawSpecialChar(origin(), cell, WideStringView(&kTabMark, 1), markText, markBack, style);
      else
        view.FillRectColor(TRect::Bounds(origin(), cell), markBack);
      x += width;
      column = next;
      ++i;
    } else if (ch == u' ') {
      std::size_t count = 1;
      while (i + count < text.size() && text[i + count] == u' ') ++count;
      int width = static_cast<int>(count) * FShownSpaceWidth;
      TSize cell{width + FShownSpaceOverhang, FLineHeight};
      // The marks are set at the width of a shown space, and x moves by the same amount in both
      // branches, so showing or hiding marks does not shift the text.
      if (FShowSpaces)
        view.DrawTextRunStyled(origin(), cell, WideString(count, kSpaceMark), markText, markBack,
                               style, FShownSpaceWidth);
      else
        view.FillRectColor(TRect::Bounds(origin(), cell), markBack);
      x += width;
      column += static_cast<std::int32_t>(count);
      i += count;
    } else {
      std::size_t start = i;
      int width = 0;
      WideChar last = ch;
      for (; i < text.size() && text[i] != u'\t' && text[i] != u' '; ++i) {
        // A mark adds neither width nor column and does not become the last character, but the
        // index still passes it, so it is drawn within the same piece of text.
        if (IsMarkAt(text, i)) continue;
        width += TableWidth(widths, text[i]);
        last = text[i];
        ++column;
      }
      TSize cell{width + CharPixelOverhang(last), FLineHeight};
      view.DrawText(origin(), cell, text.substr(start, i - start), run.Selected, run.InRange,
                    run.Active);
      x += width;
    }
  }
}

// ---- Line ends ----

void TVXEditorText::PaintParaMark(std::int32_t line, std::int32_t y, std::int64_t& x,
                                  std::int32_t right, const TRangeOnLine& selection) {
  // A line without a break after it has no paragraph mark. x is moved only if a cell was drawn, so
  // PaintRow's fill starts right behind it.
  if (Lines()[line + 1].BreakBefore == lbkNone || x >= right) return;
  TVXEditorBaseView& view = *View();
  TPoint origin{static_cast<int>(x), y};
  TSize cell{FParaMarkWidth, FLineHeight};
  WideStringView mark(&kParaMark, 1);
  TFontStyles style = view.Font().Style;
  if (selection.CoversBreak) {
    // Without shown marks the selected break is a selected cell.
    TColor text = ShowParaMarkers ? view.SelectionTextColor : view.SelectionColor;
    view.DrawSpecialChar(origin, cell, mark, text, view.SelectionColor, style);
  } else if (ShowParaMarkers) {
    view.DrawSpecialChar(origin, cell, mark, view.ParaMarkerColor, view.ParaMarkerBackColor, style);
  } else {
    return;
  }
  x += FParaMarkWidth;
}

// Limits the tail to the last column that either range needs. With start column 4, a selection of
// gap 2 and pad 3 and a range of gap 0 and pad 6, it ends at 4 + max(5, 6) = 10 columns. The
// minimum is taken in 64 bits before narrowing.
void TVXEditorText::PaintTail(TPoint& pt, const TRect& frame, std::int32_t startCol,
                              const TRangeOnLine& selection, const TRangeOnLine& range,
                              bool active) {
  std::int32_t end = startCol + std::max(selection.Gap + selection.Pad, range.Gap + range.Pad);
  TRect clip{frame.Left, pt.Y, static_cast<int>(std::min<std::int64_t>(
                                   frame.Right, pt.X + std::int64_t(end) * FShownSpaceWidth)),
             pt.Y + FLineHeight};
  PaintLineTail(pt, clip, startCol, selection.Gap, selection.Pad, range.Gap, range.Pad, active);
}

// Paints the columns beyond the text in pieces of one colour each. With start column 0, a
// selection of gap 2 and pad 3 and a range of gap 0 and pad 6, the sorted bounds are 0, 2, 5 and
// 6: columns 0 to 2 show the range, 2 to 5 both, and 5 to 6 the range again.
void TVXEditorText::PaintLineTail(TPoint& pt, const TRect& clip, std::int32_t startCol,
                                  std::int32_t selGap, std::int32_t selPad, std::int32_t rangeGap,
                                  std::int32_t rangePad, bool activeLine) {
  TVXEditorBaseView& view = *View();
  const std::int32_t unit = FShownSpaceWidth;
  // Column boundaries where the colour may change, relative to pt.
  std::int32_t bounds[] = {startCol + selGap, startCol + selGap + selPad, startCol + rangeGap,
                           startCol + rangeGap + rangePad};
  std::sort(std::begin(bounds), std::end(bounds));
  std::int32_t column = 0;
  auto fill = [&](std::int32_t toColumn) {
    // Equal bounds, and those at the current column, give no piece.
    if (toColumn <= column || pt.X >= clip.Right) return;
    // Testing the first column of the piece is enough, because no bound lies inside a piece.
    bool selected = selPad > 0 && column >= startCol + selGap && column < startCol + selGap + selPad;
    bool inRange = rangePad > 0 && column >= startCol + rangeGap &&
                   column < startCol + rangeGap + rangePad;
    int right = static_cast<int>(std::min<std::int64_t>(
        clip.Right, pt.X + std::int64_t(toColumn - column) * unit));
    view.FillTextBackground({pt.X, pt.Y, right, clip.Bottom}, selected, inRange, activeLine);
    pt.X = right;
    column = toColumn;
  };
  for (std::int32_t bound : bounds) fill(bound);
  if (pt.X < clip.Right) {
    view.FillTextBackground({pt.X, pt.Y, clip.Right, clip.Bottom}, false, false, activeLine);
    pt.X = clip.Right;
  }
}

// ---- The margin ----

void TVXEditorText::PaintMargin(std::int32_t fromLine, std::int32_t toLine, std::int32_t top,
                                std::int32_t bottom) {
  if (FNumberLines == numNone) return;
  TVXEditorBaseView& view = *View();
  const std::int32_t left = view.PageRect.Left;
  const std::int32_t right = left + FMarginWidth;
  TViewDrawing draw(view, {left, top, right, bottom});
  std::int32_t paragraph = ParagraphFromOffset(LineStart(fromLine));
  std::int32_t y = top;
  for (std::int32_t line = fromLine; line <= toLine; line = NextVisibleLine(line), y += FLineHeight) {
    bool active = line == FCaret.Line;
    view.FillTextBackground({left, y, right, y + FLineHeight}, false, false, active);
    std::int64_t number = -1;
    if (FNumberLines == numLines) {
      number = std::int64_t(NumberLinesOffset) + line;
    } else {
      // The paragraph index only moves forward along with the lines. With paragraphs starting at 0
      // and 40 and lines at 0, 20 and 40, the first and third lines get a number, and the second,
      // which continues a paragraph, gets none.
      while (paragraph < ParagraphRecCount() - 1 && FParagraphs[paragraph].Start < LineStart(line))
        ++paragraph;
      if (FParagraphs[paragraph].Start == LineStart(line))
        number = std::int64_t(NumberLinesOffset) + paragraph;
    }
    // The row's background is already filled at this point, and continue still runs the loop's
    // step, so y and line stay together.
    if (number < 0 && FNumberLines == numParas) continue;
    TRangeOnLine selection, range;
    RangeOnLine(FSelection, line, selection);
    RangeOnLine(FSearchRange, line, range);
    std::string digits = std::to_string(number);
    WideString label(digits.begin(), digits.end());
    int width = view.TextWidth(label);
    // Numbers are aligned to the right, one average character away from the text. With the margin
    // ending at 60, an average width of 8 and a label 24 wide, the label starts at 28.
    view.DrawText({right - FAvgCharWidth - width, y}, {width, FLineHeight}, label,
                  selection.WholeLine, range.WholeLine, active);
  }
  if (y < bottom) view.FillTextBackground({left, y, right, bottom}, false, false, false);
}

// The result is greater than the given line, so loops that step with it come to an end. If no
// visible line follows, it is one past the last line, which is beyond any line they paint.
std::int32_t TVXEditorText::NextVisibleLine(std::int32_t line) {
  if (line >= LastLine()) return line + 1;
  std::int32_t next = MoveVisibleLine(line, 1, -1);
  return next > line ? next : LastLine() + 1;  // the rest is hidden
}

// ---- Repaint requests ----

void TVXEditorText::RepaintLines(std::int32_t from, std::int32_t to) {
  if (!Data() || LineRecCount() < 2) return;
  // Clipping here keeps lines off the page from widening the pending span while painting is held
  // back.
  from = std::max(from, FTopLine);
  to = std::min(to, PageLastLine());
  if (from <= to) PaintLine(from, to);
}

void TVXEditorText::SelectionChanged() {
  if (FHeaderHeight > 0) PaintMarginExtras();
  // The whole page is requested next, so single pending lines are no longer needed.
  FPendingFirstLine = INT32_MAX;
  FPendingLastLine = -1;
  // An empty text still goes through PaintLine when lines are numbered, since its one line has a
  // number to show. Otherwise the area below the header is simply filled.
  if (Data() && (Data()->Size > 0 || (FNumberLines != numNone && LineRecCount() >= 2))) {
    PaintLine(FTopLine, PageLastLine());
  } else if (NotUpdating() && View()) {
    TRect area = View()->PageRect;
    area.Top += FHeaderHeight;
    TViewDrawing draw(*View(), area);
    View()->FillTextBackground(area, false, false, false);
  }
}

// Repaints the caret's line if it lies between the top line and the line FLinesPerPage visible
// lines further down. It sets no scroll position itself.
void TVXEditorText::ScrollCaretIntoView() {
  if (!Data() || Data()->Size == 0) return;
  std::int32_t line = FCaret.Line;
  if (FTopLine <= line && line <= MoveVisibleLine(FTopLine, FLinesPerPage, -1))
    PaintLine(line, line);
}

// Repaints what a rectangle of the view covers: whole lines through PaintLine, and plain
// background where there are none.
void TVXEditorText::InvalidateCaretLine(const TRect& rect) {
  TVXEditorBaseView& view = *View();
  auto plain = [&](const TRect& area) {
    if (area.IsEmpty()) return;
    TViewDrawing draw(view, area);
    view.FillTextBackground(area, false, false, false);
  };
  // An empty text has one line, numbered like any other.
  const bool empty = Data() && Data()->Size == 0 && FNumberLines == numNone;
  if (!Data() || empty || FLineHeight <= 0 || LineRecCount() < 2) {
    plain(rect);
    return;
  }
  const std::int32_t textTop = view.PageRect.Top + FHeaderHeight;
  std::int32_t pageLast = PageLastLine();
  // A rectangle that starts above the text counts from the first row. With the text at 20, a line
  // height of 16 and a top of 55, the first line is 35 / 16 = 2 visible lines below the top line.
  std::int32_t first =
      MoveVisibleLine(FTopLine, std::max(rect.Top - textTop, 0) / FLineHeight, LineRecCount() - 2);
  if (first > LastLine() || first > pageLast) {
    plain(rect);
    return;
  }
  std::int32_t last = std::min(
      MoveVisibleLine(FTopLine, std::max(rect.Bottom - view.PageRect.Top, 0) / FLineHeight,
                      LineRecCount() - 2),
      pageLast);
  PaintLine(first, last);
  // Painting the last line fills the page below it too.
  std::int32_t paintedBottom = last == LastLine()
                                   ? view.PageRect.Bottom
                                   : (CountVisibleLines(FTopLine, last) + 1) * FLineHeight + textTop;
  if (paintedBottom < rect.Bottom) plain({rect.Left, paintedBottom, rect.Right, rect.Bottom});
}

// Paints with another line as the top of the page. Row positions in PaintLine are counted from
// FTopLine, so it is changed for the call and put back afterwards, also when painting throws.
void TVXEditorText::PaintFrom(int firstLine, int lastLine, bool) {
  std::int32_t top = FTopLine;
  FTopLine = firstLine;
  FPendingFirstLine = INT32_MAX;
  FPendingLastLine = -1;
  try {
    PaintLine(firstLine, lastLine);
  } catch (...) {
    FTopLine = top;
    throw;
  }
  FTopLine = top;
}

void TVXEditorText::RepaintOffsets(std::int64_t a, std::int64_t b) {
  if (!Data() || Data()->Size == 0) {
    SelectionChanged();
    return;
  }
  std::int64_t low = std::min(a, b);
  std::int64_t high = std::max(a, b);
  // With a size of 100, an offset of 100 is taken as 99, so the lookup gets an offset that holds a
  // character.
  if (high >= Data()->Size) high = Data()->Size - 1;  // the end counts as the last character
  RepaintLines(LineFromOffset(low), LineFromOffset(high));
}

void TVXEditorText::PaintMarginExtras() {}

// PaintLine calls this after the rows and while its drawing is still open, so anything drawn here
// would lie over the text. This body draws nothing.
void TVXEditorText::DrawColumnLeaders(const TRect&) {}

}  // namespace scandroft

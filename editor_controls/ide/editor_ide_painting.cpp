// The full model's painting: the margin with marks, line numbers and the
// folding gutter, the header strip with captions and ruler, column
// leaders; and the column headers behind them.
#include <algorithm>
#include <string>

#include "editor_controls/ide/editor_ide.h"
#include "editor_model/base_view.h"

namespace scandroft {

namespace {

// Fills the columns between captions and ruler numbers, one character per column, so an index into
// the header text is also a column index.
constexpr WideChar kDot = 0x00B7;

WideString Decimal(std::int64_t n) {
  const std::string digits = std::to_string(n);
  return WideString(digits.begin(), digits.end());
}

}  // namespace

// ---- Column headers ----

void TVXEditorIDE::SetColumnHeaders(const TVXEditorColumnHeaders* headers) {
  // Passing the control's own list keeps it, since clearing would destroy the very headers about
  // to be cloned; the layout below still runs, so headers edited in place can be refreshed this
  // way. Null empties the list.
  if (headers != &FColumnHeaders) {
    FColumnHeaders.clear();
    if (headers)
      for (const auto& header : *headers) FColumnHeaders.push_back(header->Clone());
  }
  if (FColumnHeaderMode != 0) {
    LayoutColumnHeaders();
    if (ViewHasWindow()) View()->Host().Invalidate(View()->PageRect);
  }
}

// A positive mode is also the interval of the ruler's numbers; with any other mode the strip, if
// it has a height, shows captions padded with dots. Without a window only the mode is stored.
void TVXEditorIDE::SetShowColumnHeaders(std::int32_t mode) {
  if (mode == FColumnHeaderMode) return;
  FColumnHeaderMode = mode;
  if (!ViewHasWindow()) return;
  WrapWidthChanged();
  FTextHeight = View()->PageRect.Height() - FHeaderHeight;
  // At least one line per page, even if the strip leaves less: a text height of 10 with lines of
  // 16 gives 0, raised to 1. A line height of 0 keeps the old count and avoids the division.
  if (FLineHeight > 0) FLinesPerPage = std::max(FTextHeight / FLineHeight, 1);
  if (Data() && NotUpdating()) UpdateCaretRect();
  LayoutColumnHeaders();
  SelectionChanged();
}

// Every header gives a stop, those without a caption included. The caret's columns are worked out
// again before the selection update that follows.
void TVXEditorIDE::UpdateColumnTabStops() {
  std::vector<std::int32_t> stops;
  for (const auto& header : FColumnHeaders) stops.push_back(header->Column);
  SetColumnLeaders(std::move(stops));
  if (Data() && ViewHasWindow()) {
    RecalcCaretColumns();
    SelectionChanged();
  }
}

// Rebuilds FHeaderText from nothing, which also drops any ruler numbers ExtendRuler had stored in
// it. pos is the number of columns filled so far. An end-aligned "Name" at column 10 starts at 10
// - 4 = 6, so six dots go before it and pos becomes 10.
void TVXEditorIDE::LayoutColumnHeaders() {
  FHeaderText.clear();
  std::int64_t pos = 0;
  for (const auto& header : FColumnHeaders) {
    const auto length = static_cast<std::int64_t>(header->Caption.size());
    if (length == 0) continue;
    std::int64_t x = header->Column;
    if (header->Alignment == TVXEditorColumnHeader::kAlignEnd)
      x -= length;
    else if (header->Alignment == TVXEditorColumnHeader::kAlignCentre)
      x -= length / 2;
    if (x > pos) {
      FHeaderText.append(static_cast<std::size_t>(x - pos), kDot);
      pos = x;
    }
    // A caption that would overlap the one before loses its front.
    const std::int64_t cut = std::min(std::max<std::int64_t>(pos - x, 0), length);
    // With pos 8, "Total" starting at 6 is cut by 2 and adds "tal", leaving pos at 11. A negative
    // x is cut the same way at column 0. The cap at length keeps the cut inside a caption that is
    // covered completely.
    FHeaderText.append(header->Caption, static_cast<std::size_t>(cut));
    pos = std::max(pos, x + length);
  }
}

// ---- The header strip ----

TColor TVXEditorIDE::MarginBackColor() const {
  const TVXEditorBaseView& view = *View();
  // clDefault means the margin takes the view's own background. The view is used without a check,
  // so callers need one attached.
  return view.MarginColor != clDefault ? view.MarginColor : view.Color;
}

// Paints the strip beside the margin, then the corner above the margin. Captions and ruler rely on
// equal column widths, so with a proportional font the strip is only filled.
void TVXEditorIDE::PaintMarginExtras() {
  if (FHeaderHeight <= 0 || !View()) return;
  TVXEditorBaseView& view = *View();
  const TRect& page = view.PageRect;
  const std::int32_t textLeft = page.Left + FMarginWidth;
  const TRect strip{textLeft, page.Top, page.Right, page.Top + FHeaderHeight};
  {
    TViewDrawing draw(view, strip);
    const std::int32_t unit = FAvgCharWidth;
    if (!FMonospaced || unit <= 0) {
      view.FillRectColor(strip, MarginBackColor());
    } else {
      // Where column 0 lies, left of the strip once the text is scrolled. The sums are done in 64
      // bits because a long text times the column width may exceed 32.
      const std::int64_t x0 = std::int64_t(textLeft) - FHorzScroll;
      const auto captions = static_cast<std::int64_t>(FHeaderText.size());
      // Columns up to the right edge: the ruler extends the stored text,
      // the plain strip is padded with dots for this paint only.
      const std::int64_t afterCaptions = std::max(x0 + captions * unit, std::int64_t(textLeft));
      // With captions of 20 columns, unit and dot width 8, x0 at 40 and the right edge at 400, the
      // captions end at 200 and 200 / 8 + 1 = 26 more columns are needed, 46 in all.
      const std::int64_t needed =
          captions + (page.Right > afterCaptions
                          ? (page.Right - afterCaptions) / std::max(FDotWidth, 1) + 1
                          : 0);
      WideString text;
      if (FColumnHeaderMode > 0) {
        // The numbers stay in FHeaderText, so once it reaches the right edge needed equals its
        // length and further paints add nothing until the view scrolls or widens.
        ExtendRuler(needed);
        text = FHeaderText;
      } else {
        text = FHeaderText;
        if (static_cast<std::int64_t>(text.size()) < needed)
          text.append(static_cast<std::size_t>(needed) - text.size(), kDot);
      }
      // Columns scrolled out completely are left out. With a scroll of 20 and a unit of 8, 20 / 8
      // = 2 are skipped and drawing starts 4 pixels left of the strip, at the column that is
      // partly visible.
      const std::int64_t skip = std::max<std::int64_t>((textLeft - x0) / unit, 0);
      // Rounded up, so a column cut by the right edge counts: from 36 to 400 with a unit of 8 is
      // 45.5 columns, giving 46.
      const std::int64_t fit = (page.Right - (x0 + skip * unit) + unit - 1) / unit;
      // Negative when the text ends before the first visible column; the strip is then just
      // filled.
      const std::int64_t count =
          std::min(static_cast<std::int64_t>(text.size()) - skip, std::max<std::int64_t>(fit, 0));
      if (count > 0) {
        const int x = static_cast<int>(x0 + skip * unit);
        view.DrawTextRunStyled({x, page.Top}, {static_cast<int>(count) * unit, FHeaderHeight},
                               WideStringView(text).substr(static_cast<std::size_t>(skip),
                                                           static_cast<std::size_t>(count)),
                               view.MarginTextColor, MarginBackColor(), view.Font().Style, unit);
        const int end = x + static_cast<int>(count) * unit;
        if (end < page.Right)
          view.FillRectColor({end, page.Top, page.Right, strip.Bottom}, MarginBackColor());
      } else {
        view.FillRectColor(strip, MarginBackColor());
      }
    }
  }
  // The corner comes last, so it covers whatever a partly scrolled column drew over the margin.
  if (FMarginWidth >= 1) {
    const TRect margin{page.Left, page.Top, textLeft, strip.Bottom};
    TViewDrawing draw(view, margin);
    view.FillRectColor(margin, MarginBackColor());
  }
}

// Appends dots and numbers until the text has the given columns; the last number may run past
// them. Each number begins at its own column, as the text's length gives the next one: with a
// first column of 1 and an interval of 10, nine dots precede "10". The mode must not be 0, since
// it divides.
void TVXEditorIDE::ExtendRuler(std::int64_t columns) {
  const std::int32_t every = FColumnHeaderMode;
  while (static_cast<std::int64_t>(FHeaderText.size()) < columns) {
    const std::int64_t number =
        std::int64_t(FirstColumnNumber) + static_cast<std::int64_t>(FHeaderText.size());
    if (number % every != 0) {
      FHeaderText.push_back(kDot);
      continue;
    }
    // With an interval of 2, 98 is written out, but 100 has three digits and becomes a single X,
    // so 102 still starts at its own column.
    const WideString digits = Decimal(number);
    // A number wider than the interval would run into the next one.
    if (static_cast<std::int64_t>(digits.size()) <= every)
      FHeaderText += digits;
    else
      FHeaderText.push_back(u'X');
  }
}

// ---- Column leaders ----

void TVXEditorIDE::DrawColumnLeaders(const TRect& band) {
  if (!FMonospaced || !View()) return;
  TVXEditorBaseView& view = *View();
  for (const auto& header : FColumnHeaders) {
    if (!header->ShowLeader) continue;
    const std::int64_t x = std::int64_t(FAvgCharWidth) * (header->Column - FirstColumnNumber) +
                           view.PageRect.Left + FMarginWidth - FHorzScroll;
    // Both edges count, so neighbouring bands may draw the same leader twice but never miss it.
    // The test also keeps the cast to int in range.
    if (band.Left <= x && x <= band.Right) view.DrawColumnLeader(static_cast<int>(x));
  }
}

// ---- Lines and margin ----

void TVXEditorIDE::DecodeStyle(std::uint32_t style, TColor&, TColor& backColor, TFontStyles,
                               std::int32_t& mark) {
  // The high 16 bits hold a mark number, the low 16 an index into StyleColors: 0x00030002 gives
  // mark 3 and the background StyleColors[2]. A mark the caller already has wins, and an index
  // past the table leaves backColor as it was.
  if (mark == 0) mark = static_cast<std::int32_t>(style >> 16);
  if ((style & 0xFFFF) < StyleColors.size()) backColor = StyleColors[style & 0xFFFF];
}

void TVXEditorIDE::LineColors(std::int32_t line, TColor& text, TColor& back) {
  text = back = clDefault;
  if (FParagraphStyles.empty() || !View()) return;
  const auto paragraph = static_cast<std::size_t>(ParagraphFromOffset(LineStart(line)));
  // The style list may be shorter than the text; paragraphs past its end keep the default colours.
  if (paragraph >= FParagraphStyles.size()) return;
  std::int32_t mark = 0;
  DecodeStyle(FParagraphStyles[paragraph], text, back, View()->Font().Style, mark);
}

void TVXEditorIDE::PaintLine(std::int32_t fromLine, std::int32_t toLine) {
  // The fold list must stay the same for the whole paint, so the lock is held around the base
  // class's work.
  TCriticalSectionGuard guard(FFoldLock);
  TVXEditorSyntax::PaintLine(fromLine, toLine);
}

// Walks the lines while keeping the paragraph, the fold cursor and the stack of open folds in
// step, so nothing is searched again for each line. y moves only for painted lines, so hidden ones
// take no room.
void TVXEditorIDE::PaintMargin(std::int32_t fromLine, std::int32_t toLine, std::int32_t top,
                               std::int32_t bottom) {
  if (FMarginWidth <= 0 || !View()) return;
  TVXEditorBaseView& view = *View();
  const std::int32_t left = view.PageRect.Left;
  const std::int32_t right = left + FMarginWidth;
  const std::int32_t areaWidth = std::max(FoldAreaWidth, FAvgCharWidth);
  const std::int32_t numbersEnd = right - (view.HasFoldingArea ? areaWidth : FAvgCharWidth);
  const bool styles = !FParagraphStyles.empty();
  const bool active = view.ActiveLineHighlight && view.Focused() && view.ActiveLineColor != clDefault;
  TCriticalSectionGuard guard(FFoldLock);
  TViewDrawing draw(view, {left, top, right, bottom});
  std::vector<const TFoldingPoint*> open;  // expanded folds holding the paragraph, outer first
  const TFoldingPoint* cursor = FoldMappingOff ? nullptr : FFirstFold;
  std::int32_t hiddenEnd = -1;  // last paragraph of the collapsed fold met last
  std::int32_t paragraph = ParagraphFromOffset(LineStart(fromLine));
  // The last record only marks the end of the text, which lets paragraph + 1 be read below: 5
  // records mean the last paragraph is 3.
  const std::int32_t lastParagraph = ParagraphRecCount() - 2;
  std::int32_t y = top;
  for (std::int32_t line = fromLine; line <= toLine && y < bottom; ++line) {
    const std::int64_t start = LineStart(line);
    while (paragraph < lastParagraph && Paragraphs()[paragraph + 1].Start <= start) ++paragraph;
    const std::int32_t p = paragraph;
    const bool firstOfParagraph = Paragraphs()[p].Start == start;
    // Inside a collapsed fold: on to the paragraph after it.
    auto skipFold = [&] {
      TScanWait wait(*this);
      wait.ForParagraph(hiddenEnd + 1);
      line = std::max(line, FirstLineOfParagraph(hiddenEnd + 1) - 1);
      paragraph = std::min(hiddenEnd + 1, lastParagraph);
    };
    if (p <= hiddenEnd) {
      skipFold();
      continue;
    }
    while (!open.empty() && open.back()->LastParagraph < p) open.pop_back();
    // Passes each fold once. The cursor stops at the first fold starting at p or later, and
    // expanded folds still reaching p go on the stack.
    for (; cursor && cursor->FirstParagraph < p; cursor = cursor->NextByStart)
      if (!cursor->Collapsed && cursor->LastParagraph >= p) open.push_back(cursor);
    const TFoldingPoint* header = cursor && cursor->FirstParagraph == p ? cursor : nullptr;
    if (header && header->Collapsed) {
      // The header's first line is still painted. From the next line on p <= hiddenEnd holds, so
      // the wrapped rest of the header paragraph is hidden too.
      hiddenEnd = header->LastParagraph;
      if (!firstOfParagraph) {
        skipFold();
        continue;
      }
    }
    std::int32_t mark = LineMarkNumber(p);
    TColor textColor = clDefault;
    TColor unusedBack = clDefault;
    if (styles && static_cast<std::size_t>(p) < FParagraphStyles.size())
      DecodeStyle(FParagraphStyles[static_cast<std::size_t>(p)], textColor, unusedBack,
                  view.Font().Style, mark);
    const TColor back = active && line == FCaret.Line ? view.ActiveLineColor : MarginBackColor();
    if (textColor == clDefault)
      textColor = view.MarginTextColor != clDefault ? view.MarginTextColor : view.Font().Color;
    view.FillRectColor({left, y, right, y + FLineHeight}, back);
    // A wrapped line shows no mark, though its fold lines are still drawn.
    if (!firstOfParagraph) mark = -1;
    const TFoldingPoint* fold = header ? header : open.empty() ? nullptr : open.back();
    const TRect area{right - FoldAreaWidth, y, right, y + FLineHeight};
    if (fold) {
      // The next line starting after a real break, not a wrap, means the paragraph ends here.
      const bool lastOfParagraph = line == LastLine() || Lines()[line + 1].BreakBefore != lbkNone;
      const std::uint8_t kind = fold == header && firstOfParagraph ? (fold->Collapsed ? 1 : 2) : 0;
      std::int32_t endLevel = fold->Level;
      // All folds ending on this line are closed together: with levels 2 and 3 both ending here,
      // endLevel goes to 2 and then to 1. A header whose fold is a single paragraph is not on the
      // stack, hence the separate first step.
      if (fold->LastParagraph == p && lastOfParagraph) {
        endLevel = fold->Level - 1;
        while (!open.empty() && open.back()->LastParagraph <= p) {
          endLevel = open.back()->Level - 1;
          open.pop_back();
        }
      }
      view.PaintExtras(area, mark, fold->Level, endLevel, kind);
    } else if (mark > 0) {
      view.PaintExtras(area, mark, -1, -1, 0);
    }
    if (FNumberLines != numNone && (FNumberLines == numLines || firstOfParagraph)) {
      const WideString label = Decimal(std::int64_t(NumberLinesOffset) +
                                       (FNumberLines == numLines ? line : p));
      TRangeOnLine selection, range;
      RangeOnLine(FSelection, line, selection);
      RangeOnLine(FSearchRange, line, range);
      TColor fg = textColor, bg = back;
      // Only a whole selected line colours its number, and the selection wins over the search
      // range.
      if (!FSelection.Rectangular && selection.WholeLine) {
        fg = view.SelectionTextColor;
        bg = view.SelectionColor;
      } else if (!FSearchRange.Rectangular && range.WholeLine) {
        fg = view.SearchRangeTextColor;
        bg = view.SearchRangeColor;
      }
      const int width = view.TextWidth(label);
      view.DrawSpecialChar({numbersEnd - width, y}, {width, FLineHeight}, label, fg, bg,
                           view.Font().Style);
    }
    y += FLineHeight;
  }
  if (y < bottom) view.FillRectColor({left, y, right, bottom}, MarginBackColor());
}

// ---- Update rectangles ----

void TVXEditorIDE::PaintEmptyArea(const TRect& rect) {
  if (rect.IsEmpty()) return;
  TVXEditorBaseView& view = *View();
  const std::int32_t marginRight = view.PageRect.Left + FMarginWidth;
  TViewDrawing draw(view, rect);
  if (rect.Left < marginRight)
    view.FillRectColor({rect.Left, rect.Top, std::min(rect.Right, marginRight), rect.Bottom},
                       MarginBackColor());
  if (rect.Right > marginRight)
    view.FillTextBackground({std::max(rect.Left, marginRight), rect.Top, rect.Right, rect.Bottom},
                            false, false, false);
  // Drawn last, because the fills above would cover the leaders.
  DrawColumnLeaders(rect);
}

// Paints what rect touches: the header strip, then the text lines, then the empty area below them.
void TVXEditorIDE::InvalidateCaretLine(const TRect& rect) {
  TVXEditorBaseView& view = *View();
  TRect r = rect;
  const std::int32_t textTop = view.PageRect.Top + FHeaderHeight;
  if (r.Top < textTop) {
    if (FHeaderHeight > 0) PaintMarginExtras();
    r.Top = textTop;
    if (r.IsEmpty()) return;
  }
  if (!Data() || Data()->Size == 0 || FLineHeight <= 0 || LineRecCount() < 2) {
    PaintEmptyArea(r);
    return;
  }
  const std::int32_t pageLast = PageLastLine();
  // Counted in visible lines, so collapsed folds are stepped over: 40 pixels below the text's top
  // with lines of 16 is the third visible line, 40 / 16 = 2 on from FTopLine.
  const std::int32_t first = MoveVisibleLine(FTopLine, (r.Top - textTop) / FLineHeight, LastLine());
  if (first > pageLast) {
    PaintEmptyArea(r);
    return;
  }
  const std::int32_t last = std::min(
      MoveVisibleLine(FTopLine, std::max(r.Bottom - textTop, 0) / FLineHeight, LastLine()),
      pageLast);
  PaintLine(first, last);
  // After the last line of the text the page counts as painted to its bottom; otherwise the height
  // follows from the visible lines.
  const std::int32_t paintedBottom =
      last == LastLine() ? view.PageRect.Bottom
                         : textTop + CountVisibleLines(FTopLine, last + 1) * FLineHeight;
  if (paintedBottom < r.Bottom) PaintEmptyArea({r.Left, paintedBottom, r.Right, r.Bottom});
}

void TVXEditorIDE::SelectionChanged() {
  TVXEditorBaseView* view = View();
  // The base class does the work unless the text is empty and the margin has a colour of its own;
  // then the whole page is painted here, so that the margin stands out without any lines.
  if (!view || (Data() && Data()->Size > 0) || view->MarginColor == clDefault ||
      view->ResolveColor(view->MarginColor, view->BackgroundRgb()) == view->BackgroundRgb()) {
    TVXEditorSyntax::SelectionChanged();
    return;
  }
  if (!NotUpdating()) return;
  if (FHeaderHeight > 0) PaintMarginExtras();
  TRect area = view->PageRect;
  area.Top += FHeaderHeight;
  PaintEmptyArea(area);
}

}  // namespace scandroft

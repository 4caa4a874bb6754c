// What the printer draws: the model's text on white paper, the header and
// footer, and printing a range of pages.
#include <algorithm>

#include "editor_controls/print/editor_printer.h"
#include "editor_controls/print/printer_internal.h"
#include "editor_model/code_units.h"
#include "editor_model/viewable_editor.h"
#include "platform/format.h"

namespace scandroft {

// ---- The model's drawing ----

void TVXEditorPrinter::FillTextBackground(const TRect& rect, bool, bool, bool) {
  // The base's fill is called by name because this class's own FillRectColor drops the fill when
  // FSyntaxColoring is off, and the text background is white in both modes.
  TVXEditorBaseView::FillRectColor(rect, clWhite);
}

void TVXEditorPrinter::FillRectColor(const TRect& rect, TColor color) {
  // With syntax colouring off the model's coloured fills are dropped, so only the white of
  // FillTextBackground lies under the text.
  if (FSyntaxColoring) TVXEditorBaseView::FillRectColor(rect, color);
}

// Selections and highlights stay on the screen: plain text prints in the
// font colour on white.
void TVXEditorPrinter::DrawText(TPoint origin, TSize size, WideStringView text, bool, bool, bool) {
  // This must go to the base's DrawSpecialChar: the override below calls DrawText when colouring
  // is off, so an unqualified call would recurse without end.
  TVXEditorBaseView::DrawSpecialChar(origin, size, text, Font().Color, clWhite, Font().Style);
}

void TVXEditorPrinter::DrawTextRun(TPoint origin, TSize size, WideStringView text, bool, bool,
                                   bool, int charWidth) {
  // Qualified for the same reason as in DrawText, since the DrawTextRunStyled override comes back
  // here when colouring is off.
  TVXEditorBaseView::DrawTextRunStyled(origin, size, text, Font().Color, clWhite, Font().Style,
                                       charWidth);
}

void TVXEditorPrinter::DrawSpecialChar(TPoint origin, TSize size, WideStringView text,
                                       TColor textColor, TColor backColor, TFontStyles style) {
  if (FSyntaxColoring)
    TVXEditorBaseView::DrawSpecialChar(origin, size, text, textColor, backColor, style);
  else
    DrawText(origin, size, text, false, false, false);
}

void TVXEditorPrinter::DrawTextRunStyled(TPoint origin, TSize size, WideStringView text,
                                         TColor textColor, TColor backColor, TFontStyles style,
                                         int charWidth) {
  if (FSyntaxColoring)
    TVXEditorBaseView::DrawTextRunStyled(origin, size, text, textColor, backColor, style,
                                         charWidth);
  else
    DrawTextRun(origin, size, text, false, false, false, charWidth);
}

// A model's drawing outside a paint asks the preview for one.
void TVXEditorPrinter::InvalidateTextRect(const TRect& rect) {
  TVXEditorBaseView::InvalidateTextRect(rect);
  // While a page is being drawn the model may invalidate text too; the two flags keep that from
  // asking for another repaint in the middle of the drawing.
  if (!FPainting && !FPrinting) Repaint();
}

// ---- One page ----

void TVXEditorPrinter::PaintPageText(print_detail::TPageCanvas& canvas, int page) {
  // Pages count from 1 and FPages needs one entry past the last page. With FPages = {0, 60, 120},
  // page 2 paints 60 to 119. The model draws through the view's current canvas, so the caller sets
  // that before this call; the header and footer use the canvas passed in.
  Model()->PaintFrom(FPages[page - 1], FPages[page] - 1, false);
  const bool header = HasHeader();
  const bool footer = HasFooter();
  if (header) {
    DrawHeaderText(canvas, HeaderLeft, FHeaderTop, 0);
    DrawHeaderText(canvas, HeaderCenter, FHeaderTop, 1);
    DrawHeaderText(canvas, HeaderRight, FHeaderTop, 2);
  }
  if (footer) {
    DrawHeaderText(canvas, FooterLeft, FFooterTop, 0);
    DrawHeaderText(canvas, FooterCenter, FFooterTop, 1);
    DrawHeaderText(canvas, FooterRight, FFooterTop, 2);
  }
  if (SeparatorLines) {
    if (header) DrawRule(canvas, FHeaderLine);
    if (footer) DrawRule(canvas, FFooterLine);
  }
}

// align: 0 from the text's left edge, 1 centred, 2 ending at its right edge.
void TVXEditorPrinter::DrawHeaderText(print_detail::TPageCanvas& canvas, WideStringView text,
                                      int top, int align) {
  WideString s = ExpandPageMacros(text);
  if (s.empty()) return;
  const TFontStyles style = Font().Style;
  TFontMetricsArray& widths = GetCharWidths(style & fsBold, style & fsItalic);
  std::vector<int> advances(s.size());
  int total = 0;
  for (std::size_t i = 0; i < s.size(); ++i) {
    int width = 0;
    // A unit that IsMarkAt picks out keeps a zero advance. For the others a zero in the table
    // means not measured yet, so the width is measured on the spot.
    if (!IsMarkAt(s, i)) width = widths[s[i]];
    if (width == 0 && !IsMarkAt(s, i)) width = MeasureCharWidthStyle(widths, s[i], style);
    advances[i] = width;
    total += width;
  }
  // A centred text 300 wide on a page area from 100 to 1100 starts at 100 + (1000 - 300) / 2 =
  // 450. A text wider than the area starts left of it.
  int x = align == 0 ? PageRect.Left
          : align == 1 ? PageRect.Left + (PageRect.Width() - total) / 2
                       : PageRect.Right - total;
  TRgb ink = FPrinting ? Rgb(0x000000) : FontRgb();
  canvas.DrawText({x, top}, {x, top, x + total, top + FHeaderHeight}, s, style, ink,
                  Rgb(0xFFFFFF), advances);
}

void TVXEditorPrinter::DrawRule(print_detail::TPageCanvas& canvas, int y) {
  // One screen pixel thick on any device.
  int thickness = std::max(1, FMetrics.DpiY / kScreenDpi);
  TRgb ink = FPrinting ? Rgb(0x000000) : FontRgb();
  canvas.FillRect({PageRect.Left, y, PageRect.Right, y + thickness}, ink);
}

// ---- Printing ----

bool TVXEditorPrinter::WrongParity(int page) const {
  // PageSet 1 keeps the odd pages and 2 the even ones; with another value no page is skipped.
  return (PageSet == 1 && page % 2 == 0) || (PageSet == 2 && page % 2 != 0);
}

WideString TVXEditorPrinter::ParityWarning(std::uint8_t pageSet, int from, int to) {
  // Two or more neighbouring pages include both an odd and an even one, so only a single page can
  // leave nothing to print. An empty result means no warning.
  if (from != to) return {};
  if (pageSet == 1 && from % 2 == 0)
    return Utf8ToWide(Format(
        "You chose to print only odd-numbered pages, and print only page %0:d.\r\n"
        "Since page %0:d is even-numbered, nothing will be printed.",
        {from}));
  if (pageSet == 2 && from % 2 != 0)
    return Utf8ToWide(Format(
        "You chose to print only even-numbered pages, and print only page %0:d.\r\n"
        "Since page %0:d is odd-numbered, nothing will be printed.",
        {from}));
  return {};
}

WideString TVXEditorPrinter::MarginsError() const {
  // An empty text means the margins fit. Otherwise the paper's pixels are turned into inches for
  // the message: 5100 pixels at 600 dpi read as 8.50.
  if (!FNoRoom) return {};
  return Utf8ToWide(Format(
      "The margins (left %.2f, top %.2f, right %.2f, bottom %.2f inches) leave no room for "
      "text on a sheet of %.2f x %.2f inches.",
      {FMargins[0], FMargins[1], FMargins[2], FMargins[3],
       double(FMetrics.Paper.Width) / FMetrics.DpiX,
       double(FMetrics.Paper.Height) / FMetrics.DpiY}));
}

void TVXEditorPrinter::PrintPages(int from, int to) {
  if (!Model() || FPageCount < 1) return;
  // Thrown before BeginDoc, so there is no job to abort.
  if (FNoRoom) throw EPrintError(WideToUtf8(MarginsError()));
  // Pages beyond the text print as the nearest page there is.
  from = std::clamp(from, 1, FPageCount);
  to = std::clamp(to, 1, FPageCount);
  // The start moves one page towards the end when its parity is excluded: odd pages of 2 to 5
  // start at 3. A single excluded page returns here, before an empty job is opened.
  if (WrongParity(from)) {
    if (from == to) return;
    from += from < to ? 1 : -1;
  }
  Aborted = false;
  FPrinting = true;
  try {
    // If the job can't begin, only the flag is put back; Abort is for a job that has begun.
    FDevice->BeginDoc(Title);
  } catch (...) {
    FPrinting = false;
    throw;
  }
  try {
    PrintJob(from, to);
  } catch (...) {
    // The view lets go of the page canvas before the job is aborted and the error passed on.
    SetCanvas(nullptr);
    FPrinting = false;
    FDevice->Abort();
    throw;
  }
  SetCanvas(nullptr);
  bool complete = !Aborted;
  if (complete) {
    try {
      FDevice->EndDoc();
    } catch (...) {
      FPrinting = false;
      throw;
    }
  } else {
    FDevice->Abort();
  }
  FPrinting = false;
  // PrintJob moved FPage along with the printing. A complete job leaves it on the last page asked
  // for, even when parity skipped that page.
  if (complete) FPage = to;
  Model()->SelectionChanged();
  Repaint();
}

void TVXEditorPrinter::PrintJob(int from, int to) {
  const int step = from <= to ? 1 : -1;
  const TPoint corner{FMetrics.Printable.Left, FMetrics.Printable.Top};
  // In page coordinates: text is cut at the side margins, while the full paper height leaves room
  // for the header and footer.
  const TRect clip{PageRect.Left, 0, PageRect.Right, FMetrics.Paper.Height};
  bool first = true;
  // The end is tested after the page, by equality, so one loop serves both directions and a page
  // of the wrong parity can still end it.
  for (int page = from;; page += step) {
    if (!WrongParity(page)) {
      // NewPage goes only between printed pages; calling it for a skipped page would put out a
      // blank sheet.
      if (!first) FDevice->NewPage();
      first = false;
      FPage = page;
      // The handler sees FPage already set to the coming page and may set Aborted, which stops the
      // job before that page is drawn.
      if (OnPrintPage) OnPrintPage(*this);
      if (Aborted) return;
      FPageCanvas->ForPage(FDevice->PageCanvas(), corner, clip);
      SetCanvas(FPageCanvas.get());
      PaintPageText(*FPageCanvas, page);
      SetCanvas(nullptr);
    }
    if (page == to) return;
  }
}

}  // namespace scandroft

/*
 * Lays out a text in device pixels and prints it page by page. Print first checks the settings,
 * measures the font and cuts the lines, which gives the page count that the confirmation callback
 * and the header and footer macros need. Only then does it open the document, so errors up to that
 * point leave no print job to cancel. Once the document is open, a failure or an abort request
 * cancels the job and is passed on to the caller.
 */
#include "ui/print/text_printer.h"

#include <cmath>
#include <memory>

#include "editor_controls/print/print_device.h"

namespace scandroft {

namespace {

// Mixes capitals, descenders and an underscore, so the measured height suits a general line of
// text.
constexpr WideStringView kHeightSample = u"AJjYy_";

// In the default rounding mode ties go to the even number: 2.5 gives 2 and 3.5 gives 4.
int RoundHalfEven(double value) { return static_cast<int>(std::nearbyint(value)); }

// Positions count from the printable corner, and LinesPerPage covers body lines only, without
// header and footer.
struct TPageGeometry {
  int Top = 0;
  int Left = 0;
  int PrintWidth = 0;
  int LineHeight = 0;
  int LinesPerPage = 0;
};

// With Left 100, PrintWidth 1000 and a text 300 wide, centred text starts at 450 and right-aligned
// text at 800. Text wider than PrintWidth starts left of Left in both cases.
int AlignedX(TTextAlignment align, const TPageGeometry& g, int textWidth) {
  switch (align) {
    case txaCenter: return g.Left + g.PrintWidth / 2 - textWidth / 2;
    case txaRightJustify: return g.Left + g.PrintWidth - textWidth;
    default: return g.Left;  // txaFull prints left-aligned
  }
}

}  // namespace

TTextPrinter::TTextPrinter() : FileDateTime(Now()) {}

void TTextPrinter::Print(const std::vector<WideString>& lines, const WideString& title) {
  if (!Device) throw EPrinter("No printer found");
  if (lines.empty()) throw EPrinter("Cannot print empty text");
  // Clears an abort left over from an earlier run.
  FAborted = false;
  if (TabSize == 0) throw EPrinter("Cannot print with a TabSize of 0");

  // Device pixels; the page canvas has its origin at the printable corner,
  // so the margins, measured from the sheet's edges, lose that corner.
  const TPrintMetrics sheet = Device->Metrics();
  std::unique_ptr<IFontMetrics> measure = Device->UseFont(Font);
  TPageGeometry g;
  // A margin narrower than the unprintable border starts at the corner: at 600 dpi a margin of 0.5
  // is 300 pixels, and a printable corner at 100 leaves 200.
  g.Top = std::max(0, RoundHalfEven(sheet.DpiY * double(MarginTop)) - sheet.Printable.Top);
  g.Left = std::max(0, RoundHalfEven(sheet.DpiX * double(MarginLeft)) - sheet.Printable.Left);
  const int right = sheet.Paper.Width - RoundHalfEven(sheet.DpiX * double(MarginRight)) - sheet.Printable.Left;
  const int bottom = sheet.Paper.Height - RoundHalfEven(sheet.DpiY * double(MarginBottom)) - sheet.Printable.Top;
  g.PrintWidth = right - g.Left;
  if (g.PrintWidth < 1)
    throw EPrinter("Cannot print: MarginLeft and MarginRight leave no room for the text");
  // At least 1, as the page height is divided by it below.
  g.LineHeight = std::max(1, measure->TextHeight(kHeightSample, Font.Style));
  if (LineSpacing == lsSingleAndAHalf) g.LineHeight = 3 * g.LineHeight / 2;
  else if (LineSpacing == lsDoubleSpace) g.LineHeight = 2 * g.LineHeight;
  // Header and footer each cost their own line and an empty one: 6600 pixels at 100 per line give
  // 66 lines, or 62 with both.
  g.LinesPerPage = (bottom - g.Top) / g.LineHeight;
  if (!Header.empty()) g.LinesPerPage -= 2;
  if (!Footer.empty()) g.LinesPerPage -= 2;
  if (g.LinesPerPage < 1)
    throw EPrinter("Cannot print: MarginTop, MarginBottom, the font size and LineSpacing leave "
                   "no room for a line of text");

  // Adds up the same character widths as draw does, so a line that fits here also fits when drawn.
  auto width = [&](WideStringView text) {
    int sum = 0;
    for (WideChar c : text) sum += measure->CharWidth(c, Font.Style);
    return sum;
  };
  std::vector<WideString> printed;
  for (const WideString& line : lines) {
    const WideString expanded = ExpandTabs(line, TabSize);
    if (FAborted) throw EAbort("Operation aborted");
    if (!WordWrap) {
      printed.push_back(expanded);
      continue;
    }
    std::vector<WideString> cut = WrapLine(expanded, g.PrintWidth, width);
    if (cut.empty()) cut.emplace_back();  // an empty line stays a line
    for (WideString& piece : cut) printed.push_back(std::move(piece));
  }
  const int perPage = g.LinesPerPage;
  // Rounds up: 125 lines at 62 per page make 186 / 62 = 3 pages.
  const int pages = static_cast<int>((printed.size() + perPage - 1) / perPage);
  if (OnConfirm) OnConfirm(*this, FAborted, pages);
  if (FAborted) throw EAbort("Operation aborted");

  // The page number macro stays in the text here and is filled in for each page by
  // ExpandPageMacro.
  const WideString header = ExpandMacros(Header, pages, title);
  const WideString footer = ExpandMacros(Footer, pages, title);
  const TRgb ink = ColorToRgb(Font.Color, Rgb(0x000000), nullptr);
  std::vector<int> advances;
  auto draw = [&](ICanvas& canvas, const WideString& text, TTextAlignment align, int y) {
    if (text.empty()) return;
    advances.resize(text.size());
    int total = 0;
    for (std::size_t i = 0; i < text.size(); ++i) total += advances[i] = measure->CharWidth(text[i], Font.Style);
    const int x = AlignedX(align, g, total);
    canvas.DrawText({x, y}, {x, y, x + total, y + g.LineHeight}, text, Font.Style, ink,
                    Rgb(0xFFFFFF), advances);
  };

  Device->BeginDoc(ApplicationTitle + u" - " + title);
  try {
    std::size_t next = 0;
    for (int page = 1; next < printed.size(); ++page) {
      if (OnPrintPage) OnPrintPage(*this, page, pages);
      if (FAborted) throw EAbort("Operation aborted");
      ICanvas& canvas = Device->PageCanvas();
      int y = g.Top;
      if (!header.empty()) {
        draw(canvas, ExpandPageMacro(header, page), HeaderAlign, y);
        // y is now the first body line and also the base for the footer: with 62 body lines the
        // footer lies 63 lines further down, on the last of the 66.
        y += 2 * g.LineHeight;
      }
      // The footer sits on the text area's last line, an empty line above it.
      if (!footer.empty())
        draw(canvas, ExpandPageMacro(footer, page), FooterAlign, y + (perPage + 1) * g.LineHeight);
      for (int n = 0; n < perPage && next < printed.size(); ++n, ++next) {
        draw(canvas, printed[next], Alignment, y);
        y += g.LineHeight;
      }
      // No new page after the final line, so 124 lines at 62 per page end without a blank sheet.
      if (next < printed.size()) Device->NewPage();
    }
    Device->EndDoc();
  } catch (...) {
    // Also reached by the EAbort thrown inside the loop, so EndDoc is not called for a cancelled
    // job.
    Device->Abort();
    throw;
  }
}

}  // namespace scandroft

// The printer's construction, font, page layout, pagination and zoom.
#include "editor_controls/print/editor_printer.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "editor_controls/print/printer_internal.h"
#include "editor_model/caret_pos.h"
#include "editor_model/viewable_editor.h"
#include "foundations/unicode/unicode_tables.h"

namespace scandroft {

namespace print_detail {

// A null cache selects the shared PrinterFontMetrics list.
THostHolder::THostHolder(IPrintDevice& device, TFontMetricList* cache)
    : FViewHost(std::make_unique<TPrinterViewHost>(device, cache ? *cache : PrinterFontMetrics())) {
}

// Defined here, where TPrinterViewHost is a complete type, as the unique_ptr needs it to delete
// the host.
THostHolder::~THostHolder() = default;

}  // namespace print_detail

namespace {

constexpr WideStringView kHeightSample = u"AJjYy_";

// Resolution and sheet as the layout can divide by them.
TPrintMetrics Usable(TPrintMetrics m) {
  // Zero or negative values become 1 because later code divides by them. The printable area is cut
  // to the sheet, and an empty one is taken as the whole sheet.
  m.DpiX = std::max(m.DpiX, 1);
  m.DpiY = std::max(m.DpiY, 1);
  m.Paper.Width = std::max(m.Paper.Width, 1);
  m.Paper.Height = std::max(m.Paper.Height, 1);
  m.Printable = m.Printable.Intersect({0, 0, m.Paper.Width, m.Paper.Height});
  if (m.Printable.IsEmpty()) m.Printable = {0, 0, m.Paper.Width, m.Paper.Height};
  return m;
}

// Under the default rounding mode 2.5 gives 2 and 3.5 gives 4.
int RoundHalfEven(double value) { return static_cast<int>(std::nearbyint(value)); }

// Raised to at least `edge`; a value that is no number at all too.
void RaiseTo(float& value, float edge) {
  // Written as a negated comparison because any comparison with NaN is false; "value < edge" would
  // let NaN through.
  if (!(value >= edge)) value = edge;
}

bool SameFontName(const std::string& a, const std::string& b) {
  return WideUpperCase(Utf8ToWide(a)) == WideUpperCase(Utf8ToWide(b));
}

}  // namespace

// FViewHost lives in a base class, not in a member, so that it exists before TVXEditorBaseView
// takes the host; members are built only after all bases.
TVXEditorPrinter::TVXEditorPrinter(IPrintDevice& device, IPrintPreviewHost* preview,
                                   TFontMetricList* cache)
    : THostHolder(device, cache),
      TVXEditorBaseView(*FViewHost),
      FDevice(&device),
      FPreview(preview),
      FPageCanvas(std::make_unique<print_detail::TPageCanvas>()) {
  ActiveLineHighlight = false;
  PageBreakColor = clBlack;
  Color = clWhite;
  // Needed before SetFont, since a font change lays out the text area from these metrics.
  FMetrics = Usable(FDevice->Metrics());
  TFontSpec font;
  font.Name = "Courier New";
  font.Size = 10;
  font.Color = clBlack;
  SetFont(font);
  UpdatePrinterMetrics();
  SetMargins(1.0f, 1.0f, 1.0f, 1.0f);
}

// Lets go of the model while the page list and the view host still exist.
TVXEditorPrinter::~TVXEditorPrinter() { SetModel(nullptr); }

// ---- The model, the font, the device ----

void TVXEditorPrinter::SetEditor(TVXViewableEditor* model) {
  if (model == Model()) return;
  // Checked before anything changes, so a refused model leaves the current one in place.
  if (model && model->View() != this)
    throw EArgumentError("A model printed must be made with the printer as its view");
  // The selection and the page list describe the old model's text. With a null model the page
  // count stays 0.
  FSelection.reset();
  SetModel(model);
  FPages.clear();
  FPageCount = 0;
  if (model) {
    model->UpdateMetrics();
    UpdateTextArea();
  }
  Repaint();
}

void TVXEditorPrinter::SetFont(const TFontSpec& font) {
  TFontSpec printed = font;
  // White text would vanish on the white page.
  if (printed.Color == clWhite) printed.Color = clBlack;
  TVXEditorBaseView::SetFont(printed);
}

void TVXEditorPrinter::FontChanged() {
  UpdateTextArea();
  Repaint();
}

TFontSpec TVXEditorPrinter::GetPrinterFont(const TFontSpec& font) const {
  TFontSpec result = font;
  // Searched from the back, so the last of several matching entries wins. The size is compared
  // without its sign, so -10 matches an entry for 10.
  for (auto it = FontSubstitutions.rbegin(); it != FontSubstitutions.rend(); ++it) {
    if (it->ScreenSize == std::abs(font.Size) && SameFontName(it->ScreenName, font.Name)) {
      result.Name = it->PrinterName;
      result.Size = it->PrinterSize;
      break;
    }
  }
  // Applied after the substitutions and to their result too: an entry that leads to "Courier" ends
  // as "Courier New". Unlike the lookup above, these comparisons are case-sensitive.
  if (result.Name == "Courier")
    result.Name = "Courier New";
  else if (result.Name == "MS Sans Serif")
    result.Name = "Arial";
  else if (result.Name == "MS Serif")
    result.Name = "Times New Roman";
  return result;
}

void TVXEditorPrinter::SetSelection(const TSelectionRange* range) {
  FSelection = range ? range->CloneOffsets() : nullptr;
  // Outside selection-only mode the pages do not depend on the selection.
  if (FSelectionOnly) Repaginate();
}

void TVXEditorPrinter::SetSelectionOnly(bool value) {
  if (value == FSelectionOnly) return;
  FSelectionOnly = value;
  Repaginate();
}

void TVXEditorPrinter::SetPrinter(IPrintDevice& device) {
  if (&device == FDevice) return;
  FDevice = &device;
  // The host must point to the new device before UpdatePrinterMetrics measures the font again.
  FViewHost->Device = &device;
  UpdatePrinterMetrics();
}

void TVXEditorPrinter::UpdatePrinterMetrics() {
  FMetrics = Usable(FDevice->Metrics());
  // Margins come before the font, as the text area is derived from both. The fit zooms and the
  // preview size depend on the paper, which may have changed with the device.
  RaiseMargins();
  TVXEditorBaseView::SetFont(Font());  // measured again on this device
  UpdateFitZooms();
  UpdateSize();
}

void TVXEditorPrinter::SetDraggableMargins(bool value) {
  if (value == FDraggableMargins) return;
  FDraggableMargins = value;
  Repaint();
}

void TVXEditorPrinter::SetSyntaxColoring(bool value) {
  if (value == FSyntaxColoring) return;
  FSyntaxColoring = value;
  Repaint();
}

// ---- Page layout ----

void TVXEditorPrinter::SetMargins(float left, float top, float right, float bottom) {
  FMargins[0] = left;
  FMargins[1] = top;
  FMargins[2] = right;
  FMargins[3] = bottom;
  RaiseMargins();
  UpdateTextArea();
  Repaint();
}

// Keeps each margin, in inches, at least as wide as the strip the device cannot print on. With
// Printable.Left 75 at 300 dpi, a left margin of 0.1 becomes 0.25; larger margins stay as they
// are.
void TVXEditorPrinter::RaiseMargins() {
  const TPrintMetrics& m = FMetrics;
  RaiseTo(FMargins[0], static_cast<float>(m.Printable.Left) / m.DpiX);
  RaiseTo(FMargins[1], static_cast<float>(m.Printable.Top) / m.DpiY);
  RaiseTo(FMargins[2], static_cast<float>(m.Paper.Width - m.Printable.Right) / m.DpiX);
  RaiseTo(FMargins[3], static_cast<float>(m.Paper.Height - m.Printable.Bottom) / m.DpiY);
}

TRect TVXEditorPrinter::MarginEdges() const {
  const TPrintMetrics& m = FMetrics;
  const double dpiX = m.DpiX;
  const double dpiY = m.DpiY;
  // Left and top are distances from the sheet's origin, right and bottom are taken off its far
  // edges. One-inch margins at 600 dpi on a sheet 5100 wide give 600 and 4500.
  return {RoundHalfEven(dpiX * FMargins[0]), RoundHalfEven(dpiY * FMargins[1]),
          RoundHalfEven(m.Paper.Width - dpiX * FMargins[2]),
          RoundHalfEven(m.Paper.Height - dpiY * FMargins[3])};
}

bool TVXEditorPrinter::HasHeader() const {
  return !HeaderLeft.empty() || !HeaderCenter.empty() || !HeaderRight.empty();
}

bool TVXEditorPrinter::HasFooter() const {
  return !FooterLeft.empty() || !FooterCenter.empty() || !FooterRight.empty();
}

void TVXEditorPrinter::UpdateTextArea() {
  int lineHeight = GetFontInfo(kHeightSample);
  IFontMetrics* measurer = FViewHost->Measurer;
  int h = (measurer ? measurer->TextHeight(kHeightSample, Font().Style) : lineHeight) + 1;
  // Room taken by a header or footer: two text heights, but no less than one text line. With h =
  // 20 the header text starts at the margin, its line lies 30 below and the body starts 40 below;
  // the footer mirrors this.
  int block = std::max(2 * h, lineHeight);
  FHeaderHeight = h;
  TRect rect = MarginEdges();
  if (HasHeader()) {
    FHeaderTop = rect.Top;
    FHeaderLine = rect.Top + h + h / 2;
    rect.Top += block;
  }
  if (HasFooter()) {
    FFooterTop = rect.Bottom - h;
    FFooterLine = rect.Bottom - h - h / 2;
    rect.Bottom -= block;
  }
  // Margins and a header too large for the sheet still leave a sliver for
  // the preview; printing refuses them.
  FNoRoom = rect.Right - rect.Left < 1 || rect.Bottom - rect.Top < lineHeight;
  rect.Right = std::max(rect.Right, rect.Left + 1);
  rect.Bottom = std::max(rect.Bottom, rect.Top + 1);
  PageRect = rect;
  if (Model()) {
    // The model takes in the new PageRect before the pages are built from it.
    Model()->ViewResized();
    Repaginate();
  }
}

void TVXEditorPrinter::Repaginate() {
  // FRepaginating stops a rebuild that comes back here through DoCaretMoved or DoDataChanged.
  // While printing or painting, the page list in use must not change.
  if (!Model() || FRepaginating || FPrinting || FPainting) return;
  FRepaginating = true;
  try {
    Model()->RebuildLines(FPages, FSelectionOnly ? FSelection.get() : nullptr, false);
  } catch (...) {
    // Left set after a failed rebuild, the flag would block every later pagination.
    FRepaginating = false;
    throw;
  }
  FRepaginating = false;
  // An empty text still prints a page (with its header and footer), so a
  // job always leaves what it printed.
  if (FPages.size() == 1 && !FSelectionOnly) FPages.push_back(FPages[0] + 1);
  // FPages holds page boundaries, one more than there are pages: three entries make two pages, and
  // an empty list counts as none.
  FPageCount = std::max(static_cast<int>(FPages.size()) - 1, 0);
  if (FPage > FPageCount && FPageCount >= 1) FPage = FPageCount;
  Repaint();
}

void TVXEditorPrinter::DoCaretMoved() {
  TVXEditorBaseView::DoCaretMoved();
  Repaginate();
}

void TVXEditorPrinter::DoDataChanged() {
  TVXEditorBaseView::DoDataChanged();
  Repaginate();
}

void TVXEditorPrinter::SetPage(int page) {
  // A page out of range is ignored, not clamped.
  if (page == FPage || page < 1 || page > FPageCount) return;
  FPage = page;
  Repaint();
}

WideString TVXEditorPrinter::ExpandPageMacros(WideStringView text) const {
  WideString result;
  result.reserve(text.size());
  std::size_t i = 0;
  // Stops before the last character so that text[i + 1] exists. On page 2 of 9, "%p/%n" becomes
  // "2/9"; a percent sign before any other character stays as it is, so "%%" remains two signs.
  for (; i + 1 < text.size(); ++i) {
    WideChar next = text[i + 1];
    if (text[i] != u'%') {
      result += text[i];
    } else if (next == u'P' || next == u'p') {
      result += Utf8ToWide(std::to_string(FPage));
      ++i;
    } else if (next == u'N' || next == u'n') {
      result += Utf8ToWide(std::to_string(FPageCount));
      ++i;
    } else {
      result += text[i];
    }
  }
  // The last character is still to be copied, unless a macro has just consumed it.
  if (i < text.size()) result += text[i];
  return result;
}

void TVXEditorPrinter::Repaint() {
  if (FPreview && !FPrinting) FPreview->Invalidate();
}

// ---- Zoom ----

TFontSpec TVXEditorPrinter::PreviewFont() const {
  TFontSpec font = Font();
  // Integer division rounds down: size 10 at 75 percent gives 7. The lower bound keeps tiny zooms
  // from reaching 0.
  font.Size = std::max(font.Size * FZoom / 100, 1);
  return font;
}

int TVXEditorPrinter::ScreenX(int x) const {
  // One inch of device pixels becomes kScreenDpi screen pixels at zoom 100 and half of that at 50.
  // The factors are 64-bit so that their products do not overflow an int.
  return MulDivRound(x, std::int64_t{kScreenDpi} * FZoom, std::int64_t{FMetrics.DpiX} * 100);
}

int TVXEditorPrinter::ScreenY(int y) const {
  return MulDivRound(y, std::int64_t{kScreenDpi} * FZoom, std::int64_t{FMetrics.DpiY} * 100);
}

int TVXEditorPrinter::DeviceX(int screenX) const {
  // The inverse of ScreenX; as both round, a round trip may be off by some pixels.
  return MulDivRound(screenX, std::int64_t{FMetrics.DpiX} * 100, std::int64_t{FZoom} * kScreenDpi);
}

int TVXEditorPrinter::DeviceY(int screenY) const {
  return MulDivRound(screenY, std::int64_t{FMetrics.DpiY} * 100, std::int64_t{FZoom} * kScreenDpi);
}

void TVXEditorPrinter::SetZoom(int percent) {
  percent = std::clamp(percent, kMinZoom, kMaxZoom);
  if (percent == FZoom) return;
  FZoom = percent;
  UpdateSize();
  Repaint();
}

void TVXEditorPrinter::UpdateSize() {
  const TPrintMetrics& m = FMetrics;
  auto screen = [this](int pixels, int dpi) {
    // The shadow is added after scaling, so its width does not follow the zoom.
    return RoundHalfEven(static_cast<double>(pixels) / dpi * kScreenDpi * FZoom / 100) + kShadow;
  };
  TSize size{screen(m.Paper.Width, m.DpiX), screen(m.Paper.Height, m.DpiY)};
  // The preview hears only of real changes, which also ends the loop with a host that answers a
  // new size through SetVisibleArea.
  if (size == FPreviewSize) return;
  FPreviewSize = size;
  if (FPreview) FPreview->SetPreviewSize(size);
}

void TVXEditorPrinter::UpdateFitZooms() {
  // Nothing to fit into before the preview has its size.
  if (FVisibleWidth <= 0 || FVisibleHeight <= 0) return;
  const TPrintMetrics& m = FMetrics;
  auto fit = [](std::int64_t visible, int dpi, int paper) {
    // The zoom at which the paper fills the visible length less 6 pixels. Paper 5100 wide at 600
    // dpi is 8.5 inches, so the result is 100 when visible - 6 equals 8.5 * kScreenDpi.
    std::int64_t zoom = (visible - 6) * dpi * 100 / (std::int64_t{paper} * kScreenDpi);
    return static_cast<int>(std::clamp<std::int64_t>(zoom, kMinZoom, kMaxZoom));
  };
  FFitWidthZoom = fit(FVisibleWidth, m.DpiX, m.Paper.Width);
  FFitPageZoom = fit(FVisibleHeight, m.DpiY, m.Paper.Height);
}

void TVXEditorPrinter::SetVisibleArea(int width, int height) {
  // Compared before UpdateFitZooms replaces the old values. A preview that stood at a fit zoom
  // then follows the window's new size; any other zoom is kept.
  bool wasFitWidth = FZoom == FFitWidthZoom;
  bool wasFitPage = FZoom == FFitPageZoom;
  FVisibleWidth = width;
  FVisibleHeight = height;
  UpdateFitZooms();
  if (wasFitWidth)
    SetZoom(FFitWidthZoom);
  else if (wasFitPage)
    SetZoom(FFitPageZoom);
}

void TVXEditorPrinter::ZoomIn() {
  int z = FZoom;
  // The next fixed step, unless a fit zoom lies before it: from 60 the step is 75, but a fit-width
  // zoom of 68 is taken first. If both fit zooms lie between, the width one is used.
  int step = z < 50 ? 50 : z < 75 ? 75 : z < 100 ? 100 : z < 150 ? 150 : 200;
  if (FFitWidthZoom > z && FFitWidthZoom < step)
    step = FFitWidthZoom;
  else if (FFitPageZoom > z && FFitPageZoom < step)
    step = FFitPageZoom;
  SetZoom(step);
}

void TVXEditorPrinter::ZoomOut() {
  int z = FZoom;
  // Mirrors ZoomIn, but asks the fit-page zoom first: from 100 the step is 75, and a fit-page zoom
  // of 80 stops there instead.
  int step = z > 150 ? 150 : z > 100 ? 100 : z > 75 ? 75 : z > 50 ? 50 : 33;
  if (FFitPageZoom < z && FFitPageZoom > step)
    step = FFitPageZoom;
  else if (FFitWidthZoom < z && FFitWidthZoom > step)
    step = FFitWidthZoom;
  SetZoom(step);
}

}  // namespace scandroft

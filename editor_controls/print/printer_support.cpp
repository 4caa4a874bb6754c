/*
 * Supplies what the printer's view needs in place of a screen window: timers, a clock, fixed
 * colours, font measuring and a canvas that converts page coordinates. Drawing is done in device
 * pixels of the sheet; the canvas either shifts it onto the printer's page or scales it down to
 * the preview. ForPage or ForPreview must choose the target and mapping before drawing, since
 * without a target each drawing call does nothing. Font widths go through a cache shared between
 * printers, so the keys carry the device's resolution.
 */
#include <chrono>
#include <string>

#include "editor_controls/print/printer_internal.h"
#include "editor_model/font_metric_cache.h"

namespace scandroft {

// Computes a * b / c, rounding to nearest with ties to the even number: 5/2 gives 2, 7/2 gives 4
// and -5/2 gives -2. A zero divisor gives 0. The product is formed in 64 bits.
int MulDivRound(std::int64_t a, std::int64_t b, std::int64_t c) {
  if (c == 0) return 0;
  std::int64_t n = a * b;
  if (c < 0) {
    n = -n;
    c = -c;
  }
  std::int64_t q = n / c;
  std::int64_t r = n % c;
  std::int64_t twice = 2 * (r < 0 ? -r : r);
  // The direction comes from n, not q, because q is 0 for small fractions: -3/4 has q = 0 and must
  // become -1.
  if (twice > c || (twice == c && (q & 1) != 0)) q += n < 0 ? -1 : 1;
  return static_cast<int>(q);
}

// Paper has no desktop theme, so the colours are fixed; an index not listed comes out black.
TRgb TPaperColors::SystemColor(int index) const {
  switch (index) {
    case scWindow:
    case scHighlightText:
      return Rgb(0xFFFFFF);
    case scHighlight:
      return Rgb(0x3399FF);
    case scBtnFace:
      return Rgb(0xF0F0F0);
    case scGrayText:
      return Rgb(0x6D6D6D);
    default:
      return Rgb(0x000000);
  }
}

namespace print_detail {

// ---- The view's window ----

namespace {

// Keeps the interval and the active state for callers that ask, but has no way to fire.
class TIdleTimer final : public ITimer {
 public:
  void Start(int intervalMs) override {
    FInterval = intervalMs;
    FActive = true;
  }
  void Stop() override { FActive = false; }
  void SetInterval(int intervalMs) override { FInterval = intervalMs; }
  int Interval() const override { return FInterval; }
  bool Active() const override { return FActive; }

 private:
  int FInterval = 0;
  bool FActive = false;
};

}  // namespace

// The callback is dropped, so nothing timed, such as a blink, runs in a printer's view.
std::unique_ptr<ITimer> TIdleTimers::CreateTimer(std::function<void()>) {
  return std::make_unique<TIdleTimer>();
}

std::int64_t TSteadyClock::NowMs() const {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

namespace {

// The device's measurer, keyed with the device's resolution as well: two
// printers sharing the width cache measure a font in different pixels when
// their devices differ.
class TDeviceFontMetrics final : public IFontMetrics {
 public:
  TDeviceFontMetrics(std::unique_ptr<IFontMetrics> inner, const TPrintMetrics& device)
      : FInner(std::move(inner)),
        FSuffix("@" + std::to_string(device.DpiX) + "x" + std::to_string(device.DpiY)) {}
  TFontKey Key() const override {
    TFontKey key = FInner->Key();
    // A family "Courier New" at 600 by 600 dpi becomes "Courier New@600x600". The suffix is for
    // cache lookup only; measuring goes to the inner object unchanged.
    key.Family += FSuffix;
    return key;
  }
  int CharWidth(WideChar ch, TFontStyles style) override { return FInner->CharWidth(ch, style); }
  int CharOverhang(WideChar ch, TFontStyles style) override {
    return FInner->CharOverhang(ch, style);
  }
  int TextHeight(WideStringView sample, TFontStyles style) override {
    return FInner->TextHeight(sample, style);
  }

 private:
  std::unique_ptr<IFontMetrics> FInner;
  std::string FSuffix;
};

}  // namespace

std::unique_ptr<IFontMetrics> TPrinterViewHost::UseFont(const TFontSpec& font) {
  std::unique_ptr<IFontMetrics> metrics =
      std::make_unique<TDeviceFontMetrics>(Device->UseFont(font), Device->Metrics());
  TFontKey key = metrics->Key();
  TFontMetrics& entry = *Cache.GetFontMetrics(key.Family, key.Size);
  // The four styles are the combinations of bold and italic. Clearing their tables makes each
  // character be measured again with the new font object.
  for (TFontStyles style = 0; style < 4; ++style) {
    entry.Widths(style).Widths.fill(0);
    entry.Overhangs(style).Overhangs.fill(kOverhangNotMeasured);
  }
  // Measurer only borrows the object; the caller owns it, so the pointer is good for as long as
  // the caller keeps the result.
  Measurer = metrics.get();
  return metrics;
}

// ---- Page and preview canvas ----

void TPageCanvas::ForPage(ICanvas& target, TPoint corner, const TRect& clip) {
  FTarget = &target;
  FScaled = false;
  FCorner = corner;
  FClipped = true;
  FClip = clip;
}

void TPageCanvas::ForPreview(ICanvas& target, int zoom, int dpiX, int dpiY) {
  FTarget = &target;
  FScaled = true;
  FCorner = {};
  FClipped = false;
  // Scale is kept as a fraction, kScreenDpi * zoom over dpi * 100, so an inch of paper covers
  // kScreenDpi pixels at 100% and half that at 50%. The axes are separate because a device's two
  // resolutions can differ.
  FMulX = std::int64_t{TVXEditorPrinter::kScreenDpi} * zoom;
  FDivX = std::int64_t{dpiX} * 100;
  FMulY = std::int64_t{TVXEditorPrinter::kScreenDpi} * zoom;
  FDivY = std::int64_t{dpiY} * 100;
}

int TPageCanvas::MapX(int x) const {
  return FScaled ? MulDivRound(x, FMulX, FDivX) : x - FCorner.X;
}

int TPageCanvas::MapY(int y) const {
  return FScaled ? MulDivRound(y, FMulY, FDivY) : y - FCorner.Y;
}

TRect TPageCanvas::MapRect(const TRect& rect) const {
  return {MapX(rect.Left), MapY(rect.Top), MapX(rect.Right), MapY(rect.Bottom)};
}

bool TPageCanvas::Clip(TRect& rect) const {
  // Clipping happens in page coordinates, so it must come before MapRect.
  if (FClipped) rect = rect.Intersect(FClip);
  return !rect.IsEmpty();
}

void TPageCanvas::FillRect(const TRect& rect, TRgb color) {
  TRect r = rect;
  if (!FTarget || !Clip(r)) return;
  TRect mapped = MapRect(r);
  // A thin line of the page stays visible when the preview shrinks it.
  if (mapped.Right <= mapped.Left) mapped.Right = mapped.Left + 1;
  if (mapped.Bottom <= mapped.Top) mapped.Bottom = mapped.Top + 1;
  FTarget->FillRect(mapped, color);
}

void TPageCanvas::DrawText(TPoint origin, const TRect& clip, WideStringView text,
                           TFontStyles style, TRgb fg, TRgb bg, std::span<const int> advances) {
  TRect c = clip;
  if (!FTarget || !Clip(c)) return;
  TRect mapped = MapRect(c);
  if (mapped.IsEmpty()) return;
  TPoint at{MapX(origin.X), MapY(origin.Y)};
  if (!FScaled) {
    FTarget->DrawText(at, mapped, text, style, fg, bg, advances);
    return;
  }
  // Each advance is the difference of two rounded running sums, so rounding errors don't add up
  // along the line. At half scale, advances 5, 5, 5 end at 2, 5 and 8 and become 2, 3, 3; rounding
  // each alone would give 2, 2, 2.
  FAdvances.resize(advances.size());
  std::int64_t sum = 0;
  int given = 0;
  for (std::size_t i = 0; i < advances.size(); ++i) {
    sum += advances[i];
    int position = MulDivRound(sum, FMulX, FDivX);
    FAdvances[i] = position - given;
    given = position;
  }
  FTarget->DrawText(at, mapped, text, style, fg, bg, FAdvances);
}

void TPageCanvas::DrawIcon(TPoint topLeft, TIconId icon) {
  if (FTarget) FTarget->DrawIcon({MapX(topLeft.X), MapY(topLeft.Y)}, icon);
}

}  // namespace print_detail
}  // namespace scandroft

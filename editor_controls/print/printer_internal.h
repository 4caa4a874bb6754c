// The printer's side of the base view's window, and the canvas that moves
// the base view's drawing onto a page or into the preview.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "editor_controls/print/editor_printer.h"
#include "editor_controls/print/paper_colors.h"
#include "editor_model/timers.h"
#include "editor_model/view_host.h"

namespace scandroft {

// a * b / c rounded to the nearest integer, halves to even.
int MulDivRound(std::int64_t a, std::int64_t b, std::int64_t c);

namespace print_detail {

// Timers that never tick: nothing a printed model does waits for one.
class TIdleTimers final : public ITimerFactory {
 public:
  std::unique_ptr<ITimer> CreateTimer(std::function<void()> onTick) override;
};

class TSteadyClock final : public IClock {
 public:
  std::int64_t NowMs() const override;
};

class TPrinterViewHost final : public IViewHost {
 public:
  TPrinterViewHost(IPrintDevice& device, TFontMetricList& cache)
      : Device(&device), Cache(cache) {}

  IPrintDevice* Device;
  TFontMetricList& Cache;
  // The measurer last handed out; the view owns it.
  IFontMetrics* Measurer = nullptr;

  void Invalidate(const TRect&) override {}
  TSize ClientSize() const override { return {}; }
  bool HasFocus() const override { return false; }
  void SetScrollInfo(int, const TScrollInfo&) override {}
  void SetCursor(TCursorKind) override {}
  void SetImeCursorRect(const TRect&) override {}
  void SetMouseCapture(bool) override {}
  int DragThreshold() const override { return 4; }
  int WheelScrollLines() const override { return 3; }
  bool ScrollLockOn() const override { return false; }
  const ISystemColors& SystemColors() const override { return FPaper; }
  // Measures on the device, under a cache key that holds the device's
  // resolution; the font's width tables start empty all the same.
  std::unique_ptr<IFontMetrics> UseFont(const TFontSpec& font) override;
  TFontMetricList& FontMetricCache() override { return Cache; }
  ITimerFactory& Timers() override { return FTimers; }
  IClock& Clock() override { return FClock; }

 private:
  TPaperColors FPaper;
  TIdleTimers FTimers;
  TSteadyClock FClock;
};

// Takes device pixels from the sheet's corner. On a page it moves them by
// the printable area's corner and clips to a rectangle of the sheet; in the
// preview it scales them, each character's advance from the running sum of
// the device advances so that rounding never drifts.
class TPageCanvas final : public ICanvas {
 public:
  void ForPage(ICanvas& target, TPoint corner, const TRect& clip);
  void ForPreview(ICanvas& target, int zoom, int dpiX, int dpiY);

  bool IsNull() const override { return !FTarget || FTarget->IsNull(); }
  void FillRect(const TRect& rect, TRgb color) override;
  void DrawText(TPoint origin, const TRect& clip, WideStringView text, TFontStyles style, TRgb fg,
                TRgb bg, std::span<const int> advances) override;
  void DrawIcon(TPoint topLeft, TIconId icon) override;

 private:
  int MapX(int x) const;
  int MapY(int y) const;
  TRect MapRect(const TRect& rect) const;
  bool Clip(TRect& rect) const;

  ICanvas* FTarget = nullptr;
  bool FScaled = false;
  TPoint FCorner;
  bool FClipped = false;
  TRect FClip;
  std::int64_t FMulX = 1, FDivX = 1, FMulY = 1, FDivY = 1;
  std::vector<int> FAdvances;
};

}  // namespace print_detail
}  // namespace scandroft

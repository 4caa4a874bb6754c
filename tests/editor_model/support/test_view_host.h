// A view host for tests: it logs what the view asks of the window, answers
// from settable fields, measures with TFixedMetrics, and runs its timers on
// a manual clock.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "editor_model/font_metric_cache.h"
#include "editor_model/view_host.h"
#include "tests/editor_model/support/fixed_metrics.h"
#include "tests/editor_model/support/manual_timers.h"

namespace scandroft::test {

// A fixed palette: window white, text black, highlight #3399ff with white
// text, button face #f0f0f0 with black text, grey text #6d6d6d.
class TTableSystemColors final : public ISystemColors {
 public:
  TTableSystemColors();
  TRgb SystemColor(int index) const override;
  void Set(int index, TRgb rgb) { FColors[index] = rgb; }

 private:
  std::map<int, TRgb> FColors;
};

class TTestViewHost final : public IViewHost {
 public:
  TTestViewHost() : FTimers(FClock) {}

  // Answers.
  TSize Size{400, 300};
  bool Focus = true;
  int Threshold = 4;
  int WheelLines = 3;
  // The view has a context menu.
  bool HasMenu = true;
  bool ScrollLock = false;
  TTableSystemColors Palette;
  // The measurer handed out for every font, under the font's own name and
  // size.
  TFixedMetrics Metrics;
  TFontMetricList Cache;
  // The measurer last handed out (owned by the view that asked).
  TFixedMetrics* LastMetrics = nullptr;

  // "invalidate 0,0-10,16", "scroll v 0,99 page 10 pos 5", "cursor 2",
  // "ime 9,0-10,16", "ime none", "capture on", "font Mono 10", "focus",
  // "complete ime", "menu 10,16", "view drag".
  std::vector<std::string> Log;
  std::string LogText() const;

  TManualClock& ManualClock() { return FClock; }
  TManualTimers& ManualTimers() { return FTimers; }

  void Invalidate(const TRect& rect) override;
  TSize ClientSize() const override { return Size; }
  bool HasFocus() const override { return Focus; }
  void SetScrollInfo(int bar, const TScrollInfo& info) override;
  void SetCursor(TCursorKind cursor) override;
  void SetImeCursorRect(const TRect& rect) override;
  void SetMouseCapture(bool capture) override;
  int DragThreshold() const override { return Threshold; }
  int WheelScrollLines() const override { return WheelLines; }
  bool ScrollLockOn() const override { return ScrollLock; }
  void SetFocus() override;
  void CompleteComposition() override { Log.push_back("complete ime"); }
  bool PopupMenu(TPoint clientPoint) override;
  void BeginViewDrag() override { Log.push_back("view drag"); }
  const ISystemColors& SystemColors() const override { return Palette; }
  std::unique_ptr<IFontMetrics> UseFont(const TFontSpec& font) override;
  TFontMetricList& FontMetricCache() override { return Cache; }
  ITimerFactory& Timers() override { return FTimers; }
  IClock& Clock() override { return FClock; }

 private:
  TManualClock FClock;
  TManualTimers FTimers;
};

}  // namespace scandroft::test

/*
 * Answers width, overhang and height queries from tables that the chainable setters fill. Styles
 * are cut down to bold and italic both when stored and when looked up, so underline and strikeout
 * do not change a result. Queries also check the thread and count calls from a wrong one in a
 * counter shared by all instances.
 */
#include "tests/editor_model/support/fixed_metrics.h"

#include "platform/dispatcher.h"

namespace scandroft::test {

namespace {

constexpr TFontStyles kTableStyles = fsBold | fsItalic;

}  // namespace

TFixedMetrics& TFixedMetrics::SetStyleWidth(TFontStyles style, int width) {
  FStyleWidths[style & kTableStyles] = width;
  return *this;
}

TFixedMetrics& TFixedMetrics::SetCharWidth(WideChar ch, int width, TFontStyles style) {
  // The any-style marker is stored unmasked; masked, 0xFF would become bold plus italic and match
  // that style alone.
  FWidths[{ch, style == kAnyStyle ? kAnyStyle : style & kTableStyles}] = width;
  return *this;
}

TFixedMetrics& TFixedMetrics::SetOverhang(WideChar ch, int overhang, TFontStyles style) {
  FOverhangs[{ch, style == kAnyStyle ? kAnyStyle : style & kTableStyles}] = overhang;
  return *this;
}

TFixedMetrics& TFixedMetrics::SetLineHeight(int height, TFontStyles style) {
  FLineHeights[style == kAnyStyle ? kAnyStyle : style & kTableStyles] = height;
  return *this;
}

TFixedMetrics& TFixedMetrics::SetUnmeasurable(WideChar ch) {
  FUnmeasurable.insert(ch);
  return *this;
}

TFixedMetrics TFixedMetrics::WithKey(std::string family, int size) const {
  TFixedMetrics copy = *this;
  copy.FFamily = std::move(family);
  copy.FSize = size;
  // The copy keeps the tables but starts its own count.
  copy.FWidthCalls = 0;
  return copy;
}

template <typename Map>
int TFixedMetrics::Lookup(const Map& map, WideChar ch, TFontStyles style, int fallback) {
  // An entry for the exact style wins over one for any style, whichever was set first.
  if (auto it = map.find({ch, style}); it != map.end()) return it->second;
  if (auto it = map.find({ch, kAnyStyle}); it != map.end()) return it->second;
  return fallback;
}

bool TFixedMetrics::OnMainThread() {
  if (IsMainThread()) return true;
  ++FOffMainThreadCalls;
  return false;
}

int TFixedMetrics::CharWidth(WideChar ch, TFontStyles style) {
  if (OnMainThread()) ++FWidthCalls;
  // Comes before the tables, so an unmeasurable character stays 0 even with a width of its own.
  // Otherwise, with SetStyleWidth(fsBold, 9) and SetCharWidth(u'a', 12), bold 'a' gives 12 and
  // bold 'b' 9.
  if (FUnmeasurable.count(ch)) return 0;
  style &= kTableStyles;
  auto styleWidth = FStyleWidths.find(style);
  int fallback = styleWidth != FStyleWidths.end() ? styleWidth->second : kDefaultWidth;
  return Lookup(FWidths, ch, style, fallback);
}

int TFixedMetrics::CharOverhang(WideChar ch, TFontStyles style) {
  OnMainThread();
  return Lookup(FOverhangs, ch, style & kTableStyles, 0);
}

int TFixedMetrics::TextHeight(WideStringView, TFontStyles style) {
  OnMainThread();
  if (auto it = FLineHeights.find(style & kTableStyles); it != FLineHeights.end())
    return it->second;
  if (auto it = FLineHeights.find(kAnyStyle); it != FLineHeights.end()) return it->second;
  return kDefaultLineHeight;
}

}  // namespace scandroft::test

// Per font, the measured width and overhang of every UTF-16 code unit in
// the four combinations of bold and italic, filled as characters are first
// drawn, and a small most-recently-used cache of them shared by the views.
//
// Entries are shared: a view keeps the entry it was given, so an entry the
// cache drops stays valid for as long as a view holds it. The limit of five
// applies to what the cache keeps for reuse.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "editor_model/canvas.h"

namespace scandroft {

constexpr std::uint8_t kOverhangNotMeasured = 255;

// Widths in pixels by code unit; 0: not measured yet.
struct TFontMetricsArray {
  std::array<std::uint16_t, 65536> Widths{};
  std::uint16_t& operator[](WideChar ch) { return Widths[ch]; }
  std::uint16_t operator[](WideChar ch) const { return Widths[ch]; }
};

// Right-side overhangs in pixels (0 to 254) by code unit; 255: not measured.
struct TFontMetricsOverhangArray {
  TFontMetricsOverhangArray() { Overhangs.fill(kOverhangNotMeasured); }
  std::array<std::uint8_t, 65536> Overhangs;
  std::uint8_t& operator[](WideChar ch) { return Overhangs[ch]; }
  std::uint8_t operator[](WideChar ch) const { return Overhangs[ch]; }
};

class TFontMetrics {
 public:
  TFontMetrics(std::string fontName, int fontSize);

  // Regular, bold, italic, bold italic: index = style & (fsBold | fsItalic).
  TFontMetricsArray& Widths(TFontStyles style) { return *FWidths[style & 3]; }
  TFontMetricsOverhangArray& Overhangs(TFontStyles style) { return *FOverhangs[style & 3]; }
  const std::string& FontName() const { return FFontName; }
  int FontSize() const { return FFontSize; }

 private:
  std::string FFontName;
  int FFontSize;
  std::array<std::unique_ptr<TFontMetricsArray>, 4> FWidths;
  std::array<std::unique_ptr<TFontMetricsOverhangArray>, 4> FOverhangs;
};

class TFontMetricList {
 public:
  static constexpr std::size_t kCapacity = 5;

  // The entry for (name, size), names compared without regard to ASCII
  // case; a new one (unmeasured) when none is kept. The entry becomes the
  // most recently used; beyond five the least recently used one is dropped.
  std::shared_ptr<TFontMetrics> GetFontMetrics(std::string_view name, int size);
  std::size_t Count() const { return FEntries.size(); }

 private:
  std::vector<std::shared_ptr<TFontMetrics>> FEntries;  // least recently used first
};

// The caches of the screen views and of the printer; main thread only.
TFontMetricList& ScreenFontMetrics();
TFontMetricList& PrinterFontMetrics();

}  // namespace scandroft

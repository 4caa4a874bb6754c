// Font metrics for tests: every code unit 8 pixels wide and every line 16
// high unless set otherwise, per character and per style.
#pragma once

#include <atomic>
#include <map>
#include <set>
#include <string>
#include <utility>

#include "editor_model/font_metrics.h"

namespace scandroft::test {

class TFixedMetrics final : public IFontMetrics {
 public:
  static constexpr int kDefaultWidth = 8;
  static constexpr int kDefaultLineHeight = 16;
  static constexpr TFontStyles kAnyStyle = 0xFF;

  explicit TFixedMetrics(std::string family = "Fixed", int size = 10)
      : FFamily(std::move(family)), FSize(size) {}

  // The width of every code unit without its own setting, in a style.
  TFixedMetrics& SetStyleWidth(TFontStyles style, int width);
  TFixedMetrics& SetCharWidth(WideChar ch, int width, TFontStyles style = kAnyStyle);
  TFixedMetrics& SetOverhang(WideChar ch, int overhang, TFontStyles style = kAnyStyle);
  TFixedMetrics& SetLineHeight(int height, TFontStyles style = kAnyStyle);
  // CharWidth answers 0 for ch, as for a glyph that cannot be measured.
  TFixedMetrics& SetUnmeasurable(WideChar ch);
  // A copy measuring under another family and size.
  TFixedMetrics WithKey(std::string family, int size) const;

  // How many times CharWidth was asked on the main thread.
  int WidthCalls() const { return FWidthCalls; }
  // Calls of any metrics off the main thread, by every instance: a font
  // belongs to the GUI thread.
  static int OffMainThreadCalls() { return FOffMainThreadCalls.load(); }

  TFontKey Key() const override { return {FFamily, FSize}; }
  int CharWidth(WideChar ch, TFontStyles style) override;
  int CharOverhang(WideChar ch, TFontStyles style) override;
  int TextHeight(WideStringView sample, TFontStyles style) override;

 private:
  template <typename Map>
  static int Lookup(const Map& map, WideChar ch, TFontStyles style, int fallback);

  std::string FFamily;
  int FSize;
  std::map<TFontStyles, int> FStyleWidths;
  std::map<std::pair<WideChar, TFontStyles>, int> FWidths;
  std::map<std::pair<WideChar, TFontStyles>, int> FOverhangs;
  std::map<TFontStyles, int> FLineHeights;
  std::set<WideChar> FUnmeasurable;
  int FWidthCalls = 0;
  static inline std::atomic<int> FOffMainThreadCalls{0};
  // False (and counted) off the main thread.
  static bool OnMainThread();
};

}  // namespace scandroft::test

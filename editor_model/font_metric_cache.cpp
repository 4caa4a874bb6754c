/*
 * Keeps the width and overhang tables of recently used fonts, with separate lists for screen and
 * printer. A lookup moves its entry to the back of the list, so the front is the one to drop.
 */
#include "editor_model/font_metric_cache.h"

#include <algorithm>

namespace scandroft {

namespace {

bool SameNameAsciiCase(std::string_view a, std::string_view b) {
  auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(),
                    [&](char x, char y) { return lower(x) == lower(y); });
}

}  // namespace

TFontMetrics::TFontMetrics(std::string fontName, int fontSize)
    : FFontName(std::move(fontName)), FFontSize(fontSize) {
  // The tables are large: four of 128 KB for widths and four of 64 KB for overhangs, 768 KB per
  // font.
  for (auto& table : FWidths) table = std::make_unique<TFontMetricsArray>();
  for (auto& table : FOverhangs) table = std::make_unique<TFontMetricsOverhangArray>();
}

std::shared_ptr<TFontMetrics> TFontMetricList::GetFontMetrics(std::string_view name, int size) {
  for (auto it = FEntries.rbegin(); it != FEntries.rend(); ++it) {
    if ((*it)->FontSize() == size && SameNameAsciiCase((*it)->FontName(), name)) {
      std::shared_ptr<TFontMetrics> found = *it;
      // A reverse iterator's base lies one element further on, hence the next. The copy in found
      // keeps the entry alive meanwhile.
      FEntries.erase(std::next(it).base());
      FEntries.push_back(found);
      return found;
    }
  }
  FEntries.push_back(std::make_shared<TFontMetrics>(std::string(name), size));
  if (FEntries.size() > kCapacity) FEntries.erase(FEntries.begin());
  return FEntries.back();
}

TFontMetricList& ScreenFontMetrics() {
  static TFontMetricList list;
  return list;
}

TFontMetricList& PrinterFontMetrics() {
  static TFontMetricList list;
  return list;
}

}  // namespace scandroft

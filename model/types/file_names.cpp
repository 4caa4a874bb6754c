#include "model/types/file_names.h"

#include <algorithm>
#include <cstddef>

#include "foundations/unicode/unicode_tables.h"
#include "platform/strings.h"

namespace scandroft {

namespace {

int Sign(int value) { return (value > 0) - (value < 0); }

// Compares the folded UTF-16 forms of two tails that start on a character
// boundary.
int CompareFoldedTails(std::string_view a, std::string_view b) {
  const WideString wa = Utf8ToWide(a);
  const WideString wb = Utf8ToWide(b);
  const std::size_t n = std::min(wa.size(), wb.size());
  for (std::size_t i = 0; i < n; ++i) {
    const WideChar ca = UnicodeLowerTable[wa[i]];
    const WideChar cb = UnicodeLowerTable[wb[i]];
    if (ca != cb) return ca < cb ? -1 : 1;
  }
  return Sign(static_cast<int>(wa.size() > wb.size()) - static_cast<int>(wa.size() < wb.size()));
}

}  // namespace

int CompareFileNamesIgnoringCase(std::string_view a, std::string_view b) {
  // Most names are ASCII: fold byte by byte until either name leaves it.
  // ASCII bytes are whole characters, so the tails start on a boundary.
  const std::size_t n = std::min(a.size(), b.size());
  std::size_t i = 0;
  for (; i < n; ++i) {
    unsigned char ca = static_cast<unsigned char>(a[i]);
    unsigned char cb = static_cast<unsigned char>(b[i]);
    if ((ca | cb) >= 0x80) return CompareFoldedTails(a.substr(i), b.substr(i));
    if (ca >= 'A' && ca <= 'Z') ca += 'a' - 'A';
    if (cb >= 'A' && cb <= 'Z') cb += 'a' - 'A';
    if (ca != cb) return ca < cb ? -1 : 1;
  }
  if (a.size() == b.size()) return 0;
  return a.size() < b.size() ? -1 : 1;
}

int CompareFileNames(std::string_view a, std::string_view b) {
  const int folded = CompareFileNamesIgnoringCase(a, b);
  if (folded != 0) return folded;
  return Sign(a.compare(b));
}

}  // namespace scandroft

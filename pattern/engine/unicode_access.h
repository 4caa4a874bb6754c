// The few Unicode table lookups the engine makes, in one place.
#pragma once

#include <cstdint>
#include <span>

#include "foundations/unicode/unicode_astral.h"
#include "foundations/unicode/unicode_tables.h"
#include "platform/strings.h"

namespace scandroft::pattern_detail {

inline std::uint8_t CategoryOf(WideChar c) { return static_cast<std::uint8_t>(UnicodeCategories[c]); }
inline WideChar LowerOf(WideChar c) { return static_cast<WideChar>(UnicodeLowerTable[c]); }
inline WideChar UpperOf(WideChar c) { return static_cast<WideChar>(UnicodeUpperTable[c]); }

// Word characters: L*, Nd, Nl, No, Pc.
inline bool IsWordChar(WideChar c) {
  const std::uint8_t cat = CategoryOf(c);
  return cat <= 4 || (cat >= 8 && cat <= 11);
}
// The same for a whole code point, one above U+FFFF included.
inline bool IsWordCodePoint(char32_t c) {
  if (c <= 0xFFFF) return IsWordChar(static_cast<WideChar>(c));
  const std::uint8_t cat = UnicodeCategoryOf(c);
  return cat <= 4 || (cat >= 8 && cat <= 11);
}
// Combining marks: Mn, Mc, Me.
inline bool IsCombiningMark(WideChar c) {
  const std::uint8_t cat = CategoryOf(c);
  return cat >= 5 && cat <= 7;
}
inline bool IsCombiningMarkCodePoint(char32_t c) {
  const std::uint8_t cat = c <= 0xFFFF ? CategoryOf(static_cast<WideChar>(c)) : UnicodeCategoryOf(c);
  return cat >= 5 && cat <= 7;
}
// Whether some code point above U+FFFF has one of the categories (bit n:
// category n), so that a test of them may accept a surrogate pair.
inline bool CategoriesReachAstral(std::uint32_t categories) {
  static const std::uint32_t reach = [] {
    std::uint32_t m = 0;
    for (unsigned cat = 0; cat < 32; ++cat)
      if (!AstralRangesOf(1u << cat).empty()) m |= 1u << cat;
    return m;
  }();
  return (categories & reach) != 0;
}
inline bool IsBreakChar(WideChar c) {
  return (c >= 0x0A && c <= 0x0D) || c == 0x85 || c == 0x2028 || c == 0x2029;
}

// The code units whose lower case is c, ascending.
std::span<const WideChar> LowerCasedTo(WideChar c);
// The code units of general category cat, ascending.
std::span<const WideChar> UnitsOfCategory(std::uint8_t cat);

}  // namespace scandroft::pattern_detail

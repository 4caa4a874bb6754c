// The few Unicode table lookups the engine makes, in one place.
#pragma once

#include <cstdint>
#include <span>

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
// Combining marks: Mn, Mc, Me.
inline bool IsCombiningMark(WideChar c) {
  const std::uint8_t cat = CategoryOf(c);
  return cat >= 5 && cat <= 7;
}
inline bool IsBreakChar(WideChar c) {
  return (c >= 0x0A && c <= 0x0D) || c == 0x85 || c == 0x2028 || c == 0x2029;
}

// The code units whose lower case is c, ascending.
std::span<const WideChar> LowerCasedTo(WideChar c);
// The code units of general category cat, ascending.
std::span<const WideChar> UnitsOfCategory(std::uint8_t cat);

}  // namespace scandroft::pattern_detail

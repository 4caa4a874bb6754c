// The few Unicode table lookups the engine makes, in one place.
#pragma once

#include <cstdint>

#include "foundations/unicode/unicode_tables.h"
#include "platform/strings.h"

namespace scandroft::pattern_detail {

inline std::uint8_t CategoryOf(WideChar C) { return static_cast<std::uint8_t>(UnicodeCategories[C]); }
inline WideChar LowerOf(WideChar C) { return static_cast<WideChar>(UnicodeLowerTable[C]); }
inline WideChar UpperOf(WideChar C) { return static_cast<WideChar>(UnicodeUpperTable[C]); }

// Word characters: L*, Nd, Nl, No, Pc.
inline bool IsWordChar(WideChar C) {
  const std::uint8_t Cat = CategoryOf(C);
  return Cat <= 4 || (Cat >= 8 && Cat <= 11);
}
// Combining marks: Mn, Mc, Me.
inline bool IsCombiningMark(WideChar C) {
  const std::uint8_t Cat = CategoryOf(C);
  return Cat >= 5 && Cat <= 7;
}
inline bool IsBreakChar(WideChar C) {
  return (C >= 0x0A && C <= 0x0D) || C == 0x85 || C == 0x2028 || C == 0x2029;
}

}  // namespace scandroft::pattern_detail

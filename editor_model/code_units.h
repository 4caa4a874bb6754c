// UTF-16 code units as the editor counts them: a low surrogate that follows
// a high one is part of that character (no column, no width, no caret stop);
// the high one takes one column and the width of U+FFFD. Combining marks
// (categories Mn and Me) are placed the same way, on the character before.
#pragma once

#include <cstddef>

#include "foundations/unicode/unicode_tables.h"
#include "platform/strings.h"

namespace scandroft {

constexpr WideChar kReplacementChar = 0xFFFD;

constexpr bool IsHighSurrogate(WideChar ch) { return ch >= 0xD800 && ch <= 0xDBFF; }
constexpr bool IsLowSurrogate(WideChar ch) { return ch >= 0xDC00 && ch <= 0xDFFF; }
constexpr bool IsSurrogate(WideChar ch) { return ch >= 0xD800 && ch <= 0xDFFF; }

// True when text[i] is the second half of a surrogate pair.
inline bool IsPairTail(WideStringView text, std::size_t i) {
  return i > 0 && i < text.size() && IsLowSurrogate(text[i]) && IsHighSurrogate(text[i - 1]);
}

// A unit that belongs to the character before it: a combining mark, or the
// low half of a surrogate pair after its high half.
inline bool IsMarkUnit(WideChar ch, WideChar previous) {
  std::uint8_t category = UnicodeCategories[ch];
  return category == ucMn || category == ucMe || (IsLowSurrogate(ch) && IsHighSurrogate(previous));
}

// IsMarkUnit for text[i].
inline bool IsMarkAt(WideStringView text, std::size_t i) {
  return IsMarkUnit(text[i], i > 0 ? text[i - 1] : WideChar(0));
}

}  // namespace scandroft

// UTF-16 code units as the editor counts them: a low surrogate that follows
// a high one is part of that character (no column, no width, no caret stop);
// the high one takes one column and the width of U+FFFD.
#pragma once

#include <cstddef>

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

}  // namespace scandroft

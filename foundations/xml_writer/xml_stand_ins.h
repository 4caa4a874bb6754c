// Text that is not well-formed UTF-16 stored in XML, which allows only
// characters: a lone surrogate (a byte of a file name that is not valid
// UTF-8 is U+DC80..U+DCFF) is written as a stand-in from the last private
// use plane, U+10F800 + (surrogate - U+D800). A genuine character of
// U+10F7FF..U+10FFFF goes behind the escape U+10F7FF, so every UTF-16
// string, names that hold stand-ins included, reads back as itself.
#pragma once

#include "platform/strings.h"

namespace scandroft {

inline constexpr char32_t kStandInEscape = 0x10F7FF;
inline constexpr char32_t kStandInFirst = 0x10F800;

// The code points the writer puts down for text: stand-ins and escapes in
// place; what else is there stays as it is.
std::u32string StandInCodePoints(WideStringView text);
// The reverse, in place on text read from a document: an escape keeps the
// character after it, a stand-in becomes its surrogate again.
void RestoreStandIns(WideString& text);

}  // namespace scandroft

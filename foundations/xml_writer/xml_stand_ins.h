// Text that is not well-formed UTF-16 stored in XML, which allows only
// characters: a lone surrogate (a byte of a file name that is not valid
// UTF-8 is U+DC80..U+DCFF) is written as a stand-in from the last private
// use plane, U+10F800 + (surrogate - U+D800). A genuine character of
// U+10F7FF..U+10FFFF goes behind the escape U+10F7FF, so every UTF-16
// string, names that hold stand-ins included, reads back as itself.
// XML 1.0 cannot hold the controls U+0000..U+001F other than tab, LF and
// CR, nor U+FFFE and U+FFFF, even as references: each is written as the
// escape followed by U+10F700 + its low byte. Earlier files never hold that
// pair (the escape only ever preceded U+10F7FF and above), so they read as
// before.
#pragma once

#include "platform/strings.h"

namespace scandroft {

inline constexpr char32_t kStandInEscape = 0x10F7FF;
inline constexpr char32_t kStandInFirst = 0x10F800;
inline constexpr char32_t kControlStandInBase = 0x10F700;

// A UTF-16 code unit that XML 1.0 cannot hold as a character (a control
// other than tab, LF and CR; U+FFFE; U+FFFF). Surrogates are not meant here.
constexpr bool IsNonXmlCodeUnit(char16_t c) {
  return (c < 0x20 && c != u'\t' && c != u'\n' && c != u'\r') || c >= 0xFFFE;
}

// The code points the writer puts down for text: stand-ins and escapes in
// place; what else is there stays as it is.
std::u32string StandInCodePoints(WideStringView text);
// The reverse, in place on text read from a document: an escape keeps the
// character after it, a stand-in becomes its surrogate again.
void RestoreStandIns(WideString& text);

}  // namespace scandroft

/*
 * Maps UTF-16 text to code points that XML can carry and turns such text back after reading.
 * StandInCodePoints sorts the units into surrogate pairs, lone surrogates, units XML cannot hold
 * and ordinary characters. RestoreStandIns joins pairs by the same test and lets an escape decide
 * how the character after it is taken.
 */
#include "foundations/xml_writer/xml_stand_ins.h"

namespace scandroft {

namespace {

void AppendCodePoint(WideString& out, char32_t cp) {
  if (cp < 0x10000) {
    out.push_back(static_cast<char16_t>(cp));
    return;
  }
  cp -= 0x10000;
  out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
  out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
}

}  // namespace

std::u32string StandInCodePoints(WideStringView text) {
  std::u32string out;
  out.reserve(text.size());
  const std::size_t n = text.size();
  for (std::size_t i = 0; i < n; ++i) {
    const char16_t c = text[i];
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < n && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
      const char32_t cp = 0x10000 + ((static_cast<char32_t>(c) - 0xD800) << 10) + (text[i + 1] - 0xDC00);
      // Without the escape a genuine U+10FC80 would be restored as the lone surrogate U+DC80.
      if (cp >= kStandInEscape) out.push_back(kStandInEscape);
      out.push_back(cp);
      ++i;
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      // The lone surrogate U+DC80 becomes U+10F800 + 0x480 = U+10FC80.
      out.push_back(kStandInFirst + (c - 0xD800));
    } else if (IsNonXmlCodeUnit(c)) {
      out.push_back(kStandInEscape);
      out.push_back(kControlStandInBase + (c & 0xFF));
    } else {
      out.push_back(c);
    }
  }
  return out;
}

void RestoreStandIns(WideString& text) {
  // Every stand-in and the escape start with U+DBFD..U+DBFF.
  std::size_t i = 0;
  while (i < text.size() && (text[i] < 0xDBFD || text[i] > 0xDBFF)) ++i;
  if (i == text.size()) return;
  WideString out(text, 0, i);
  const std::size_t n = text.size();
  auto codePointAt = [&](std::size_t at, char32_t& cp) -> std::size_t {
    const char16_t c = text[at];
    if (c >= 0xD800 && c <= 0xDBFF && at + 1 < n && text[at + 1] >= 0xDC00 && text[at + 1] <= 0xDFFF) {
      cp = 0x10000 + ((static_cast<char32_t>(c) - 0xD800) << 10) + (text[at + 1] - 0xDC00);
      return 2;
    }
    cp = c;
    return 1;
  };
  while (i < n) {
    char32_t cp;
    i += codePointAt(i, cp);
    // An escape that ends the text has nothing to protect and is copied as it stands.
    if (cp == kStandInEscape && i < n) {
      i += codePointAt(i, cp);
      if (cp >= kControlStandInBase && cp < kStandInEscape) {
        const char16_t low = static_cast<char16_t>(cp - kControlStandInBase);
        const char16_t unit = low >= 0xFE ? static_cast<char16_t>(0xFF00 | low) : low;
        // After an escape, U+10F701 gives back U+0001, while U+10F741 stands for no forbidden unit
        // and is kept as a character.
        if (IsNonXmlCodeUnit(unit)) {
          out.push_back(unit);
          continue;
        }
      }
      AppendCodePoint(out, cp);
    } else if (cp >= kStandInFirst) {
      out.push_back(static_cast<char16_t>(0xD800 + (cp - kStandInFirst)));
    } else {
      AppendCodePoint(out, cp);
    }
  }
  text = std::move(out);
}

}  // namespace scandroft

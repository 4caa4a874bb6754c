/*
 * Encodes UTF-16 as UTF-8 in one pass, joining surrogate pairs and giving a lone U+DC80 to U+DCFF
 * back as one raw byte. CharToAnsi sends a single unit the same way, so half of a pair counts as
 * lone there.
 */
#include "foundations/xml_reader/xml_text.h"

namespace scandroft::xmltext {

AnsiString WideToAnsi(WideStringView text) {
  AnsiString out;
  out.reserve(text.size());
  const std::size_t n = text.size();
  for (std::size_t i = 0; i < n; ++i) {
    char32_t c = text[i];
    // Pairs are tested first, or the second half of D83D DC80 (U+1F480) would come out as the raw
    // byte 80.
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < n && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
      c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
      ++i;
    } else if (c >= 0xDC80 && c <= 0xDCFF) {
      // A byte of a name that was not valid UTF-8.
      out.push_back(static_cast<char>(c - 0xDC00));
      continue;
    }
    if (c < 0x80) {
      out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
      out.push_back(static_cast<char>(0xC0 | (c >> 6)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
      // Other lone surrogates land here too: D800 becomes ED A0 80, the form XmlSource::ReadNext
      // turns back.
      out.push_back(static_cast<char>(0xE0 | (c >> 12)));
      out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
      out.push_back(static_cast<char>(0xF0 | (c >> 18)));
      out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
  }
  return out;
}

AnsiString CharToAnsi(char16_t c) { return WideToAnsi(WideStringView(&c, 1)); }

}  // namespace scandroft::xmltext

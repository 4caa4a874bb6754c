/*
 * Picks a case conversion by mode number, for wide and 8-bit strings. The wide form passes each
 * mode to a string helper, while the 8-bit form does upper and lower case itself, byte by byte.
 */
#include "pattern/engine/case_tools.h"

#include "foundations/unicode/string_tools.h"
#include "foundations/unicode/unicode_tables.h"

namespace scandroft::pattern_detail {

namespace {

// The range test leaves other bytes alone, accented letters of a code page included; 'a' (97)
// becomes 'A' (65).
char AsciiUpper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c; }
char AsciiLower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; }

}  // namespace

WideString ConvertCase(const WideString& text, std::uint8_t mode) {
  switch (mode) {
    case 1: return WideUpperCase(text);
    case 2: return WideLowerCase(text);
    case 3: return TitleCase(text);
    case 4: return SentenceCase(text);
    case 5: return InvertCase(text);
    default: return text;
  }
}

AnsiString ConvertCaseAnsi(const AnsiString& text, std::uint8_t mode) {
  // Modes 1 and 2 edit this copy in place, and unknown modes return it unchanged.
  AnsiString r(text);
  switch (mode) {
    case 1:
      for (auto& c : r) c = AsciiUpper(c);
      return r;
    case 2:
      for (auto& c : r) c = AsciiLower(c);
      return r;
    case 3: return TitleCaseAnsi(text);
    case 4: return SentenceCaseAnsi(text);
    case 5: return InvertCaseAnsi(text);
    default: return r;
  }
}

WideString AdaptCaseTo(const WideString& sample, const WideString& replacement) {
  return AdaptCase(sample, replacement);
}

}  // namespace scandroft::pattern_detail

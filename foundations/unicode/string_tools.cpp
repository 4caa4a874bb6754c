/*
 * Finds and converts line breaks, changes letter case and trims quotes in 8-bit and UTF-16
 * strings. Convert repeatedly asks the finder for the next break, copies the text before it and
 * writes the replacement. The locale case functions go through SystemCodePageCase, which decodes a
 * character, maps it by a Unicode table and stores the result where it fits the same number of
 * bytes. Sentence and title case first lower the whole string and then raise chosen characters,
 * and the AdaptCase functions compare a sample with these results to choose a mapping for the
 * replacement.
 */
#include "foundations/unicode/string_tools.h"

#include <algorithm>

#include "foundations/unicode/code_pages.h"
#include "foundations/unicode/data_format.h"
#include "foundations/unicode/dbcs_tables.h"
#include "foundations/unicode/unicode_tables.h"

namespace scandroft {

namespace {

constexpr char16_t kNEL = 0x0085;
constexpr char16_t kLS = 0x2028;
constexpr char16_t kPS = 0x2029;

// --- line breaks ------------------------------------------------------------

template <typename Char>
void FindNextBreak(std::basic_string_view<Char> s, std::int32_t& index, TVXLineBreakKind& kind,
                   bool unicodeBreaks) {
  // The 64-bit counters keep i + 1 and n + 1 from overflowing near the 32-bit limit.
  const auto n = static_cast<std::int64_t>(s.size());
  std::int64_t i = std::max<std::int32_t>(index, 1);
  for (; i <= n; ++i) {
    // Going through the unsigned type turns byte 0x85 into U+0085 rather than a sign-extended
    // 0xFF85. The switch then recognises it, and the unicodeBreaks test below rejects it for 8-bit
    // text.
    auto c = static_cast<char16_t>(static_cast<std::make_unsigned_t<Char>>(s[i - 1]));
    switch (c) {
      case u'\n': kind = lbkLF; break;
      case u'\f': kind = lbkFF; break;
      case u'\r':
        // Since i counts from 1, s[i] is the character after the CR. Stepping onto the LF makes
        // the pair one break and leaves index on its last character.
        if (i < n && s[i] == Char('\n')) {
          ++i;
          kind = lbkCRLF;
        } else {
          kind = lbkCR;
        }
        break;
      case kNEL: kind = lbkNEL; break;
      case kLS: kind = lbkLS; break;
      case kPS: kind = lbkPS; break;
      default: continue;
    }
    // This relies on the enum order: lbkNEL, lbkLS and lbkPS must stay the highest values. A kind
    // set by a rejected character is overwritten before the function returns.
    if (!unicodeBreaks && kind >= lbkNEL) continue;
    index = static_cast<std::int32_t>(i);
    return;
  }
  kind = lbkNone;
  // The index becomes n + 1 even if it came in larger, unlike in FindLineBreakInBuffer.
  index = static_cast<std::int32_t>(n + 1);
}

template <typename Char>
void Find(std::basic_string_view<Char> s, std::int32_t& index, TVXLineBreakKind& kind);

template <>
void Find<char>(AnsiStringView s, std::int32_t& index, TVXLineBreakKind& kind) {
  FindNextLineBreakAnsi(s, index, kind);
}

template <>
void Find<char16_t>(WideStringView s, std::int32_t& index, TVXLineBreakKind& kind) {
  FindNextLineBreak(s, index, kind);
}

// Walks s break by break and writes each break as the style wants it.
template <typename Char>
std::basic_string<Char> Convert(std::basic_string_view<Char> s, TVXLineBreakStyle style) {
  // One array serves the three styles: both characters, the LF alone from offset 1, or the CR
  // alone from offset 0. Being static, it outlives the view that points into it.
  static constexpr Char kCRLF[] = {Char('\r'), Char('\n')};
  std::basic_string_view<Char> target;
  switch (style) {
    case lbsCRLF: target = {kCRLF, 2}; break;
    case lbsLF: target = {kCRLF + 1, 1}; break;
    default: target = {kCRLF, 1}; break;
  }
  std::basic_string<Char> result;
  // Leaves room for one added character in sixteen, as when LF grows to CR LF; the string still
  // grows beyond that if breaks are denser.
  result.reserve(s.size() + s.size() / 16);
  std::int32_t from = 1;
  while (true) {
    std::int32_t index = from;
    TVXLineBreakKind kind;
    Find<Char>(s, index, kind);
    if (kind == lbkNone) break;
    std::int32_t length = kind == lbkCRLF ? 2 : 1;
    // For "ab\r\ncd" the finder returns index 4 and length is 2, so start is 3, "ab" is copied and
    // the next search begins at 5.
    std::int32_t start = index - length + 1;  // first character of the break
    result.append(s.substr(from - 1, start - from));
    if (kind == lbkFF)
      result.push_back(Char('\f'));
    else
      result.append(target);
    from = index + 1;
  }
  // After a break at the very end, from - 1 equals the size, which substr accepts and answers with
  // an empty view.
  result.append(s.substr(from - 1));
  return result;
}

// --- case ---------------------------------------------------------------------

bool IsAnsiSeparator(unsigned c) {
  // The apostrophe, 39, is left out so the title-case loops can treat it separately. Callers cast
  // to an unsigned byte first; a negative char would become a huge value and miss 183.
  return c <= 38 || (c >= 40 && c <= 46) || c == 60 || c == 63 || c == 91 || c == 123 ||
         c == 183;
}

bool IsWideSeparator(unsigned c) {
  return c <= 38 || c == 40 || (c >= 42 && c <= 46) || c == 60 || c == 91 || c == 123 ||
         c == 183;
}

char AsciiLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; }
char AsciiUpper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; }

AnsiString AsciiLowerCase(AnsiStringView s) {
  AnsiString result(s);
  for (char& c : result) c = AsciiLower(c);
  return result;
}

// Case mapping of 8-bit text in the system code page, one character at a
// time through the Unicode tables. A character changes only when the code
// page holds the mapped character in as many bytes, so lengths never change
// and a lead byte never loses its trail byte.
class SystemCodePageCase {
 public:
  // The format is read once here, so a whole operation uses one code page even if SystemDataFormat
  // changes meanwhile.
  SystemCodePageCase() : FFormat(SystemDataFormat) {
    if (IsDBCSFormat(FFormat)) {
      FToUnicode = &DBCSToUnicode(FFormat);
      FToDBCS = &UnicodeToDBCS(FFormat);
    }
  }

  // The length of the character at s[i]: 2 for a lead byte with a byte
  // after it in a double-byte system code page, else 1.
  std::size_t CharLength(AnsiStringView s, std::size_t i) const {
    // A lead byte at the end of the string counts as one byte, which keeps Map from reading or
    // writing a trail byte that is not there.
    return FToUnicode != nullptr && i + 1 < s.size() && FToUnicode->IsLeadByte(Byte(s, i)) ? 2 : 1;
  }

  // Maps the character at s[i] (CharLength bytes) in place.
  void Map(AnsiString& s, std::size_t i, const WideChar (&table)[kUnicodeTableSize]) const {
    if (FToUnicode != nullptr) {
      if (CharLength(s, i) == 2) {
        WideChar c = FToUnicode->PairChar(Byte(s, i), Byte(s, i + 1));
        std::uint16_t code = (*FToDBCS)[table[c]];
        // kNoDBCSCode is 0xFFFF and would pass the size test, so it needs its own check. Codes
        // below 0x100 are refused because one byte cannot replace two.
        if (table[c] != c && code != kNoDBCSCode && code >= 0x100) {
          s[i] = static_cast<char>(code >> 8);
          s[i + 1] = static_cast<char>(code & 0xFF);
        }
        return;
      }
      WideChar c = FToUnicode->SingleChar(Byte(s, i));
      std::uint16_t code = (*FToDBCS)[table[c]];
      // The limit of 0x100 shuts out both two-byte codes and kNoDBCSCode, so the character keeps
      // its single byte.
      if (table[c] != c && code < 0x100) s[i] = static_cast<char>(code);
      return;
    }
    WideChar c = Decode(Byte(s, i));
    WideChar mapped = table[c];
    std::uint8_t b;
    // When Encode fails, b is unset; the short-circuit keeps it from being read and the byte stays
    // as it was.
    if (mapped != c && Encode(mapped, b)) s[i] = static_cast<char>(b);
  }

  AnsiString MapAll(AnsiStringView s, const WideChar (&table)[kUnicodeTableSize]) const {
    AnsiString result(s);
    // The step is measured after Map has changed the character, so the loop depends on Map keeping
    // the character's length.
    for (std::size_t i = 0; i < result.size(); i += CharLength(result, i)) Map(result, i, table);
    return result;
  }

 private:
  static std::uint8_t Byte(AnsiStringView s, std::size_t i) {
    return static_cast<std::uint8_t>(s[i]);
  }
  WideChar Decode(std::uint8_t b) const {
    // A null table means that bytes and character values are the same; Encode follows the same
    // rule and refuses values above 0xFF.
    const WideChar* table = CodePageToUnicode(FFormat);
    return table != nullptr ? table[b] : b;
  }
  bool Encode(WideChar c, std::uint8_t& b) const {
    if (CodePageToUnicode(FFormat) != nullptr) return TryEncodeCodePage(FFormat, c, b);
    if (c > 0xFF) return false;
    b = static_cast<std::uint8_t>(c);
    return true;
  }

  TVXDataFormat FFormat;
  // Both pointers are set together or stay null together, and a null FToUnicode selects the
  // single-byte path. They refer to shared tables that this class does not own.
  const TDBCSToUnicode* FToUnicode = nullptr;
  const TUnicodeToDBCS* FToDBCS = nullptr;
};

template <typename Char>
std::basic_string<Char> Trim(std::basic_string_view<Char> s) {
  auto trimmed = [](Char c) {
    // Without the unsigned cast, bytes from 0x80 up could be negative where char is signed, and
    // would be trimmed as if they were control characters.
    auto u = static_cast<std::make_unsigned_t<Char>>(c);
    return u <= 0x20 || u == '"';
  };
  std::size_t begin = 0;
  std::size_t end = s.size();
  while (begin < end && trimmed(s[begin])) ++begin;
  while (end > begin && trimmed(s[end - 1])) --end;
  return std::basic_string<Char>(s.substr(begin, end - begin));
}

}  // namespace

// --- line breaks ------------------------------------------------------------

bool IsLineBreakChar(WideChar c) {
  // The range runs from 0x0A to 0x0D and so takes in VT, at which the break finders in this file
  // do not stop.
  return (c >= u'\n' && c <= u'\r') || c == kNEL || c == kLS || c == kPS;
}

bool IsAsciiText(WideStringView s) {
  return std::all_of(s.begin(), s.end(), [](WideChar c) { return c < 0x7F; });
}

void FindNextLineBreakAnsi(AnsiStringView s, std::int32_t& index, TVXLineBreakKind& kind) {
  FindNextBreak(s, index, kind, false);
}

void FindNextLineBreak(WideStringView s, std::int32_t& index, TVXLineBreakKind& kind) {
  FindNextBreak(s, index, kind, true);
}

void FindLineBreakInBuffer(const WideChar* p, std::int32_t& index, std::int32_t limit,
                           std::int32_t& breakLength) {
  for (std::int32_t i = std::max<std::int32_t>(index, 1); i <= limit; ++i) {
    switch (p[i - 1]) {
      case u'\r':
        // With limit on the CR, a following LF is not looked at, and the CR is reported as a break
        // of length 1.
        if (i < limit && p[i] == u'\n') {
          index = i + 1;
          breakLength = 2;
          return;
        }
        [[fallthrough]];
      case u'\n':
      case u'\f':
      case kNEL:
      case kLS:
      case kPS:
        index = i;
        breakLength = 1;
        return;
      default:
        break;
    }
  }
  // An index already past limit is not moved back: with limit 5, index 2 becomes 6 but index 9
  // stays 9.
  index = std::max<std::int32_t>(index, limit + 1);
  breakLength = 0;
}

AnsiString ConvertLineBreaksAnsi(int style, AnsiStringView s) {
  // The range check must come before the cast, because Convert treats a style other than lbsCRLF
  // and lbsLF as CR.
  if (style < lbsCRLF || style > lbsCR) return AnsiString(s);
  return Convert(s, static_cast<TVXLineBreakStyle>(style));
}

WideString ConvertLineBreaks(int style, WideStringView s) {
  if (style < lbsCRLF || style > lbsCR) return WideString(s);
  return Convert(s, static_cast<TVXLineBreakStyle>(style));
}

AnsiString ToCRLFAnsi(AnsiStringView s) { return Convert(s, lbsCRLF); }
AnsiString ToLFAnsi(AnsiStringView s) { return Convert(s, lbsLF); }
AnsiString ToCRAnsi(AnsiStringView s) { return Convert(s, lbsCR); }
WideString ToCRLF(WideStringView s) { return Convert(s, lbsCRLF); }
WideString ToLF(WideStringView s) { return Convert(s, lbsLF); }
WideString ToCR(WideStringView s) { return Convert(s, lbsCR); }

// --- case ---------------------------------------------------------------------

AnsiString SentenceCaseAnsi(AnsiStringView s) {
  AnsiString result = AsciiLowerCase(s);
  if (!result.empty()) result[0] = AsciiUpper(result[0]);
  return result;
}

AnsiString SentenceCaseAnsiLocale(AnsiStringView s) {
  SystemCodePageCase cp;
  AnsiString result = cp.MapAll(s, UnicodeLowerTable);
  // A two-byte first character stays in the lower case MapAll gave it; a one-byte character is
  // raised.
  if (!result.empty() && cp.CharLength(result, 0) == 1) cp.Map(result, 0, UnicodeUpperTable);
  return result;
}

WideString SentenceCase(WideStringView s) {
  WideString result = WideLowerCase(s);
  // Maps the original s[0], not its lower case, since the two can differ: U+0130 lowers to U+0069,
  // whose upper case is U+0049.
  if (!result.empty()) result[0] = UnicodeUpperTable[s[0]];
  return result;
}

AnsiString TitleCaseAnsi(AnsiStringView s) {
  AnsiString result = AsciiLowerCase(s);
  bool atWordStart = true;
  for (char& c : result) {
    if (IsAnsiSeparator(static_cast<std::uint8_t>(c))) {
      atWordStart = true;
    } else if (atWordStart && c != '\'') {
      c = AsciiUpper(c);
      atWordStart = false;
    }
  }
  return result;
}

AnsiString TitleCaseAnsiLocale(AnsiStringView s) {
  SystemCodePageCase cp;
  AnsiString result = cp.MapAll(s, UnicodeLowerTable);
  bool atWordStart = true;
  for (std::size_t i = 0; i < result.size();) {
    std::size_t length = cp.CharLength(result, i);
    if (length == 2) {  // a double-byte character: passed over
      // The word-start flag is left alone, so a one-byte letter after double-byte characters at
      // the start of a word is still raised.
      i += 2;
      continue;
    }
    auto c = static_cast<std::uint8_t>(result[i]);
    if (IsAnsiSeparator(c)) {
      atWordStart = true;
    } else if (atWordStart && c != '\'') {
      cp.Map(result, i, UnicodeUpperTable);
      atWordStart = false;
    }
    ++i;
  }
  return result;
}

WideString TitleCase(WideStringView s) {
  WideString result = WideLowerCase(s);
  bool atWordStart = true;
  for (WideChar& c : result) {
    if (IsWideSeparator(c)) {
      atWordStart = true;
    } else if (atWordStart && c != u'\'') {
      c = UnicodeUpperTable[c];
      atWordStart = false;
    }
  }
  return result;
}

AnsiString InvertCaseAnsi(AnsiStringView s) {
  AnsiString result(s);
  for (char& c : result) {
    if (c >= 'A' && c <= 'Z')
      c = static_cast<char>(c + 32);
    else if (c >= 'a' && c <= 'z')
      c = static_cast<char>(c - 32);
  }
  return result;
}

WideString InvertCase(WideStringView s) {
  WideString result(s);
  for (WideChar& c : result) {
    WideChar lower = UnicodeLowerTable[c];
    // A character with a different lower case is taken as upper case and lowered; otherwise its
    // upper mapping applies, which leaves caseless characters as they are.
    c = lower != c ? lower : UnicodeUpperTable[c];
  }
  return result;
}

AnsiString AnsiLowerCaseLocale(AnsiStringView s) {
  return SystemCodePageCase().MapAll(s, UnicodeLowerTable);
}

AnsiString AnsiUpperCaseLocale(AnsiStringView s) {
  return SystemCodePageCase().MapAll(s, UnicodeUpperTable);
}

AnsiString AdaptCaseAnsi(AnsiStringView sample, AnsiStringView replacement) {
  if (replacement.empty()) return {};
  // The order settles samples that fit several patterns. "A" equals its upper, sentence and title
  // case, and upper wins, so "word" becomes "WORD". "Word" fits sentence and title case, and
  // sentence wins, so "two words" becomes "Two words".
  if (sample == AnsiLowerCaseLocale(sample)) return AnsiLowerCaseLocale(replacement);
  if (sample == AnsiUpperCaseLocale(sample)) return AnsiUpperCaseLocale(replacement);
  if (sample == SentenceCaseAnsiLocale(sample)) return SentenceCaseAnsiLocale(replacement);
  if (sample == TitleCaseAnsiLocale(sample)) return TitleCaseAnsiLocale(replacement);
  return AnsiString(replacement);
}

WideString AdaptCase(WideStringView sample, WideStringView replacement) {
  if (replacement.empty()) return {};
  if (sample == WideLowerCase(sample)) return WideLowerCase(replacement);
  if (sample == WideUpperCase(sample)) return WideUpperCase(replacement);
  if (sample == SentenceCase(sample)) return SentenceCase(replacement);
  // Reached by samples such as "Foo Bar", whose sentence case "Foo bar" differs. A mixed sample
  // such as "fooBar" matches none of the four and leaves the replacement unchanged.
  if (sample == TitleCase(sample)) return TitleCase(replacement);
  return WideString(replacement);
}

// --- quotes -------------------------------------------------------------------

AnsiString TrimQuotesAnsi(AnsiStringView s) { return Trim(s); }
WideString TrimQuotes(WideStringView s) { return Trim(s); }

}  // namespace scandroft

// String and line-break tools, each in a form for UTF-16 strings and, where
// both exist, one for 8-bit strings ("Ansi"): finding and converting line
// breaks, changing and adapting letter case, trimming quotes.
//
// Positions in strings count from 1. The plain "Ansi" case forms touch only
// A..Z and a..z; the "AnsiLocale" forms (and AdaptCaseAnsi) treat the bytes
// as text in SystemDataFormat and map them through the Unicode tables, a
// character changing only where the code page holds its other case in as
// many bytes. All case mapping here uses the Unicode 4.0.0 tables, never the
// C library.
#pragma once

#include <array>
#include <cstdint>

#include "platform/strings.h"

namespace scandroft {

enum TVXLineBreakKind : std::uint8_t {
  lbkNone = 0,
  lbkCRLF = 1,
  lbkLF = 2,
  lbkCR = 3,
  lbkFF = 4,
  lbkNEL = 5,  // U+0085
  lbkLS = 6,   // U+2028
  lbkPS = 7,   // U+2029
};

enum TVXLineBreakStyle : std::uint8_t {
  lbsCRLF = 1,
  lbsLF = 2,
  lbsCR = 3,
};

enum TCaseMode : std::uint8_t {
  cmNone = 0,      // none or mixed
  cmUpper = 1,     // all upper case
  cmLower = 2,     // all lower case
  cmTitle = 3,     // every word capitalised
  cmSentence = 4,  // first letter capital, the rest lower case
  cmInvert = 5,    // inverted case
};

// The text of each line-break kind; the editor writes new breaks with these.
inline constexpr std::array<WideStringView, 8> LineBreakStrings = {
    u"", u"\r\n", u"\n", u"\r", u"\f", u"\u0085", u"\u2028", u"\u2029"};
inline constexpr const std::array<WideStringView, 8>& LineBreakTexts = LineBreakStrings;

// --- line breaks ------------------------------------------------------------

// LF, VT, FF, CR, U+0085, U+2028 and U+2029.
bool IsLineBreakChar(WideChar c);

// True when every code unit is below U+007F (DEL is not ASCII here); true
// for the empty string.
bool IsAsciiText(WideStringView s);

// From index onwards, the next LF, FF or CR (8-bit), or also U+0085, U+2028
// and U+2029 (UTF-16). On success index stands on the last character of the
// break (the LF of a CR LF) and kind says which it is; with none, kind is
// lbkNone and index is past the end. An index below 1 counts as 1.
void FindNextLineBreakAnsi(AnsiStringView s, std::int32_t& index, TVXLineBreakKind& kind);
void FindNextLineBreak(WideStringView s, std::int32_t& index, TVXLineBreakKind& kind);

// From index to limit (both from 1, inclusive; p[0] is position 1), the
// next LF, FF, CR, U+0085, U+2028 or U+2029 (VT is no break here).
// breakLength is 1, or 2 for CR followed by LF within limit (index then
// stands on the LF); 0 when there is none, with index past limit.
void FindLineBreakInBuffer(const WideChar* p, std::int32_t& index, std::int32_t limit,
                           std::int32_t& breakLength);

// S with its breaks converted to style (lbsCRLF, lbsLF, lbsCR); any other
// style returns S unchanged. Form feeds are always kept; U+0085, U+2028 and
// U+2029 become the style's break (8-bit strings have none of them).
AnsiString ConvertLineBreaksAnsi(int style, AnsiStringView s);
WideString ConvertLineBreaks(int style, WideStringView s);
AnsiString ToCRLFAnsi(AnsiStringView s);
AnsiString ToLFAnsi(AnsiStringView s);
AnsiString ToCRAnsi(AnsiStringView s);
WideString ToCRLF(WideStringView s);
WideString ToLF(WideStringView s);
WideString ToCR(WideStringView s);

// --- case ---------------------------------------------------------------------

// Title case: lower case, then the first character of every word upper
// case. A word starts after a separator: code values 0..38, 40..46, 60, 63,
// 91, 123 and 183 in the 8-bit forms; in the UTF-16 form the same without
// ")" (41) and "?" (63). An apostrophe at the start of a word is passed
// over, so "o'neil" becomes "O'neil".
AnsiString TitleCaseAnsi(AnsiStringView s);        // A..Z and a..z only
AnsiString TitleCaseAnsiLocale(AnsiStringView s);  // system code page
WideString TitleCase(WideStringView s);

// The first character upper case, the rest lower case.
AnsiString SentenceCaseAnsi(AnsiStringView s);        // A..Z and a..z only
AnsiString SentenceCaseAnsiLocale(AnsiStringView s);  // system code page
WideString SentenceCase(WideStringView s);

// Upper and lower case swapped: A..Z and a..z only, or through the tables.
AnsiString InvertCaseAnsi(AnsiStringView s);
WideString InvertCase(WideStringView s);

// Lower and upper case of 8-bit text in the system code page.
AnsiString AnsiLowerCaseLocale(AnsiStringView s);
AnsiString AnsiUpperCaseLocale(AnsiStringView s);

// Replacement given the case pattern of sample: the first of these that
// sample equals decides: its lower case (a sample without letters too), its
// upper case, its sentence case, its title case; otherwise replacement stays
// as it is. An empty replacement gives the empty string.
AnsiString AdaptCaseAnsi(AnsiStringView sample, AnsiStringView replacement);
WideString AdaptCase(WideStringView sample, WideStringView replacement);

// --- quotes -------------------------------------------------------------------

// S without its leading and trailing characters that are at or below U+0020
// or are the double quote.
AnsiString TrimQuotesAnsi(AnsiStringView s);
WideString TrimQuotes(WideStringView s);

}  // namespace scandroft

// Character classification and case mapping: the general category and the
// simple upper- and lower-case mapping of every UTF-16 code unit, as the
// Unicode Standard 4.0.0 gives them for the Basic Multilingual Plane.
//
// The tables are filled once by InitFoundations() and only read afterwards,
// by any thread, without locks. Every lookup is one array access:
//   UnicodeCategories[c] == ucLu, UnicodeLowerTable[c], ...
#pragma once

#include <cstdint>
#include <span>

#include "platform/strings.h"

namespace scandroft {

// General categories, numbered in the order of the Unicode Character Database.
enum TUnicodeCategory : std::uint8_t {
  ucLu = 0,  // letter, uppercase
  ucLl = 1,  // letter, lowercase
  ucLt = 2,  // letter, titlecase
  ucLm = 3,  // letter, modifier
  ucLo = 4,  // letter, other
  ucMn = 5,  // mark, nonspacing
  ucMc = 6,  // mark, spacing combining
  ucMe = 7,  // mark, enclosing
  ucNd = 8,  // number, decimal digit
  ucNl = 9,  // number, letter
  ucNo = 10,  // number, other
  ucPc = 11,  // punctuation, connector
  ucPd = 12,  // punctuation, dash
  ucPs = 13,  // punctuation, open
  ucPe = 14,  // punctuation, close
  ucPi = 15,  // punctuation, initial quote
  ucPf = 16,  // punctuation, final quote
  ucPo = 17,  // punctuation, other
  ucSm = 18,  // symbol, math
  ucSc = 19,  // symbol, currency
  ucSk = 20,  // symbol, modifier
  ucSo = 21,  // symbol, other
  ucZs = 22,  // separator, space
  ucZl = 23,  // separator, line
  ucZp = 24,  // separator, paragraph
  ucCc = 25,  // other, control
  ucCf = 26,  // other, format
  ucCs = 27,  // other, surrogate
  ucCo = 28,  // other, private use
  ucCn = 29,  // other, not assigned (in 4.0.0)
};

inline constexpr int kUnicodeTableSize = 0x10000;

// The general category (a TUnicodeCategory value) of each code unit.
extern const std::uint8_t (&UnicodeCategories)[kUnicodeTableSize];
// The simple one-to-one mappings; a code unit without one maps to itself.
extern const WideChar (&UnicodeUpperTable)[kUnicodeTableSize];
extern const WideChar (&UnicodeLowerTable)[kUnicodeTableSize];

// True where a long line may be wrapped: categories Pd, Zs, Zl, Zp and Cc,
// except the no-break spaces and hyphen U+00A0, U+2007, U+2011 and U+202F.
bool IsBreakableSpace(WideChar c);

// S with every code unit mapped through the upper or lower table; the
// result always has the length of S.
WideString WideUpperCase(WideStringView s);
WideString WideLowerCase(WideStringView s);

// Loaders of the run-length resources "VXUnicodeProps" and
// "VXUnicodeUpper"/"VXUnicodeLower". They read runs from code point 0
// upwards while at least two bytes remain; runs past the end of the table or
// of the blob are cut short, so a damaged blob cannot write out of bounds.
// Entries that no run reaches are Cn, or map to themselves.
void LoadUnicodeCategories(std::span<const std::uint8_t> blob,
                           std::span<std::uint8_t, kUnicodeTableSize> table);
void LoadUnicodeCaseTable(std::span<const std::uint8_t> blob,
                          std::span<WideChar, kUnicodeTableSize> table);

// Fills the three tables from the embedded resources (InitFoundations()).
void LoadUnicodeTables();

}  // namespace scandroft

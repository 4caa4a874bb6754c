// The general category and simple case mappings of a whole code point, one
// above U+FFFF included, as Unicode 4.0.0 gives them (Cn where it assigns
// nothing). The planes above the BMP are kept as runs (unicode_astral.cpp,
// generated); the BMP is the tables of unicode_tables.h.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

namespace scandroft {

std::uint8_t UnicodeCategoryOf(char32_t codePoint);
// The code points above U+FFFF whose category is in Categories (bit n:
// category n, Cn included) as sorted, disjoint, non-adjacent ranges.
std::vector<std::pair<char32_t, char32_t>> AstralRangesOf(std::uint32_t categories);
// The simple lower and upper case of a code point above U+FFFF; one below
// is returned unchanged (the BMP tables map those).
char32_t AstralLowerOf(char32_t codePoint);
char32_t AstralUpperOf(char32_t codePoint);

}  // namespace scandroft

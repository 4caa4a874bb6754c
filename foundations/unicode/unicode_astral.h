// The general category of a whole code point, one above U+FFFF included,
// as Unicode 4.0.0 gives it (Cn where it assigns nothing). The planes above
// the BMP are kept as runs (unicode_astral.cpp, generated); the BMP is the
// category table of unicode_tables.h.
#pragma once

#include <cstdint>

namespace scandroft {

std::uint8_t UnicodeCategoryOf(char32_t codePoint);

}  // namespace scandroft

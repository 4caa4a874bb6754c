/*
 * Looks up a UTF-16 unit's category and returns it as one bit.
 */
#include "pattern/syntax/unicode_categories.h"

#include "foundations/unicode/unicode_tables.h"

namespace scandroft {

std::uint32_t RegexCategoryBit(char16_t c) { return 1u << UnicodeCategories[c]; }

}  // namespace scandroft

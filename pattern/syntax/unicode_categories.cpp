#include "pattern/syntax/unicode_categories.h"

#include "foundations/unicode/unicode_tables.h"

namespace scandroft {

std::uint32_t RegexCategoryBit(char16_t C) { return 1u << UnicodeCategories[C]; }

}  // namespace scandroft

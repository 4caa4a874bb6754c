// General categories as the grammar needs them: bit n set for category n
// (0 Lu .. 29 Cn).
#pragma once

#include <cstdint>

namespace scandroft {

std::uint32_t RegexCategoryBit(char16_t c);

}  // namespace scandroft

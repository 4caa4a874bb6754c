// Decimal integers from text, strictly: an optional sign and digits only.
#pragma once

#include <cstdint>
#include <string_view>

namespace scandroft {

// Raise EConvertError "'<text>' is not a valid integer value" for anything
// else, an empty text or a value out of range included.
std::int32_t StrToInt(std::string_view text);
std::int64_t StrToInt64(std::string_view text);

}  // namespace scandroft

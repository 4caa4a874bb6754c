// Case conversions of placeholder values and replacement texts, by the
// case-mode numbers the engine stores (1 upper, 2 lower, 3 title,
// 4 sentence, 5 invert).
#pragma once

#include <cstdint>

#include "platform/strings.h"

namespace scandroft::pattern_detail {

// Modes outside 1..5 leave the text as it is.
WideString ConvertCase(const WideString& text, std::uint8_t mode);
// The 8-bit forms change only the ASCII letters.
AnsiString ConvertCaseAnsi(const AnsiString& text, std::uint8_t mode);
// Replacement with the case pattern of sample.
WideString AdaptCaseTo(const WideString& sample, const WideString& replacement);

}  // namespace scandroft::pattern_detail

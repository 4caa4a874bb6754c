// UTF-16 to 8-bit conversion for names in messages and ValueAsAnsi: UTF-8,
// with U+DC80..U+DCFF turned back into the byte they stand for.
#pragma once

#include "platform/strings.h"

namespace scandroft::xmltext {

AnsiString WideToAnsi(WideStringView text);
AnsiString CharToAnsi(char16_t c);

}  // namespace scandroft::xmltext

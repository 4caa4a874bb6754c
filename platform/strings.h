// Text types of the whole program.
//
// WideString holds UTF-16 text (what the user sees and edits); AnsiString
// holds 8-bit strings: UTF-8 for paths, names, labels and locations, or raw
// bytes in a file's own code page.
#pragma once

#include <string>
#include <string_view>

namespace scandroft {

using WideChar = char16_t;
using WideString = std::u16string;
using WideStringView = std::u16string_view;
using AnsiString = std::string;
using AnsiStringView = std::string_view;

}  // namespace scandroft

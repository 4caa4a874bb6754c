// The locale's short date and time forms, as FormatDateTime formats.
#pragma once

#include <string>
#include <string_view>

namespace scandroft {

// From the C library's LC_TIME (nl_langinfo D_FMT and T_FMT; seconds are
// left out of the time). A locale form we cannot express gives
// "yyyy-mm-dd" and "hh:nn".
std::string LocaleShortDateFormat();
std::string LocaleShortTimeFormat();
// The conversion for a given strftime format; empty when some conversion
// has no token of ours.
std::string StrftimeToFormat(std::string_view format, bool dropSeconds);

}  // namespace scandroft

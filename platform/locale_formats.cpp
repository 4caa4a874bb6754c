/*
 * Turns the C library's LC_TIME patterns into date and time format tokens. Both locale functions
 * pass an nl_langinfo pattern to the converter and fall back to a fixed form when it returns an
 * empty string, which is its sign of failure.
 */
#include "platform/locale_formats.h"

#include <langinfo.h>

namespace scandroft {

// Walks the pattern one conversion at a time: "%d.%m.%Y" gives "dd.mm.yyyy".
std::string StrftimeToFormat(std::string_view format, bool dropSeconds) {
  std::string result;
  for (std::size_t i = 0; i < format.size(); ++i) {
    const char c = format[i];
    if (c != '%') {
      // Letters would read as tokens: quote them.
      if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) result += std::string("\"") + c + "\"";
      else result += c;
      continue;
    }
    // A '%' with nothing after it fails the whole conversion.
    if (++i == format.size()) return {};
    char code = format[i];
    if (code == 'E' || code == 'O') {  // alternative forms read as the plain ones
      if (++i == format.size()) return {};
      code = format[i];
    }
    switch (code) {
      case 'd': result += "dd"; break;
      case 'e': result += "d"; break;
      case 'm': result += "mm"; break;
      case 'y': result += "yy"; break;
      case 'Y': result += "yyyy"; break;
      case 'b': case 'h': result += "mmm"; break;
      case 'H': result += "hh"; break;
      case 'k': result += "h"; break;
      case 'M': result += "nn"; break;
      case 'S': result += "ss"; break;
      case 'D': result += "mm/dd/yy"; break;
      case 'F': result += "yyyy-mm-dd"; break;
      case 'R': result += "hh:nn"; break;
      case 'T': result += "hh:nn:ss"; break;
      case '%': result += '%'; break;
      // One conversion without a token gives up the whole format, not just that part: "%I:%M:%S
      // %p" stops at 'I', and LocaleShortTimeFormat then answers "hh:nn".
      default: return {};
    }
  }
  if (dropSeconds) {
    // "hh:nn:ss" and the like lose the seconds with their separator.
    std::size_t at = result.find("ss");
    if (at != std::string::npos) {
      // In "hh:nn:ss" the seconds start at 6; stepping back to just behind the last 'n' gives 5,
      // so ":ss" goes and "hh:nn" stays.
      std::size_t from = at;
      while (from > 0 && result[from - 1] != 'n') --from;
      result.erase(from, at + 2 - from);
    }
  }
  return result;
}

std::string LocaleShortDateFormat() {
  std::string format = StrftimeToFormat(nl_langinfo(D_FMT), false);
  return format.empty() ? "yyyy-mm-dd" : format;
}

std::string LocaleShortTimeFormat() {
  std::string format = StrftimeToFormat(nl_langinfo(T_FMT), true);
  return format.empty() ? "hh:nn" : format;
}

}  // namespace scandroft

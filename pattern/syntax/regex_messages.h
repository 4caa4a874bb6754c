// Messages of ERegexParser that more than one part of the compiler raises,
// and the filling of their one placeholder.
#pragma once

#include <string>

namespace scandroft::regex_messages {

inline constexpr const char* kUnknownToken =
    "Unknown regex token %s.  Use backslashes to escape metacharacters";
inline constexpr const char* kOpenGroups =
    "The regex has %d more opening round brackets than closing round brackets";
inline constexpr const char* kEmptyAlternative =
    "The regex has an empty alternative, which will always match and effectively truncate the "
    "regex at this point";

// message with its %s or %d replaced by argument.
inline std::string Format(const char* message, const std::string& argument) {
  std::string s = message;
  std::size_t p = s.find("%s");
  if (p == std::string::npos) p = s.find("%d");
  if (p != std::string::npos) s.replace(p, 2, argument);
  return s;
}

}  // namespace scandroft::regex_messages

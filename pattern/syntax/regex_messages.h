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

// Message with its %s or %d replaced by Argument.
inline std::string Format(const char* Message, const std::string& Argument) {
  std::string S = Message;
  std::size_t P = S.find("%s");
  if (P == std::string::npos) P = S.find("%d");
  if (P != std::string::npos) S.replace(P, 2, Argument);
  return S;
}

}  // namespace scandroft::regex_messages

// A wildcard mask over file names: "*" matches any run of characters (also
// none), "?" exactly one, "[a-z]" one character of a set, "[!a-z]" one
// character not in it; everything else matches itself, without regard to
// case.  "*.*" matches every name, also names without a dot.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/strings.h"

namespace scandroft {

class TMask {
 public:
  // Raises EMaskException ("'%s' is an invalid mask at (%d)") for a
  // malformed mask such as an unclosed set.
  explicit TMask(std::string_view mask);

  // Tests the whole of name (UTF-8).
  bool Matches(std::string_view name) const;

 private:
  enum class TKind { Literal, AnyRun, AnyOne, Set };
  struct TElement {
    TKind Kind;
    char32_t Ch = 0;  // Literal, case-folded
    bool Negated = false;
    std::vector<std::pair<char32_t, char32_t>> Ranges = {};  // Set
  };
  bool ElementMatches(const TElement& e, char32_t c) const;

  std::vector<TElement> FElements;
};

}  // namespace scandroft

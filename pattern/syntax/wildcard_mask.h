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
  explicit TMask(std::string_view Mask);

  // Tests the whole of Name (UTF-8).
  bool Matches(std::string_view Name) const;

 private:
  enum class Kind { Literal, AnyRun, AnyOne, Set };
  struct Element {
    Kind kind;
    char32_t ch = 0;  // Literal, case-folded
    bool negated = false;
    std::vector<std::pair<char32_t, char32_t>> ranges = {};  // Set
  };
  bool ElementMatches(const Element& e, char32_t c) const;

  std::vector<Element> FElements;
};

}  // namespace scandroft

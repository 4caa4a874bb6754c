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

// A name (UTF-8) about to be tested against several masks. An ASCII name is
// matched byte by byte; any other is converted to code points once, on first
// need, whatever the number of masks.
class TMaskName {
 public:
  explicit TMaskName(std::string_view utf8);
  TMaskName(const TMaskName&) = delete;
  TMaskName& operator=(const TMaskName&) = delete;

  std::string_view Utf8() const { return FUtf8; }
  bool Ascii() const { return FAscii; }
  // Surrogate pairs joined; invalid bytes as their U+DCxx stand-ins.
  const std::u32string& CodePoints() const;

 private:
  std::string_view FUtf8;
  bool FAscii;
  mutable bool FConverted = false;
  mutable std::u32string FPoints;
};

class TMask {
 public:
  // Raises EMaskException ("'%s' is an invalid mask at (%d)") for a
  // malformed mask such as an unclosed set.
  explicit TMask(std::string_view mask);

  // Tests the whole of name (UTF-8).
  bool Matches(std::string_view name) const;
  bool Matches(const TMaskName& name) const;
  // The name as code points (what a non-ASCII name is matched as).
  bool MatchesCodePoints(std::u32string_view name) const;

 private:
  enum class TKind { Literal, AnyRun, AnyOne, Set };
  struct TElement {
    TKind Kind;
    char32_t Ch = 0;  // Literal, case-folded
    bool Negated = false;
    std::vector<std::pair<char32_t, char32_t>> Ranges = {};  // Set
  };
  bool ElementMatches(const TElement& e, char32_t c) const;
  template <class Char>
  bool MatchesText(std::basic_string_view<Char> s) const;

  std::vector<TElement> FElements;
};

}  // namespace scandroft

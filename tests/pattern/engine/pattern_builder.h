// A small regex-to-graph builder for tests of the engine: it writes the
// graphs a compiler would hand over before optimising (one token per literal
// character unless JoinLiterals, plain groups kept, lookbehind bodies built
// right to left).  Syntax: literals, ".", "^", "$" (line start/end),
// classes "[a-z]", "[^...]", escapes \d \w \s \D \W \S \b \B \A \z \Z \G \X
// \n \r \t \1..\9 and escaped metacharacters; groups "(...)", "(?:...)",
// "(?=...)", "(?!...)", "(?<=...)", "(?<!...)", "(?>...)", "(?(1)yes|no)";
// quantifiers * + ? {n} {n,} {n,m} with lazy "?" and possessive "+";
// "%NAME%" placeholders from the options' table.
#pragma once

#include <map>
#include <stdexcept>

#include "pattern/engine/pattern_graph.h"
#include "platform/strings.h"

namespace scandroft::test {

struct TBuildOptions {
  bool CaseInsensitive = false;
  // Runs of single literal characters become one literal-text token.
  bool JoinLiterals = false;
  std::map<WideString, TPatternPlaceholder*> Placeholders;
};

// The pattern for regex; throws std::invalid_argument on a syntax error.
TPattern* BuildPattern(WideStringView regex, const TBuildOptions& options = {});

}  // namespace scandroft::test

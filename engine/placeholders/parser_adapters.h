// The regex, regex-list and replacement compilers as the action engine runs
// them: %...% texts resolve to the run's placeholders, and replacement
// texts know the group positions %groupNSTART% and %groupNSTOP%.
#pragma once

#include <cstdint>
#include <memory>

#include "engine/placeholders/placeholders.h"
#include "pattern/syntax/regex_list.h"
#include "pattern/syntax/regex_parser.h"
#include "pattern/syntax/replace_parser.h"

namespace scandroft {

// What the adapters resolve placeholders with; set before each parse.
struct TPlaceholderSettings {
  TScandroftPlaceholders* Placeholders = nullptr;  // nil: no placeholders
  // Off: regexes and replacements hold no placeholders at all.
  bool ExpandPlaceholders = true;
  TPartKind PartKind = pkMainPart;
  bool LinesAllowed = false;  // the run's sections are lines
};

class TScandroftRegexParser : public TRegexParser {
 public:
  TScandroftRegexParser() : TRegexParser(true, true) {}
  TPlaceholderSettings Settings;
  TPatternPlaceholder* GetPlaceholder(const WideString& text) override;
};

class TScandroftRegexParserMulti : public TRegexParserMulti {
 public:
  TScandroftRegexParserMulti() : TRegexParserMulti(true, true) {}
  TPlaceholderSettings Settings;
  TPatternPlaceholder* GetPlaceholder(const WideString& text) override;
};

class TScandroftRegexReplaceParser : public TRegexReplaceParser {
 public:
  TScandroftRegexReplaceParser() : TRegexReplaceParser(true) {}
  TPlaceholderSettings Settings;

  // References resolved against a compiled pattern's groups (numbers and
  // names), then the named groups of savedChain.
  TPatternReplacement* ParseFor(TPattern& pattern, TPatternGroup* savedChain, const TRegexText& source);

  TPatternPlaceholder* GetPlaceholder(const WideString& text) override;
  TGrammarResult DoGroupPlaceholder(const TRegexElement& e) override;
  // Splits START, STARTZ, STOP and STOPZ off a group reference.
  void SplitGroupSuffix(WideString& name, WideString& suffix) override;
  // With a suffix: a placeholder of the group's capture start or end.
  void AddGroupReference(TPatternGroup* group, const WideString& suffix,
                         std::unique_ptr<TPlaceholderOptions> options) override;
};

}  // namespace scandroft

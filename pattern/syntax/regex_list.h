// Lists of regular expressions compiled into one pattern whose top-level
// alternatives are the items, so that one search finds the earliest match of
// any item and tells which item matched.
#pragma once

#include <vector>

#include "pattern/syntax/regex_parser.h"

namespace scandroft {

class TRegexParserMulti : public TRegexParser {
 public:
  using TRegexParser::TRegexParser;
  ~TRegexParserMulti() override;

  // Adds the regex as one more alternative; OnMatch and Item are attached to
  // the item's final tokens. References inside the item count from the
  // item's own first group. Raises ERegexParser (the list is then discarded).
  void ParseItem(bool DotAll, bool CaseInsensitive, bool MultiLine, const TRegexText& Source,
                 TPatternEvent OnMatch, void* Item);
  void ParseItem(bool DotAll, bool CaseInsensitive, bool MultiLine, TVXEditorData& Source,
                 std::int64_t StartPos, std::int64_t EndPos, TPatternEvent OnMatch, void* Item);
  // The optimised combined pattern, owned by the caller; nil when no item was
  // parsed. The next ParseItem starts a new list.
  TPattern* ExtractPattern();

  // Of the item parsed last: its first capturing group (nil when none) and
  // its groups by number (index 0: the pattern's group 0), for compiling the
  // item's replacement so that $1 is the item's own first group.
  TPatternGroup* ItemFirstGroup() const { return FItemFirstGroup; }
  const std::vector<TPatternGroup*>& ItemGroups() const { return FItemGroups; }
  TPatternGroup* PatternGroups() const { return FPatternGroups; }

  TGrammarResult DoGroupOpen(const TRegexElement& E) override;
  TGrammarResult DoPythonNamedGroup(const TRegexElement& E) override;

 protected:
  TPatternGroup* FindNumbered(std::int32_t Number) const override;

 private:
  void Discard();
  TPatternGroup* FPatternGroups = nullptr;
  TPatternGroup* FItemFirstGroup = nullptr;
  std::vector<TPatternGroup*> FItemGroups;
};

}  // namespace scandroft

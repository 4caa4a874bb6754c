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

  // Adds the regex as one more alternative; onMatch and item are attached to
  // the item's final tokens. References inside the item count from the
  // item's own first group. Raises ERegexParser (the list is then discarded).
  void ParseItem(bool dotAll, bool caseInsensitive, bool multiLine, const TRegexText& source,
                 TPatternEvent onMatch, void* item);
  void ParseItem(bool dotAll, bool caseInsensitive, bool multiLine, TVXEditorData& source,
                 std::int64_t startPos, std::int64_t endPos, TPatternEvent onMatch, void* item);
  // The optimised combined pattern, owned by the caller; nil when no item was
  // parsed. The next ParseItem starts a new list.
  TPattern* ExtractPattern();

  // Of the item parsed last: its first capturing group (nil when none) and
  // its groups by number (index 0: the pattern's group 0), for compiling the
  // item's replacement so that $1 is the item's own first group.
  TPatternGroup* ItemFirstGroup() const { return FItemFirstGroup; }
  const std::vector<TPatternGroup*>& ItemGroups() const { return FItemGroups; }
  TPatternGroup* PatternGroups() const { return FPatternGroups; }

  TGrammarResult DoGroupOpen(const TRegexElement& e) override;
  TGrammarResult DoPythonNamedGroup(const TRegexElement& e) override;

 protected:
  TPatternGroup* FindNumbered(std::int32_t number) const override;

 private:
  void Discard();
  TPatternGroup* FPatternGroups = nullptr;
  TPatternGroup* FItemFirstGroup = nullptr;
  std::vector<TPatternGroup*> FItemGroups;
};

}  // namespace scandroft

/*
 * Compiles several regexes into one pattern by adding each as further top-level alternatives.
 * ParseItem runs the inherited parser over one item, tags the tokens that can end it with its
 * event and item pointer, and records its groups; ExtractPattern then hands the finished pattern
 * over. Group results belong to the last item and must be read before ExtractPattern, which clears
 * them.
 */
#include "pattern/syntax/regex_list.h"

#include "foundations/editdata/editor_data.h"
#include "pattern/syntax/regex_messages.h"

namespace scandroft {

TRegexParserMulti::~TRegexParserMulti() { Discard(); }

void TRegexParserMulti::Discard() {
  delete FResult;
  Reset();
  FPatternGroups = FItemFirstGroup = nullptr;
  FItemGroups.clear();
}

TPatternGroup* TRegexParserMulti::FindNumbered(std::int32_t number) const {
  // Only the item's own groups: an earlier item's group of that number is
  // not this item's.
  if (number >= 0 && std::size_t(number) < FNumbered.size()) return FNumbered[number];
  return nullptr;
}

TGrammarResult TRegexParserMulti::DoGroupOpen(const TRegexElement& e) {
  TRegexParser::DoGroupOpen(e);
  // The base call has to come first, as it supplies the token read here. Only the item's first
  // group is kept, since ParseItem clears the field for each item.
  if (!FItemFirstGroup) FItemFirstGroup = FCurrentToken->FCaptureGroup;
  return grContinue;
}

TGrammarResult TRegexParserMulti::DoPythonNamedGroup(const TRegexElement& e) {
  TRegexParser::DoPythonNamedGroup(e);
  if (!FItemFirstGroup) FItemFirstGroup = FCurrentToken->FCaptureGroup;
  return grContinue;
}

void TRegexParserMulti::ParseItem(bool dotAll, bool caseInsensitive, bool multiLine,
                                  TVXEditorData& source, std::int64_t startPos, std::int64_t endPos,
                                  TPatternEvent onMatch, void* item) {
  ParseItem(dotAll, caseInsensitive, multiLine, TRegexText::FromData(source, startPos, endPos),
            onMatch, item);
}

void TRegexParserMulti::ParseItem(bool dotAll, bool caseInsensitive, bool multiLine,
                                  const TRegexText& source, TPatternEvent onMatch, void* item) {
  FTrieAtAlternation = false;
  FOptions = TRegexOptions{dotAll, caseInsensitive, multiLine};
  if (!FResult)
    FResult = new TPattern();
  else if (FResult->FMainChain)
    FAlternationPending = true;
  FItemFirstGroup = nullptr;
  TPatternToken* const before = FTopAlternative;
  try {
    RunInto(source);
    if (!FGroupStack.empty())
      throw ERegexParser(
          regex_messages::Format(regex_messages::kOpenGroups, std::to_string(FGroupStack.size())),
          "brackets.html", std::int32_t(source.Pos(source.Length())),
          std::int32_t(source.Pos(source.Length())));
    // The item's first branch follows the last earlier one, or heads the main chain when there was
    // none.
    TPatternToken* first = before ? before->FAlternative : FResult->FMainChain;
    if (FAlternationPending && first)  // the item ends with "|"
      throw ERegexParser(regex_messages::kEmptyAlternative, "alternation.html",
                         std::int32_t(source.Pos(FAlternationAt)),
                         std::int32_t(source.Pos(FAlternationAt + 1)));
    // Tag the last tokens of the item's top-level branches.
    std::vector<TPatternToken*> work;
    if (first) work.push_back(first);
    while (!work.empty()) {
      TPatternToken* t = work.back();
      work.pop_back();
      // A link leads to a token reached by another path, so the walk stops there.
      for (; t; t = t->FNextIsLink ? nullptr : t->FNext) {
        if (t->FAlternative) work.push_back(t->FAlternative);
        if (t->FSubPattern) work.push_back(t->FSubPattern);
        if (!t->FNext && !t->FParent) {
          t->FOnMatch = onMatch;
          t->FItem = item;
        }
      }
    }
    if (first && !first->FAlternative) EndTopBranch(first, before);
    else if (first) FlushTrie();
  } catch (...) {
    // Drops the items added earlier as well, not just the failing one.
    Discard();
    throw;
  }
  FPatternGroups = FResult->FGroups;
  FItemGroups = FNumbered;
  // Numbers and names start afresh, so the next item may reuse them.
  FGroupCounter = 0;
  FNamedGroups.clear();
}

TPattern* TRegexParserMulti::ExtractPattern() {
  FlushTrie();
  TPattern* p = FResult;
  if (p) {
    // Cleared before Discard, which would otherwise delete the pattern being returned.
    FResult = nullptr;
    Discard();
    OptimizePattern(*p, Optimize);
  }
  return p;
}

}  // namespace scandroft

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

TPatternGroup* TRegexParserMulti::FindNumbered(std::int32_t Number) const {
  // Only the item's own groups: an earlier item's group of that number is
  // not this item's.
  if (Number >= 0 && std::size_t(Number) < FNumbered.size()) return FNumbered[Number];
  return nullptr;
}

TGrammarResult TRegexParserMulti::DoGroupOpen(const TRegexElement& E) {
  TRegexParser::DoGroupOpen(E);
  if (!FItemFirstGroup) FItemFirstGroup = FCurrentToken->FCaptureGroup;
  return grContinue;
}

TGrammarResult TRegexParserMulti::DoPythonNamedGroup(const TRegexElement& E) {
  TRegexParser::DoPythonNamedGroup(E);
  if (!FItemFirstGroup) FItemFirstGroup = FCurrentToken->FCaptureGroup;
  return grContinue;
}

void TRegexParserMulti::ParseItem(bool DotAll, bool CaseInsensitive, bool MultiLine,
                                  TVXEditorData& Source, std::int64_t StartPos, std::int64_t EndPos,
                                  TPatternEvent OnMatch, void* Item) {
  ParseItem(DotAll, CaseInsensitive, MultiLine, TRegexText::FromData(Source, StartPos, EndPos),
            OnMatch, Item);
}

void TRegexParserMulti::ParseItem(bool DotAll, bool CaseInsensitive, bool MultiLine,
                                  const TRegexText& Source, TPatternEvent OnMatch, void* Item) {
  FOptions = TRegexOptions{DotAll, CaseInsensitive, MultiLine};
  if (!FResult)
    FResult = new TPattern();
  else if (FResult->FMainChain)
    FAlternationPending = true;
  FItemFirstGroup = nullptr;
  TPatternToken* const Before = FTopAlternative;
  try {
    RunInto(Source);
    if (!FGroupStack.empty())
      throw ERegexParser(
          regex_messages::Format(regex_messages::kOpenGroups, std::to_string(FGroupStack.size())),
          "brackets.html", std::int32_t(Source.Pos(Source.Length())),
          std::int32_t(Source.Pos(Source.Length())));
    TPatternToken* First = Before ? Before->FAlternative : FResult->FMainChain;
    if (FAlternationPending && First)  // the item ends with "|"
      throw ERegexParser(regex_messages::kEmptyAlternative, "alternation.html",
                         std::int32_t(Source.Pos(FAlternationAt)),
                         std::int32_t(Source.Pos(FAlternationAt + 1)));
    // Tag the last tokens of the item's top-level branches.
    std::vector<TPatternToken*> Work;
    if (First) Work.push_back(First);
    while (!Work.empty()) {
      TPatternToken* T = Work.back();
      Work.pop_back();
      for (; T; T = T->FNextIsLink ? nullptr : T->FNext) {
        if (T->FAlternative) Work.push_back(T->FAlternative);
        if (T->FSubPattern) Work.push_back(T->FSubPattern);
        if (!T->FNext && !T->FParent) {
          T->FOnMatch = OnMatch;
          T->FItem = Item;
        }
      }
    }
  } catch (...) {
    Discard();
    throw;
  }
  FPatternGroups = FResult->FGroups;
  FItemGroups = FNumbered;
  FGroupCounter = 0;
  FNamedGroups.clear();
}

TPattern* TRegexParserMulti::ExtractPattern() {
  TPattern* P = FResult;
  if (P) {
    FResult = nullptr;
    Discard();
    OptimizePattern(*P, Optimize);
  }
  return P;
}

}  // namespace scandroft

// The replacement-text compiler: turns a replacement text into the list of
// tokens that the matcher applies to each match. Every text is valid: what
// refers to nothing becomes literal text (names, placeholders, unclosed
// references) or nothing (numbers of groups that do not exist).
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "pattern/engine/pattern_graph.h"
#include "pattern/engine/replacement.h"
#include "pattern/syntax/replace_grammar.h"

namespace scandroft {

class TPatternPlaceholder;
struct TPlaceholderOptions;
class TVXEditorData;

class TRegexReplaceParser : public TRegexReplaceParserBase {
 public:
  explicit TRegexReplaceParser(bool allowPlaceholders) : TRegexReplaceParserBase(allowPlaceholders) {}

  // group0 stands for $0; numbers are looked up in groupChain, names in
  // nameChain (either may be nil). The caller owns the result.
  TPatternReplacement* Parse(TPatternGroup* group0, TPatternGroup* groupChain,
                             TPatternGroup* nameChain, const TRegexText& source);
  TPatternReplacement* Parse(TPatternGroup* group0, TPatternGroup* groupChain,
                             TPatternGroup* nameChain, TVXEditorData& source,
                             std::int64_t startPos, std::int64_t endPos);
  // One chain for numbers and names (the form the scheme loader uses).
  TPatternReplacement* Parse(TPatternGroup* group0, TPatternGroup* groups, TVXEditorData& source,
                             std::int64_t startPos, std::int64_t endPos) {
    return Parse(group0, groups, groups, source, startPos, endPos);
  }
  // References resolved against a compiled pattern: its own groups, then the
  // shared named groups it uses.
  TPatternReplacement* Parse(TPattern& pattern, const TRegexText& source);
  // Numbers looked up in groups (index = number, [0] the whole match), names
  // in nameChain: the replacement of one item of a list of regexes.
  TPatternReplacement* Parse(const std::vector<TPatternGroup*>& groups, TPatternGroup* nameChain,
                             const TRegexText& source);

  virtual TPatternPlaceholder* GetPlaceholder(const WideString& text);
  // Adds the token of a "%group...%" reference; the base takes the case
  // conversion of options and ignores suffix.
  virtual void AddGroupReference(TPatternGroup* group, const WideString& suffix,
                                 std::unique_ptr<TPlaceholderOptions> options);
  // Splits a suffix off the reference of a "%group...%"; the base has none.
  virtual void SplitGroupSuffix(WideString& name, WideString& suffix);

#define SCANDROFT_OVERRIDE_REPLACE(Name) TGrammarResult Do##Name(const TRegexElement& E) override;
  SCANDROFT_REPLACE_CALLBACKS(SCANDROFT_OVERRIDE_REPLACE)
#undef SCANDROFT_OVERRIDE_REPLACE

 protected:
  void AddReplaceToken(const WideString& literal, TPatternPlaceholder* placeholder,
                       TPatternGroup* group);
  // The same with an explicit case mode (the action engine's form).
  void AddReplaceToken(TPatternGroup* group, TPatternPlaceholder* placeholder, std::uint8_t caseMode) {
    FPendingCase = caseMode;
    AddReplaceToken(WideString(), placeholder, group);
  }
  void AddLiteral(const WideString& text);
  TPatternGroup* FindNumber(std::int32_t number) const;
  TPatternGroup* FindName(const WideString& name) const;
  std::int64_t LastPos() const { return Text().Pos(FLastPos); }
  int SourceCharWidth() const { return Text().MinBytesPerChar(); }
  TGrammarResult Accept(const TRegexElement& e) {
    FLastPos = e.Last;
    return grContinue;
  }

  TPatternGroup* FGroup0 = nullptr;
  TPatternGroup* FGroupChain = nullptr;
  TPatternGroup* FNameChain = nullptr;
  std::vector<TPatternGroup*> FExtraGroups;  // shared named groups of the pattern
  const std::vector<TPatternGroup*>* FNumbered = nullptr;  // replaces groupChain when set
  std::unique_ptr<TPatternReplacement> FReplacement;
  TReplaceToken* FLastToken = nullptr;
  std::uint8_t FPendingCase = rcNone;
  bool FDigitPending = false;
  bool FWithdrawable = false;
  std::size_t FLastPos = 0;
};

}  // namespace scandroft

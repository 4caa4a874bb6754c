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
  explicit TRegexReplaceParser(bool AllowPlaceholders) : TRegexReplaceParserBase(AllowPlaceholders) {}

  // Group0 stands for $0; numbers are looked up in GroupChain, names in
  // NameChain (either may be nil). The caller owns the result.
  TPatternReplacement* Parse(TPatternGroup* Group0, TPatternGroup* GroupChain,
                             TPatternGroup* NameChain, const TRegexText& Source);
  TPatternReplacement* Parse(TPatternGroup* Group0, TPatternGroup* GroupChain,
                             TPatternGroup* NameChain, TVXEditorData& Source,
                             std::int64_t StartPos, std::int64_t EndPos);
  // One chain for numbers and names (the form the scheme loader uses).
  TPatternReplacement* Parse(TPatternGroup* Group0, TPatternGroup* Groups, TVXEditorData& Source,
                             std::int64_t StartPos, std::int64_t EndPos) {
    return Parse(Group0, Groups, Groups, Source, StartPos, EndPos);
  }
  // References resolved against a compiled pattern: its own groups, then the
  // shared named groups it uses.
  TPatternReplacement* Parse(TPattern& Pattern, const TRegexText& Source);
  // Numbers looked up in Groups (index = number, [0] the whole match), names
  // in NameChain: the replacement of one item of a list of regexes.
  TPatternReplacement* Parse(const std::vector<TPatternGroup*>& Groups, TPatternGroup* NameChain,
                             const TRegexText& Source);

  virtual TPatternPlaceholder* GetPlaceholder(const WideString& Text);
  // Adds the token of a "%group...%" reference; the base takes the case
  // conversion of Options and ignores Suffix.
  virtual void AddGroupReference(TPatternGroup* Group, const WideString& Suffix,
                                 std::unique_ptr<TPlaceholderOptions> Options);
  // Splits a suffix off the reference of a "%group...%"; the base has none.
  virtual void SplitGroupSuffix(WideString& Name, WideString& Suffix);

#define SCANDROFT_OVERRIDE_REPLACE(Name) TGrammarResult Do##Name(const TRegexElement& E) override;
  SCANDROFT_REPLACE_CALLBACKS(SCANDROFT_OVERRIDE_REPLACE)
#undef SCANDROFT_OVERRIDE_REPLACE

 protected:
  void AddReplaceToken(const WideString& Literal, TPatternPlaceholder* Placeholder,
                       TPatternGroup* Group);
  // The same with an explicit case mode (the action engine's form).
  void AddReplaceToken(TPatternGroup* Group, TPatternPlaceholder* Placeholder, std::uint8_t CaseMode) {
    FPendingCase = CaseMode;
    AddReplaceToken(WideString(), Placeholder, Group);
  }
  void AddLiteral(const WideString& Text);
  TPatternGroup* FindNumber(std::int32_t Number) const;
  TPatternGroup* FindName(const WideString& Name) const;
  std::int64_t LastPos() const { return Text().Pos(FLastPos); }
  int SourceCharWidth() const { return Text().MinBytesPerChar(); }
  TGrammarResult Accept(const TRegexElement& E) {
    FLastPos = E.Last;
    return grContinue;
  }

  TPatternGroup* FGroup0 = nullptr;
  TPatternGroup* FGroupChain = nullptr;
  TPatternGroup* FNameChain = nullptr;
  std::vector<TPatternGroup*> FExtraGroups;  // shared named groups of the pattern
  const std::vector<TPatternGroup*>* FNumbered = nullptr;  // replaces GroupChain when set
  std::unique_ptr<TPatternReplacement> FReplacement;
  TReplaceToken* FLastToken = nullptr;
  std::uint8_t FPendingCase = rcNone;
  bool FDigitPending = false;
  bool FWithdrawable = false;
  std::size_t FLastPos = 0;
};

}  // namespace scandroft

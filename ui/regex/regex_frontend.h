// How the regex boxes read what the user types: the compiler's own grammar
// (TRegexParserBase, TRegexReplaceParserBase), whose callbacks here build
// colouring tokens instead of a pattern. Whatever the compiler refuses
// becomes an error token (or a refused group), so a box shows exactly the
// faults a run would report; the one exception is a conditional's third
// branch, which is coloured as an error although the compiler takes it.
//
// The program keeps one front-end of each kind (RegexSyntax(),
// ReplaceSyntax()), shared by every box on the main thread; a colouring
// parser sets OnCheckPlaceholder for its call and clears it afterwards.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "pattern/syntax/regex_grammar.h"
#include "pattern/syntax/replace_grammar.h"
#include "ui/regex/regex_tokens.h"

namespace scandroft {

class TVXEditorData;

// Whether a text with both percent signs ("%name%") is a placeholder the
// box accepts.
using TSyntaxRegexPlaceholderEvent = std::function<bool(const WideString& placeholder)>;

class TRegexParserSyntax : public TRegexParserBase {
 public:
  TRegexParserSyntax();
  ~TRegexParserSyntax() override;

  // Unset: no text is a placeholder.
  TSyntaxRegexPlaceholderEvent OnCheckPlaceholder;
  // The regex is one item of a list, whose items share their named groups:
  // a name the item does not define may come from an earlier one, so named
  // references are not checked.
  bool SharedNamedGroups = false;
  // Tokenize calls so far (the list parser's tests and benchmark count
  // them).
  std::uint64_t TokenizeCount = 0;

  // Fills tree (emptied first) with the tokens of the regex between two
  // byte positions of data and marks it IsRegex. Named groups "(?<name>"
  // and "(?'name'" are numbered after all other groups, in order.
  void Tokenize(TVXEditorData& data, std::int64_t startPos, TSyntaxRegex& tree,
                std::int64_t endPos);
  void Tokenize(const TRegexText& text, TSyntaxRegex& tree);

#define SCANDROFT_OVERRIDE_CALLBACK(Name) TGrammarResult Do##Name(const TRegexElement& E) override;
  SCANDROFT_REGEX_CALLBACKS(SCANDROFT_OVERRIDE_CALLBACK)
#undef SCANDROFT_OVERRIDE_CALLBACK

 private:
  // A new token from the last position to unit end, placed after Current
  // or as the first child of an open group, class or conditional.
  TSyntaxRegexToken* Place(TRegexTokenKind kind, std::size_t end);
  // Place over the element.
  TGrammarResult Token(TRegexTokenKind kind, const TRegexElement& e);
  TSyntaxRegexToken* OpenGroup(TRegexTokenKind kind, std::size_t openEnd);
  TGrammarResult Quantifier(const TRegexElement& e, std::int32_t min, std::int32_t max);
  // Ends Current (and the last position) at unit end.
  TGrammarResult Extend(std::size_t end);
  // The last token before Current's place that the compiler would repeat
  // or separate: comments and mode modifiers are passed over; null right
  // after an opening bracket or at the start.
  TSyntaxRegexToken* EffectivePrevious() const;
  // Splits off the last character of a literal token (kind 0 or 7) of more
  // than one character as a token of its own, placed right after it; the
  // new token, or null when literal holds one character.
  TSyntaxRegexToken* SplitLastCharacter(TSyntaxRegexToken* literal);
  // The unit at a byte position that starts a unit (or the text's end).
  std::size_t UnitAt(std::int64_t position) const;
  std::int64_t Pos(std::size_t unit) const { return FSource->Pos(unit); }
  std::int64_t CharBytes(std::size_t unit, std::size_t count = 1) const {
    return Pos(unit + count) - Pos(unit);
  }
  bool ModifiersValid(std::size_t first, std::size_t last) const;
  bool NumberDefined(std::int32_t number) const;
  // A named reference finds its group (always, with shared names).
  bool NameDefined(const WideString& name) const;
  bool GroupNameKnown(const WideString& name) const;
  void DefineName(const WideString& name);
  // What the text's end settles: named group numbers, a trailing "|" at
  // the top, open groups and classes reaching to the end.
  void Finish();

  TSyntaxRegex* FTree = nullptr;
  const TRegexText* FSource = nullptr;  // the text of the running call
  std::size_t FLastPos = 0;  // unit index: end of the previous element
  std::vector<TSyntaxRegexToken*> FNamedGroups;
  std::vector<WideString> FNames;  // lower-cased, in order of definition
  std::vector<bool> FDefined;      // group numbers defined so far
};

class TRegexReplaceParserSyntax : public TRegexReplaceParserBase {
 public:
  TRegexReplaceParserSyntax();
  ~TRegexReplaceParserSyntax() override;

  TSyntaxRegexPlaceholderEvent OnCheckPlaceholder;
  std::uint64_t TokenizeCount = 0;

  // Fills tree (emptied first) with the tokens of a replacement text: one
  // chain, no children.
  void Tokenize(TVXEditorData& data, std::int64_t startPos, TSyntaxRegex& tree,
                std::int64_t endPos);
  void Tokenize(const TRegexText& text, TSyntaxRegex& tree);

#define SCANDROFT_OVERRIDE_REPLACE(Name) TGrammarResult Do##Name(const TRegexElement& E) override;
  SCANDROFT_REPLACE_CALLBACKS(SCANDROFT_OVERRIDE_REPLACE)
#undef SCANDROFT_OVERRIDE_REPLACE

 private:
  TSyntaxRegexToken* Append(TRegexTokenKind kind, std::size_t end);
  TSyntaxRegexToken* Reference(const TRegexElement& e);

  TSyntaxRegex* FTree = nullptr;
  std::size_t FLastPos = 0;
  std::uint8_t FPendingCase = 0;
};

// The program's front-ends, made on first use. Main thread only.
TRegexParserSyntax& RegexSyntax();
TRegexReplaceParserSyntax& ReplaceSyntax();

}  // namespace scandroft

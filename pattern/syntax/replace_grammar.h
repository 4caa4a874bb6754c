// The replacement-text grammar: recognises the elements of a replacement
// text ("$1", "${name}", "\U1", "\n", placeholders, literal runs) and reports
// each, in text order, through one virtual callback per kind.
#pragma once

#include "pattern/syntax/regex_grammar.h"

namespace scandroft {

// The 12 callbacks in slot order.
#define SCANDROFT_REPLACE_CALLBACKS(X)                                                \
  X(LiteralText) X(Backslash) X(Dollar) X(ControlChar) X(GroupNumber)                 \
  X(GroupNumberDigit) X(CaseConversion) X(GroupName) X(GroupPlaceholder)              \
  X(ReferenceEnd) X(Placeholder) X(UnterminatedReference)

class TRegexReplaceParserBase {
 public:
  explicit TRegexReplaceParserBase(bool AllowPlaceholders) : FAllowPlaceholders(AllowPlaceholders) {}
  virtual ~TRegexReplaceParserBase() = default;
  TRegexReplaceParserBase(const TRegexReplaceParserBase&) = delete;
  TRegexReplaceParserBase& operator=(const TRegexReplaceParserBase&) = delete;

  bool AllowPlaceholders() const { return FAllowPlaceholders; }

  // DoLiteralText reports the run itself; the literal text of the element
  // runs from the end of the previous element (a "%" that starts no
  // placeholder belongs to it). DoUnterminatedReference fires, empty, where
  // the closing "}" or ">" is missing; the reference is then read again as
  // literal text, so its result is ignored.
#define SCANDROFT_DECLARE_REPLACE_CALLBACK(Name) \
  virtual TGrammarResult Do##Name(const TRegexElement& E) = 0;
  SCANDROFT_REPLACE_CALLBACKS(SCANDROFT_DECLARE_REPLACE_CALLBACK)
#undef SCANDROFT_DECLARE_REPLACE_CALLBACK

 protected:
  void RunGrammar(const TRegexText& Text);
  const TRegexText& Text() const { return *FText; }
  TRegexElement Element(std::size_t First, std::size_t Last) const {
    return TRegexElement{First, Last, FText->Pos(First), FText->Pos(Last)};
  }
  WideString ElementText(const TRegexElement& E) const { return FText->Slice(E.First, E.Last); }

 private:
  enum TCallback : std::uint8_t {
#define SCANDROFT_REPLACE_ID(Name) rc##Name,
    SCANDROFT_REPLACE_CALLBACKS(SCANDROFT_REPLACE_ID)
#undef SCANDROFT_REPLACE_ID
  };
  bool Fire(TCallback Callback, std::size_t First, std::size_t Last);
  bool TopLevel(std::size_t I, std::size_t& End);
  bool Dollar(std::size_t I, std::size_t& End);
  bool Backslash(std::size_t I, std::size_t& End);
  bool Number(std::size_t I, std::size_t& End);
  bool Reference(std::size_t I, bool (*Member)(char16_t), char16_t Close, TCallback Callback,
                 std::size_t& End);
  bool Percent(std::size_t I, std::size_t& End);
  std::size_t RunOf(std::size_t I, bool (*Member)(char16_t)) const;

  bool FAllowPlaceholders;
  const TRegexText* FText = nullptr;
};

}  // namespace scandroft

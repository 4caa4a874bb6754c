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
  explicit TRegexReplaceParserBase(bool allowPlaceholders) : FAllowPlaceholders(allowPlaceholders) {}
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
  void RunGrammar(const TRegexText& text);
  const TRegexText& Text() const { return *FText; }
  TRegexElement Element(std::size_t first, std::size_t last) const {
    return TRegexElement{first, last, FText->Pos(first), FText->Pos(last)};
  }
  WideString ElementText(const TRegexElement& e) const { return FText->Slice(e.First, e.Last); }

 private:
  enum TCallback : std::uint8_t {
#define SCANDROFT_REPLACE_ID(Name) rc##Name,
    SCANDROFT_REPLACE_CALLBACKS(SCANDROFT_REPLACE_ID)
#undef SCANDROFT_REPLACE_ID
  };
  bool Fire(TCallback callback, std::size_t first, std::size_t last);
  bool TopLevel(std::size_t i, std::size_t& end);
  bool Dollar(std::size_t i, std::size_t& end);
  bool Backslash(std::size_t i, std::size_t& end);
  bool Number(std::size_t i, std::size_t& end);
  bool Reference(std::size_t i, bool (*member)(char16_t), char16_t close, TCallback callback,
                 std::size_t& end);
  bool Percent(std::size_t i, std::size_t& end);
  std::size_t RunOf(std::size_t i, bool (*member)(char16_t)) const;

  bool FAllowPlaceholders;
  const TRegexText* FText = nullptr;
};

}  // namespace scandroft

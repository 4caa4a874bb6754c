// The regular-expression grammar: recognises every syntax element of a regex
// and reports it, in text order, through one virtual callback per kind of
// element. The compiler, the list compiler, the file masks and the regex
// colouring are subclasses; the callback ranges are their contract.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "pattern/syntax/regex_text.h"

namespace scandroft {

// One recognised element: code-unit indices into the text and the byte
// range of the data the text came from.
struct TRegexElement {
  std::size_t First = 0, Last = 0;     // code units [First, Last)
  std::int64_t StartPos = 0, EndPos = 0;  // bytes [StartPos, EndPos)
  bool Empty() const { return First == Last; }
};

// Callback results: accept the element, or reject it so that the grammar
// tries its next alternative (a rejected placeholder becomes a literal "%").
using TGrammarResult = std::uint8_t;
constexpr TGrammarResult grContinue = 0;
constexpr TGrammarResult grReject = 3;

// The 48 callbacks in slot order.
#define SCANDROFT_REGEX_CALLBACKS(X)                                                  \
  X(Literal) X(Dot) X(Caret) X(Dollar) X(Escape) X(Backreference)                     \
  X(BackreferenceDigit) X(NamedBackreference) X(GroupPlaceholder) X(OctalChar)        \
  X(HexChar) X(Alternation) X(QuestionMark) X(Star) X(Plus) X(Interval) X(Lazy)       \
  X(Possessive) X(ClassOpen) X(ClassNegate) X(ClassLiteral) X(ClassOctalChar)         \
  X(ClassHexChar) X(ClassEscape) X(ClassRange) X(ClassClose) X(GroupOpen)             \
  X(NonCapturingGroup) X(Lookahead) X(NegativeLookahead) X(Lookbehind)                \
  X(NegativeLookbehind) X(PythonNamedGroup) X(NamedGroup) X(NameEnd) X(AtomicGroup)   \
  X(ModeGroup) X(GroupClose) X(ModeModifiers) X(ConditionalGroup)                     \
  X(ConditionalLookaround) X(Property) X(NotProperty) X(ClassProperty)                \
  X(ClassNotProperty) X(Comment) X(Placeholder) X(UnknownToken)

class TRegexParserBase {
 public:
  explicit TRegexParserBase(bool allowPlaceholders) : FAllowPlaceholders(allowPlaceholders) {}
  virtual ~TRegexParserBase() = default;
  TRegexParserBase(const TRegexParserBase&) = delete;
  TRegexParserBase& operator=(const TRegexParserBase&) = delete;

  bool AllowPlaceholders() const { return FAllowPlaceholders; }

#define SCANDROFT_DECLARE_CALLBACK(Name) virtual TGrammarResult Do##Name(const TRegexElement& E) = 0;
  SCANDROFT_REGEX_CALLBACKS(SCANDROFT_DECLARE_CALLBACK)
#undef SCANDROFT_DECLARE_CALLBACK

 protected:
  // Runs the grammar over text: the callbacks fire in text order. Every
  // position belongs to some element; the run ends with an empty DoLiteral at
  // the end of the text. An exception thrown by a callback ends the run.
  void RunGrammar(const TRegexText& text);

  const TRegexText& Text() const { return *FText; }
  TRegexElement Element(std::size_t first, std::size_t last) const;
  // Last capture of the conditional's reference ("(?(" name ")") and of the
  // property name after "\p" / "\P".
  const TRegexElement& ConditionName() const { return FConditionName; }
  const TRegexElement& PropertyName() const { return FPropertyName; }
  WideString ElementText(const TRegexElement& e) const { return FText->Slice(e.First, e.Last); }

 private:
  enum TCallback : std::uint8_t {
#define SCANDROFT_CALLBACK_ID(Name) cb##Name,
    SCANDROFT_REGEX_CALLBACKS(SCANDROFT_CALLBACK_ID)
#undef SCANDROFT_CALLBACK_ID
  };
  bool Fire(TCallback callback, std::size_t first, std::size_t last);
  bool Invalid(std::size_t at) { return Fire(cbUnknownToken, at, at); }
  bool Optional(bool present, TCallback callback, std::size_t at, std::size_t& end);

  bool TopLevel(std::size_t i, std::size_t& end);
  bool QuantifierSuffix(std::size_t i, std::size_t& end);
  bool Interval(std::size_t i, std::size_t& end);
  bool Escape(std::size_t i, std::size_t& end);
  bool HexDigits(std::size_t i, int count, TCallback callback, std::size_t& end);
  bool Octal(std::size_t i, TCallback callback, std::size_t& end);
  bool Property(std::size_t i, bool negated, bool inClass, std::size_t& end);
  bool NameReference(std::size_t i, char16_t close, bool ascii, TCallback callback,
                     std::size_t& end);
  bool Class(std::size_t i, std::size_t& end);
  bool ClassItem(std::size_t i, std::size_t& end);
  bool Group(std::size_t i, std::size_t& end);
  bool GroupQuestion(std::size_t k, std::size_t& end);
  bool Placeholder(std::size_t i, std::size_t& end);
  std::size_t RunOf(std::size_t i, bool (*member)(char16_t), std::size_t max = SIZE_MAX) const;

  bool FAllowPlaceholders;
  const TRegexText* FText = nullptr;
  TRegexElement FConditionName, FPropertyName;
};

// Character sets of the grammar (UTF-16 code units).
bool IsRegexNameChar(char16_t c);       // categories L*, Nd, Nl, No, Pc
bool IsAsciiNameChar(char16_t c);       // A-Z a-z 0-9 _
bool IsPropertyNameChar(char16_t c);    // space & - A-Z _ a-z
bool IsGroupPlaceholderChar(char16_t c);  // 0-9 : A-Z a-z
bool IsPlaceholderChar(char16_t c);     // - / 0-9 : < > A-Z \ _ a-z

// The set of general categories (bit n = category n, Lu = 0 .. Cn = 29) that
// a property name after "\p" stands for; 0 when the name is not valid.
std::uint32_t UnicodeCategoryMask(std::string_view name);

// A regex that matches text literally.
std::string RegexEscapeLiteral(std::string_view text);

}  // namespace scandroft

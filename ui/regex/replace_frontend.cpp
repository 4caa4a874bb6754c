// The replacement front-end: one token per element, in one chain.
#include <algorithm>
#include <climits>
#include <memory>

#include "foundations/editdata/editor_data.h"
#include "pattern/engine/placeholder.h"
#include "pattern/syntax/regex_text.h"
#include "ui/regex/regex_frontend.h"

namespace scandroft {

namespace {

bool IsDigits(const WideString& s) {
  return !s.empty() &&
         std::all_of(s.begin(), s.end(), [](char16_t c) { return c >= u'0' && c <= u'9'; });
}

// Expects digits only, as IsDigits checks; empty text gives 0. The value is capped at each step,
// so a long number such as 99999999999 ends as 2147483647 and the 64-bit product cannot overflow.
std::int32_t Digits(const WideString& s) {
  std::int64_t v = 0;
  for (char16_t c : s) v = std::min<std::int64_t>(v * 10 + (c - u'0'), INT32_MAX);
  return std::int32_t(v);
}

std::unique_ptr<TRegexReplaceParserSyntax> GReplaceSyntax;

}  // namespace

TRegexReplaceParserSyntax::TRegexReplaceParserSyntax() : TRegexReplaceParserBase(true) {}
TRegexReplaceParserSyntax::~TRegexReplaceParserSyntax() = default;

void TRegexReplaceParserSyntax::Tokenize(TVXEditorData& data, std::int64_t startPos,
                                         TSyntaxRegex& tree, std::int64_t endPos) {
  Tokenize(TRegexText::FromData(data, startPos, endPos), tree);
}

// Resets the tree and the parser's state, then lets the grammar call the Do... methods below,
// which append to FTree. FLastPos is the end of the text already covered by tokens, counted in
// units of the text and not in bytes.
void TRegexReplaceParserSyntax::Tokenize(const TRegexText& text, TSyntaxRegex& tree) {
  ++TokenizeCount;
  tree.Clear();
  tree.IsRegex = false;
  FTree = &tree;
  FLastPos = 0;
  FPendingCase = 0;
  // The destructor clears FTree on every way out, an exception included, so the parser keeps no
  // pointer to a tree that its caller may destroy.
  struct Forget {
    TSyntaxRegex** Tree;
    ~Forget() { *Tree = nullptr; }
  } forget{&FTree};
  RunGrammar(text);
}

// The token starts at FLastPos, not at the element's own start, so characters skipped since the
// last token, such as the sign before a group number, become part of it. Text().Pos turns both
// ends into byte positions.
TSyntaxRegexToken* TRegexReplaceParserSyntax::Append(TRegexTokenKind kind, std::size_t end) {
  TSyntaxRegexToken* t = FTree->NewToken();
  t->Kind = kind;
  t->Start = Text().Pos(FLastPos);
  t->End = Text().Pos(end);
  if (TSyntaxRegexToken* cur = FTree->Current) {
    cur->Next = t;
    t->Prev = cur;
  } else {
    FTree->First = t;
  }
  FTree->Current = t;
  FLastPos = std::max(FLastPos, end);
  // A case letter counts for the next token only.
  FPendingCase = 0;
  return t;
}

TSyntaxRegexToken* TRegexReplaceParserSyntax::Reference(const TRegexElement& e) {
  // Must be read before Append, which resets it.
  const std::uint8_t caseConversion = FPendingCase;
  TSyntaxRegexToken* t = Append(tkReference, e.Last);
  t->CaseConversion = caseConversion;
  return t;
}

TGrammarResult TRegexReplaceParserSyntax::DoLiteralText(const TRegexElement& e) {
  Append(tkLiteral, e.Last);
  return grContinue;
}

// "\\", "\$" and "$$" are escapes; a lone "\" or "$" is literal.
TGrammarResult TRegexReplaceParserSyntax::DoBackslash(const TRegexElement& e) {
  Append(e.Empty() ? tkLiteral : tkEscapedLiteral, e.Last);
  return grContinue;
}

TGrammarResult TRegexReplaceParserSyntax::DoDollar(const TRegexElement& e) {
  Append(e.Empty() ? tkLiteral : tkEscapedLiteral, e.Last);
  return grContinue;
}

TGrammarResult TRegexReplaceParserSyntax::DoControlChar(const TRegexElement& e) {
  Append(tkShorthand, e.Last);
  return grContinue;
}

TGrammarResult TRegexReplaceParserSyntax::DoGroupNumber(const TRegexElement& e) {
  Reference(e)->GroupNumber = Digits(ElementText(e));
  return grContinue;
}

// Widens the reference already at the end of the chain instead of adding a token, so Current must
// be that reference. A reference to group 1 followed by the digit 2 becomes group 12.
TGrammarResult TRegexReplaceParserSyntax::DoGroupNumberDigit(const TRegexElement& e) {
  if (e.Empty()) return grContinue;
  TSyntaxRegexToken* t = FTree->Current;
  t->GroupNumber = t->GroupNumber * 10 + (Text().At(e.First) - u'0');
  t->End = Text().Pos(e.Last);
  FLastPos = e.Last;
  return grContinue;
}

// The letter stays with the reference that follows: the last position does
// not move.
TGrammarResult TRegexReplaceParserSyntax::DoCaseConversion(const TRegexElement& e) {
  // Cleared first, so an empty element or another letter leaves no conversion pending from before.
  FPendingCase = 0;
  if (e.Empty()) return grContinue;
  switch (Text().At(e.First)) {
    case u'U': case u'u': FPendingCase = 1; break;
    case u'L': case u'l': FPendingCase = 2; break;
    case u'I': case u'i': FPendingCase = 3; break;
    case u'F': case u'f': FPendingCase = 4; break;
    default: break;
  }
  return grContinue;
}

TGrammarResult TRegexReplaceParserSyntax::DoGroupName(const TRegexElement& e) {
  Reference(e)->GroupName = ElementText(e);
  return grContinue;
}

// Both rejections come before Append, so the tree is unchanged when the text is not taken as a
// group placeholder. The case conversion comes from the parsed options, not from FPendingCase.
TGrammarResult TRegexReplaceParserSyntax::DoGroupPlaceholder(const TRegexElement& e) {
  if (!OnCheckPlaceholder) return grReject;
  TPlaceholderOptions options;
  WideString name;
  if (!TPlaceholderOptions::ParsePlaceholder(options, Text().Slice(FLastPos, e.Last), name))
    return grReject;
  // Drops the six characters of "%group" and the final "%": "%group12%" has 9 characters, so 2 are
  // kept from index 6, giving "12". Digits become a group number, other text a group name.
  const WideString reference = name.substr(6, name.size() - 7);  // "%group" reference "%"
  TSyntaxRegexToken* t = Append(tkReference, e.Last);
  t->CaseConversion = options.Case;
  if (IsDigits(reference))
    t->GroupNumber = Digits(reference);
  else
    t->GroupName = reference;
  return grContinue;
}

// Stretches the reference over its closing character and moves FLastPos along, so the next token
// starts after it.
TGrammarResult TRegexReplaceParserSyntax::DoReferenceEnd(const TRegexElement& e) {
  FTree->Current->End = Text().Pos(e.Last);
  FLastPos = e.Last;
  return grContinue;
}

// The callback decides whether the text from FLastPos on is a known placeholder; without a
// callback none is accepted.
TGrammarResult TRegexReplaceParserSyntax::DoPlaceholder(const TRegexElement& e) {
  if (!OnCheckPlaceholder || !OnCheckPlaceholder(Text().Slice(FLastPos, e.Last))) return grReject;
  Append(tkPlaceholder, e.Last);
  return grContinue;
}

// "${" or "\g<" without its closing character: the reference is read again
// as other elements.
TGrammarResult TRegexReplaceParserSyntax::DoUnterminatedReference(const TRegexElement&) {
  TSyntaxRegexToken* t = FTree->Current;
  if (!t) return grContinue;
  // The token holds byte positions while FLastPos counts units, so the start is found by stepping
  // back. For a reference that begins at unit 2 with FLastPos at 5, unit runs 5, 4, 3, 2 and the
  // text from 2 on is covered anew.
  std::size_t unit = FLastPos;
  while (unit > 0 && Text().Pos(unit) > t->Start) --unit;
  FLastPos = unit;
  // The token is only unlinked; the tree still owns it until Clear.
  FTree->Current = t->Prev;
  if (t->Prev)
    t->Prev->Next = nullptr;
  else
    FTree->First = nullptr;
  t->Prev = nullptr;
  return grContinue;
}

// The first call makes the one shared parser. Tokenize resets its reading state but not
// OnCheckPlaceholder, so a callback set here also serves later texts.
TRegexReplaceParserSyntax& ReplaceSyntax() {
  if (!GReplaceSyntax) GReplaceSyntax = std::make_unique<TRegexReplaceParserSyntax>();
  return *GReplaceSyntax;
}

}  // namespace scandroft

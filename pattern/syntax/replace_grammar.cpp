#include "pattern/syntax/replace_grammar.h"

namespace scandroft {

namespace {

bool IsDigit(char16_t C) { return C >= u'0' && C <= u'9'; }
bool IsCaseLetter(char16_t C) {
  switch (C) {
    case u'F': case u'I': case u'L': case u'U': case u'f': case u'i': case u'l': case u'u':
      return true;
    default:
      return false;
  }
}
bool IsPlainText(char16_t C) { return C != u'$' && C != u'\\'; }
bool IsPlainTextNoPercent(char16_t C) { return C != u'$' && C != u'\\' && C != u'%'; }

}  // namespace

bool TRegexReplaceParserBase::Fire(TCallback Callback, std::size_t First, std::size_t Last) {
  const TRegexElement E = Element(First, Last);
  TGrammarResult R = grContinue;
  switch (Callback) {
#define SCANDROFT_REPLACE_CASE(Name) \
  case rc##Name:                     \
    R = Do##Name(E);                 \
    break;
    SCANDROFT_REPLACE_CALLBACKS(SCANDROFT_REPLACE_CASE)
#undef SCANDROFT_REPLACE_CASE
  }
  return R != grReject;
}

std::size_t TRegexReplaceParserBase::RunOf(std::size_t I, bool (*Member)(char16_t)) const {
  std::size_t J = I;
  while (J < FText->Length() && Member(FText->At(J))) ++J;
  return J;
}

void TRegexReplaceParserBase::RunGrammar(const TRegexText& Text) {
  FText = &Text;
  struct Reset {
    const TRegexText** Ptr;
    ~Reset() { *Ptr = nullptr; }
  } ResetText{&FText};
  // Every element consumes at least one character; a position no element
  // takes is skipped.
  for (std::size_t I = 0, End = 0; I < Text.Length();) I = TopLevel(I, End) ? End : I + 1;
}

bool TRegexReplaceParserBase::TopLevel(std::size_t I, std::size_t& End) {
  const char16_t C = FText->At(I);
  if (C == u'$' && Dollar(I + 1, End)) return true;
  if (C == u'\\' && Backslash(I + 1, End)) return true;
  if (C == u'%' && FAllowPlaceholders && Percent(I + 1, End)) return true;
  const std::size_t J = RunOf(I, FAllowPlaceholders ? IsPlainTextNoPercent : IsPlainText);
  if (J > I && Fire(rcLiteralText, I, J)) return End = J, true;
  return false;
}

// A digit [DoGroupNumber] then an optional digit [DoGroupNumberDigit].
bool TRegexReplaceParserBase::Number(std::size_t I, std::size_t& End) {
  if (I >= FText->Length() || !IsDigit(FText->At(I)) || !Fire(rcGroupNumber, I, I + 1))
    return false;
  const std::size_t J = I + 1 < FText->Length() && IsDigit(FText->At(I + 1)) ? I + 2 : I + 1;
  if (!Fire(rcGroupNumberDigit, I + 1, J)) return false;
  End = J;
  return true;
}

// A name or number with its callback, then the closing character; where
// that is missing, DoUnterminatedReference and the branch fails.
bool TRegexReplaceParserBase::Reference(std::size_t I, bool (*Member)(char16_t), char16_t Close,
                                        TCallback Callback, std::size_t& End) {
  const std::size_t J = RunOf(I, Member);
  if (J == I || !Fire(Callback, I, J)) return false;
  if (J < FText->Length() && FText->At(J) == Close && Fire(rcReferenceEnd, J, J + 1))
    return End = J + 1, true;
  Fire(rcUnterminatedReference, J, J);
  return false;
}

bool TRegexReplaceParserBase::Dollar(std::size_t I, std::size_t& End) {
  const char16_t C = FText->At(I);
  if (I < FText->Length()) {
    if (C == u'$' && Fire(rcDollar, I, I + 1)) return End = I + 1, true;
    if (Number(I, End)) return true;
    if (C == u'{') {
      if (Reference(I + 1, IsDigit, u'}', rcGroupNumber, End)) return true;
      if (Reference(I + 1, IsRegexNameChar, u'}', rcGroupName, End)) return true;
    }
  }
  if (Fire(rcDollar, I, I)) return End = I, true;
  return false;
}

bool TRegexReplaceParserBase::Backslash(std::size_t I, std::size_t& End) {
  const std::size_t N = FText->Length();
  const char16_t C = FText->At(I);
  if (I < N) {
    if (C == u'\\' && Fire(rcBackslash, I, I + 1)) return End = I + 1, true;
    if (C == u'$' && Fire(rcDollar, I, I + 1)) return End = I + 1, true;
    if ((C == u'n' || C == u'r' || C == u't') && Fire(rcControlChar, I, I + 1))
      return End = I + 1, true;
  }
  // The case letter is possessive: once taken it is not given back.
  const std::size_t K = I < N && IsCaseLetter(C) ? I + 1 : I;
  if (Fire(rcCaseConversion, I, K) && Number(K, End)) return true;
  if (C == u'g' && FText->At(I + 1) == u'<' && I + 1 < N &&
      Reference(I + 2, IsAsciiNameChar, u'>', rcGroupName, End))
    return true;
  if (Fire(rcBackslash, I, I)) return End = I, true;
  return false;
}

bool TRegexReplaceParserBase::Percent(std::size_t I, std::size_t& End) {
  const std::size_t N = FText->Length();
  static constexpr std::u16string_view kGroup = u"group";
  if (FText->HasWordAt(I, kGroup)) {
    const std::size_t From = I + kGroup.size();
    const std::size_t J = RunOf(From, IsGroupPlaceholderChar);
    if (J > From && J < N && FText->At(J) == u'%' && Fire(rcGroupPlaceholder, J, J + 1))
      return End = J + 1, true;
  }
  std::size_t J = RunOf(I, IsPlaceholderChar);
  if (J > I && J < N && FText->At(J) == u'%' && Fire(rcPlaceholder, J, J + 1))
    return End = J + 1, true;
  J = RunOf(I, IsPlainTextNoPercent);
  if (Fire(rcLiteralText, I, J)) return End = J, true;
  return false;
}

}  // namespace scandroft

/*
 * Walks a replacement text from left to right and tries the readings of "$", "\" and, where
 * allowed, "%" in a fixed order, then a plain run. A reading reports its parts while it is still
 * being tried, so callbacks may already have fired for a branch that then fails, and the receiver
 * has to cope with that. A callback that returns grReject sends the walk on to the next reading.
 * The end a helper hands back counts only when it returns true.
 */
#include "pattern/syntax/replace_grammar.h"

namespace scandroft {

namespace {

bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }
bool IsCaseLetter(char16_t c) {
  switch (c) {
    case u'F': case u'I': case u'L': case u'U': case u'f': case u'i': case u'l': case u'u':
      return true;
    default:
      return false;
  }
}
bool IsPlainText(char16_t c) { return c != u'$' && c != u'\\'; }
bool IsPlainTextNoPercent(char16_t c) { return c != u'$' && c != u'\\' && c != u'%'; }

}  // namespace

bool TRegexReplaceParserBase::Fire(TCallback callback, std::size_t first, std::size_t last) {
  const TRegexElement E = Element(first, last);
  TGrammarResult R = grContinue;
  switch (callback) {
#define SCANDROFT_REPLACE_CASE(Name) \
  case rc##Name:                     \
    R = Do##Name(E);                 \
    break;
    SCANDROFT_REPLACE_CALLBACKS(SCANDROFT_REPLACE_CASE)
#undef SCANDROFT_REPLACE_CASE
  }
  return R != grReject;
}

// IsPlainText accepts the 0 that At gives past the end, so without the length test such a run
// would never stop.
std::size_t TRegexReplaceParserBase::RunOf(std::size_t i, bool (*member)(char16_t)) const {
  std::size_t j = i;
  while (j < FText->Length() && member(FText->At(j))) ++j;
  return j;
}

void TRegexReplaceParserBase::RunGrammar(const TRegexText& text) {
  FText = &text;
  // Clears FText even when a callback raises; Text() and Element() work only while the walk is
  // running.
  struct Reset {
    const TRegexText** Ptr;
    ~Reset() { *Ptr = nullptr; }
  } resetText{&FText};
  // Every element consumes at least one character; a position no element
  // takes is skipped.
  for (std::size_t i = 0, end = 0; i < text.Length();) i = TopLevel(i, end) ? end : i + 1;
}

bool TRegexReplaceParserBase::TopLevel(std::size_t i, std::size_t& end) {
  const char16_t c = FText->At(i);
  if (c == u'$' && Dollar(i + 1, end)) return true;
  if (c == u'\\' && Backslash(i + 1, end)) return true;
  if (c == u'%' && FAllowPlaceholders && Percent(i + 1, end)) return true;
  // With placeholders off, "%" is an ordinary character; with them on, the run stops before it so
  // that Percent gets its turn.
  const std::size_t j = RunOf(i, FAllowPlaceholders ? IsPlainTextNoPercent : IsPlainText);
  if (j > i && Fire(rcLiteralText, i, j)) return end = j, true;
  return false;
}

// A digit [DoGroupNumber] then an optional digit [DoGroupNumberDigit].
bool TRegexReplaceParserBase::Number(std::size_t i, std::size_t& end) {
  if (i >= FText->Length() || !IsDigit(FText->At(i)) || !Fire(rcGroupNumber, i, i + 1))
    return false;
  const std::size_t j = i + 1 < FText->Length() && IsDigit(FText->At(i + 1)) ? i + 2 : i + 1;
  // Fires without a second digit too, with an empty element, which tells the receiver that the
  // number is complete: "$1x" reports "1" and then nothing at "x".
  if (!Fire(rcGroupNumberDigit, i + 1, j)) return false;
  end = j;
  return true;
}

// A name or number with its callback, then the closing character; where
// that is missing, DoUnterminatedReference and the branch fails.
bool TRegexReplaceParserBase::Reference(std::size_t i, bool (*member)(char16_t), char16_t close,
                                        TCallback callback, std::size_t& end) {
  const std::size_t j = RunOf(i, member);
  if (j == i || !Fire(callback, i, j)) return false;
  if (j < FText->Length() && FText->At(j) == close && Fire(rcReferenceEnd, j, j + 1))
    return end = j + 1, true;
  Fire(rcUnterminatedReference, j, j);
  return false;
}

bool TRegexReplaceParserBase::Dollar(std::size_t i, std::size_t& end) {
  const char16_t c = FText->At(i);
  if (i < FText->Length()) {
    if (c == u'$' && Fire(rcDollar, i, i + 1)) return end = i + 1, true;
    if (Number(i, end)) return true;
    if (c == u'{') {
      // Digits are tried first. In "${1st}" the number 1 is reported, the "}" is missing at "s",
      // and the same place is then tried as a name.
      if (Reference(i + 1, IsDigit, u'}', rcGroupNumber, end)) return true;
      if (Reference(i + 1, IsRegexNameChar, u'}', rcGroupName, end)) return true;
    }
  }
  // A "$" that starts nothing. The element is empty, yet the walk moves on, because i already lies
  // one past the "$".
  if (Fire(rcDollar, i, i)) return end = i, true;
  return false;
}

bool TRegexReplaceParserBase::Backslash(std::size_t i, std::size_t& end) {
  const std::size_t n = FText->Length();
  const char16_t c = FText->At(i);
  if (i < n) {
    if (c == u'\\' && Fire(rcBackslash, i, i + 1)) return end = i + 1, true;
    if (c == u'$' && Fire(rcDollar, i, i + 1)) return end = i + 1, true;
    if ((c == u'n' || c == u'r' || c == u't') && Fire(rcControlChar, i, i + 1))
      return end = i + 1, true;
  }
  // The case letter is possessive: once taken it is not given back.
  const std::size_t k = i < n && IsCaseLetter(c) ? i + 1 : i;
  // "\1" reports an empty conversion and then the number; "\U1" reports "U" first. If no digit
  // follows, the letter has been reported all the same, and the fallback below starts again at i.
  if (Fire(rcCaseConversion, i, k) && Number(k, end)) return true;
  if (c == u'g' && FText->At(i + 1) == u'<' && i + 1 < n &&
      Reference(i + 2, IsAsciiNameChar, u'>', rcGroupName, end))
    return true;
  if (Fire(rcBackslash, i, i)) return end = i, true;
  return false;
}

bool TRegexReplaceParserBase::Percent(std::size_t i, std::size_t& end) {
  const std::size_t n = FText->Length();
  static constexpr std::u16string_view kGroup = u"group";
  if (FText->HasWordAt(i, kGroup)) {
    const std::size_t from = i + kGroup.size();
    const std::size_t j = RunOf(from, IsGroupPlaceholderChar);
    // The element is just the closing "%"; the receiver finds the start of the placeholder from
    // the end of the previous element.
    if (j > from && j < n && FText->At(j) == u'%' && Fire(rcGroupPlaceholder, j, j + 1))
      return end = j + 1, true;
  }
  std::size_t j = RunOf(i, IsPlaceholderChar);
  if (j > i && j < n && FText->At(j) == u'%' && Fire(rcPlaceholder, j, j + 1))
    return end = j + 1, true;
  // The run is empty when another "%" follows directly; end is then i, and that "%" is read as a
  // possible start of its own.
  j = RunOf(i, IsPlainTextNoPercent);
  if (Fire(rcLiteralText, i, j)) return end = j, true;
  return false;
}

}  // namespace scandroft

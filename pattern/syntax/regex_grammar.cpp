/*
 * Recognises the syntax elements of a regex in one left-to-right pass and builds no tree.
 * RunGrammar calls TopLevel at a position, TopLevel picks a helper by the character there, and the
 * helpers report through Fire, which turns a callback id into the matching virtual Do method. A
 * helper returns true with end set to where scanning resumes, or false so that its caller tries
 * the next alternative, down to a plain literal. Rejection does not undo callbacks that have
 * already fired, so a subclass may see parts of a construct that is then read another way.
 */
#include "pattern/syntax/regex_grammar.h"

#include "pattern/syntax/unicode_categories.h"

namespace scandroft {

namespace {

bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }
bool IsHexDigit(char16_t c) {
  return IsDigit(c) || (c >= u'A' && c <= u'F') || (c >= u'a' && c <= u'f');
}
bool IsOctal(char16_t c) { return c >= u'0' && c <= u'7'; }
bool IsAsciiLetter(char16_t c) { return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z'); }
// Takes any lowercase letter, not just known modes, so "(?z)" still reaches DoModeModifiers, which
// has to judge the letters itself.
bool IsModeLetter(char16_t c) { return c == u'-' || (c >= u'a' && c <= u'z'); }
bool IsNotCloseBracket(char16_t c) { return c != u')'; }

}  // namespace

bool IsRegexNameChar(char16_t c) {
  // Bits 0 to 4 are the letter categories, 8 to 10 the number categories and 11 is Pc; bits 5 to
  // 7, the marks, are left out, so a combining mark ends a name.
  return (RegexCategoryBit(c) & 0xF1Fu) != 0;
}
bool IsAsciiNameChar(char16_t c) { return IsAsciiLetter(c) || IsDigit(c) || c == u'_'; }
bool IsPropertyNameChar(char16_t c) {
  return c == u' ' || c == u'&' || c == u'-' || c == u'_' || IsAsciiLetter(c);
}
bool IsGroupPlaceholderChar(char16_t c) { return IsDigit(c) || c == u':' || IsAsciiLetter(c); }
bool IsPlaceholderChar(char16_t c) {
  return c == u'-' || c == u'/' || IsDigit(c) || c == u':' || c == u'<' || c == u'>' ||
         IsAsciiLetter(c) || c == u'\\' || c == u'_';
}

TRegexElement TRegexParserBase::Element(std::size_t first, std::size_t last) const {
  return TRegexElement{first, last, FText->Pos(first), FText->Pos(last)};
}

// Any result other than grReject counts as acceptance. The element carries both code-unit and byte
// positions, so callbacks need no conversion of their own.
bool TRegexParserBase::Fire(TCallback callback, std::size_t first, std::size_t last) {
  const TRegexElement E = Element(first, last);
  TGrammarResult R = grContinue;
  switch (callback) {
#define SCANDROFT_CALLBACK_CASE(Name) \
  case cb##Name:                      \
    R = Do##Name(E);                  \
    break;
    SCANDROFT_REGEX_CALLBACKS(SCANDROFT_CALLBACK_CASE)
#undef SCANDROFT_CALLBACK_CASE
  }
  return R != grReject;
}

// A token repeated 0 to 1 times (not possessive) with a callback: it fires
// over the character when present; when rejected there, once more empty.
bool TRegexParserBase::Optional(bool present, TCallback callback, std::size_t at,
                                std::size_t& end) {
  if (present && Fire(callback, at, at + 1)) {
    end = at + 1;
    return true;
  }
  if (Fire(callback, at, at)) {
    end = at;
    return true;
  }
  return false;
}

// Returns the end of the longest run of member characters from i, at most max long; a result equal
// to i means that none matched.
std::size_t TRegexParserBase::RunOf(std::size_t i, bool (*member)(char16_t),
                                    std::size_t max) const {
  std::size_t j = i;
  while (j < FText->Length() && j - i < max && member(FText->At(j))) ++j;
  return j;
}

void TRegexParserBase::RunGrammar(const TRegexText& text) {
  FText = &text;
  FConditionName = FPropertyName = TRegexElement{};
  // FText points at the caller's text only during the run; the destructor clears it even when a
  // callback throws.
  struct Reset {
    const TRegexText** Ptr;
    ~Reset() { *Ptr = nullptr; }
  } resetText{&FText};
  const std::size_t n = text.Length();
  std::size_t start = 0;
  bool afterNonEmpty = false;  // the previous element was not empty
  for (;;) {
    std::size_t s = start, end = 0;
    bool found = false;
    for (;;) {
      // For "a" the first pass accepts the literal [0, 1). The second starts at 1 and fires the
      // empty literal [1, 1), which is then discounted, and the run ends. An empty text fires just
      // that one empty literal.
      bool ok = TopLevel(s, end);
      // An empty element right after a non-empty one does not count (the
      // callbacks have fired all the same, as the end of the text shows).
      if (ok && afterNonEmpty && end == s) ok = false;
      afterNonEmpty = false;
      if (ok) {
        found = true;
        break;
      }
      if (s >= n) break;
      // Every alternative here was rejected, the literal included, so this character is skipped
      // and the search goes on behind it.
      ++s;
    }
    if (!found) return;
    if (end != s) {
      start = end;
      afterNonEmpty = true;
    } else {
      if (end >= n) return;
      start = s + 1;
    }
  }
}

// A case that fails breaks out of the switch and the character is offered as a literal: "{x" gives
// the literals "{" and "x".
bool TRegexParserBase::TopLevel(std::size_t i, std::size_t& end) {
  const std::size_t n = FText->Length();
  const char16_t c = FText->At(i);
  if (i < n) {
    switch (c) {
      case u'.':
        if (Fire(cbDot, i, i + 1)) return end = i + 1, true;
        break;
      case u'^':
        if (Fire(cbCaret, i, i + 1)) return end = i + 1, true;
        break;
      case u'$':
        if (Fire(cbDollar, i, i + 1)) return end = i + 1, true;
        break;
      case u'\\':
        if (Escape(i + 1, end)) return true;
        break;
      case u'|':
        if (Fire(cbAlternation, i, i + 1)) return end = i + 1, true;
        break;
      case u'?':
        if (Fire(cbQuestionMark, i, i + 1) && QuantifierSuffix(i + 1, end)) return true;
        break;
      case u'*':
        if (Fire(cbStar, i, i + 1) && QuantifierSuffix(i + 1, end)) return true;
        break;
      case u'+':
        if (Fire(cbPlus, i, i + 1) && QuantifierSuffix(i + 1, end)) return true;
        break;
      case u'{':
        if (Interval(i, end)) return true;
        break;
      case u'[':
        if (Fire(cbClassOpen, i, i + 1) && Class(i + 1, end)) return true;
        break;
      case u'(':
        if (Group(i + 1, end)) return true;
        break;
      case u')':
        if (Fire(cbGroupClose, i, i + 1)) return end = i + 1, true;
        break;
      case u'%':
        if (FAllowPlaceholders && Placeholder(i + 1, end)) return true;
        break;
      default:
        break;
    }
  }
  // At the end of the text the literal is empty, which is how subclasses learn that the text is
  // over.
  const std::size_t last = i < n ? i + 1 : i;
  if (Fire(cbLiteral, i, last)) return end = last, true;
  return false;
}

// Cannot fail: without an accepted suffix the quantifier ends at i, and a rejected "?" or "+" is
// read next as an element of its own.
bool TRegexParserBase::QuantifierSuffix(std::size_t i, std::size_t& end) {
  const char16_t c = FText->At(i);
  if (i < FText->Length()) {
    if (c == u'?' && Fire(cbLazy, i, i + 1)) return end = i + 1, true;
    if (c == u'+' && Fire(cbPossessive, i, i + 1)) return end = i + 1, true;
  }
  end = i;
  return true;
}

bool TRegexParserBase::Interval(std::size_t i, std::size_t& end) {
  // Every digit belongs to the count: one too big for a count is refused
  // by the interval's callback, never read as literal text.
  constexpr std::size_t kAllDigits = std::size_t(-1);
  std::size_t j = RunOf(i + 1, IsDigit, kAllDigits);
  // At least one digit must follow the brace, so "{,5}" is not an interval, while "{2}", "{2,}"
  // and "{2,5}" are. The callback gets the whole text with its braces.
  if (j == i + 1) return false;
  if (FText->At(j) == u',' && j < FText->Length()) ++j;
  j = RunOf(j, IsDigit, kAllDigits);
  if (j >= FText->Length() || FText->At(j) != u'}') return false;
  if (!Fire(cbInterval, i, j + 1)) return false;
  return QuantifierSuffix(j + 1, end);
}

// Needs exactly count digits. For "\x4g" only one is found, so DoUnknownToken fires empty before
// the "4"; if that is accepted, scanning resumes there and "4" and "g" become literals.
bool TRegexParserBase::HexDigits(std::size_t i, int count, TCallback callback,
                                 std::size_t& end) {
  const std::size_t j = RunOf(i, IsHexDigit, std::size_t(count));
  if (j == i + std::size_t(count) && Fire(callback, i, j)) return end = j, true;
  if (Invalid(i)) return end = i, true;
  return false;
}

// "0" then [0-3]? then [0-7]{1,2}, with backtracking: one to three octal
// digits after the zero, three only when the first is at most 3.
bool TRegexParserBase::Octal(std::size_t i, TCallback callback, std::size_t& end) {
  if (FText->At(i) != u'0' || i >= FText->Length()) return false;
  const std::size_t run = RunOf(i + 1, IsOctal, 3) - (i + 1);
  if (run == 0) return false;
  // With three digits the first may be at most 3, which keeps the value within 0377, or 255. So
  // "\0377" is one element, but "\0477" gives "047" and then the literal "7".
  const bool small = FText->At(i + 1) <= u'3';
  // Longest first; the matcher gives back one digit at a time on rejection.
  for (std::size_t k = std::min<std::size_t>(run, small ? 3 : 2); k >= 1; --k)
    if (Fire(callback, i, i + 1 + k)) return end = i + 1 + k, true;
  return false;
}

// Here i is the position after the backslash, so the elements reported do not include it.
bool TRegexParserBase::Escape(std::size_t i, std::size_t& end) {
  const std::size_t n = FText->Length();
  const char16_t c = FText->At(i);
  if (i < n) {
    if (c >= u'1' && c <= u'9' && Fire(cbBackreference, i, i + 1)) {
      // The second callback always follows an accepted first one: "\12" fires over "1" and then
      // "2", "\1a" over "1" and then an empty element. If the second is rejected, the first digit
      // ends up in DoEscape.
      const std::size_t j = IsDigit(FText->At(i + 1)) && i + 1 < n ? i + 2 : i + 1;
      if (Fire(cbBackreferenceDigit, i + 1, j)) return end = j, true;
    }
    if (Octal(i, cbOctalChar, end)) return true;
    if (c == u'x' && HexDigits(i + 1, 2, cbHexChar, end)) return true;
    if (c == u'u' && HexDigits(i + 1, 4, cbHexChar, end)) return true;
    if (c == u'p' && Property(i + 1, false, false, end)) return true;
    if (c == u'P' && Property(i + 1, true, false, end)) return true;
    if (c == u'k') {
      const char16_t open = FText->At(i + 1);
      if (i + 1 < n && (open == u'<' || open == u'\'') &&
          NameReference(i + 2, open == u'<' ? u'>' : u'\'', false, cbNamedBackreference, end))
        return true;
      if (Invalid(i + 1)) return end = i + 1, true;
    }
  }
  // A backslash that ends the text gives an empty DoEscape.
  const std::size_t last = i < n ? i + 1 : i;
  if (Fire(cbEscape, i, last)) return end = last, true;
  return false;
}

// A name (one or more name characters) with its callback, then the closing
// character [DoNameEnd]; Invalid where either is missing.
bool TRegexParserBase::NameReference(std::size_t i, char16_t close, bool ascii,
                                     TCallback callback, std::size_t& end) {
  const std::size_t j = RunOf(i, ascii ? IsAsciiNameChar : IsRegexNameChar);
  // The name is reported before the closing character is checked, so "<ab" without its ">" fires
  // the name callback first and DoUnknownToken after it.
  if (j > i && Fire(callback, i, j)) {
    if (j < FText->Length() && FText->At(j) == close && Fire(cbNameEnd, j, j + 1))
      return end = j + 1, true;
    if (Invalid(j)) return end = j, true;
  }
  if (Invalid(i)) return end = i, true;
  return false;
}

// Reads "{Name}" or a short form of one or two letters, starting after the "p" or "P".
bool TRegexParserBase::Property(std::size_t i, bool negated, bool inClass, std::size_t& end) {
  const TCallback callback = negated ? (inClass ? cbClassNotProperty : cbNotProperty)
                                     : (inClass ? cbClassProperty : cbProperty);
  const std::size_t n = FText->Length();
  const char16_t c = FText->At(i);
  if (i < n && c == u'{') {
    const std::size_t j = RunOf(i + 1, IsPropertyNameChar);
    bool done = false;
    if (j > i + 1) {
      // Must be set before Fire: the callback's own element is only the "}", and the name is read
      // through PropertyName().
      FPropertyName = Element(i + 1, j);
      if (j < n && FText->At(j) == u'}' && Fire(callback, j, j + 1)) {
        end = j + 1;
        return true;
      }
      if (Invalid(j)) end = j, done = true;
    }
    if (!done && Invalid(i + 1)) end = i + 1, done = true;
    if (done) return true;
  }
  if (i < n) {
    // Each entry is a category letter followed by the second letters it may take. The first letter
    // matches in either case, the second only as listed.
    static constexpr std::u16string_view kSeconds[] = {
        u"L&lmotu", u"Mcen", u"Zlps", u"Sckmo", u"Ndlo", u"Pcdefios", u"Ccfno"};
    const char16_t upper = (c >= u'a' && c <= u'z') ? char16_t(c - 32) : c;
    for (std::u16string_view set : kSeconds) {
      if (set[0] != upper) continue;
      // The two-letter form is tried first: "\pLu" gives "Lu", and only "L" if that is rejected.
      // In "\pLx" the "x" is not listed, so "L" is the property and "x" a literal.
      const char16_t second = FText->At(i + 1);
      if (i + 1 < n && set.substr(1).find(second) != std::u16string_view::npos) {
        FPropertyName = Element(i, i + 2);
        if (Fire(callback, i, i + 2)) return end = i + 2, true;
      }
      FPropertyName = Element(i, i + 1);
      if (Fire(callback, i, i + 1)) return end = i + 1, true;
      break;
    }
  }
  if (Invalid(i)) return end = i, true;
  return false;
}

bool TRegexParserBase::Class(std::size_t i, std::size_t& end) {
  const std::size_t n = FText->Length();
  std::size_t j = 0;
  // DoClassNegate fires for every class, with an empty element when there is no "^", so a subclass
  // must test E.Empty().
  if (!Optional(i < n && FText->At(i) == u'^', cbClassNegate, i, j)) return false;
  const char16_t first = FText->At(j);
  // A "]" or "-" in first place is literal: "[^]a]" reports "^", "]", "a" and then the closing
  // "]". For other classes an empty DoClassLiteral fires here.
  if (!Optional(j < n && (first == u'-' || first == u']'), cbClassLiteral, j, j)) return false;
  // The loop is possessive: an item that fails ends it for good.
  for (std::size_t next = 0; j < n && ClassItem(j, next);) j = next;
  // If the text ends before the "]", DoClassClose fires with an empty element.
  return Optional(j < n && FText->At(j) == u']', cbClassClose, j, end);
}

bool TRegexParserBase::ClassItem(std::size_t i, std::size_t& end) {
  const std::size_t n = FText->Length();
  const char16_t c = FText->At(i);
  if (c == u'\\') {
    const std::size_t k = i + 1;
    const char16_t d = FText->At(k);
    if (k < n) {
      if (d == u'p' && Property(k + 1, false, true, end)) return true;
      if (d == u'P' && Property(k + 1, true, true, end)) return true;
      if (d == u'x' && HexDigits(k + 1, 2, cbClassHexChar, end)) return true;
      if (d == u'u' && HexDigits(k + 1, 4, cbClassHexChar, end)) return true;
      if (Octal(k, cbClassOctalChar, end)) return true;
    }
    const std::size_t last = k < n ? k + 1 : k;
    if (Fire(cbClassEscape, k, last)) return end = last, true;
    return false;
  }
  // Only the hyphen is reported. "a-z" comes as literal, range, literal, and the subclass has to
  // join the two ends.
  if (c == u'-') {
    if (Fire(cbClassRange, i, i + 1)) return end = i + 1, true;
    return false;
  }
  if (c != u']' && Fire(cbClassLiteral, i, i + 1)) return end = i + 1, true;
  return false;
}

bool TRegexParserBase::Group(std::size_t i, std::size_t& end) {
  if (i < FText->Length() && FText->At(i) == u'?' && GroupQuestion(i + 1, end)) return true;
  // The element is empty and lies after the "(". When GroupQuestion has failed, the "?" is still
  // unread and becomes the next element.
  if (Fire(cbGroupOpen, i, i)) return end = i, true;
  return false;
}

bool TRegexParserBase::GroupQuestion(std::size_t k, std::size_t& end) {
  const std::size_t n = FText->Length();
  // Past the end this yields 0xFFFF, which equals none of the characters tested below, so
  // look-ahead needs no bound checks.
  auto at = [&](std::size_t i) { return i < n ? FText->At(i) : char16_t(0xFFFF); };
  const char16_t c = at(k);
  auto single = [&](TCallback callback) {
    if (Fire(callback, k, k + 1)) return end = k + 1, true;
    return false;
  };
  switch (c) {
    case u':':
      if (single(cbNonCapturingGroup)) return true;
      break;
    case u'=':
      if (single(cbLookahead)) return true;
      break;
    case u'!':
      if (single(cbNegativeLookahead)) return true;
      break;
    case u'>':
      if (single(cbAtomicGroup)) return true;
      break;
    case u'<':
      if (at(k + 1) == u'=' && Fire(cbLookbehind, k + 1, k + 2)) return end = k + 2, true;
      if (at(k + 1) == u'!' && Fire(cbNegativeLookbehind, k + 1, k + 2)) return end = k + 2, true;
      if (NameReference(k + 1, u'>', false, cbNamedGroup, end)) return true;
      break;
    case u'\'':
      if (NameReference(k + 1, u'\'', false, cbNamedGroup, end)) return true;
      break;
    case u'P':
      if (at(k + 1) == u'<' && NameReference(k + 2, u'>', true, cbPythonNamedGroup, end))
        return true;
      // The ")" is the closing character of the name here, so it fires DoNameEnd and no
      // DoGroupClose follows.
      if (at(k + 1) == u'=' && NameReference(k + 2, u')', true, cbNamedBackreference, end))
        return true;
      if (Invalid(k + 1)) return end = k + 1, true;
      break;
    case u'#': {
      const std::size_t j = RunOf(k + 1, IsNotCloseBracket);
      // The callback covers only the closing ")", or nothing when the comment runs to the end of
      // the text.
      const std::size_t last = j < n ? j + 1 : j;
      if (Fire(cbComment, j, last)) return end = last, true;
      break;
    }
    case u'(': {
      const std::size_t j = RunOf(k + 1, IsRegexNameChar);
      if (j > k + 1 && at(j) == u')') {
        // Digits are name characters too, so "(?(1)" and "(?(name)" both arrive here, and the
        // callback reads the reference through ConditionName().
        FConditionName = Element(k + 1, j);
        if (Fire(cbConditionalGroup, j, j + 1)) return end = j + 1, true;
      }
      // Looks past an optional "<" to find "=" or "!". The end stays at k, so the inner "(" is
      // then parsed as an ordinary lookaround group.
      const std::size_t l = at(k + 2) == u'<' ? k + 3 : k + 2;
      if (at(k + 1) == u'?' && (at(l) == u'=' || at(l) == u'!') &&
          Fire(cbConditionalLookaround, k, k))
        return end = k, true;
      break;
    }
    default:
      break;
  }
  const std::size_t j = RunOf(k, IsModeLetter);
  // The element is only the ":" or ")"; the letters lie just before it, from k to j, and the
  // callback has to read them back from the text.
  if (j > k && at(j) == u':' && Fire(cbModeGroup, j, j + 1)) return end = j + 1, true;
  if (j > k && at(j) == u')' && Fire(cbModeModifiers, j, j + 1)) return end = j + 1, true;
  if (Invalid(k)) return end = k, true;
  return false;
}

// Starts after the "%". A name and a closing "%" are both required, so the sign in "100%" stays a
// literal.
bool TRegexParserBase::Placeholder(std::size_t i, std::size_t& end) {
  const std::size_t n = FText->Length();
  static constexpr std::u16string_view kGroup = u"group";
  if (FText->HasWordAt(i, kGroup)) {
    const std::size_t from = i + kGroup.size();
    const std::size_t j = RunOf(from, IsGroupPlaceholderChar);
    // Only the closing "%" is reported, not the name before it. If this is rejected, the whole
    // word including "group" is tried as a general placeholder.
    if (j > from && FText->At(j) == u'%' && j < n && Fire(cbGroupPlaceholder, j, j + 1))
      return end = j + 1, true;
  }
  const std::size_t j = RunOf(i, IsPlaceholderChar);
  if (j > i && j < n && FText->At(j) == u'%' && Fire(cbPlaceholder, j, j + 1))
    return end = j + 1, true;
  return false;
}

}  // namespace scandroft

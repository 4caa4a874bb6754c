// The compiler's handling of each syntax element.
#include <climits>

#include "pattern/engine/pattern_char.h"
#include "pattern/engine/placeholder.h"
#include "pattern/syntax/regex_messages.h"
#include "pattern/syntax/regex_parser.h"

namespace scandroft {

namespace {

using namespace regex_messages;

const char* const kUnknownTokenBare = "Unknown regex token.  Use backslashes to escape metacharacters";
const char* const kQuantifier = "The quantifier %s can only be used after a token that can be repeated";
const char* const kNumberTooBig = "number too big";
const char* const kUnclosedClass = "The character class %s does not have a closing bracket";
const char* const kStrayClose =
    "Closing round bracket found without a corresponding opening round bracket";
const char* const kUndefinedGroup = "Backreference to undefined capturing group %s";
const char* const kUndefinedCondition = "Conditional references undefined capturing group %s";
const char* const kBadProperty = "%s is not a valid Unicode property";


// Decides whether a group reference is looked up by number or by name. Only ASCII digits count,
// and an empty string is not a number.
bool IsWholeNumber(const WideString& s) {
  if (s.empty()) return false;
  for (char16_t c : s)
    if (c < u'0' || c > u'9') return false;
  return true;
}

// Expects digits only, as IsWholeNumber checks. The sum is 64 bits wide and tested after each
// digit, so it stops growing before it could overflow, however long the text is.
std::int32_t ToInt32(const WideString& s) {  // INT32_MAX when it does not fit
  std::int64_t v = 0;
  for (char16_t c : s) {
    v = v * 10 + (c - u'0');
    if (v > INT32_MAX) return INT32_MAX;
  }
  return std::int32_t(v);
}

// Expects hex digits only. OR with 0x20 turns a capital into its small letter, so "4A" gives 4 *
// 16 + (0x61 - 0x61 + 10) = 74.
std::uint32_t HexValue(const WideString& s) {
  std::uint32_t v = 0;
  for (char16_t c : s)
    v = v * 16 + (c <= u'9' ? c - u'0' : (c | 0x20) - u'a' + 10);
  return v;
}

std::uint32_t OctalValue(const WideString& s) {
  std::uint32_t v = 0;
  for (char16_t c : s) v = v * 8 + (c - u'0');
  return v;
}

// Accepts null. Sets marked Shared must outlive the class that uses them, which matters because
// DoClassEscape passes WhiteSpaceChars itself and not a copy.
void FreeClass(TPatternChar* set) {
  if (set && !set->Shared) delete set;
}

// A token for character c: NUL is a one-character class, since a literal
// character token cannot hold it.
bool IsSurrogate(char32_t c) { return c >= 0xD800 && c <= 0xDFFF; }

TPatternToken* CharToken(char32_t c, bool caseInsensitive) {
  // A character above U+FFFF is one class token, so that a repeat or a
  // group end never splits its surrogate pair.
  if (c > 0xFFFF) {
    TPatternChar* set = TPatternChar::CreateCodePointRange(c, c);
    if (caseInsensitive) {
      // The class token is created without a case flag, so folding has to be done on the set here.
      // A literal token gets the flag instead.
      TPatternChar* folded = TPatternChar::CaseFold(*set);
      delete set;
      set = folded;
    }
    return TPatternToken::CreateCharClass(set, false);
  }
  if (c == 0) return TPatternToken::CreateCharClass(TPatternChar::CreateChar(0), false);
  // A lone surrogate is a class too: it matches a lone unit of malformed
  // data, never half of a pair, and joins no literal text.
  if (IsSurrogate(c)) return TPatternToken::CreateCharClass(TPatternChar::CreateChar(WideChar(c)), false);
  return TPatternToken::CreateLiteralChar(c, false, caseInsensitive);
}

// Bounds a complemented category mask: ~ alone would also set the two bits above the 30 used here.
// The negated escapes follow the same rule, as 0x3FFFFEFF is 0x100 complemented within this mask.
constexpr std::uint32_t kAllCategories = 0x3FFFFFFF;

}  // namespace

// ---- Literals, escapes and anchors ----

char32_t TRegexParser::CodePointAt(std::size_t i) {
  const char16_t c = Text().At(i);
  // This unit was already consumed as the second half of a pair. Callers read 0 as "nothing to
  // add", and look at the text itself to tell this from a real NUL.
  if (i == FLowHalfAt) return 0;
  if (c < 0xD800 || c > 0xDBFF || i + 1 >= Text().Length()) return c;
  const char16_t d = Text().At(i + 1);
  if (d < 0xDC00 || d > 0xDFFF) return c;
  // The grammar still delivers the low half as an element of its own, so its position is kept for
  // the test above. For the units D83D DE00 the result is 0x10000 + (0x3D << 10) + 0x200 =
  // 0x1F600.
  FLowHalfAt = i + 1;
  return 0x10000 + ((char32_t(c) - 0xD800) << 10) + (d - 0xDC00);
}

// Reads a hex escape and joins a surrogate pair written as two escapes. The first escape returns
// the whole character; when the second one arrives it returns kTakenEscape, and the callers then
// add nothing.
char32_t TRegexParser::EscapedCodePoint(const TRegexElement& e) {
  if (e.First == FLowEscapeAt) return kTakenEscape;
  const char32_t c = HexValue(ElementText(e));
  if (c < 0xD800 || c > 0xDBFF) return c;
  // "\\u" and four digits right after: a low surrogate makes one
  // character with this high one.
  const std::size_t at = e.Last;
  // e.Last is one past the element, so the next escape needs six more units: the backslash, the
  // "u" and four digits. If they are not there, the high surrogate stands alone.
  if (at + 6 > Text().Length() || Text().At(at) != u'\\' || Text().At(at + 1) != u'u') return c;
  char32_t d = 0;
  for (std::size_t k = at + 2; k < at + 6; ++k) {
    const char16_t h = Text().At(k);
    const int v = h >= u'0' && h <= u'9' ? h - u'0' : (h | 0x20) >= u'a' && (h | 0x20) <= u'f' ? (h | 0x20) - u'a' + 10 : -1;
    if (v < 0) return c;
    d = d * 16 + char32_t(v);
  }
  if (d < 0xDC00 || d > 0xDFFF) return c;
  // Points at the first digit of the second escape, past the backslash and "u", because that is
  // where its element will begin.
  FLowEscapeAt = at + 2;
  return 0x10000 + ((c - 0xD800) << 10) + (d - 0xDC00);
}

TGrammarResult TRegexParser::DoLiteral(const TRegexElement& e) {
  if (e.Empty()) return Accept(e);
  const char32_t c = CodePointAt(e.First);
  // A spare token can be remade only as a plain literal, so this test leaves out the characters
  // that CharToken turns into classes: NUL, surrogates and those above U+FFFF. If c is 0 but the
  // text is not, the unit is a low half already used and no token is added.
  if (c && c <= 0xFFFF && !IsSurrogate(c) && !FSpareChars.empty()) {
    TPatternToken* t = FSpareChars.back();
    FSpareChars.pop_back();
    AddToken(TPatternToken::RemakeLiteralChar(t, WideChar(c), false, CurrentOptions().CaseInsensitive));
  } else if (c) {
    AddToken(CharToken(c, CurrentOptions().CaseInsensitive));
  }
  else if (Text().At(e.First) == 0) AddToken(CharToken(0, false));
  return Accept(e);
}

// Without DotAll the dot is the negated class of line break characters, so it matches any
// character but those.
TGrammarResult TRegexParser::DoDot(const TRegexElement& e) {
  AddToken(CurrentOptions().DotAll ? TPatternToken::CreateAnyChar()
                                   : TPatternToken::CreateCharClass(LineBreakChars, true));
  return Accept(e);
}

TGrammarResult TRegexParser::DoCaret(const TRegexElement& e) {
  AddToken(CurrentOptions().MultiLine ? TPatternToken::CreateLineStart()
                                      : TPatternToken::CreateTextAnchor(true));
  return Accept(e);
}

// Outside MultiLine this creates the same token as \Z, not the one for \z.
TGrammarResult TRegexParser::DoDollar(const TRegexElement& e) {
  AddToken(CurrentOptions().MultiLine ? TPatternToken::CreateLineEnd()
                                      : TPatternToken::CreateTextEnd());
  return Accept(e);
}

// Maps the character after a backslash to a new token outside a class. Null means a letter with no
// meaning here; any other character that is not an ASCII letter stands for itself, with case
// respected.
TPatternToken* TRegexParser::EscapeToken(char16_t c, bool& known) {
  known = true;
  switch (c) {
    case u'A': return TPatternToken::CreateTextAnchor(true);
    case u'B': return TPatternToken::CreateNotWordBoundary();
    case u'D': return TPatternToken::CreateCategorySet(0x3FFFFEFF);
    case u'G': return TPatternToken::CreateMatchStart();
    case u'S': return TPatternToken::CreateCharClass(WhiteSpaceChars, true);
    case u'W': return TPatternToken::CreateCategorySet(0x3FFFF0E0);
    case u'X': return TPatternToken::CreateCombiningSequence();
    case u'Z': return TPatternToken::CreateTextEnd();
    case u'a': return CharToken(0x07, false);
    // A word boundary here, but inside a class DoClassEscape reads the same letter as the
    // character 0x08.
    case u'b': return TPatternToken::CreateWordBoundary();
    case u'd': return TPatternToken::CreateCategorySet(0x100);
    case u'e': return CharToken(0x1B, false);
    case u'f': return CharToken(0x0C, false);
    case u'n': return CharToken(0x0A, false);
    case u'r': return CharToken(0x0D, false);
    case u's': return TPatternToken::CreateCharClass(WhiteSpaceChars, false);
    case u't': return CharToken(0x09, false);
    case u'v': return CharToken(0x0B, false);
    case u'w': return TPatternToken::CreateCategorySet(0xF1F);
    case u'z': return TPatternToken::CreateTextAnchor(false);
    default: break;
  }
  if ((c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z')) {
    known = false;  // reserved letters
    return nullptr;
  }
  return CharToken(c, false);  // digits, punctuation, symbols: matched exactly
}

TGrammarResult TRegexParser::DoEscape(const TRegexElement& e) {
  // The element holds only the character after the backslash, so the error range starts one
  // earlier. At the end of the pattern the element is empty and the message shows the backslash
  // alone.
  const std::size_t backslash = e.First - 1;
  bool known = false;
  TPatternToken* token = e.Empty() ? nullptr : EscapeToken(Text().At(e.First), known);
  if (!token)
    Fail(Format(kUnknownToken, RegexUtf8(Text().Slice(backslash, e.Last))), "", backslash, e.Last);
  AddToken(token);
  return Accept(e);
}

TGrammarResult TRegexParser::DoOctalChar(const TRegexElement& e) {
  AddToken(CharToken(char16_t(OctalValue(ElementText(e))), CurrentOptions().CaseInsensitive));
  return Accept(e);
}

TGrammarResult TRegexParser::DoHexChar(const TRegexElement& e) {
  const char32_t c = EscapedCodePoint(e);
  if (c != kTakenEscape) AddToken(CharToken(c, CurrentOptions().CaseInsensitive));
  return Accept(e);
}

TGrammarResult TRegexParser::DoUnknownToken(const TRegexElement& e) {
  // Both branches rely on Fail not returning, since the method has no result of its own after
  // them.
  if (e.Empty()) Fail(kUnknownTokenBare, "", e.First, e.Last);
  Fail(Format(kUnknownToken, RegexUtf8(ElementText(e))), "", e.First, e.Last);
}

// ---- References ----

TGrammarResult TRegexParser::DoBackreference(const TRegexElement& e) {
  // Takes a single digit. A second digit comes to DoBackreferenceDigit, which changes the token
  // added here.
  const std::int32_t number = Text().At(e.First) - u'0';
  TPatternGroup* g = FindNumbered(number);
  if (!g) Fail(Format(kUndefinedGroup, RegexUtf8(ElementText(e))), "brackets.html", e.First, e.Last);
  AddToken(TPatternToken::CreateBackreference(g, CurrentOptions().CaseInsensitive));
  return Accept(e);
}

TGrammarResult TRegexParser::DoBackreferenceDigit(const TRegexElement& e) {
  if (e.Empty()) return Accept(e);
  // With fewer than ten groups opened so far, no two-digit number can be meant, so the digit is
  // ordinary text after the backreference.
  if (FGroupCounter < 10) return DoLiteral(e);
  TPatternToken* token = FCurrentToken;
  // FCurrentToken must still be the backreference from the first digit. With twelve groups open,
  // \12 first refers to group 1, then becomes 1 * 10 + 2 = 12. An undefined two-digit number is an
  // error and does not fall back to \1 followed by a literal.
  const std::int32_t number = token->FBackrefGroup->FNumber * 10 + (Text().At(e.First) - u'0');
  TPatternGroup* g = FindNumbered(number);
  if (!g)
    Fail(Format(kUndefinedGroup, RegexUtf8(Text().Slice(e.First - 1, e.Last))), "brackets.html",
         e.First - 1, e.Last);
  token->FBackrefGroup = g;
  g->FUsed = true;
  return Accept(e);
}

TGrammarResult TRegexParser::DoNamedBackreference(const TRegexElement& e) {
  const AnsiString name = RegexUtf8(ElementText(e));
  // In shared mode names are resolved in FShared, the same place where NamedGroup puts them, so a
  // group defined by another pattern using it can be found.
  TPatternGroup* g = FSharedMode ? FShared->Find(name) : FindNamed(name);
  if (!g) Fail(Format(kUndefinedGroup, name), "named.html", e.First, e.Last);
  AddToken(TPatternToken::CreateBackreference(g, CurrentOptions().CaseInsensitive));
  return Accept(e);
}

TGrammarResult TRegexParser::DoGroupPlaceholder(const TRegexElement& e) {
  const WideString whole = Text().Slice(FLastPos, e.Last);
  TPlaceholderOptions options;
  WideString name;
  // Text that does not parse as a placeholder is rejected without an error and before any token is
  // added.
  if (!TPlaceholderOptions::ParsePlaceholder(options, whole, name)) return grReject;
  // name is "%group" reference "%".
  const WideString reference = name.substr(6, name.size() - 7);
  TPatternGroup* g = nullptr;
  const bool numbered = IsWholeNumber(reference);
  if (numbered)
    g = FindNumbered(ToInt32(reference));
  else
    g = FSharedMode ? FShared->Find(RegexUtf8(reference)) : FindNamed(RegexUtf8(reference));
  if (!g)
    Fail(Format(kUndefinedGroup, RegexUtf8(reference)), numbered ? "brackets.html" : "named.html",
         FLastPos, e.Last);
  AddToken(TPatternToken::CreateBackreference(g, CurrentOptions().CaseInsensitive));
  return Accept(e);
}

TGrammarResult TRegexParser::DoPlaceholder(const TRegexElement& e) {
  TPatternPlaceholder* p = GetPlaceholder(Text().Slice(FLastPos, e.Last));
  if (!p) return grReject;
  AddToken(TPatternToken::CreatePlaceholder(p, CurrentOptions().CaseInsensitive));
  return Accept(e);
}

// ---- Alternation and quantifiers ----

TGrammarResult TRegexParser::DoAlternation(const TRegexElement& e) {
  if (FGroupStack.empty()) {
    // At the top level an empty alternative is an error: either nothing precedes the bar, or
    // FAlternationPending shows that nothing followed the one before.
    if (!FResult->FMainChain || FAlternationPending)
      Fail(kEmptyAlternative, "alternation.html", e.First, e.Last);
    if (FTrieAtAlternation) EndTopBranch(FTopAlternative, FTopPrevious);
  } else if (FGroupStack.back().Group == FCurrentToken || FAlternationPending) {
    // Inside a group an empty alternative is allowed and gets a token that stands for it. This
    // covers "(|a)", where the group's own token is still current, and "(a||b)", where the earlier
    // bar is still pending.
    AddToken(TPatternToken::CreateEmpty());
  }
  FAlternationPending = true;
  FAlternationAt = e.First;
  return Accept(e);
}

// Checks that the current token can be repeated. Each quantifier calls this before it writes
// limits, as those go straight into FCurrentToken.
TGrammarResult TRegexParser::Quantifier(const TRegexElement& e, const std::string& text,
                                        bool interval) {
  if (!CanRepeat())
    Fail(Format(kQuantifier, text), interval ? "repeat.html#limit" : "repeat.html", e.First, e.Last);
  return grContinue;
}

TGrammarResult TRegexParser::DoQuestionMark(const TRegexElement& e) {
  Quantifier(e, "?", false);
  // Only the lower limit changes; the upper one stays as the token was created. DoPlus does the
  // reverse.
  FCurrentToken->FMin = 0;
  return Accept(e);
}

TGrammarResult TRegexParser::DoStar(const TRegexElement& e) {
  Quantifier(e, "*", false);
  FCurrentToken->FMin = 0;
  FCurrentToken->FMax = MaxRepeat;
  return Accept(e);
}

TGrammarResult TRegexParser::DoPlus(const TRegexElement& e) {
  Quantifier(e, "+", false);
  FCurrentToken->FMax = MaxRepeat;
  return Accept(e);
}

TGrammarResult TRegexParser::DoInterval(const TRegexElement& e) {
  const WideString t = ElementText(e);
  Quantifier(e, RegexUtf8(t), true);
  const std::size_t comma = t.rfind(u',');
  // MaxRepeat stands for "unbounded": a count that large or larger cannot be
  // kept, and turning it into "unbounded" would change what matches.
  const auto count = [&](std::size_t from, std::size_t to) {
    // A number too long for 32 bits comes back as INT32_MAX, so it also fails the test below and
    // is not cut to a smaller count.
    const std::int32_t n = ToInt32(t.substr(from, to - from));
    // The positions in t are offsets from e.First, so the error marks just the number and not the
    // whole interval.
    if (n >= MaxRepeat) Fail(kNumberTooBig, "repeat.html#limit", e.First + from, e.First + to);
    return n;
  };
  std::int32_t min, max;
  // The text includes the braces. "{3}" reads one count for both limits. In "{2,5}" the comma is
  // at 2, giving 2 and 5. In "{2,}" the comma is directly before the brace (2 + 2 = 4, the
  // length), so there is no upper limit.
  if (comma == WideString::npos) {
    min = max = count(1, t.size() - 1);
  } else {
    min = count(1, comma);
    max = comma + 2 == t.size() ? MaxRepeat : count(comma + 1, t.size() - 1);
  }
  FCurrentToken->FMin = min;
  FCurrentToken->FMax = max;
  return Accept(e);
}

TGrammarResult TRegexParser::DoLazy(const TRegexElement& e) {
  // Applies to the token the quantifier has just changed, so no token may be added between the
  // two.
  FCurrentToken->FLazy = true;
  return Accept(e);
}

TGrammarResult TRegexParser::DoPossessive(const TRegexElement& e) {
  FCurrentToken->FPossessive = true;
  return Accept(e);
}

// ---- Character classes ----

void TRegexParser::ClassClear() {
  FreeClass(FClassSet);
  FClassSet = nullptr;
  FClassNegated = FClassCharPending = FClassRangePending = false;
}

void TRegexParser::ClassAddSet(TPatternChar* set) {
  // Takes over the set passed in. The first one is kept as it is, possibly a shared one; later
  // ones are merged into a new set and both sources are released through FreeClass.
  if (!FClassSet) {
    FClassSet = set;
    return;
  }
  TPatternChar* u = TPatternChar::Union(*FClassSet, *set);
  FreeClass(FClassSet);
  FreeClass(set);
  FClassSet = u;
}

void TRegexParser::ClassFlush() {
  // The last character is held back because a "-" may still make it the start of a range. It joins
  // the set only when something else follows.
  if (!FClassCharPending) return;
  FClassCharPending = false;
  ClassAddSet(TPatternChar::CreateCodePointRange(FClassChar, FClassChar));
}

// A "-" that no character followed is literal, and so is its first character.
void TRegexParser::ClassFlushRangeStart() {
  if (!FClassRangePending) return;
  FClassRangePending = false;
  ClassAddSet(TPatternChar::CreateChar(u'-'));
  ClassAddSet(TPatternChar::CreateCodePointRange(FClassRangeStart, FClassRangeStart));
}

// Either ends a pending range or becomes the pending character itself. For "a-z", "a" is held,
// DoClassRange moves it to FClassRangeStart, and "z" then adds the range from "a" to "z".
void TRegexParser::ClassCharacter(char32_t c) {
  ClassFlush();
  if (FClassRangePending) {
    FClassRangePending = false;
    ClassAddSet(TPatternChar::CreateCodePointRange(FClassRangeStart, c));
    return;
  }
  FClassChar = c;
  FClassCharPending = true;
}

TGrammarResult TRegexParser::DoClassOpen(const TRegexElement& e) {
  ClassClear();
  // Kept so that DoClassClose can quote the class from its opening bracket if it is never closed.
  FClassStart = e.First;
  return Accept(e);
}

TGrammarResult TRegexParser::DoClassNegate(const TRegexElement& e) {
  if (!e.Empty()) FClassNegated = true;
  return Accept(e);
}

TGrammarResult TRegexParser::DoClassLiteral(const TRegexElement& e) {
  if (e.Empty()) return Accept(e);
  const char32_t c = CodePointAt(e.First);
  if (c || Text().At(e.First) == 0) ClassCharacter(c);
  return Accept(e);
}

TGrammarResult TRegexParser::DoClassOctalChar(const TRegexElement& e) {
  ClassCharacter(char16_t(OctalValue(ElementText(e))));
  return Accept(e);
}

TGrammarResult TRegexParser::DoClassHexChar(const TRegexElement& e) {
  if (e.Empty()) return Accept(e);
  const char32_t c = EscapedCodePoint(e);
  if (c != kTakenEscape) ClassCharacter(c);
  return Accept(e);
}

// Unlike DoEscape, this accepts letters without a special meaning and takes them as themselves.
TGrammarResult TRegexParser::DoClassEscape(const TRegexElement& e) {
  const std::size_t backslash = e.First - 1;
  if (e.Empty())
    Fail(Format(kUnknownToken, RegexUtf8(Text().Slice(backslash, e.Last))), "", backslash, e.Last);
  ClassFlush();
  const char16_t c = Text().At(e.First);
  TPatternChar* set = nullptr;
  char16_t character = c;
  switch (c) {
    case u'd': set = TPatternChar::CreateCategories(0x100); break;
    case u'D': set = TPatternChar::CreateCategories(0x3FFFFEFF); break;
    case u'w': set = TPatternChar::CreateCategories(0xF1F); break;
    case u'W': set = TPatternChar::CreateCategories(0x3FFFF0E0); break;
    case u's': set = WhiteSpaceChars; break;
    case u'S': set = TPatternChar::Invert(*WhiteSpaceChars); break;
    case u'a': character = 0x07; break;
    case u'b': character = 0x08; break;
    case u'e': character = 0x1B; break;
    case u'f': character = 0x0C; break;
    case u'n': character = 0x0A; break;
    case u'r': character = 0x0D; break;
    case u't': character = 0x09; break;
    case u'v': character = 0x0B; break;
    default: break;
  }
  if (set) {
    // A set cannot end a range, so in "[a-\d]" the "a" and the "-" are added as single characters
    // beside the digits.
    ClassFlushRangeStart();
    ClassAddSet(set);
  } else {
    ClassCharacter(character);
  }
  return Accept(e);
}

TGrammarResult TRegexParser::DoClassRange(const TRegexElement& e) {
  // A second "-" ends the range, so "[+--]" runs from "+" to "-". With no character before it, as
  // in "[-a]", the "-" is held like any other character and may itself start a range.
  if (FClassRangePending) {
    ClassCharacter(u'-');
  } else if (FClassCharPending) {
    FClassCharPending = false;
    FClassRangeStart = FClassChar;
    FClassRangePending = true;
  } else {
    FClassChar = u'-';
    FClassCharPending = true;
  }
  return Accept(e);
}

TGrammarResult TRegexParser::DoClassClose(const TRegexElement& e) {
  if (e.Empty())
    Fail(Format(kUnclosedClass, RegexUtf8(Text().Slice(FClassStart, e.Last))), "charclass.html",
         FClassStart, e.Last);
  const bool ci = CurrentOptions().CaseInsensitive;
  // A class of one ordinary character becomes a literal token, with "[^a]" passing on the
  // negation. The characters left out are those CharToken also keeps as classes. A pending range
  // cannot be lost here, since it is never set together with a pending character.
  if (!FClassSet && FClassCharPending && FClassChar != 0 && FClassChar <= 0xFFFF && !IsSurrogate(FClassChar)) {
    AddToken(TPatternToken::CreateLiteralChar(static_cast<char16_t>(FClassChar), FClassNegated, ci));
    FClassCharPending = false;
    return Accept(e);
  }
  ClassFlush();
  // Handles a "-" just before the bracket: "[a-]" adds both "-" and "a".
  ClassFlushRangeStart();
  TPatternChar* set = FClassSet ? FClassSet : new TPatternChar();  // empty: [\P{Any}]
  // The set now belongs to the token or is replaced below, so the parser must let go of it or the
  // next ClassClear would free it.
  FClassSet = nullptr;
  // Folding waits until the set is complete so that it covers ranges and escapes as well. Negation
  // is left to the token and so applies to the folded set.
  if (ci && !set->IsEmpty()) {
    TPatternChar* folded = TPatternChar::CaseFold(*set);
    // FreeClass and not delete, because a class holding just \s is still the WhiteSpaceChars set
    // itself.
    FreeClass(set);
    set = folded;
  }
  AddToken(TPatternToken::CreateCharClass(set, FClassNegated));
  return Accept(e);
}

// The name comes from PropertyName(), while e only supplies the end of the error range. A mask of
// 0 means the name is unknown, so callers always get at least one category.
std::uint32_t TRegexParser::PropertyMask(const TRegexElement& e) {
  const AnsiString name = RegexUtf8(ElementText(PropertyName()));
  const std::uint32_t mask = UnicodeCategoryMask(name);
  if (mask == 0) Fail(Format(kBadProperty, name), "unicode.html#prop", FLastPos, e.Last);
  return mask;
}

TGrammarResult TRegexParser::DoProperty(const TRegexElement& e) {
  AddToken(TPatternToken::CreateCategorySet(PropertyMask(e)));
  return Accept(e);
}

TGrammarResult TRegexParser::DoNotProperty(const TRegexElement& e) {
  // Complementing must stay within kAllCategories: a mask of 0x100 gives 0x3FFFFEFF, the same set
  // as \D.
  AddToken(TPatternToken::CreateCategorySet(~PropertyMask(e) & kAllCategories));
  return Accept(e);
}

TGrammarResult TRegexParser::DoClassProperty(const TRegexElement& e) {
  const std::uint32_t mask = PropertyMask(e);
  // The property must be looked up before the flushes, but both must precede the new set, for the
  // same reason as in DoClassEscape: a set cannot end a range.
  ClassFlush();
  ClassFlushRangeStart();
  ClassAddSet(TPatternChar::CreateCategories(mask));
  return Accept(e);
}

TGrammarResult TRegexParser::DoClassNotProperty(const TRegexElement& e) {
  const std::uint32_t mask = ~PropertyMask(e) & kAllCategories;
  ClassFlush();
  ClassFlushRangeStart();
  // A property covering every category leaves nothing to add. If the class has no other content,
  // DoClassClose supplies an empty set.
  if (mask) ClassAddSet(TPatternChar::CreateCategories(mask));
  return Accept(e);
}

// ---- Groups ----

TGrammarResult TRegexParser::DoGroupOpen(const TRegexElement& e) {
  OpenGroup();
  auto* g = new TPatternGroup(AnsiString(), ++FGroupCounter);
  FResult->AddGroup(g);
  // Growing with null also fills numbers that NamedGroup used up without storing a group.
  FNumbered.resize(std::size_t(FGroupCounter) + 1, nullptr);
  FNumbered[FGroupCounter] = g;
  FCurrentToken->FCaptureGroup = g;
  return Accept(e);
}

TGrammarResult TRegexParser::DoNonCapturingGroup(const TRegexElement& e) {
  OpenGroup();
  return Accept(e);
}

TGrammarResult TRegexParser::DoLookahead(const TRegexElement& e) {
  OpenGroup(true);
  FCurrentToken->FZeroWidth = true;
  return Accept(e);
}

TGrammarResult TRegexParser::DoNegativeLookahead(const TRegexElement& e) {
  OpenGroup(true);
  FCurrentToken->FZeroWidth = FCurrentToken->FNegative = true;
  return Accept(e);
}

TGrammarResult TRegexParser::DoLookbehind(const TRegexElement& e) {
  OpenGroup();
  // The group's stack entry records the lookbehind token as well, beside the flag on the token
  // itself.
  FGroupStack.back().Backward = FCurrentToken;
  FCurrentToken->FZeroWidth = FCurrentToken->FBackward = true;
  return Accept(e);
}

TGrammarResult TRegexParser::DoNegativeLookbehind(const TRegexElement& e) {
  DoLookbehind(e);
  FCurrentToken->FNegative = true;
  // DoLookbehind has already accepted the element, so it must not be accepted again.
  return grContinue;
}

// "(?P<name>" (numbered) and "(?<name>" / "(?'name'".
TGrammarResult TRegexParser::NamedGroup(const TRegexElement& e, bool numbered) {
  OpenGroup();
  const AnsiString name = RegexUtf8(ElementText(e));
  // A number is used up even when the name turns out to exist already, so the groups after it keep
  // counting by their opening brackets.
  const std::int32_t number = numbered ? ++FGroupCounter : -1;
  TPatternGroup* g = nullptr;
  if (FSharedMode) {
    g = FShared->Find(name);
    if (!g) {
      g = new TPatternGroup(name, number);
      FShared->Add(g);
    }
    FResult->IndexOfGroupName(g);
  } else {
    // A repeated name reuses the existing group, so several brackets capture into one
    // TPatternGroup. In "(?P<x>a)(?P<x>b)(c)" x is 1, 2 stays without a group and the last bracket
    // is 3.
    g = TPatternGroup::FindByName(FResult->FGroups, name);
    if (!g) {
      g = new TPatternGroup(name, number);
      FResult->AddGroup(g);
      FResult->IndexOfGroupName(g);
      if (!numbered) FNamedGroups.push_back(g);
    } else {
      numbered = false;  // the number refers to nothing
    }
  }
  if (numbered) {
    FNumbered.resize(std::size_t(number) + 1, nullptr);
    FNumbered[number] = g;
  }
  FCurrentToken->FCaptureGroup = g;
  return Accept(e);
}

TGrammarResult TRegexParser::DoPythonNamedGroup(const TRegexElement& e) { return NamedGroup(e, true); }
TGrammarResult TRegexParser::DoNamedGroup(const TRegexElement& e) { return NamedGroup(e, false); }
TGrammarResult TRegexParser::DoNameEnd(const TRegexElement& e) { return Accept(e); }

TGrammarResult TRegexParser::DoAtomicGroup(const TRegexElement& e) {
  OpenGroup();
  FCurrentToken->FAtomic = true;
  return Accept(e);
}

TGrammarResult TRegexParser::DoModeGroup(const TRegexElement& e) {
  OpenGroup();
  // The letters lie between "(?" at FLastPos, hence the 2, and e.First. They go into the stack
  // entry of the new group, so OpenGroup has to run first; DoModeModifiers writes to FOptions
  // instead.
  ApplyModifiers(FGroupStack.back().Options, FLastPos + 2, e.First);
  return Accept(e);
}

TGrammarResult TRegexParser::DoModeModifiers(const TRegexElement& e) {
  ApplyModifiers(FOptions, FLastPos + 2, e.First);
  return Accept(e);
}

TGrammarResult TRegexParser::DoGroupClose(const TRegexElement& e) {
  if (FGroupStack.empty()) Fail(kStrayClose, "brackets.html", e.First, e.Last);
  CloseGroup();
  return Accept(e);
}

TGrammarResult TRegexParser::DoConditionalGroup(const TRegexElement& e) {
  OpenGroup();
  const WideString reference = ElementText(ConditionName());
  TPatternGroup* g = IsWholeNumber(reference) ? FindNumbered(ToInt32(reference))
                                               : FindNamed(RegexUtf8(reference));
  if (!g) Fail(Format(kUndefinedCondition, RegexUtf8(reference)), "conditional.html", e.First, e.Last);
  // The condition is added as a token inside the group just opened. It is then the current token,
  // so the flag below lands on it and not on the group.
  AddToken(TPatternToken::CreateConditional(g));
  FCurrentToken->FIsCondition = true;
  return Accept(e);
}

TGrammarResult TRegexParser::DoConditionalLookaround(const TRegexElement& e) {
  OpenGroup();
  // Marks that the lookaround read next is the condition of this group. Moving FLastPos to its
  // start, without Accept, makes it parse as an element in its own right.
  FConditionPending = true;
  FLastPos = e.First;  // the lookaround is read next
  return grContinue;
}

// Adds no token, so the current token stays the one before the comment.
TGrammarResult TRegexParser::DoComment(const TRegexElement& e) { return Accept(e); }

}  // namespace scandroft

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
const char* const kUnclosedClass = "The character class %s does not have a closing bracket";
const char* const kStrayClose =
    "Closing round bracket found without a corresponding opening round bracket";
const char* const kUndefinedGroup = "Backreference to undefined capturing group %s";
const char* const kUndefinedCondition = "Conditional references undefined capturing group %s";
const char* const kBadProperty = "%s is not a valid Unicode property";


bool IsWholeNumber(const WideString& S) {
  if (S.empty()) return false;
  for (char16_t C : S)
    if (C < u'0' || C > u'9') return false;
  return true;
}

std::int32_t ToInt32(const WideString& S) {  // INT32_MAX when it does not fit
  std::int64_t V = 0;
  for (char16_t C : S) {
    V = V * 10 + (C - u'0');
    if (V > INT32_MAX) return INT32_MAX;
  }
  return std::int32_t(V);
}

std::uint32_t HexValue(const WideString& S) {
  std::uint32_t V = 0;
  for (char16_t C : S)
    V = V * 16 + (C <= u'9' ? C - u'0' : (C | 0x20) - u'a' + 10);
  return V;
}

std::uint32_t OctalValue(const WideString& S) {
  std::uint32_t V = 0;
  for (char16_t C : S) V = V * 8 + (C - u'0');
  return V;
}

void FreeClass(TPatternChar* Set) {
  if (Set && !Set->Shared) delete Set;
}

// A token for character C: NUL is a one-character class, since a literal
// character token cannot hold it.
TPatternToken* CharToken(char16_t C, bool CaseInsensitive) {
  if (C == 0) return TPatternToken::CreateCharClass(TPatternChar::CreateChar(0), false);
  return TPatternToken::CreateLiteralChar(C, false, CaseInsensitive);
}

constexpr std::uint32_t kAllCategories = 0x3FFFFFFF;

}  // namespace

// ---- Literals, escapes and anchors ----

TGrammarResult TRegexParser::DoLiteral(const TRegexElement& E) {
  if (!E.Empty()) AddToken(CharToken(Text().At(E.First), CurrentOptions().CaseInsensitive));
  return Accept(E);
}

TGrammarResult TRegexParser::DoDot(const TRegexElement& E) {
  AddToken(CurrentOptions().DotAll ? TPatternToken::CreateAnyChar()
                                   : TPatternToken::CreateCharClass(LineBreakChars, true));
  return Accept(E);
}

TGrammarResult TRegexParser::DoCaret(const TRegexElement& E) {
  AddToken(CurrentOptions().MultiLine ? TPatternToken::CreateLineStart()
                                      : TPatternToken::CreateTextAnchor(true));
  return Accept(E);
}

TGrammarResult TRegexParser::DoDollar(const TRegexElement& E) {
  AddToken(CurrentOptions().MultiLine ? TPatternToken::CreateLineEnd()
                                      : TPatternToken::CreateTextEnd());
  return Accept(E);
}

TPatternToken* TRegexParser::EscapeToken(char16_t C, bool& Known) {
  Known = true;
  switch (C) {
    case u'A': return TPatternToken::CreateTextAnchor(true);
    case u'B': return TPatternToken::CreateNotWordBoundary();
    case u'D': return TPatternToken::CreateCategorySet(0x3FFFFEFF);
    case u'G': return TPatternToken::CreateMatchStart();
    case u'S': return TPatternToken::CreateCharClass(WhiteSpaceChars, true);
    case u'W': return TPatternToken::CreateCategorySet(0x3FFFF0E0);
    case u'X': return TPatternToken::CreateCombiningSequence();
    case u'Z': return TPatternToken::CreateTextEnd();
    case u'a': return CharToken(0x07, false);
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
  if ((C >= u'A' && C <= u'Z') || (C >= u'a' && C <= u'z')) {
    Known = false;  // reserved letters
    return nullptr;
  }
  return CharToken(C, false);  // digits, punctuation, symbols: matched exactly
}

TGrammarResult TRegexParser::DoEscape(const TRegexElement& E) {
  const std::size_t Backslash = E.First - 1;
  bool Known = false;
  TPatternToken* Token = E.Empty() ? nullptr : EscapeToken(Text().At(E.First), Known);
  if (!Token)
    Fail(Format(kUnknownToken, RegexUtf8(Text().Slice(Backslash, E.Last))), "", Backslash, E.Last);
  AddToken(Token);
  return Accept(E);
}

TGrammarResult TRegexParser::DoOctalChar(const TRegexElement& E) {
  AddToken(CharToken(char16_t(OctalValue(ElementText(E))), CurrentOptions().CaseInsensitive));
  return Accept(E);
}

TGrammarResult TRegexParser::DoHexChar(const TRegexElement& E) {
  AddToken(CharToken(char16_t(HexValue(ElementText(E))), CurrentOptions().CaseInsensitive));
  return Accept(E);
}

TGrammarResult TRegexParser::DoUnknownToken(const TRegexElement& E) {
  if (E.Empty()) Fail(kUnknownTokenBare, "", E.First, E.Last);
  Fail(Format(kUnknownToken, RegexUtf8(ElementText(E))), "", E.First, E.Last);
}

// ---- References ----

TGrammarResult TRegexParser::DoBackreference(const TRegexElement& E) {
  const std::int32_t Number = Text().At(E.First) - u'0';
  TPatternGroup* G = FindNumbered(Number);
  if (!G) Fail(Format(kUndefinedGroup, RegexUtf8(ElementText(E))), "brackets.html", E.First, E.Last);
  AddToken(TPatternToken::CreateBackreference(G, CurrentOptions().CaseInsensitive));
  return Accept(E);
}

TGrammarResult TRegexParser::DoBackreferenceDigit(const TRegexElement& E) {
  if (E.Empty()) return Accept(E);
  if (FGroupCounter < 10) return DoLiteral(E);
  TPatternToken* Token = FCurrentToken;
  const std::int32_t Number = Token->FBackrefGroup->FNumber * 10 + (Text().At(E.First) - u'0');
  TPatternGroup* G = FindNumbered(Number);
  if (!G)
    Fail(Format(kUndefinedGroup, RegexUtf8(Text().Slice(E.First - 1, E.Last))), "brackets.html",
         E.First - 1, E.Last);
  Token->FBackrefGroup = G;
  G->FUsed = true;
  return Accept(E);
}

TGrammarResult TRegexParser::DoNamedBackreference(const TRegexElement& E) {
  const AnsiString Name = RegexUtf8(ElementText(E));
  TPatternGroup* G = FSharedMode ? FShared->Find(Name) : FindNamed(Name);
  if (!G) Fail(Format(kUndefinedGroup, Name), "named.html", E.First, E.Last);
  AddToken(TPatternToken::CreateBackreference(G, CurrentOptions().CaseInsensitive));
  return Accept(E);
}

TGrammarResult TRegexParser::DoGroupPlaceholder(const TRegexElement& E) {
  const WideString Whole = Text().Slice(FLastPos, E.Last);
  TPlaceholderOptions Options;
  WideString Name;
  if (!TPlaceholderOptions::ParsePlaceholder(Options, Whole, Name)) return grReject;
  // Name is "%group" reference "%".
  const WideString Reference = Name.substr(6, Name.size() - 7);
  TPatternGroup* G = nullptr;
  const bool Numbered = IsWholeNumber(Reference);
  if (Numbered)
    G = FindNumbered(ToInt32(Reference));
  else
    G = FSharedMode ? FShared->Find(RegexUtf8(Reference)) : FindNamed(RegexUtf8(Reference));
  if (!G)
    Fail(Format(kUndefinedGroup, RegexUtf8(Reference)), Numbered ? "brackets.html" : "named.html",
         FLastPos, E.Last);
  AddToken(TPatternToken::CreateBackreference(G, CurrentOptions().CaseInsensitive));
  return Accept(E);
}

TGrammarResult TRegexParser::DoPlaceholder(const TRegexElement& E) {
  TPatternPlaceholder* P = GetPlaceholder(Text().Slice(FLastPos, E.Last));
  if (!P) return grReject;
  AddToken(TPatternToken::CreatePlaceholder(P, CurrentOptions().CaseInsensitive));
  return Accept(E);
}

// ---- Alternation and quantifiers ----

TGrammarResult TRegexParser::DoAlternation(const TRegexElement& E) {
  if (FGroupStack.empty()) {
    if (!FResult->FMainChain || FAlternationPending)
      Fail(kEmptyAlternative, "alternation.html", E.First, E.Last);
  } else if (FGroupStack.back().Group == FCurrentToken || FAlternationPending) {
    AddToken(TPatternToken::CreateEmpty());
  }
  FAlternationPending = true;
  FAlternationAt = E.First;
  return Accept(E);
}

TGrammarResult TRegexParser::Quantifier(const TRegexElement& E, const std::string& Text,
                                        bool Interval) {
  if (!CanRepeat())
    Fail(Format(kQuantifier, Text), Interval ? "repeat.html#limit" : "repeat.html", E.First, E.Last);
  return grContinue;
}

TGrammarResult TRegexParser::DoQuestionMark(const TRegexElement& E) {
  Quantifier(E, "?", false);
  FCurrentToken->FMin = 0;
  return Accept(E);
}

TGrammarResult TRegexParser::DoStar(const TRegexElement& E) {
  Quantifier(E, "*", false);
  FCurrentToken->FMin = 0;
  FCurrentToken->FMax = MaxRepeat;
  return Accept(E);
}

TGrammarResult TRegexParser::DoPlus(const TRegexElement& E) {
  Quantifier(E, "+", false);
  FCurrentToken->FMax = MaxRepeat;
  return Accept(E);
}

TGrammarResult TRegexParser::DoInterval(const TRegexElement& E) {
  const WideString T = ElementText(E);
  Quantifier(E, RegexUtf8(T), true);
  const std::size_t Comma = T.rfind(u',');
  if (Comma == WideString::npos) {
    FCurrentToken->FMin = FCurrentToken->FMax = ToInt32(T.substr(1, T.size() - 2));
  } else {
    FCurrentToken->FMin = ToInt32(T.substr(1, Comma - 1));
    const WideString Max = T.substr(Comma + 1, T.size() - Comma - 2);
    FCurrentToken->FMax = Max.empty() ? MaxRepeat : ToInt32(Max);
  }
  return Accept(E);
}

TGrammarResult TRegexParser::DoLazy(const TRegexElement& E) {
  FCurrentToken->FLazy = true;
  return Accept(E);
}

TGrammarResult TRegexParser::DoPossessive(const TRegexElement& E) {
  FCurrentToken->FPossessive = true;
  return Accept(E);
}

// ---- Character classes ----

void TRegexParser::ClassClear() {
  FreeClass(FClassSet);
  FClassSet = nullptr;
  FClassNegated = FClassCharPending = FClassRangePending = false;
}

void TRegexParser::ClassAddSet(TPatternChar* Set) {
  if (!FClassSet) {
    FClassSet = Set;
    return;
  }
  TPatternChar* U = TPatternChar::Union(*FClassSet, *Set);
  FreeClass(FClassSet);
  FreeClass(Set);
  FClassSet = U;
}

void TRegexParser::ClassFlush() {
  if (!FClassCharPending) return;
  FClassCharPending = false;
  ClassAddSet(TPatternChar::CreateChar(FClassChar));
}

// A "-" that no character followed is literal, and so is its first character.
void TRegexParser::ClassFlushRangeStart() {
  if (!FClassRangePending) return;
  FClassRangePending = false;
  ClassAddSet(TPatternChar::CreateChar(u'-'));
  ClassAddSet(TPatternChar::CreateChar(FClassRangeStart));
}

void TRegexParser::ClassCharacter(char16_t C) {
  ClassFlush();
  if (FClassRangePending) {
    FClassRangePending = false;
    ClassAddSet(TPatternChar::CreateRange(FClassRangeStart, C));
    return;
  }
  FClassChar = C;
  FClassCharPending = true;
}

TGrammarResult TRegexParser::DoClassOpen(const TRegexElement& E) {
  ClassClear();
  FClassStart = E.First;
  return Accept(E);
}

TGrammarResult TRegexParser::DoClassNegate(const TRegexElement& E) {
  if (!E.Empty()) FClassNegated = true;
  return Accept(E);
}

TGrammarResult TRegexParser::DoClassLiteral(const TRegexElement& E) {
  if (!E.Empty()) ClassCharacter(Text().At(E.First));
  return Accept(E);
}

TGrammarResult TRegexParser::DoClassOctalChar(const TRegexElement& E) {
  ClassCharacter(char16_t(OctalValue(ElementText(E))));
  return Accept(E);
}

TGrammarResult TRegexParser::DoClassHexChar(const TRegexElement& E) {
  if (!E.Empty()) ClassCharacter(char16_t(HexValue(ElementText(E))));
  return Accept(E);
}

TGrammarResult TRegexParser::DoClassEscape(const TRegexElement& E) {
  const std::size_t Backslash = E.First - 1;
  if (E.Empty())
    Fail(Format(kUnknownToken, RegexUtf8(Text().Slice(Backslash, E.Last))), "", Backslash, E.Last);
  ClassFlush();
  const char16_t C = Text().At(E.First);
  TPatternChar* Set = nullptr;
  char16_t Char = C;
  switch (C) {
    case u'd': Set = TPatternChar::CreateCategories(0x100); break;
    case u'D': Set = TPatternChar::CreateCategories(0x3FFFFEFF); break;
    case u'w': Set = TPatternChar::CreateCategories(0xF1F); break;
    case u'W': Set = TPatternChar::CreateCategories(0x3FFFF0E0); break;
    case u's': Set = WhiteSpaceChars; break;
    case u'S': Set = TPatternChar::Invert(*WhiteSpaceChars); break;
    case u'a': Char = 0x07; break;
    case u'b': Char = 0x08; break;
    case u'e': Char = 0x1B; break;
    case u'f': Char = 0x0C; break;
    case u'n': Char = 0x0A; break;
    case u'r': Char = 0x0D; break;
    case u't': Char = 0x09; break;
    case u'v': Char = 0x0B; break;
    default: break;
  }
  if (Set) {
    ClassFlushRangeStart();
    ClassAddSet(Set);
  } else {
    ClassCharacter(Char);
  }
  return Accept(E);
}

TGrammarResult TRegexParser::DoClassRange(const TRegexElement& E) {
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
  return Accept(E);
}

TGrammarResult TRegexParser::DoClassClose(const TRegexElement& E) {
  if (E.Empty())
    Fail(Format(kUnclosedClass, RegexUtf8(Text().Slice(FClassStart, E.Last))), "charclass.html",
         FClassStart, E.Last);
  const bool CI = CurrentOptions().CaseInsensitive;
  if (!FClassSet && FClassCharPending && FClassChar != 0) {
    AddToken(TPatternToken::CreateLiteralChar(FClassChar, FClassNegated, CI));
    FClassCharPending = false;
    return Accept(E);
  }
  ClassFlush();
  ClassFlushRangeStart();
  TPatternChar* Set = FClassSet ? FClassSet : new TPatternChar();  // empty: [\P{Any}]
  FClassSet = nullptr;
  if (CI && !Set->IsEmpty()) {
    TPatternChar* Folded = TPatternChar::CaseFold(*Set);
    FreeClass(Set);
    Set = Folded;
  }
  AddToken(TPatternToken::CreateCharClass(Set, FClassNegated));
  return Accept(E);
}

std::uint32_t TRegexParser::PropertyMask(const TRegexElement& E) {
  const AnsiString Name = RegexUtf8(ElementText(PropertyName()));
  const std::uint32_t Mask = UnicodeCategoryMask(Name);
  if (Mask == 0) Fail(Format(kBadProperty, Name), "unicode.html#prop", FLastPos, E.Last);
  return Mask;
}

TGrammarResult TRegexParser::DoProperty(const TRegexElement& E) {
  AddToken(TPatternToken::CreateCategorySet(PropertyMask(E)));
  return Accept(E);
}

TGrammarResult TRegexParser::DoNotProperty(const TRegexElement& E) {
  AddToken(TPatternToken::CreateCategorySet(~PropertyMask(E) & kAllCategories));
  return Accept(E);
}

TGrammarResult TRegexParser::DoClassProperty(const TRegexElement& E) {
  const std::uint32_t Mask = PropertyMask(E);
  ClassFlush();
  ClassFlushRangeStart();
  ClassAddSet(TPatternChar::CreateCategories(Mask));
  return Accept(E);
}

TGrammarResult TRegexParser::DoClassNotProperty(const TRegexElement& E) {
  const std::uint32_t Mask = ~PropertyMask(E) & kAllCategories;
  ClassFlush();
  ClassFlushRangeStart();
  if (Mask) ClassAddSet(TPatternChar::CreateCategories(Mask));
  return Accept(E);
}

// ---- Groups ----

TGrammarResult TRegexParser::DoGroupOpen(const TRegexElement& E) {
  OpenGroup();
  auto* G = new TPatternGroup(AnsiString(), ++FGroupCounter);
  FResult->AddGroup(G);
  FNumbered.resize(std::size_t(FGroupCounter) + 1, nullptr);
  FNumbered[FGroupCounter] = G;
  FCurrentToken->FCaptureGroup = G;
  return Accept(E);
}

TGrammarResult TRegexParser::DoNonCapturingGroup(const TRegexElement& E) {
  OpenGroup();
  return Accept(E);
}

TGrammarResult TRegexParser::DoLookahead(const TRegexElement& E) {
  OpenGroup(true);
  FCurrentToken->FZeroWidth = true;
  return Accept(E);
}

TGrammarResult TRegexParser::DoNegativeLookahead(const TRegexElement& E) {
  OpenGroup(true);
  FCurrentToken->FZeroWidth = FCurrentToken->FNegative = true;
  return Accept(E);
}

TGrammarResult TRegexParser::DoLookbehind(const TRegexElement& E) {
  OpenGroup();
  FGroupStack.back().Backward = FCurrentToken;
  FCurrentToken->FZeroWidth = FCurrentToken->FBackward = true;
  return Accept(E);
}

TGrammarResult TRegexParser::DoNegativeLookbehind(const TRegexElement& E) {
  DoLookbehind(E);
  FCurrentToken->FNegative = true;
  return grContinue;
}

// "(?P<name>" (Numbered) and "(?<name>" / "(?'name'".
TGrammarResult TRegexParser::NamedGroup(const TRegexElement& E, bool Numbered) {
  OpenGroup();
  const AnsiString Name = RegexUtf8(ElementText(E));
  const std::int32_t Number = Numbered ? ++FGroupCounter : -1;
  TPatternGroup* G = nullptr;
  if (FSharedMode) {
    G = FShared->Find(Name);
    if (!G) {
      G = new TPatternGroup(Name, Number);
      FShared->Add(G);
    }
    FResult->IndexOfGroupName(G);
  } else {
    G = TPatternGroup::FindByName(FResult->FGroups, Name);
    if (!G) {
      G = new TPatternGroup(Name, Number);
      FResult->AddGroup(G);
      FResult->IndexOfGroupName(G);
      if (!Numbered) FNamedGroups.push_back(G);
    } else {
      Numbered = false;  // the number refers to nothing
    }
  }
  if (Numbered) {
    FNumbered.resize(std::size_t(Number) + 1, nullptr);
    FNumbered[Number] = G;
  }
  FCurrentToken->FCaptureGroup = G;
  return Accept(E);
}

TGrammarResult TRegexParser::DoPythonNamedGroup(const TRegexElement& E) { return NamedGroup(E, true); }
TGrammarResult TRegexParser::DoNamedGroup(const TRegexElement& E) { return NamedGroup(E, false); }
TGrammarResult TRegexParser::DoNameEnd(const TRegexElement& E) { return Accept(E); }

TGrammarResult TRegexParser::DoAtomicGroup(const TRegexElement& E) {
  OpenGroup();
  FCurrentToken->FAtomic = true;
  return Accept(E);
}

TGrammarResult TRegexParser::DoModeGroup(const TRegexElement& E) {
  OpenGroup();
  ApplyModifiers(FGroupStack.back().Options, FLastPos + 2, E.First);
  return Accept(E);
}

TGrammarResult TRegexParser::DoModeModifiers(const TRegexElement& E) {
  ApplyModifiers(FOptions, FLastPos + 2, E.First);
  return Accept(E);
}

TGrammarResult TRegexParser::DoGroupClose(const TRegexElement& E) {
  if (FGroupStack.empty()) Fail(kStrayClose, "brackets.html", E.First, E.Last);
  CloseGroup();
  return Accept(E);
}

TGrammarResult TRegexParser::DoConditionalGroup(const TRegexElement& E) {
  OpenGroup();
  const WideString Reference = ElementText(ConditionName());
  TPatternGroup* G = IsWholeNumber(Reference) ? FindNumbered(ToInt32(Reference))
                                               : FindNamed(RegexUtf8(Reference));
  if (!G) Fail(Format(kUndefinedCondition, RegexUtf8(Reference)), "conditional.html", E.First, E.Last);
  AddToken(TPatternToken::CreateConditional(G));
  FCurrentToken->FIsCondition = true;
  return Accept(E);
}

TGrammarResult TRegexParser::DoConditionalLookaround(const TRegexElement& E) {
  OpenGroup();
  FConditionPending = true;
  FLastPos = E.First;  // the lookaround is read next
  return grContinue;
}

TGrammarResult TRegexParser::DoComment(const TRegexElement& E) { return Accept(E); }

}  // namespace scandroft

#include "pattern/syntax/replace_parser.h"

#include <climits>

#include "pattern/engine/placeholder.h"
#include "pattern/syntax/regex_parser.h"

namespace scandroft {

namespace {

bool IsWholeNumber(const WideString& S) {
  if (S.empty()) return false;
  for (char16_t C : S)
    if (C < u'0' || C > u'9') return false;
  return true;
}

std::int32_t ToNumber(const WideString& S) {  // -1 when it does not fit
  std::int64_t V = 0;
  for (char16_t C : S) {
    V = V * 10 + (C - u'0');
    if (V > INT32_MAX) return -1;
  }
  return std::int32_t(V);
}

}  // namespace

TPatternReplacement* TRegexReplaceParser::Parse(TPatternGroup* Group0, TPatternGroup* GroupChain,
                                                TPatternGroup* NameChain, const TRegexText& Source) {
  FReplacement = std::make_unique<TPatternReplacement>();
  FGroup0 = Group0;
  FGroupChain = GroupChain;
  FNameChain = NameChain;
  FLastToken = nullptr;
  FPendingCase = rcNone;
  FDigitPending = FWithdrawable = false;
  FLastPos = 0;
  struct Forget {
    TRegexReplaceParser* P;
    ~Forget() {
      P->FReplacement.reset();  // freed when an override raised
      P->FGroup0 = P->FGroupChain = P->FNameChain = nullptr;
      P->FExtraGroups.clear();
      P->FNumbered = nullptr;
      P->FLastToken = nullptr;
    }
  } Cleanup{this};
  RunGrammar(Source);
  return FReplacement.release();
}

TPatternReplacement* TRegexReplaceParser::Parse(TPatternGroup* Group0, TPatternGroup* GroupChain,
                                                TPatternGroup* NameChain, TVXEditorData& Source,
                                                std::int64_t StartPos, std::int64_t EndPos) {
  return Parse(Group0, GroupChain, NameChain, TRegexText::FromData(Source, StartPos, EndPos));
}

TPatternReplacement* TRegexReplaceParser::Parse(TPattern& Pattern, const TRegexText& Source) {
  FExtraGroups = Pattern.FGroupNames;
  return Parse(Pattern.FGroups, Pattern.FGroups, Pattern.FGroups, Source);
}

TPatternReplacement* TRegexReplaceParser::Parse(const std::vector<TPatternGroup*>& Groups,
                                                TPatternGroup* NameChain, const TRegexText& Source) {
  FNumbered = &Groups;
  return Parse(Groups.empty() ? nullptr : Groups[0], nullptr, NameChain, Source);
}

TPatternGroup* TRegexReplaceParser::FindNumber(std::int32_t Number) const {
  if (Number == 0) return FGroup0;
  if (Number < 0) return nullptr;
  if (FNumbered) return std::size_t(Number) < FNumbered->size() ? (*FNumbered)[Number] : nullptr;
  if (TPatternGroup* G = TPatternGroup::FindByNumber(FGroupChain, Number)) return G;
  for (TPatternGroup* G : FExtraGroups)
    if (G->FNumber == Number) return G;
  return nullptr;
}

TPatternGroup* TRegexReplaceParser::FindName(const WideString& Name) const {
  const AnsiString Utf8 = RegexUtf8(Name);
  if (TPatternGroup* G = TPatternGroup::FindByName(FNameChain, Utf8)) return G;
  for (TPatternGroup* G : FExtraGroups)
    if (TPatternGroup::FindByName(G, Utf8) == G) return G;
  return nullptr;
}

TPatternPlaceholder* TRegexReplaceParser::GetPlaceholder(const WideString&) { return nullptr; }

void TRegexReplaceParser::AddGroupReference(TPatternGroup* Group, const WideString&,
                                            std::unique_ptr<TPlaceholderOptions> Options) {
  FPendingCase = Options ? Options->Case : std::uint8_t(rcNone);
  AddReplaceToken(WideString(), nullptr, Group);
}

void TRegexReplaceParser::SplitGroupSuffix(WideString&, WideString& Suffix) { Suffix.clear(); }

void TRegexReplaceParser::AddReplaceToken(const WideString& Literal, TPatternPlaceholder* Placeholder,
                                          TPatternGroup* Group) {
  auto* Token = new TReplaceToken(Literal, Placeholder, Group, FPendingCase, false);
  FReplacement->Add(Token);
  FLastToken = Token;
  FPendingCase = rcNone;
}

void TRegexReplaceParser::AddLiteral(const WideString& Text) {
  if (FLastToken && !FLastToken->FGroup && !FLastToken->FPlaceholder) {
    FLastToken->FLiteral += Text;
    FPendingCase = rcNone;
  } else {
    AddReplaceToken(Text, nullptr, nullptr);
  }
}

TGrammarResult TRegexReplaceParser::DoLiteralText(const TRegexElement& E) {
  const WideString T = Text().Slice(FLastPos, E.Last);
  if (!T.empty()) AddLiteral(T);
  return Accept(E);
}

TGrammarResult TRegexReplaceParser::DoBackslash(const TRegexElement& E) {
  AddLiteral(u"\\");
  FPendingCase = rcNone;
  return Accept(E);
}

TGrammarResult TRegexReplaceParser::DoDollar(const TRegexElement& E) {
  AddLiteral(u"$");
  return Accept(E);
}

TGrammarResult TRegexReplaceParser::DoControlChar(const TRegexElement& E) {
  const char16_t C = Text().At(E.First);
  AddLiteral(WideString(1, C == u'n' ? u'\n' : C == u'r' ? u'\r' : u'\t'));
  return Accept(E);
}

TGrammarResult TRegexReplaceParser::DoGroupNumber(const TRegexElement& E) {
  if (TPatternGroup* G = FindNumber(ToNumber(ElementText(E)))) {
    AddReplaceToken(WideString(), nullptr, G);
    FDigitPending = FWithdrawable = true;
  } else {
    FPendingCase = rcNone;
    FDigitPending = FWithdrawable = false;
  }
  return Accept(E);
}

TGrammarResult TRegexReplaceParser::DoGroupNumberDigit(const TRegexElement& E) {
  if (!FDigitPending) return Accept(E);
  FDigitPending = false;
  if (!E.Empty()) {
    TPatternGroup* G = FindNumber(FLastToken->FGroup->FNumber * 10 + (Text().At(E.First) - u'0'));
    if (G) {
      FLastToken->FGroup = G;
      G->FUsed = true;
    } else {
      DoLiteralText(E);
    }
  }
  FWithdrawable = true;
  return Accept(E);
}

TGrammarResult TRegexReplaceParser::DoCaseConversion(const TRegexElement& E) {
  if (!E.Empty()) {
    switch (Text().At(E.First) | 0x20) {
      case u'u': FPendingCase = rcUpper; break;
      case u'l': FPendingCase = rcLower; break;
      case u'i': FPendingCase = rcTitle; break;
      case u'f': FPendingCase = rcSentence; break;
      default: break;
    }
  }
  return Accept(E);
}

TGrammarResult TRegexReplaceParser::DoGroupName(const TRegexElement& E) {
  TPatternGroup* G = FindName(ElementText(E));
  if (!G) {
    FPendingCase = rcNone;
    FWithdrawable = false;
    return grReject;
  }
  AddReplaceToken(WideString(), nullptr, G);
  FWithdrawable = true;
  return Accept(E);
}

TGrammarResult TRegexReplaceParser::DoGroupPlaceholder(const TRegexElement& E) {
  const WideString Whole = Text().Slice(FLastPos, E.Last);
  auto Options = std::make_unique<TPlaceholderOptions>();
  WideString Name;
  if (!TPlaceholderOptions::ParsePlaceholder(*Options, Whole, Name)) return grReject;
  if (Options->IsDefault()) Options.reset();
  WideString Reference = Name.substr(6, Name.size() - 7), Suffix;
  SplitGroupSuffix(Reference, Suffix);
  TPatternGroup* G = IsWholeNumber(Reference) ? FindNumber(ToNumber(Reference)) : FindName(Reference);
  if (!G) return DoPlaceholder(E);
  AddGroupReference(G, Suffix, std::move(Options));
  return Accept(E);
}

TGrammarResult TRegexReplaceParser::DoReferenceEnd(const TRegexElement& E) { return Accept(E); }

TGrammarResult TRegexReplaceParser::DoPlaceholder(const TRegexElement& E) {
  TPatternPlaceholder* P = GetPlaceholder(Text().Slice(FLastPos, E.Last));
  if (!P) return grReject;
  AddReplaceToken(WideString(), P, nullptr);
  return Accept(E);
}

TGrammarResult TRegexReplaceParser::DoUnterminatedReference(const TRegexElement& E) {
  if (FWithdrawable && FLastToken) {
    FWithdrawable = false;
    FReplacement->RemoveLast();
    FLastToken = FReplacement->FLast;
  }
  return Accept(E);
}

}  // namespace scandroft

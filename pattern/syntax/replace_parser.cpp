/*
 * Builds the token list while RunGrammar fires the callbacks over one source text. FLastPos, moved
 * by Accept, marks how far the text is used up; literal and placeholder callbacks take everything
 * from there to the end of their element, and a fallback reading can move it back. A case letter
 * waits in FPendingCase for the next token. FDigitPending tells whether the last group number may
 * still grow, FWithdrawable whether the last reference may be taken back. The other Parse forms
 * fill in their lookup tables and end in the first one.
 */
#include "pattern/syntax/replace_parser.h"

#include <climits>

#include "pattern/engine/placeholder.h"
#include "pattern/syntax/regex_parser.h"

namespace scandroft {

namespace {

bool IsWholeNumber(const WideString& s) {
  if (s.empty()) return false;
  for (char16_t c : s)
    if (c < u'0' || c > u'9') return false;
  return true;
}

// The test after each digit keeps v far below the 64-bit limit however long the text is:
// "2147483648" gives -1, for which FindNumber returns nil.
std::int32_t ToNumber(const WideString& s) {  // -1 when it does not fit
  std::int64_t v = 0;
  for (char16_t c : s) {
    v = v * 10 + (c - u'0');
    if (v > INT32_MAX) return -1;
  }
  return std::int32_t(v);
}

}  // namespace

TPatternReplacement* TRegexReplaceParser::Parse(TPatternGroup* group0, TPatternGroup* groupChain,
                                                TPatternGroup* nameChain, const TRegexText& source) {
  FReplacement = std::make_unique<TPatternReplacement>();
  FGroup0 = group0;
  FGroupChain = groupChain;
  FNameChain = nameChain;
  FLastToken = nullptr;
  FPendingCase = rcNone;
  FDigitPending = FWithdrawable = false;
  FLastPos = 0;
  // FExtraGroups and FNumbered are cleared here and not at the start, because the overloads set
  // them before they call this one; left set, they would leak into the next Parse.
  struct Forget {
    TRegexReplaceParser* P;
    ~Forget() {
      P->FReplacement.reset();  // freed when an override raised
      P->FGroup0 = P->FGroupChain = P->FNameChain = nullptr;
      P->FExtraGroups.clear();
      P->FNumbered = nullptr;
      P->FLastToken = nullptr;
    }
  } cleanup{this};
  RunGrammar(source);
  // The result is released before cleanup runs, so its reset finds nothing to free.
  return FReplacement.release();
}

TPatternReplacement* TRegexReplaceParser::Parse(TPatternGroup* group0, TPatternGroup* groupChain,
                                                TPatternGroup* nameChain, TVXEditorData& source,
                                                std::int64_t startPos, std::int64_t endPos) {
  return Parse(group0, groupChain, nameChain, TRegexText::FromData(source, startPos, endPos));
}

TPatternReplacement* TRegexReplaceParser::Parse(TPattern& pattern, const TRegexText& source) {
  FExtraGroups = pattern.FGroupNames;
  return Parse(pattern.FGroups, pattern.FGroups, pattern.FGroups, source);
}

TPatternReplacement* TRegexReplaceParser::Parse(const std::vector<TPatternGroup*>& groups,
                                                TPatternGroup* nameChain, const TRegexText& source) {
  FNumbered = &groups;
  return Parse(groups.empty() ? nullptr : groups[0], nullptr, nameChain, source);
}

TPatternGroup* TRegexReplaceParser::FindNumber(std::int32_t number) const {
  if (number == 0) return FGroup0;
  if (number < 0) return nullptr;
  // A list, when set, decides alone: a number past its end gives nil without a look at the chain
  // or FExtraGroups.
  if (FNumbered) return std::size_t(number) < FNumbered->size() ? (*FNumbered)[number] : nullptr;
  if (TPatternGroup* g = TPatternGroup::FindByNumber(FGroupChain, number)) return g;
  for (TPatternGroup* g : FExtraGroups)
    if (g->FNumber == number) return g;
  return nullptr;
}

TPatternGroup* TRegexReplaceParser::FindName(const WideString& name) const {
  const AnsiString utf8 = RegexUtf8(name);
  if (TPatternGroup* g = TPatternGroup::FindByName(FNameChain, utf8)) return g;
  // Only the listed group itself counts, not another one the search may reach from it.
  for (TPatternGroup* g : FExtraGroups)
    if (TPatternGroup::FindByName(g, utf8) == g) return g;
  return nullptr;
}

// Nil makes DoPlaceholder reject, so the base class leaves "%name%" as literal text.
TPatternPlaceholder* TRegexReplaceParser::GetPlaceholder(const WideString&) { return nullptr; }

void TRegexReplaceParser::AddGroupReference(TPatternGroup* group, const WideString&,
                                            std::unique_ptr<TPlaceholderOptions> options) {
  FPendingCase = options ? options->Case : std::uint8_t(rcNone);
  AddReplaceToken(WideString(), nullptr, group);
}

void TRegexReplaceParser::SplitGroupSuffix(WideString&, WideString& suffix) { suffix.clear(); }

void TRegexReplaceParser::AddReplaceToken(const WideString& literal, TPatternPlaceholder* placeholder,
                                          TPatternGroup* group) {
  auto* token = new TReplaceToken(literal, placeholder, group, FPendingCase, false);
  FReplacement->Add(token);
  FLastToken = token;
  FPendingCase = rcNone;
}

void TRegexReplaceParser::AddLiteral(const WideString& text) {
  // Neighbouring literals share one token: "a\nb" arrives in three callbacks and ends as a single
  // literal. A waiting case letter is dropped on the way.
  if (FLastToken && !FLastToken->FGroup && !FLastToken->FPlaceholder) {
    FLastToken->FLiteral += text;
    FPendingCase = rcNone;
  } else {
    AddReplaceToken(text, nullptr, nullptr);
  }
}

TGrammarResult TRegexReplaceParser::DoLiteralText(const TRegexElement& e) {
  // For "100% off" the second run is " off", but FLastPos still stands at the "%", so "% off" is
  // added.
  const WideString t = Text().Slice(FLastPos, e.Last);
  if (!t.empty()) AddLiteral(t);
  return Accept(e);
}

TGrammarResult TRegexReplaceParser::DoBackslash(const TRegexElement& e) {
  AddLiteral(u"\\");
  FPendingCase = rcNone;
  // In the fallback e is empty and lies before a case letter already accepted, so this moves
  // FLastPos back: "\Ux" gives "\" here and "Ux" as the next run.
  return Accept(e);
}

TGrammarResult TRegexReplaceParser::DoDollar(const TRegexElement& e) {
  AddLiteral(u"$");
  return Accept(e);
}

TGrammarResult TRegexReplaceParser::DoControlChar(const TRegexElement& e) {
  const char16_t c = Text().At(e.First);
  AddLiteral(WideString(1, c == u'n' ? u'\n' : c == u'r' ? u'\r' : u'\t'));
  return Accept(e);
}

TGrammarResult TRegexReplaceParser::DoGroupNumber(const TRegexElement& e) {
  if (TPatternGroup* g = FindNumber(ToNumber(ElementText(e)))) {
    AddReplaceToken(WideString(), nullptr, g);
    FDigitPending = FWithdrawable = true;
  } else {
    FPendingCase = rcNone;
    // "${1}" leaves FDigitPending set, as no digit callback follows it. Were it kept here,
    // "${1}$95" without a group 9 would turn the token of group 1 into group 15. FWithdrawable
    // goes too, since no token was added that could be taken back.
    FDigitPending = FWithdrawable = false;
  }
  return Accept(e);
}

TGrammarResult TRegexReplaceParser::DoGroupNumberDigit(const TRegexElement& e) {
  if (!FDigitPending) return Accept(e);
  FDigitPending = false;
  if (!e.Empty()) {
    // "$12" has a token for group 1 by now, and 1 * 10 + 2 asks for group 12. If there is none,
    // group 1 stays and "2" becomes literal text.
    TPatternGroup* g = FindNumber(FLastToken->FGroup->FNumber * 10 + (Text().At(e.First) - u'0'));
    if (g) {
      // The token is redirected, not replaced, so it keeps the case mode it took; the new group is
      // marked as used by hand.
      FLastToken->FGroup = g;
      g->FUsed = true;
    } else {
      DoLiteralText(e);
    }
  }
  FWithdrawable = true;
  return Accept(e);
}

TGrammarResult TRegexReplaceParser::DoCaseConversion(const TRegexElement& e) {
  if (!e.Empty()) {
    switch (Text().At(e.First) | 0x20) {
      case u'u': FPendingCase = rcUpper; break;
      case u'l': FPendingCase = rcLower; break;
      case u'i': FPendingCase = rcTitle; break;
      case u'f': FPendingCase = rcSentence; break;
      default: break;
    }
  }
  return Accept(e);
}

TGrammarResult TRegexReplaceParser::DoGroupName(const TRegexElement& e) {
  TPatternGroup* g = FindName(ElementText(e));
  if (!g) {
    FPendingCase = rcNone;
    FWithdrawable = false;
    // FLastPos stays put and the grammar falls back: "${foo}" with no such group becomes "$"
    // followed by "{foo}".
    return grReject;
  }
  AddReplaceToken(WideString(), nullptr, g);
  FWithdrawable = true;
  return Accept(e);
}

TGrammarResult TRegexReplaceParser::DoGroupPlaceholder(const TRegexElement& e) {
  const WideString whole = Text().Slice(FLastPos, e.Last);
  auto options = std::make_unique<TPlaceholderOptions>();
  WideString name;
  if (!TPlaceholderOptions::ParsePlaceholder(*options, whole, name)) return grReject;
  if (options->IsDefault()) options.reset();
  // Cuts "%group" and the closing "%": "%group12%" has nine characters, so two are taken from
  // index 6, "12".
  WideString reference = name.substr(6, name.size() - 7), suffix;
  SplitGroupSuffix(reference, suffix);
  TPatternGroup* g = IsWholeNumber(reference) ? FindNumber(ToNumber(reference)) : FindName(reference);
  // A reference to no known group gets a second chance as an ordinary placeholder.
  if (!g) return DoPlaceholder(e);
  AddGroupReference(g, suffix, std::move(options));
  return Accept(e);
}

// Moves FLastPos past the closing character, which would otherwise show up in the next literal.
TGrammarResult TRegexReplaceParser::DoReferenceEnd(const TRegexElement& e) { return Accept(e); }

TGrammarResult TRegexReplaceParser::DoPlaceholder(const TRegexElement& e) {
  TPatternPlaceholder* p = GetPlaceholder(Text().Slice(FLastPos, e.Last));
  if (!p) return grReject;
  AddReplaceToken(WideString(), p, nullptr);
  return Accept(e);
}

TGrammarResult TRegexReplaceParser::DoUnterminatedReference(const TRegexElement& e) {
  // The number or name callback has just added a token for a reference that turns out to be
  // unclosed. Clearing the flag keeps a second call from removing an earlier token.
  if (FWithdrawable && FLastToken) {
    FWithdrawable = false;
    FReplacement->RemoveLast();
    // Back to the token before, so that literal text can join it again: "a${1" ends as the one
    // literal "a${1".
    FLastToken = FReplacement->FLast;
  }
  return Accept(e);
}

}  // namespace scandroft

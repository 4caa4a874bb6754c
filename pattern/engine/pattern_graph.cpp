#include "pattern/engine/pattern_graph.h"

#include <unordered_set>
#include <utility>

#include "pattern/engine/pattern_char.h"
#include "pattern/engine/placeholder.h"
#include "pattern/engine/unicode_access.h"

namespace scandroft {

using pattern_detail::IsBreakChar;
using pattern_detail::LowerOf;
using pattern_detail::UpperOf;

// ---------------------------------------------------------------- tokens

TPatternToken::~TPatternToken() {
  if (FCharClass && !FCharClass->Shared) delete FCharClass;
  delete FBranchChars;
}

namespace {

TPatternToken* NewKind() {
  auto* T = new TPatternToken;
  T->FMin = 1;
  T->FMax = 1;
  return T;
}

WideString LowerText(const WideString& Text) {
  WideString R(Text);
  for (auto& C : R) C = LowerOf(C);
  return R;
}

bool HasCaseVariants(const WideString& Text) {
  for (WideChar C : Text)
    if (LowerOf(C) != UpperOf(C)) return true;
  return false;
}

}  // namespace

TPatternToken* TPatternToken::CreateFail() {
  auto* T = NewKind();
  T->FFail = true;
  return T;
}

TPatternToken* TPatternToken::CreateEmpty() {
  auto* T = NewKind();
  T->FEmpty = true;
  return T;
}

TPatternToken* TPatternToken::CreateMatchStart() {
  auto* T = NewKind();
  T->FAnchor = true;
  T->FBackward = true;
  T->FMatchStartAnchor = true;
  return T;
}

TPatternToken* TPatternToken::CreateAnyChar() {
  auto* T = NewKind();
  T->FAnyChar = true;
  T->FSingleChar = true;
  return T;
}

TPatternToken* TPatternToken::CreateCombiningSequence() {
  auto* T = NewKind();
  T->FCombiningSequence = true;
  T->FSingleChar = true;
  return T;
}

TPatternToken* TPatternToken::CreateBackreference(TPatternGroup* Group, bool CaseInsensitive) {
  auto* T = NewKind();
  T->FBackrefGroup = Group;
  T->FCaseInsensitive = CaseInsensitive;
  if (Group) Group->FUsed = true;
  return T;
}

TPatternToken* TPatternToken::CreateConditional(TPatternGroup* Group) {
  auto* T = NewKind();
  T->FConditionGroup = Group;
  T->FZeroWidth = true;
  if (Group) Group->FUsed = true;
  return T;
}

TPatternToken* TPatternToken::CreateCharClass(TPatternChar* Class, bool Negated) {
  auto* T = NewKind();
  T->FCharClass = Class;
  T->FNegated = Negated;
  T->FSingleChar = true;
  return T;
}

TPatternToken* TPatternToken::CreateLineEnd() {
  auto* T = NewKind();
  T->FAnchor = true;
  T->FLineEnd = true;
  T->FZeroWidth = true;
  return T;
}

TPatternToken* TPatternToken::CreateTextEnd() {
  auto* T = NewKind();
  T->FAnchor = true;
  T->FTextEndZ = true;
  T->FZeroWidth = true;
  return T;
}

TPatternToken* TPatternToken::CreateLiteralString(const WideString& Text, bool CaseInsensitive) {
  auto* T = NewKind();
  if (CaseInsensitive) {
    T->FText = LowerText(Text);
    T->FCaseInsensitive = HasCaseVariants(Text);
  } else {
    T->FText = Text;
  }
  return T;
}

TPatternToken* TPatternToken::CreateLiteralChar(WideChar Char, bool Negated, bool CaseInsensitive) {
  auto* T = NewKind();
  T->FNegated = Negated;
  T->FSingleChar = true;
  if (CaseInsensitive) {
    T->FChar = LowerOf(Char);
    T->FCaseInsensitive = LowerOf(Char) != UpperOf(Char);
  } else {
    T->FChar = Char;
  }
  return T;
}

TPatternToken* TPatternToken::CreateNotWordBoundary() {
  auto* T = NewKind();
  T->FWordBoundary = true;
  T->FNotWordBoundary = true;
  T->FZeroWidth = true;
  return T;
}

TPatternToken* TPatternToken::CreatePlaceholder(TPatternPlaceholder* Placeholder, bool CaseInsensitive) {
  auto* T = NewKind();
  T->FPlaceholder = Placeholder;
  T->FCaseInsensitive = CaseInsensitive;
  return T;
}

TPatternToken* TPatternToken::CreateCategorySet(std::uint32_t Categories) {
  auto* T = NewKind();
  T->FCategories = Categories;
  T->FSingleChar = true;
  return T;
}

TPatternToken* TPatternToken::CreateLineStart() {
  auto* T = NewKind();
  T->FAnchor = true;
  T->FLineStart = true;
  T->FBackward = true;
  T->FZeroWidth = true;
  return T;
}

TPatternToken* TPatternToken::CreateTextAnchor(bool AtStart) {
  auto* T = NewKind();
  T->FAnchor = true;
  T->FBackward = AtStart;
  return T;
}

TPatternToken* TPatternToken::CreateWordBoundary() {
  auto* T = NewKind();
  T->FWordBoundary = true;
  T->FZeroWidth = true;
  return T;
}

void TPatternToken::SetRepeat(std::int32_t Min, std::int32_t Max, bool Lazy, bool Possessive) {
  FMin = Min;
  FMax = Max;
  FLazy = Lazy;
  FPossessive = Possessive;
}

void TPatternToken::FreeChain(TPatternToken* Token) {
  std::vector<TPatternToken*> Work;
  if (Token) Work.push_back(Token);
  while (!Work.empty()) {
    TPatternToken* T = Work.back();
    Work.pop_back();
    if (T->FSubPattern) Work.push_back(T->FSubPattern);
    if (T->FAlternative) Work.push_back(T->FAlternative);
    if (T->FNext && !T->FNextIsLink) Work.push_back(T->FNext);
    delete T;
  }
}

namespace {

// Visits every token reachable from Start through FNext, FAlternative and
// (when Bodies) FSubPattern, each once, until Visit returns true.
template <class F>
bool AnyReachable(const TPatternToken* Start, bool Bodies, F Visit) {
  std::vector<const TPatternToken*> Work;
  std::unordered_set<const TPatternToken*> Seen;
  if (Start) Work.push_back(Start);
  while (!Work.empty()) {
    const TPatternToken* T = Work.back();
    Work.pop_back();
    if (!Seen.insert(T).second) continue;
    if (Visit(T)) return true;
    if (Bodies && T->FSubPattern) Work.push_back(T->FSubPattern);
    if (T->FAlternative) Work.push_back(T->FAlternative);
    if (T->FNext) Work.push_back(T->FNext);
  }
  return false;
}

bool ClassHasBreak(const TPatternChar* Class, bool Negated) {
  for (WideChar C : {u'\n', u'\v', u'\f', u'\r', char16_t(0x85), char16_t(0x2028), char16_t(0x2029)})
    if (Class->Contains(C) != Negated) return true;
  return false;
}

}  // namespace

bool TPatternToken::ContainsCapture(const TPatternToken* Token) {
  return AnyReachable(Token, true, [](const TPatternToken* T) { return T->FCaptureGroup != nullptr; });
}

bool TPatternToken::HasEventsOrCapture(const TPatternToken* Token) {
  return Token->FOnMatch || Token->FOnFail || Token->FOnEnter || Token->FCaptureGroup;
}

bool TPatternToken::CanRunBackward(const TPatternToken* Token) {
  return !(Token->FLineStart || Token->FLineEnd || Token->FTextEndZ || Token->FWordBoundary);
}

bool TPatternToken::CanMatchLineBreak(const TPatternToken* Token) {
  // Cc, Zl, Zp: the categories of the line-break characters.
  constexpr std::uint32_t BreakCategories = (1u << 25) | (1u << 23) | (1u << 24);
  return AnyReachable(Token, true, [](const TPatternToken* T) {
    if (T->FSubPattern || T->FZeroWidth) return false;  // a body is visited on its own
    if (T->FCharClass) return ClassHasBreak(T->FCharClass, T->FNegated);
    if (!T->FText.empty()) {
      for (WideChar C : T->FText)
        if (IsBreakChar(C)) return true;
      return false;
    }
    if (T->FAnyChar || T->FCombiningSequence) return true;
    if (T->FCategories) return (T->FCategories & BreakCategories) != 0;
    // A captured or placeholder text may hold anything.
    if (T->FBackrefGroup || T->FPlaceholder) return true;
    if (T->FChar) return IsBreakChar(T->FChar) != T->FNegated;
    return false;
  });
}

namespace {

bool SameText(const TPatternToken* A, const TPatternToken* B) {
  if (A->FCaseInsensitive && B->FCaseInsensitive) {
    if (A->FText.size() != B->FText.size()) return false;
    for (std::size_t I = 0; I < A->FText.size(); ++I)
      if (LowerOf(A->FText[I]) != LowerOf(B->FText[I])) return false;
    return true;
  }
  return A->FText == B->FText;
}

// Every field but the body.
bool SameShallow(const TPatternToken* A, const TPatternToken* B) {
  if (A->FMin != B->FMin || A->FMax != B->FMax || A->FLazy != B->FLazy || A->FPossessive != B->FPossessive)
    return false;
  if (A->FCaptureGroup != B->FCaptureGroup || A->FCaptureAll != B->FCaptureAll) return false;
  const bool Events = A->FOnMatch || A->FOnFail || A->FOnEnter || B->FOnMatch || B->FOnFail || B->FOnEnter;
  if (Events && (A->FOnMatch.FCode != B->FOnMatch.FCode || A->FOnFail.FCode != B->FOnFail.FCode ||
                 A->FOnEnter.FCode != B->FOnEnter.FCode || A->FItem != B->FItem))
    return false;
  if (A->FEmpty != B->FEmpty || A->FFail != B->FFail || A->FZeroWidth != B->FZeroWidth ||
      A->FAnchor != B->FAnchor || A->FBackward != B->FBackward)
    return false;
  if ((A->FSubPattern != nullptr) != (B->FSubPattern != nullptr)) return false;
  if (A->FSubPattern && (A->FNegative != B->FNegative || A->FAtomic != B->FAtomic)) return false;
  if (A->FAnyChar != B->FAnyChar) return false;
  if (A->FChar || B->FChar) {
    if (A->FCaseInsensitive != B->FCaseInsensitive || A->FNegated != B->FNegated) return false;
    if (A->FCaseInsensitive ? LowerOf(A->FChar) != LowerOf(B->FChar) : A->FChar != B->FChar) return false;
  }
  if (!SameText(A, B)) return false;
  if (A->FPlaceholder != B->FPlaceholder) return false;
  if ((A->FCharClass != nullptr) != (B->FCharClass != nullptr)) return false;
  if (A->FCharClass && (!TPatternChar::Equals(A->FCharClass, B->FCharClass) || A->FNegated != B->FNegated))
    return false;
  if (A->FLineStart != B->FLineStart || A->FLineEnd != B->FLineEnd || A->FTextEndZ != B->FTextEndZ ||
      A->FMatchStartAnchor != B->FMatchStartAnchor)
    return false;
  if (A->FWordBoundary != B->FWordBoundary || A->FNotWordBoundary != B->FNotWordBoundary) return false;
  if (A->FCategories != B->FCategories || A->FCombiningSequence != B->FCombiningSequence) return false;
  if (A->FBackrefGroup != B->FBackrefGroup) return false;
  if (A->FBackrefGroup && A->FCaseInsensitive != B->FCaseInsensitive) return false;
  if (A->FConditionGroup != B->FConditionGroup) return false;
  return true;
}

}  // namespace

bool TPatternToken::SameToken(const TPatternToken* A, const TPatternToken* B) {
  if (!SameShallow(A, B)) return false;
  return !A->FSubPattern || SameChain(A->FSubPattern, B->FSubPattern);
}

bool TPatternToken::SameChain(const TPatternToken* A, const TPatternToken* B) {
  std::vector<std::pair<const TPatternToken*, const TPatternToken*>> Work{{A, B}};
  while (!Work.empty()) {
    auto [X, Y] = Work.back();
    Work.pop_back();
    if (!X && !Y) continue;
    if (!X || !Y) return false;
    if (!SameShallow(X, Y)) return false;
    Work.emplace_back(X->FSubPattern, Y->FSubPattern);
    Work.emplace_back(X->FAlternative, Y->FAlternative);
    if (X->FNextIsLink != Y->FNextIsLink) return false;
    // A link leads into a chain compared on its own path.
    if (!X->FNextIsLink) Work.emplace_back(X->FNext, Y->FNext);
    else if (X->FNext != Y->FNext) return false;
  }
  return true;
}

// ---------------------------------------------------------------- groups

TPatternGroup::TPatternGroup(const AnsiString& Name, std::int32_t Number) : FName(Name), FNumber(Number) {}

TPatternGroup::~TPatternGroup() { delete FCachedCopy; }

void TPatternGroup::Append(TPatternGroup*& Chain, TPatternGroup* Group) {
  if (!Chain) {
    Chain = Group;
    return;
  }
  TPatternGroup* G = Chain;
  while (G->FNext) G = G->FNext;
  G->FNext = Group;
}

TPatternGroup* TPatternGroup::FindByNumber(TPatternGroup* Chain, std::int32_t Number) {
  for (TPatternGroup* G = Chain; G; G = G->FNext)
    if (G->FNumber == Number) return G;
  return nullptr;
}

namespace {

// UTF-8 to lower-cased UTF-16 units, for comparing group names.
WideString FoldName(const AnsiString& S) {
  WideString R;
  std::size_t I = 0;
  while (I < S.size()) {
    const unsigned char B = static_cast<unsigned char>(S[I]);
    unsigned Cp = B;
    std::size_t N = 1;
    if (B >= 0xF0 && I + 3 < S.size() + 0) {
      Cp = ((B & 0x07u) << 18) | ((S[I + 1] & 0x3Fu) << 12) | ((S[I + 2] & 0x3Fu) << 6) | (S[I + 3] & 0x3Fu);
      N = 4;
    } else if (B >= 0xE0 && I + 2 < S.size()) {
      Cp = ((B & 0x0Fu) << 12) | ((S[I + 1] & 0x3Fu) << 6) | (S[I + 2] & 0x3Fu);
      N = 3;
    } else if (B >= 0xC0 && I + 1 < S.size()) {
      Cp = ((B & 0x1Fu) << 6) | (S[I + 1] & 0x3Fu);
      N = 2;
    }
    I += N;
    if (Cp >= 0x10000) {
      Cp -= 0x10000;
      R.push_back(static_cast<WideChar>(0xD800 + (Cp >> 10)));
      R.push_back(static_cast<WideChar>(0xDC00 + (Cp & 0x3FF)));
    } else {
      R.push_back(LowerOf(static_cast<WideChar>(Cp)));
    }
  }
  return R;
}

}  // namespace

TPatternGroup* TPatternGroup::FindByName(TPatternGroup* Chain, const AnsiString& Name) {
  const WideString Key = FoldName(Name);
  for (TPatternGroup* G = Chain; G; G = G->FNext)
    if (!G->FName.empty() && FoldName(G->FName) == Key) return G;
  return nullptr;
}

void TPatternGroup::FreeChain(TPatternGroup* Chain) {
  while (Chain) {
    TPatternGroup* Next = Chain->FNext;
    delete Chain;
    Chain = Next;
  }
}

void TPatternGroup::DropCache() {
  FCachedText.clear();
  FHasCachedText = false;
  delete FCachedCopy;
  FCachedCopy = nullptr;
}

void TPatternGroup::PushCapture(const TVXDataCursor& Start, const TVXDataCursor& End) {
  if (static_cast<std::size_t>(FCount) == FStarts.size()) {
    const std::size_t Grown = FStarts.empty() ? 16 : FStarts.size() * 2;
    FStarts.resize(Grown);
    FEnds.resize(Grown);
    FLengths.resize(Grown);
  }
  FStarts[FCount] = Start;
  FEnds[FCount] = End;
  const std::int64_t D = End.Position - Start.Position;
  FLengths[FCount] = D < 0 ? -D : D;
  ++FCount;
  if (FHasCachedText || FCachedCopy) DropCache();
}

void TPatternGroup::PushNoCapture() {
  TVXDataCursor None;
  None.Position = -1;
  PushCapture(None, None);
}

void TPatternGroup::PopCapture() {
  if (FCount > 0) --FCount;
  if (FHasCachedText || FCachedCopy) DropCache();
}

void TPatternGroup::ClearCaptures() {
  FCount = 0;
  if (FHasCachedText || FCachedCopy) DropCache();
}

TPatternGroupSaved* TPatternGroup::SaveAll(TPatternGroup* Chain) {
  TPatternGroupSaved* Head = nullptr;
  TPatternGroupSaved** Tail = &Head;
  for (TPatternGroup* G = Chain; G; G = G->FNext) {
    auto* S = new TPatternGroupSaved;
    S->FStart = G->GetLastStart();
    S->FEnd = G->GetLastEnd();
    S->FLength = S->FEnd - S->FStart;
    S->FName = G->FName;
    S->FNumber = G->FNumber;
    if (G->FHasCachedText) S->FText = G->FCachedText;
    *Tail = S;
    Tail = &S->FNext;
  }
  return Head;
}

void TPatternGroup::RestoreAll(TPatternGroup* Chain, TVXEditorData* Data, const TPatternGroupSaved* Saved) {
  for (TPatternGroup* G = Chain; G; G = G->FNext, Saved = Saved ? Saved->FNext : nullptr) {
    G->ClearCaptures();
    if (!Saved || Saved->FStart < 0) continue;
    TVXDataCursor S, E;
    S.Position = Saved->FStart;
    E.Position = Saved->FEnd;
    Data->LocateCursor(S);
    Data->LocateCursor(E);
    G->PushCapture(S, E);
    if (!Saved->FText.empty() || Saved->FStart == Saved->FEnd) {
      G->FCachedText = Saved->FText;
      G->FHasCachedText = true;
    }
  }
}

void TPatternGroupSaved::FreeChain(TPatternGroupSaved* Chain) {
  while (Chain) {
    TPatternGroupSaved* Next = Chain->FNext;
    delete Chain;
    Chain = Next;
  }
}

// ---------------------------------------------------------------- pattern

TPattern::TPattern() {
  InitSharedCharSets();
  FGroups = new TPatternGroup(AnsiString(), 0);
}

TPattern::~TPattern() {
  TPatternToken::FreeChain(FMainChain);
  TPatternToken::FreeChain(FLookbehindChain);
  delete FFirstChars;
  for (TStartPair& Pair : FStartPairs) {
    delete Pair.First;
    delete Pair.Second;
  }
  TPatternGroup::FreeChain(FGroups);
}

void TPattern::AddGroup(TPatternGroup* Group) { TPatternGroup::Append(FGroups, Group); }

std::int32_t TPattern::IndexOfGroupName(TPatternGroup* Group) {
  for (std::size_t I = 0; I < FGroupNames.size(); ++I)
    if (FGroupNames[I] == Group) return static_cast<std::int32_t>(I);
  FGroupNames.push_back(Group);
  return static_cast<std::int32_t>(FGroupNames.size() - 1);
}

void TPattern::AnchorAtEnd() {
  std::vector<TPatternToken*> Ends;
  std::vector<TPatternToken*> Work;
  std::unordered_set<TPatternToken*> Seen;
  if (FMainChain) Work.push_back(FMainChain);
  while (!Work.empty()) {
    TPatternToken* T = Work.back();
    Work.pop_back();
    if (!Seen.insert(T).second) continue;
    if (T->FAlternative) Work.push_back(T->FAlternative);
    if (T->FNext) Work.push_back(T->FNext);
    else Ends.push_back(T);
  }
  for (TPatternToken* T : Ends) T->FNext = TPatternToken::CreateTextAnchor(false);
}

WideString TPattern::GetLiteralText() const {
  WideString R;
  for (const TPatternToken* T = FMainChain; T; T = T->FNext)
    for (std::int32_t I = 0; I < T->FMin; ++I) {
      if (T->FChar) R.push_back(T->FChar);
      else R += T->FText;
    }
  return R;
}

bool TPattern::IsLiteral() const {
  if (FLookbehindChain || !FMainChain) return false;
  for (const TPatternToken* T = FMainChain; T; T = T->FNext) {
    if (T->FAlternative || T->FSubPattern) return false;
    if (!T->FChar && T->FText.empty()) return false;
    if (T->FNegated || T->FZeroWidth || T->FAnchor || T->FMin != T->FMax) return false;
    if (T->FCaptureGroup || T->FOnMatch || T->FOnFail || T->FOnEnter) return false;
  }
  return true;
}

bool TPattern::IsLiteral(bool CaseInsensitive) const {
  if (!IsLiteral()) return false;
  for (const TPatternToken* T = FMainChain; T; T = T->FNext) {
    const WideString Text = T->FChar ? WideString(1, T->FChar) : T->FText;
    if (HasCaseVariants(Text) && T->FCaseInsensitive != CaseInsensitive) return false;
  }
  return true;
}

}  // namespace scandroft

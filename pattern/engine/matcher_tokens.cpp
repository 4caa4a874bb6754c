// What one repetition of each kind of token matches, and the position tests
// of the zero-width tokens.
#include "pattern/engine/matcher.h"
#include "pattern/engine/pattern_char.h"
#include "pattern/engine/placeholder.h"
#include "pattern/engine/unicode_access.h"

namespace scandroft {

using pattern_detail::CategoryOf;
using pattern_detail::IsCombiningMark;
using pattern_detail::IsWordChar;
using pattern_detail::LowerOf;

namespace {

constexpr WideChar LF = 0x0A, VT = 0x0B, FF = 0x0C, CR = 0x0D, NEL = 0x85, LS = 0x2028, PS = 0x2029;

}  // namespace

bool TPatternMatcher::ReadFwd(TVXDataCursor& P, WideChar& C) {
  if (P.Position >= FEndLimit) return false;
  C = FData->ReadNext(P);
  return true;
}

bool TPatternMatcher::ReadBack(TVXDataCursor& P, WideChar& C) {
  if (P.Position <= FStartLimit) return false;
  C = FData->ReadPrevious(P);
  return true;
}

bool TPatternMatcher::IsLineStart(const TVXDataCursor& P) {
  TVXDataCursor Q = P;
  WideChar C;
  if (!ReadBack(Q, C)) return true;
  if (C == LF || C == VT || C == FF || C == NEL || C == LS || C == PS) return true;
  if (C != CR) return false;
  TVXDataCursor R = P;
  WideChar D;
  return !ReadFwd(R, D) || D != LF;  // not between CR and LF
}

bool TPatternMatcher::IsLineEnd(const TVXDataCursor& P) {
  TVXDataCursor Q = P;
  WideChar C;
  if (!ReadFwd(Q, C)) return true;
  if (C == VT || C == FF || C == CR || C == NEL || C == LS || C == PS) return true;
  if (C != LF) return false;
  TVXDataCursor R = P;
  WideChar D;
  return !ReadBack(R, D) || D != CR;
}

bool TPatternMatcher::IsTextEndZ(const TVXDataCursor& P) {
  // Steps by characters, not by the format's smallest width, so multi-byte
  // breaks (NEL, LS, PS in UTF-8) count too.
  TVXDataCursor Q = P;
  WideChar C;
  if (!ReadFwd(Q, C)) return true;
  if (Q.Position >= FEndLimit) return IsLineEnd(P);
  WideChar D;
  return C == CR && ReadFwd(Q, D) && D == LF && Q.Position >= FEndLimit;
}

bool TPatternMatcher::IsWordBoundary(const TVXDataCursor& P) {
  TVXDataCursor Q = P;
  WideChar C;
  const bool HasBefore = ReadBack(Q, C);
  const bool Before = HasBefore && IsWordChar(C);
  Q = P;
  const bool HasAfter = ReadFwd(Q, C);
  const bool After = HasAfter && IsWordChar(C);
  if (!HasBefore && !HasAfter) return true;  // an empty text is a boundary
  return Before != After;
}

bool TPatternMatcher::TestZeroWidth(const TPatternToken* T, const TVXDataCursor& P) {
  if (T->FLineStart) return IsLineStart(P);
  if (T->FLineEnd) return IsLineEnd(P);
  if (T->FTextEndZ) return IsTextEndZ(P);
  if (T->FWordBoundary) return IsWordBoundary(P) != T->FNotWordBoundary;
  if (T->FMatchStartAnchor) return P.Position == FRangeStart.Position;
  if (T->FAnchor) return T->FBackward ? P.Position <= FStartLimit : P.Position >= FEndLimit;
  return true;
}

bool TPatternMatcher::TokenValue(const TPatternToken* T, WideString& Value) {
  if (T->FBackrefGroup) {
    TPatternGroup* G = T->FBackrefGroup;
    if (G->FCount == 0 || G->GetLastStart() < 0) return false;
    GetGroupText(G, Value);
  } else if (T->FPlaceholder) {
    Value = T->FPlaceholder->FValue;
  } else {
    Value.clear();
  }
  if (T->FCaseInsensitive)
    for (auto& C : Value) C = LowerOf(C);
  return true;
}

bool TPatternMatcher::MatchTextAt(const WideString& Text, bool IgnoreCase, bool Backward, TVXDataCursor& P) {
  WideChar C;
  if (!Backward) {
    for (WideChar W : Text) {
      if (!ReadFwd(P, C)) return false;
      if ((IgnoreCase ? LowerOf(C) : C) != W) return false;
    }
  } else {
    for (auto It = Text.rbegin(); It != Text.rend(); ++It) {
      if (!ReadBack(P, C)) return false;
      if ((IgnoreCase ? LowerOf(C) : C) != *It) return false;
    }
  }
  return true;
}

bool TPatternMatcher::MatchOne(const TPatternToken* T, TVXDataCursor& P, const WideString* Value) {
  const bool Back = T->FBackward;
  if (Value) return MatchTextAt(*Value, T->FCaseInsensitive, Back, P);
  if (!T->FText.empty()) return MatchTextAt(T->FText, T->FCaseInsensitive, Back, P);
  WideChar C;
  if (T->FCombiningSequence) {
    if (!Back) {
      if (!ReadFwd(P, C) || IsCombiningMark(C)) return false;
      TVXDataCursor Q = P;
      while (ReadFwd(Q, C) && IsCombiningMark(C)) P = Q;
      return true;
    }
    if (!ReadBack(P, C)) return false;
    while (IsCombiningMark(C) && ReadBack(P, C)) {
    }
    return !IsCombiningMark(C);
  }
  if (!Step(P, Back, C)) return false;
  return SingleCharAccepts(*T, C);
}

// ------------------------------------------------------------ groups

void TPatternMatcher::GetGroupText(TPatternGroup* Group, WideString& Text) {
  if (!Group && FPattern) Group = FPattern->FGroups;
  Text.clear();
  if (!Group || Group->FCount == 0 || Group->GetLastStart() < 0 || Group->GetLastLength() == 0) return;
  if (Group->FHasCachedText) {
    Text = Group->FCachedText;
    return;
  }
  if (!FData) return;
  // Captures always run from the lower to the higher position.
  FData->GetText(*Group->LastStartCursor(), Text, Group->GetLastEnd());
  Group->FCachedText = Text;
  Group->FHasCachedText = true;
}

WideString TPatternMatcher::GetGroupText(TPatternGroup* Group) {
  WideString Text;
  GetGroupText(Group, Text);
  return Text;
}

TVXEditorData* TPatternMatcher::GetGroupCopy(TPatternGroup* Group) {
  if (!Group || Group->FCount == 0 || Group->GetLastStart() < 0 || Group->GetLastLength() == 0) return nullptr;
  if (!Group->FCachedCopy && FData) {
    TVXDataCursor Start = *Group->LastStartCursor();
    Group->FCachedCopy = FData->Copy(Start, Group->GetLastEnd()).release();
  }
  return Group->FCachedCopy;
}

void TPatternMatcher::CacheGroupCopies() {
  if (!FPattern) return;
  for (TPatternGroup* G = FPattern->FGroups; G; G = G->FNext) GetGroupCopy(G);
}

void TPatternMatcher::CacheNamedGroupCopies() {
  if (!FPattern) return;
  for (TPatternGroup* G : FPattern->FGroupNames) GetGroupCopy(G);
}

void TPatternMatcher::CacheGroupTexts() {
  if (!FPattern) return;
  WideString Ignored;
  for (TPatternGroup* G = FPattern->FGroups; G; G = G->FNext) GetGroupText(G, Ignored);
}

void TPatternMatcher::CacheNamedGroupTexts() {
  if (!FPattern) return;
  WideString Ignored;
  for (TPatternGroup* G : FPattern->FGroupNames) GetGroupText(G, Ignored);
}

}  // namespace scandroft

#include "pattern/engine/replacement.h"

#include "pattern/engine/case_tools.h"
#include "pattern/engine/matcher.h"
#include "pattern/engine/placeholder.h"

namespace scandroft {

TReplaceToken::TReplaceToken(const WideString& Literal, TPatternPlaceholder* Placeholder, TPatternGroup* Group,
                             std::uint8_t CaseMode, bool AdaptCase)
    : FLiteral(Literal), FPlaceholder(Placeholder), FGroup(Group), FCaseMode(CaseMode), FAdaptCase(AdaptCase) {
  if (Group) Group->FUsed = true;
}

TPatternReplacement::~TPatternReplacement() {
  while (FFirst) {
    TReplaceToken* Next = FFirst->FNext;
    delete FFirst;
    FFirst = Next;
  }
}

void TPatternReplacement::Add(TReplaceToken* Token) {
  Token->FNext = nullptr;
  if (FLast) FLast->FNext = Token;
  else FFirst = Token;
  FLast = Token;
}

void TPatternReplacement::RemoveLast() {
  if (!FLast) return;
  if (FFirst == FLast) {
    delete FFirst;
    FFirst = FLast = nullptr;
    return;
  }
  TReplaceToken* T = FFirst;
  while (T->FNext != FLast) T = T->FNext;
  delete FLast;
  T->FNext = nullptr;
  FLast = T;
}

void TPatternReplacement::GetLiteralText(WideString& Text) const {
  Text.clear();
  for (const TReplaceToken* T = FFirst; T; T = T->FNext) Text += T->FLiteral;
}

WideString TPatternReplacement::GetLiteralText() const {
  WideString Text;
  GetLiteralText(Text);
  return Text;
}

bool TPatternReplacement::IsLiteral() const {
  for (const TReplaceToken* T = FFirst; T; T = T->FNext)
    if (T->FGroup || T->FPlaceholder) return false;
  return true;
}

// ------------------------------------------------------------ the matcher's side

namespace {

enum class TValueKind { Text, GroupData };

bool HasCapture(const TPatternGroup* G) { return G && G->FCount > 0 && G->GetLastStart() >= 0 && G->GetLastLength() > 0; }

// The token's value.  GroupData: a group reference without case conversion,
// which the data-writing builders insert as a copy of the captured data.
TValueKind ReplaceValue(TPatternMatcher& M, const TReplaceToken* T, WideString& Value) {
  Value.clear();
  if (!T->FLiteral.empty()) {
    if (T->FAdaptCase && HasCapture(T->FGroup)) Value = pattern_detail::AdaptCaseTo(M.GetGroupText(T->FGroup), T->FLiteral);
    else Value = T->FLiteral;
    return TValueKind::Text;
  }
  if (T->FPlaceholder && !T->FPlaceholder->FValue.empty()) {
    // Without a capture to take the case from, the value stays as it is.
    TPatternGroup* A = T->FPlaceholder->FAdaptCaseGroup;
    if (A && HasCapture(A)) Value = pattern_detail::AdaptCaseTo(M.GetGroupText(A), T->FPlaceholder->FValue);
    else Value = T->FPlaceholder->FValue;
    return TValueKind::Text;
  }
  if (T->FGroup) {
    if (!HasCapture(T->FGroup) || T->FCaseMode > rcInvert) return TValueKind::Text;
    if (T->FCaseMode == rcNone) {
      Value = M.GetGroupText(T->FGroup);
      return TValueKind::GroupData;
    }
    Value = pattern_detail::ConvertCase(M.GetGroupText(T->FGroup), T->FCaseMode);
  }
  return TValueKind::Text;
}

}  // namespace

void TPatternMatcher::BuildReplacement(const TReplaceToken* First, WideString& Text) {
  Text.clear();
  WideString Value;
  for (const TReplaceToken* T = First; T; T = T->FNext) {
    ReplaceValue(*this, T, Value);
    Text += Value;
  }
}

WideString TPatternMatcher::BuildReplacement(const TPatternReplacement& Replacement) {
  WideString Text;
  BuildReplacement(Replacement.FFirst, Text);
  return Text;
}

void TPatternMatcher::AppendReplacement(const TReplaceToken* First, TVXEditorData* Target) {
  TVXDataCursor Cursor(Target->Size);
  Target->LocateCursor(Cursor);
  WideString Value;
  for (const TReplaceToken* T = First; T; T = T->FNext) {
    if (ReplaceValue(*this, T, Value) == TValueKind::GroupData) {
      if (TVXEditorData* Copy = GetGroupCopy(T->FGroup)) Target->InsertDataCopy(Cursor, *Copy);
    } else if (!Value.empty()) {
      Target->InsertText(Cursor, Value);
    }
  }
}

void TPatternMatcher::ReplaceMatch(const TReplaceToken* First) {
  // The edits below move the data under the captured positions: take every
  // group's value first.
  CacheGroupCopies();
  CacheNamedGroupCopies();
  CacheGroupTexts();
  CacheNamedGroupTexts();
  const bool WasEmpty = FMatchEnd.Position == FMatchStart.Position;
  const std::int64_t Length = FMatchEnd.Position - FMatchStart.Position;
  TVXDataCursor Cursor = FMatchStart;
  bool Kept = false;
  WideString Value;
  for (const TReplaceToken* T = First; T; T = T->FNext) {
    const TValueKind Kind = ReplaceValue(*this, T, Value);
    if (!Kept && Kind == TValueKind::GroupData && T->FGroup->GetLastStart() == FMatchStart.Position &&
        T->FGroup->GetLastEnd() == FMatchEnd.Position) {
      // The match itself stands for this reference: step over it.
      Cursor.Position += Length;
      FData->ResyncCursor(Cursor);
      Kept = true;
    } else if (Kind == TValueKind::GroupData) {
      if (TVXEditorData* Copy = GetGroupCopy(T->FGroup)) FData->InsertDataCopy(Cursor, *Copy);
    } else if (!Value.empty()) {
      FData->InsertText(Cursor, Value);
    }
  }
  if (!Kept && Length > 0) FData->Delete(Cursor, Cursor.Position + Length);
  else FData->ResyncCursor(Cursor);
  const std::int64_t Delta = Cursor.Position - FMatchEnd.Position;
  FEndLimit += Delta;
  FRangeEnd.Position += Delta;
  FMatchEnd = Cursor;
  if (!WasEmpty) FLastMatchEmpty = false;
  else FLastMatchEmpty = FMatchEnd.Position == FMatchStart.Position;
  AfterEdit();
}

void TPatternMatcher::DeleteMatch() {
  const std::int64_t Length = FMatchEnd.Position - FMatchStart.Position;
  if (Length <= 0) return;
  // Group texts stay readable after the match is gone.
  CacheGroupTexts();
  CacheNamedGroupTexts();
  TVXDataCursor Cursor = FMatchStart;
  FData->Delete(Cursor, FMatchEnd.Position);
  FEndLimit -= Length;
  FRangeEnd.Position -= Length;
  FMatchEnd = FMatchStart;
  AfterEdit();
}

void TPatternMatcher::AfterEdit() {
  // Positions keep their meaning; block fields are found again.
  if (FRangeEnd.Position > FData->Size) FRangeEnd.Position = FData->Size;
  FData->LocateCursor(FRangeStart);
  FData->LocateCursor(FRangeEnd);
  FData->LocateCursor(FMatchStart);
  FData->LocateCursor(FMatchEnd);
}

}  // namespace scandroft

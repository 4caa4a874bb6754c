/*
 * Keeps a replacement as a linked list of tokens and turns that list into output for the matcher's
 * current match. ReplaceValue works out one token's value, and the builders differ in where it
 * goes: BuildReplacement joins a string, AppendReplacement writes to the end of another data
 * object, and ReplaceMatch edits the searched data itself. ReplaceMatch and DeleteMatch cache
 * group values before touching the data, then shift the end limits and call AfterEdit to renew
 * cursors and drop stale search results.
 */
#include "pattern/engine/replacement.h"

#include "pattern/engine/case_tools.h"
#include "pattern/engine/matcher.h"
#include "pattern/engine/placeholder.h"

namespace scandroft {

TReplaceToken::TReplaceToken(const WideString& literal, TPatternPlaceholder* placeholder, TPatternGroup* group,
                             std::uint8_t caseMode, bool adaptCase)
    : FLiteral(literal), FPlaceholder(placeholder), FGroup(group), FCaseMode(caseMode), FAdaptCase(adaptCase) {
  if (group) group->FUsed = true;
}

TPatternReplacement::~TPatternReplacement() {
  while (FFirst) {
    TReplaceToken* next = FFirst->FNext;
    delete FFirst;
    FFirst = next;
  }
}

void TPatternReplacement::Add(TReplaceToken* token) {
  token->FNext = nullptr;
  if (FLast) FLast->FNext = token;
  else FFirst = token;
  FLast = token;
}

// The list has no back links, so finding the new last token means walking from the front.
void TPatternReplacement::RemoveLast() {
  if (!FLast) return;
  if (FFirst == FLast) {
    delete FFirst;
    FFirst = FLast = nullptr;
    return;
  }
  TReplaceToken* t = FFirst;
  while (t->FNext != FLast) t = t->FNext;
  delete FLast;
  t->FNext = nullptr;
  FLast = t;
}

void TPatternReplacement::GetLiteralText(WideString& text) const {
  text.clear();
  // Placeholder and group tokens without a literal add nothing here; IsLiteral tells whether the
  // text is the whole replacement.
  for (const TReplaceToken* t = FFirst; t; t = t->FNext) text += t->FLiteral;
}

WideString TPatternReplacement::GetLiteralText() const {
  WideString text;
  GetLiteralText(text);
  return text;
}

bool TPatternReplacement::IsLiteral() const {
  for (const TReplaceToken* t = FFirst; t; t = t->FNext)
    if (t->FGroup || t->FPlaceholder) return false;
  return true;
}

// ------------------------------------------------------------ the matcher's side

namespace {

enum class TValueKind { Text, GroupData };

// An empty capture counts as none, as does a null group.
bool HasCapture(const TPatternGroup* g) { return g && g->FCount > 0 && g->GetLastStart() >= 0 && g->GetLastLength() > 0; }

// The token's value.  GroupData: a group reference without case conversion,
// which the data-writing builders insert as a copy of the captured data.
TValueKind ReplaceValue(TPatternMatcher& m, const TReplaceToken* t, WideString& value) {
  // Callers reuse one string for all tokens, so it must be emptied first. A literal wins over a
  // placeholder, and a placeholder whose value is empty falls through to the group.
  value.clear();
  if (!t->FLiteral.empty()) {
    if (t->FAdaptCase && HasCapture(t->FGroup)) value = pattern_detail::AdaptCaseTo(m.GetGroupText(t->FGroup), t->FLiteral);
    else value = t->FLiteral;
    return TValueKind::Text;
  }
  if (t->FPlaceholder && !t->FPlaceholder->FValue.empty()) {
    // Without a capture to take the case from, the value stays as it is.
    TPatternGroup* a = t->FPlaceholder->FAdaptCaseGroup;
    if (a && HasCapture(a)) value = pattern_detail::AdaptCaseTo(m.GetGroupText(a), t->FPlaceholder->FValue);
    else value = t->FPlaceholder->FValue;
    return TValueKind::Text;
  }
  if (t->FGroup) {
    if (!HasCapture(t->FGroup) || t->FCaseMode > rcInvert) return TValueKind::Text;
    if (t->FCaseMode == rcNone) {
      // The text is filled in for GroupData too: BuildReplacement uses it, while the data-writing
      // builders insert the group copy instead.
      value = m.GetGroupText(t->FGroup);
      return TValueKind::GroupData;
    }
    value = pattern_detail::ConvertCase(m.GetGroupText(t->FGroup), t->FCaseMode);
  }
  return TValueKind::Text;
}

}  // namespace

void TPatternMatcher::BuildReplacement(const TReplaceToken* first, WideString& text) {
  text.clear();
  WideString value;
  for (const TReplaceToken* t = first; t; t = t->FNext) {
    ReplaceValue(*this, t, value);
    text += value;
  }
}

WideString TPatternMatcher::BuildReplacement(const TPatternReplacement& replacement) {
  WideString text;
  BuildReplacement(replacement.FFirst, text);
  return text;
}

void TPatternMatcher::AppendReplacement(const TReplaceToken* first, TVXEditorData* target) {
  // Starting at Size makes the output follow what the target already holds.
  TVXDataCursor cursor(target->Size);
  target->LocateCursor(cursor);
  WideString value;
  for (const TReplaceToken* t = first; t; t = t->FNext) {
    if (ReplaceValue(*this, t, value) == TValueKind::GroupData) {
      if (TVXEditorData* copy = GetGroupCopy(t->FGroup)) target->InsertDataCopy(cursor, *copy);
    } else if (!value.empty()) {
      target->InsertText(cursor, value);
    }
  }
}

void TPatternMatcher::ReplaceMatch(const TReplaceToken* first) {
  // The edits below move the data under the captured positions: take every
  // group's value first.
  CacheGroupCopies();
  CacheNamedGroupCopies();
  CacheGroupTexts();
  CacheNamedGroupTexts();
  // Taken now because FMatchEnd is overwritten before this is needed.
  const bool wasEmpty = FMatchEnd.Position == FMatchStart.Position;
  const std::int64_t length = FMatchEnd.Position - FMatchStart.Position;
  TVXDataCursor cursor = FMatchStart;
  bool kept = false;
  WideString value;
  for (const TReplaceToken* t = first; t; t = t->FNext) {
    const TValueKind kind = ReplaceValue(*this, t, value);
    // The first plain reference that spans the whole match leaves its bytes in place; tokens
    // before it are inserted in front and later ones behind. A second such reference is inserted
    // as a copy.
    if (!kept && kind == TValueKind::GroupData && t->FGroup->GetLastStart() == FMatchStart.Position &&
        t->FGroup->GetLastEnd() == FMatchEnd.Position) {
      // The match itself stands for this reference: step over it.
      cursor.Position += length;
      FData->ResyncCursor(cursor);
      kept = true;
    } else if (kind == TValueKind::GroupData) {
      if (TVXEditorData* copy = GetGroupCopy(t->FGroup)) FData->InsertDataCopy(cursor, *copy);
    } else if (!value.empty()) {
      FData->InsertText(cursor, value);
    }
  }
  // Without a kept match the new text stands in front of the old, which now begins at the cursor.
  // For a match at 10 to 15 and three new bytes, the cursor is at 13 and 13 to 18 is deleted.
  if (!kept && length > 0) FData->Delete(cursor, cursor.Position + length);
  else FData->ResyncCursor(cursor);
  // In that example delta is 13 - 15 = -2, and both end limits move back by two.
  const std::int64_t delta = cursor.Position - FMatchEnd.Position;
  FEndLimit += delta;
  FRangeEnd.Position += delta;
  FMatchEnd = cursor;
  // A match that held bytes does not count as empty even when its replacement is; an empty match
  // still does if nothing was inserted.
  if (!wasEmpty) FLastMatchEmpty = false;
  else FLastMatchEmpty = FMatchEnd.Position == FMatchStart.Position;
  AfterEdit();
}

void TPatternMatcher::DeleteMatch() {
  const std::int64_t length = FMatchEnd.Position - FMatchStart.Position;
  if (length <= 0) return;
  // Group texts stay readable after the match is gone.
  CacheGroupTexts();
  CacheNamedGroupTexts();
  TVXDataCursor cursor = FMatchStart;
  FData->Delete(cursor, FMatchEnd.Position);
  FEndLimit -= length;
  FRangeEnd.Position -= length;
  // The match collapses to an empty one at its start.
  FMatchEnd = FMatchStart;
  AfterEdit();
}

void TPatternMatcher::AfterEdit() {
  // Positions keep their meaning; block fields are found again. What the
  // search ahead found is gone with the bytes.
  FRequired.ForgetPlaces();
  FStartTexts.ForgetPlaces();
  FRunTextScan.Forget();
  FRunTextFrom = INT64_MAX;
  FLoneRunTo = -1;
  // The clamp must come before the cursors are located, so that the range end is not looked up
  // beyond the data.
  if (FRangeEnd.Position > FData->Size) FRangeEnd.Position = FData->Size;
  FData->LocateCursor(FRangeStart);
  FData->LocateCursor(FRangeEnd);
  FData->LocateCursor(FMatchStart);
  FData->LocateCursor(FMatchEnd);
}

}  // namespace scandroft

// Replacements of a compiled part: appended to an output text (with the
// case of the match carried over on request), or applied in place to every
// match (extra processing); placeholder texts rebuilt as values change.
#include "engine/matching/compile_context.h"
#include "engine/matching/scandroft_matcher.h"
#include "foundations/unicode/string_tools.h"
#include "foundations/unicode/unicode_tables.h"
#include "pattern/engine/matcher.h"
#include "pattern/engine/replacement.h"

namespace scandroft {

namespace {

WideString WithCase(const WideString& text, TCaseMode mode) {
  switch (mode) {
    case cmUpper: return WideUpperCase(text);
    case cmLower: return WideLowerCase(text);
    case cmTitle: return TitleCase(text);
    case cmSentence: return SentenceCase(text);
    default: return text;
  }
}

// Appending means inserting at a cursor built from the target's size; that bare position is
// located before the insertion uses it.
void AppendAt(TVXEditorData& target, const WideString& text) {
  TVXDataCursor end(target.Size);
  target.LocateCursor(end);
  target.InsertText(end, text);
}

void AppendBytesAt(TVXEditorData& target, const AnsiString& bytes) {
  TVXDataCursor end(target.Size);
  target.LocateCursor(end);
  target.InsertBytesAs(end, bytes, dfBytes);
}

// Replacement 1 of an item; empty when the part has none.
template <class S>
const S& FirstReplacement(const std::vector<S>& texts, std::int32_t item) {
  // A reference is returned, so the empty text has to be static to outlive the call. Callers then
  // see a missing replacement and an empty one alike.
  static const S none;
  return item >= 0 && std::size_t(item) < texts.size() ? texts[item] : none;
}

}  // namespace

// Has to run before a replacement is built, because its tokens read the placeholders' values. A
// negative position clears the value, so nothing is left over from the previous match.
void TScandroftMatcher::FillGroupPositions() {
  if (!FRunState) return;
  for (auto& p : FRunState->Placeholders->GroupPositions) {
    const std::int64_t at = p->Kind == pkGroupStart ? p->Group->GetLastStart() : p->Group->GetLastEnd();
    if (at < 0) p->ClearValue();
    else FormatPlaceholderNumber(*p, at);
  }
}

WideString TScandroftMatcher::RegexReplacement() {
  const TPatternReplacement* r = CurrentReplacer ? CurrentReplacer->Replacements[0].get() : nullptr;
  if (!r) return {};
  FillGroupPositions();
  return CurrentItem->Matcher->BuildReplacement(*r);
}

// A regex replacement is expanded by the matcher straight into target, while hex and plain ones
// are ready-made and picked by MatchedItem. An empty replacement leaves target untouched.
void TScandroftMatcher::BuildReplacement(TVXEditorData& target) {
  if (IsRegexSearchType(SearchType)) {
    const TPatternReplacement* r = CurrentReplacer ? CurrentReplacer->Replacements[0].get() : nullptr;
    if (!r) return;
    FillGroupPositions();
    CurrentItem->Matcher->AppendReplacement(r->FFirst, &target);
  } else if (IsHexSearchType(SearchType)) {
    const AnsiString& bytes = FirstReplacement(ReplacementBytes[0], MatchedItem);
    if (!bytes.empty()) AppendBytesAt(target, bytes);
  } else {
    const WideString& text = FirstReplacement(ReplacementTexts[0], MatchedItem);
    if (!text.empty()) AppendAt(target, text);
  }
}

WideString TScandroftMatcher::UnmatchedSingleReplacement() const {
  if (!SingleRegexReplacement) {
    if (SinglePieces[0].empty()) return ReplacementText[0];
    WideString text = JoinPieces(SinglePieces[0]);
    ApplyLineBreak(text);
    return text;
  }
  WideString text;
  // A token gives its literal, or else its placeholder's current value; one with neither adds
  // nothing.
  for (const TReplaceToken* t = SingleRegexReplacement->FFirst; t; t = t->FNext) {
    if (!t->FLiteral.empty()) text += t->FLiteral;
    else if (t->FPlaceholder) text += t->FPlaceholder->FValue;
  }
  return text;
}

AnsiString TScandroftMatcher::UnmatchedSingleReplacementAnsi() const {
  return SinglePieces[0].empty() ? ReplacementData[0] : JoinPiecesAnsi(SinglePieces[0]);
}

// The case is read from source between MatchStart and MatchEnd, so source must still hold the
// matched text. A regex replacement is expanded to a full string first, since the case applies to
// the result as a whole.
void TScandroftMatcher::AdaptReplacementCase(TVXEditorData& source, TVXEditorData& target) {
  if (IsHexSearchType(SearchType)) {
    const AnsiString& bytes = FirstReplacement(ReplacementBytes[0], MatchedItem);
    if (bytes.empty()) return;
    AnsiString matched;
    source.GetRangeBytesInFormat(dfBytes, matched, MatchStart.Position, MatchEnd.Position);
    AppendBytesAt(target, AdaptCaseAnsi(matched, bytes));
    return;
  }
  const WideString text = IsRegexSearchType(SearchType) ? RegexReplacement() : FirstReplacement(ReplacementTexts[0], MatchedItem);
  if (!text.empty()) AppendAt(target, WithCase(text, source.DetectCase(MatchStart, MatchEnd.Position)));
}

// Puts the replacement of the current match in its place; MatchStart ends
// after the inserted text.
void TScandroftMatcher::ReplaceInPlace(TVXEditorData& data) {
  // Noted before any edit, because the insertion moves MatchStart. Replacing three bytes at 10 to
  // 13 by five leaves it at 15.
  const bool empty = MatchStart.Position == MatchEnd.Position;
  const bool regex = IsRegexSearchType(SearchType), hex = IsHexSearchType(SearchType);
  // Without case adaptation the matcher edits the data itself, and its FMatchEnd tells where to go
  // on. With it, the replacement is needed as a string first, so the regex takes the plain text
  // path below.
  if (regex && !CaseAdaptive) {
    TPatternMatcher& m = *CurrentItem->Matcher;
    const TPatternReplacement* r = CurrentReplacer ? CurrentReplacer->Replacements[0].get() : nullptr;
    if (r) {
      FillGroupPositions();
      m.ReplaceMatch(r->FFirst);
    } else {
      m.DeleteMatch();
    }
    MatchStart = m.FMatchEnd;
    return;
  }
  if (hex) {
    AnsiString bytes = FirstReplacement(ReplacementBytes[0], MatchedItem);
    if (CaseAdaptive && !empty && !bytes.empty()) {
      AnsiString matched;
      data.GetRangeBytesInFormat(dfBytes, matched, MatchStart.Position, MatchEnd.Position);
      bytes = AdaptCaseAnsi(matched, bytes);
    }
    if (!empty) data.Delete(MatchStart, MatchEnd.Position);
    if (!bytes.empty()) data.InsertBytesAs(MatchStart, bytes, dfBytes);
    return;
  }
  // The replacement and the case are both worked out before the deletion, while the match and its
  // groups are still in the data.
  WideString text = regex ? RegexReplacement() : FirstReplacement(ReplacementTexts[0], MatchedItem);
  if (CaseAdaptive && !empty && !text.empty()) text = WithCase(text, data.DetectCase(MatchStart, MatchEnd.Position));
  if (!empty) data.Delete(MatchStart, MatchEnd.Position);
  if (!text.empty()) data.InsertText(MatchStart, text);
}

// Each pattern makes a full pass over what the passes before it left. With a to b and then b to c,
// an a ends up as c; a concurrent list has a single pass, so there it becomes b.
void TScandroftMatcher::ApplyExtraProcessing(TVXEditorData& data, std::int64_t from) {
  for (std::int32_t p = 0; p < PatternCount; ++p) {
    TVXDataCursor pos(from), limit(data.Size);
    data.LocateCursor(pos);
    data.LocateCursor(limit);
    // A mark left by an earlier pass or search must not suppress an empty match at the start of
    // this one.
    FContinueAt = -1;
    while (pos.Position < data.Size && FindMatch(data, limit, p, pos, from)) {
      const bool empty = MatchStart.Position == MatchEnd.Position;
      ReplaceInPlace(data);
      if (MatchStart.Position >= data.Size) break;
      // Inserted text is never searched again; after an empty match the
      // search moves on by one character.
      pos = MatchStart;
      data.LocateCursor(pos);
      // Without this step the same empty match would be found at the same place forever.
      if (empty) data.ReadNext(pos);
      FContinueData = data.Identity();
      // After a non-empty match the next search may not find an empty one right where it starts.
      // Replacing x* by a hyphen in xa would otherwise put a second hyphen before the a.
      FContinueAt = empty ? -1 : pos.Position;
      // The replacement may have changed the size, so the old limit could cut off the tail or lie
      // past the end.
      limit = TVXDataCursor(data.Size);
      data.LocateCursor(limit);
    }
  }
}

// ---- placeholder texts

void TScandroftMatcher::IndexPieceKinds() {
  // One mask of kinds per item lets UpdatePlaceholderTexts skip the items a change doesn't touch.
  // It has to be redone whenever the pieces change.
  FSearchKinds.assign(SearchPieces.size(), 0);
  for (std::size_t i = 0; i < SearchPieces.size(); ++i) FSearchKinds[i] = KindsOf(SearchPieces[i]);
  FReplacementKinds.assign(ReplacementPieces[0].size(), 0);
  for (std::size_t i = 0; i < ReplacementPieces[0].size(); ++i)
    FReplacementKinds[i] = KindsOf(ReplacementPieces[0][i]);
}

void TScandroftMatcher::UpdatePlaceholderTexts(bool replacementOnly, TPlaceholderKinds kinds) {
  // The tokens of a regex replacement point to the placeholder objects and read their values when
  // used, so there is no joined text to rebuild.
  if (IsRegexSearchType(SearchType)) return;
  const bool hex = IsHexSearchType(SearchType);
  if (!replacementOnly)
    for (std::size_t i = 0; i < FSearchKinds.size(); ++i) {
      if (!(FSearchKinds[i] & kinds)) continue;
      if (hex) {
        AnsiString bytes = JoinPiecesAnsi(SearchPieces[i]);
        // Keeps the rule that byte strings are upper case unless CaseSensitive, as a new
        // placeholder value may bring in small letters. Only ASCII letters change: a, 97, becomes
        // A, 65.
        if (!CaseSensitive)
          for (char& c : bytes)
            if (c >= 'a' && c <= 'z') c = char(c - 32);
        SearchBytes[i] = bytes;
        // The byte array is a second copy of SearchBytes and must change along with it.
        FSearchByteArrays[i].assign(bytes.begin(), bytes.end());
      } else {
        const WideString text = JoinPieces(SearchPieces[i]);
        SearchTexts[i] = CaseSensitive ? text : WideLowerCase(text);
        ApplyLineBreak(SearchTexts[i]);
      }
    }
  // Only the first replacement text is rebuilt, the one that the methods above insert.
  for (std::size_t i = 0; i < FReplacementKinds.size(); ++i) {
    if (!(FReplacementKinds[i] & kinds)) continue;
    if (hex) ReplacementBytes[0][i] = JoinPiecesAnsi(ReplacementPieces[0][i]);
    else {
      ReplacementTexts[0][i] = JoinPieces(ReplacementPieces[0][i]);
      ApplyLineBreak(ReplacementTexts[0][i]);
    }
  }
}

void TScandroftMatcher::UpdatePathPlaceholderTexts() { UpdatePlaceholderTexts(false, kPathKindBit); }

}  // namespace scandroft

// The searches of a compiled part: plain texts as bytes or decoded text,
// regexes through the pattern matcher; whole words and whole sections.
#include <span>

#include "engine/matching/scandroft_matcher.h"
#include "foundations/editdata/binary_data.h"
#include "foundations/unicode/unicode_tables.h"
#include "pattern/engine/matcher.h"

namespace scandroft {

namespace {

// Lu, Ll, Lt, Lm, Lo, Nd, Nl, No and Pc.
bool IsWordChar(WideChar c) {
  const std::uint8_t k = UnicodeCategories[c];
  return k <= 4 || (k >= 8 && k <= 11);
}

// Reads through a copy, so the caller's cursor stays where it is.
WideChar PeekChar(TVXEditorData& data, const TVXDataCursor& at) {
  TVXDataCursor c = at;
  return data.ReadNext(c);
}

bool IsEightBitFormat(TVXDataFormat f) { return f == dfUTF8 || (f >= dfWin1250 && f <= dfKOI8U); }

}  // namespace

// A search nested in another on the same data finds the slot set and leaves FPublished alone, so
// only the outer object clears it.
TScandroftMatcher::TSearching::TSearching(TScandroftMatcher& matcher, TVXEditorData& data) : FMatcher(matcher) {
  // Only this thread writes the slot, so reading it unlocked is safe.
  if (FMatcher.FSearchedData == &data) return;
  std::lock_guard<std::mutex> l(FMatcher.FSearchedLock);
  FMatcher.FSearchedData = &data;
  FPublished = true;
}

TScandroftMatcher::TSearching::~TSearching() {
  if (!FPublished) return;
  std::lock_guard<std::mutex> l(FMatcher.FSearchedLock);
  FMatcher.FSearchedData = nullptr;
}

// Bytes need data held as binary; plain texts also need their 8-bit copies and a format of
// eight-bit units. The static casts to TVXEditorDataBinary further down rely on this answer.
bool TScandroftMatcher::UsesBytes(const TVXEditorData& data) const {
  if (!dynamic_cast<const TVXEditorDataBinary*>(&data)) return false;
  return IsHexSearchType(SearchType) || (Ascii8Bit && IsEightBitFormat(data.Format));
}

bool TScandroftMatcher::FindMatch(TVXEditorData& data, const TVXDataCursor& limit, std::int32_t itemIndex,
                                  const TVXDataCursor& start, std::int64_t lowerLimit) {
  TSearching searching(*this, data);
  // Abort sets the flag before it looks for the data: a stop that comes
  // before this point is seen here, a later one reaches the search.
  if (Stopped()) return false;
  if (IsRegexSearchType(SearchType)) return FindRegex(data, limit, itemIndex, start, lowerLimit);
  if (IsHexSearchType(SearchType) && !UsesBytes(data)) return false;  // bytes of data held as text
  return FindText(data, limit, itemIndex, start, UsesBytes(data));
}

// Compares at MatchEnd, which the caller sets to the place to try; after a match it stands behind
// the matched text.
bool TScandroftMatcher::MatchItemAt(TVXEditorData& data, std::int32_t item, bool bytes, std::int64_t limit) {
  if (bytes) {
    auto& binary = static_cast<TVXEditorDataBinary&>(data);
    const TByteView v(FSearchByteArrays[item]);
    return CaseSensitive ? binary.MatchBytes(v, MatchEnd, limit) : binary.MatchBytesIgnoreCase(v, MatchEnd, limit);
  }
  return CaseSensitive ? data.MatchTextAt(SearchTexts[item], MatchEnd, limit)
                       : data.MatchTextAtIgnoreCase(SearchTexts[item], MatchEnd, limit);
}

// Searches from MatchEnd on and returns the start of the match, negative if there is none;
// MatchEnd then holds its end.
std::int64_t TScandroftMatcher::FindOneItem(TVXEditorData& data, std::int32_t item, bool bytes, std::int64_t limit) {
  if (bytes) {
    auto& binary = static_cast<TVXEditorDataBinary&>(data);
    const TByteView v(FSearchByteArrays[item]);
    return CaseSensitive ? binary.FindBytes(v, MatchEnd, limit) : binary.FindBytesIgnoreCase(v, MatchEnd, limit);
  }
  return CaseSensitive ? data.FindText(SearchTexts[item], MatchEnd, limit)
                       : data.FindTextIgnoreCase(SearchTexts[item], MatchEnd, limit);
}

bool TScandroftMatcher::FindText(TVXEditorData& data, const TVXDataCursor& limit, std::int32_t itemIndex,
                                 const TVXDataCursor& start, bool bytes) {
  if (start.Position >= limit.Position) return false;
  const std::int64_t end = limit.Position;
  // A concurrent list looks for all items at once and ignores itemIndex.
  const bool all = Concurrent && ItemCount > 1;
  const std::int32_t first = all ? 0 : itemIndex;
  const std::int32_t last = all ? ItemCount - 1 : itemIndex;
  if (first < 0 || last < first || last >= ItemCount) return false;
  MatchStart = MatchEnd = start;
  data.LocateCursor(MatchStart);
  data.LocateCursor(MatchEnd);
  // Characters outside ASCII that fold to a character of the texts: the
  // bytes cannot be compared alone.
  const bool others = bytes && !IsHexSearchType(SearchType) && !OtherForms(data).empty();
  // These two modes compare items at given places, where comparing decoded text handles such
  // characters without the search for their stored forms.
  if (others && (WholeSections || WholeWords)) bytes = false;

  if (WholeSections) {
    for (std::int32_t i = first; i <= last; ++i) {
      // An item that cannot fill the section is not compared.
      const std::int64_t length = bytes ? std::int64_t(SearchBytes[i].size())
                                        : std::int64_t(SearchTexts[i].size()) * data.FixedCharWidth;
      // Without a fixed width the length in bytes is unknown, so the item is compared anyway. At
      // width 2 a text of three characters needs a section of exactly 6 bytes.
      if ((bytes || data.FixedCharWidth > 0) && length != end - start.Position) continue;
      // The attempt before may have moved MatchEnd, so each item starts again from the section's
      // start.
      MatchEnd = MatchStart;
      if (MatchItemAt(data, i, bytes, end) && MatchEnd.Position == end) {
        MatchedItem = i;
        return true;
      }
    }
    return false;
  }

  if (WholeWords) {
    // Items are tried only at the start of each run of word characters. For "cat" in "cats cat",
    // the try at 0 matches but is followed by "s", so the run is skipped and the match is found at
    // 5.
    TVXDataCursor pos = MatchStart;
    for (;;) {
      while (pos.Position < end && !IsWordChar(PeekChar(data, pos))) data.ReadNext(pos);
      if (pos.Position >= end) return false;
      for (std::int32_t i = first; i <= last; ++i) {
        MatchEnd = pos;
        // Only the character after the match is tested, so an item may itself hold spaces or
        // punctuation.
        if (MatchItemAt(data, i, bytes, end) && (MatchEnd.Position >= end || !IsWordChar(PeekChar(data, MatchEnd)))) {
          MatchStart = pos;
          MatchedItem = i;
          return true;
        }
      }
      while (pos.Position < end && IsWordChar(PeekChar(data, pos))) data.ReadNext(pos);
      // Checked once per word, so a stop ends a long search without a match.
      if (Stopped()) return false;
    }
  }

  if (others) {
    // MatchEnd and MatchedItem are set by the call; only the start is left to place here.
    const std::int64_t at = FindBesideOtherForms(static_cast<TVXEditorDataBinary&>(data), first, last, end);
    if (at < 0) return false;
    MatchStart.Position = at;
    data.LocateCursor(MatchStart);
    return true;
  }
  if (first != last) {
    std::int64_t at = -1;
    std::int32_t found;
    if (bytes) {
      auto& binary = static_cast<TVXEditorDataBinary&>(data);
      const std::span<const TBytes> texts(FSearchByteArrays);
      found = CaseSensitive ? binary.FindAnyBytes(texts, MatchEnd, end, at)
                            : binary.FindAnyBytesIgnoreCase(texts, MatchEnd, end, at);
    } else {
      found = CaseSensitive ? data.FindAnyText(SearchTexts, MatchEnd, end, at)
                            : data.FindAnyTextIgnoreCase(SearchTexts, MatchEnd, end, at);
    }
    if (found < 0) return false;
    MatchStart.Position = at;
    data.LocateCursor(MatchStart);
    // The index counts in the whole list, which is right because first is 0 whenever several items
    // are searched.
    MatchedItem = found;
    return true;
  }
  const std::int64_t at = FindOneItem(data, first, bytes, end);
  if (at < 0) return false;
  MatchStart.Position = at;
  data.LocateCursor(MatchStart);
  MatchedItem = first;
  return true;
}

bool TScandroftMatcher::FindRegex(TVXEditorData& data, const TVXDataCursor& limit, std::int32_t itemIndex,
                                  const TVXDataCursor& start, std::int64_t lowerLimit) {
  // Set before the search, since ReplaceCallback may put the index of the matching item of a
  // combined pattern in its place.
  MatchedItem = itemIndex;
  if (itemIndex < 0 || std::size_t(itemIndex) >= Items.size()) return false;
  CurrentItem = Items[itemIndex].get();
  TPatternMatcher& m = *CurrentItem->Matcher;
  // An empty match right where the last non-empty one ended is no match.
  const bool continueSearch =
      start.Position > lowerLimit && data.Identity() == FContinueData && start.Position == FContinueAt;
  if (!m.FindInRange(start, limit, lowerLimit, limit.Position, &data, continueSearch)) {
    TooComplex = TooComplex || m.FTooComplex;
    // No position equals -1, so the next search does not continue from an older match.
    FContinueAt = -1;
    return false;
  }
  MatchStart = m.FMatchStart;
  MatchEnd = m.FMatchEnd;
  FContinueData = data.Identity();
  // A match from 3 to 7 keeps 7, so a search from 7 on in the same data refuses an empty match
  // there. An empty match keeps -1.
  FContinueAt = MatchEnd.Position != MatchStart.Position ? MatchEnd.Position : -1;
  // In a concurrent search the replacer comes from ReplaceCallback instead and must not be
  // overwritten.
  if (!Concurrent) CurrentReplacer = CurrentItem;
  return true;
}

// Only regexes searched one item at a time qualify; for anything else CountMatches returns an
// empty result.
bool TScandroftMatcher::CountsInOneCall() const {
  return IsRegexSearchType(SearchType) && !(Concurrent && ItemCount > 1);
}

// Leaves MatchStart, MatchEnd and the continue position as FindRegex would after the last match
// counted, so a further call can go on from there.
TScandroftMatcher::TCounted TScandroftMatcher::CountMatches(TVXEditorData& data, const TVXDataCursor& limit,
                                                            std::int32_t itemIndex, const TVXDataCursor& start,
                                                            std::int64_t lowerLimit, std::int64_t most,
                                                            bool countEmpty) {
  TSearching searching(*this, data);
  MatchedItem = itemIndex;
  if (Stopped() || !CountsInOneCall() || itemIndex < 0 || std::size_t(itemIndex) >= Items.size()) return {};
  CurrentItem = Items[itemIndex].get();
  TPatternMatcher& m = *CurrentItem->Matcher;
  const bool continueSearch =
      start.Position > lowerLimit && data.Identity() == FContinueData && start.Position == FContinueAt;
  const TPatternMatcher::TCounted c =
      m.CountInRange(start, limit, lowerLimit, limit.Position, &data, continueSearch, most, countEmpty);
  if (!c.More) TooComplex = TooComplex || m.FTooComplex;
  // MatchStart and MatchEnd keep their former values when nothing is found.
  if (c.Found == 0) {
    FContinueAt = -1;
    return {};
  }
  MatchStart = c.LastStart;
  MatchEnd = c.LastEnd;
  FContinueData = data.Identity();
  FContinueAt = MatchEnd.Position != MatchStart.Position ? MatchEnd.Position : -1;
  if (!Concurrent) CurrentReplacer = CurrentItem;
  return {c.Found, c.Counted, c.More};
}

// Each token reached overwrites the choice of the one before; perContinue lets the match go on.
TPatternEventResult TScandroftMatcher::ReplaceCallback(TPatternToken& token, TBackTrackInfo&) {
  CurrentReplacer = static_cast<TMXMReplace*>(token.FItem);
  MatchedItem = CurrentReplacer->ItemIndex;
  return perContinue;
}

// Does nothing for plain and hex searches, or before a regex search has chosen CurrentItem.
void TScandroftMatcher::KeepGroupTexts() {
  if (!IsRegexSearchType(SearchType) || !CurrentItem) return;
  CurrentItem->Matcher->CacheNamedGroupTexts();
  CurrentItem->Matcher->CacheGroupTexts();
}

}  // namespace scandroft

// Literal search in editor data: comparisons and Knuth-Morris-Pratt searches
// over the characters that ReadNext / ReadPrevious deliver, in any variant
// and format. Where the data hands out its stored bytes (GetByteSpan) and
// the format lets the text be compared byte for byte, the search runs over
// those bytes instead (find_text_bytes.cpp), with the same results.
#include <algorithm>
#include <vector>

#include "foundations/editdata/editor_data.h"
#include "foundations/editdata/find_text_internal.h"
#include "foundations/unicode/unicode_tables.h"

namespace scandroft {

namespace findtext {

TKmp::TKmp(WideStringView text, bool reversed) : Pattern(text) {
  if (reversed) std::reverse(Pattern.begin(), Pattern.end());
  const int n = static_cast<int>(Pattern.size());
  Next.assign(static_cast<std::size_t>(n) + 1, -1);
  // Knuth's strengthened failure table: after a mismatch at j, next[j] is
  // the longest border that does not continue with the same character.
  int i = 0, k = -1;
  while (i < n) {
    while (k >= 0 && Pattern[i] != Pattern[k]) k = Next[k];
    ++i;
    ++k;
    Next[i] = (i < n && Pattern[i] == Pattern[k]) ? Next[k] : k;
  }
}

}  // namespace findtext

using findtext::TKmp;

namespace {

inline WideChar Fold(WideChar c, bool ignoreCase) {
  return ignoreCase ? UnicodeLowerTable[c] : c;
}

// The positions at which the last n characters read began (forward) or
// ended (backward), so the far end of a match is known without re-reading.
class TPositionRing {
 public:
  explicit TPositionRing(std::size_t n) : FPos(std::max<std::size_t>(n, 1)) {}
  void Push(std::int64_t p) { FPos[FCount++ % FPos.size()] = p; }
  // The position kept for the character read `back` reads ago (0: latest).
  std::int64_t Back(std::size_t back) const { return FPos[(FCount - 1 - back) % FPos.size()]; }

 private:
  std::vector<std::int64_t> FPos;
  std::size_t FCount = 0;
};

}  // namespace

bool TVXEditorData::MatchTextAt(WideStringView text, TVXDataCursor& cursor, std::int64_t limit) {
  return findtext::MatchText(*this, text, cursor, limit, false);
}

bool TVXEditorData::MatchTextAtIgnoreCase(WideStringView text, TVXDataCursor& cursor,
                                          std::int64_t limit) {
  return findtext::MatchText(*this, text, cursor, limit, true);
}

bool findtext::MatchText(TVXEditorData& d, WideStringView text, TVXDataCursor& cursor,
                         std::int64_t limit, bool ignoreCase) {
  const std::int64_t n = static_cast<std::int64_t>(text.size());
  const std::int64_t unit = std::max<std::int32_t>(d.MinBytesPerChar, 1);
  const std::int64_t span = limit > cursor.Position ? limit - cursor.Position : cursor.Position - limit;
  if (span / unit < n) return false;
  if (cursor.Position < limit) {
    for (std::int64_t i = 0; i < n; ++i) {
      if (cursor.Position >= limit) return false;
      if (Fold(d.ReadNext(cursor), ignoreCase) != text[i]) return false;
    }
  } else {
    for (std::int64_t i = n - 1; i >= 0; --i) {
      if (cursor.Position <= limit) return false;
      if (Fold(d.ReadPrevious(cursor), ignoreCase) != text[i]) return false;
    }
  }
  return true;
}

bool TVXEditorData::EqualsText(WideStringView text) {
  const std::int64_t unit = std::max<std::int32_t>(MinBytesPerChar, 1);
  if (static_cast<std::int64_t>(text.size()) * unit > Size) return false;
  TVXDataCursor c(0);
  LocateCursor(c);
  return MatchTextAt(text, c, Size) && c.Position == Size;
}

std::int64_t TVXEditorData::FindText(WideStringView text, TVXDataCursor& cursor,
                                     std::int64_t limit) {
  return findtext::Find(*this, text, cursor, limit, false);
}

std::int64_t TVXEditorData::FindTextIgnoreCase(WideStringView text, TVXDataCursor& cursor,
                                               std::int64_t limit) {
  return findtext::Find(*this, text, cursor, limit, true);
}

std::int64_t findtext::Find(TVXEditorData& d, WideStringView text, TVXDataCursor& cursor,
                            std::int64_t limit, bool ignoreCase) {
  d.AbortRequested.store(false, std::memory_order_relaxed);
  // An empty text matches where the search stands.
  if (text.empty()) return cursor.Position;
  std::int64_t found;
  if (FindInBytes(d, text, cursor, limit, ignoreCase, found)) return found;
  return FindByCharacters(d, text, cursor, limit, ignoreCase);
}

std::int64_t findtext::FindByCharacters(TVXEditorData& d, WideStringView text,
                                        TVXDataCursor& cursor, std::int64_t limit,
                                        bool ignoreCase) {
  const bool forward = cursor.Position < limit;
  const TKmp kmp(text, !forward);
  const int n = static_cast<int>(kmp.Pattern.size());
  TPositionRing ring(static_cast<std::size_t>(n));
  int j = 0;
  while (j < n && (forward ? cursor.Position < limit : cursor.Position > limit) &&
         !d.AbortRequested.load(std::memory_order_relaxed)) {
    ring.Push(cursor.Position);
    const WideChar c = Fold(forward ? d.ReadNext(cursor) : d.ReadPrevious(cursor), ignoreCase);
    j = kmp.Step(j, c);
  }
  if (j < n) return -1;
  // The far end of the match: where its first character began (forward) or
  // its last one ended (backward).
  return ring.Back(static_cast<std::size_t>(n - 1));
}

bool findtext::FindFrom(TVXEditorData& d, WideStringView text, std::int64_t& foundAt, std::int64_t start,
                        std::int64_t limit, std::int64_t& cursorEnd, bool ignoreCase) {
  TVXDataCursor c(start);
  d.LocateCursor(c);
  const std::int64_t r = ignoreCase ? d.FindTextIgnoreCase(text, c, limit) : d.FindText(text, c, limit);
  if (r < 0) return false;
  foundAt = r;
  cursorEnd = c.Position;
  return true;
}

bool TVXEditorData::FindTextFrom(WideStringView text, std::int64_t& foundAt, std::int64_t start,
                                 std::int64_t limit, std::int64_t& cursorEnd) {
  return findtext::FindFrom(*this, text, foundAt, start, limit, cursorEnd, false);
}

bool TVXEditorData::FindTextFromIgnoreCase(WideStringView text, std::int64_t& foundAt,
                                           std::int64_t start, std::int64_t limit,
                                           std::int64_t& cursorEnd) {
  return findtext::FindFrom(*this, text, foundAt, start, limit, cursorEnd, true);
}

std::int32_t TVXEditorData::FindAnyText(std::span<const WideString> texts, TVXDataCursor& cursor,
                                        std::int64_t limit, std::int64_t& matchPos) {
  return findtext::FindAny(*this, texts, cursor, limit, matchPos, false);
}

std::int32_t TVXEditorData::FindAnyTextIgnoreCase(std::span<const WideString> texts,
                                                  TVXDataCursor& cursor, std::int64_t limit,
                                                  std::int64_t& matchPos) {
  return findtext::FindAny(*this, texts, cursor, limit, matchPos, true);
}

std::int32_t findtext::FindAny(TVXEditorData& d, std::span<const WideString> texts,
                               TVXDataCursor& cursor, std::int64_t limit, std::int64_t& matchPos,
                               bool ignoreCase) {
  d.AbortRequested.store(false, std::memory_order_relaxed);
  d.LocateCursor(cursor);
  const bool forward = cursor.Position < limit;
  std::vector<TKmp> kmps;
  std::size_t longest = 1;
  kmps.reserve(texts.size());
  for (const WideString& t : texts) {
    kmps.emplace_back(t, !forward);
    longest = std::max(longest, t.size());
  }
  // An empty text matches at once where the search stands.
  for (std::size_t i = 0; i < texts.size(); ++i) {
    if (texts[i].empty()) {
      matchPos = cursor.Position;
      return static_cast<std::int32_t>(i);
    }
  }
  std::vector<int> state(texts.size(), 0);
  TPositionRing ring(longest);
  while ((forward ? cursor.Position < limit : cursor.Position > limit) &&
         !d.AbortRequested.load(std::memory_order_relaxed)) {
    ring.Push(cursor.Position);
    const WideChar c = Fold(forward ? d.ReadNext(cursor) : d.ReadPrevious(cursor), ignoreCase);
    for (std::size_t i = 0; i < kmps.size(); ++i) {
      const int n = static_cast<int>(kmps[i].Pattern.size());
      state[i] = kmps[i].Step(state[i], c);
      if (state[i] == n) {
        matchPos = ring.Back(static_cast<std::size_t>(n - 1));
        return static_cast<std::int32_t>(i);
      }
    }
  }
  return -1;
}

}  // namespace scandroft

// Finding matches by offset, in the source file or in the target file.
// Sections are sorted by start and lie apart; the matches of a section are
// sorted by start. Sections are found by binary search.
#include <algorithm>
#include <cstdint>
#include <limits>

#include "model/results/results_file.h"

namespace scandroft {

namespace {

struct TSourceOffsets {
  template <class T>
  static std::int64_t Start(const T* item) { return item->FileStart(); }
  template <class T>
  static std::int64_t Stop(const T* item) { return item->FileStop(); }
};

struct TTargetOffsets {
  template <class T>
  static std::int64_t Start(const T* item) { return item->TargetStart(); }
  template <class T>
  static std::int64_t Stop(const T* item) { return item->TargetStop(); }
};

// The last section that starts at or before offset (0 when none), then back
// over the sections before it that reach past offset.
template <class O>
int FirstCandidate(const TResultsFile& file, std::int64_t offset) {
  int lo = 0, hi = file.SectionCount();
  while (lo < hi) {
    const int mid = lo + (hi - lo) / 2;
    if (O::Start(file.Sections(mid)) <= offset)
      lo = mid + 1;
    else
      hi = mid;
  }
  int index = std::max(lo - 1, 0);
  while (index > 0 && O::Stop(file.Sections(index - 1)) > offset) --index;
  return index;
}

// The index of the first match of section that starts after offset.
template <class O>
int MatchesUpTo(const TResultsSection& section, std::int64_t offset) {
  int lo = 0, hi = section.MatchCount();
  while (lo < hi) {
    const int mid = lo + (hi - lo) / 2;
    if (O::Start(section.Matches(mid)) <= offset)
      lo = mid + 1;
    else
      hi = mid;
  }
  return lo;
}

template <class O>
TResultsMatch* MatchAt(const TResultsFile& file, std::int64_t offset) {
  const int count = file.SectionCount();
  for (int i = FirstCandidate<O>(file, offset); i < count; ++i) {
    const TResultsSection& section = *file.Sections(i);
    if (O::Start(&section) > offset) break;
    for (int j = 0; j < section.MatchCount(); ++j) {
      TResultsMatch* match = section.Matches(j);
      if (O::Start(match) > offset) break;
      if (O::Stop(match) >= offset && O::Start(match) != O::Stop(match)) return match;
    }
  }
  return nullptr;
}

template <class O>
TResultsMatch* NextMatch(const TResultsFile& file, std::int64_t offset) {
  TResultsMatch* best = nullptr;
  std::int64_t bestStart = std::numeric_limits<std::int64_t>::max();
  const int count = file.SectionCount();
  for (int i = FirstCandidate<O>(file, offset); i < count; ++i) {
    const TResultsSection& section = *file.Sections(i);
    if (O::Start(&section) > bestStart) break;
    // The first match at or after offset is the section's earliest one.
    int lo = 0, hi = section.MatchCount();
    while (lo < hi) {
      const int mid = lo + (hi - lo) / 2;
      if (O::Start(section.Matches(mid)) < offset)
        lo = mid + 1;
      else
        hi = mid;
    }
    if (lo < section.MatchCount() && O::Start(section.Matches(lo)) < bestStart) {
      best = section.Matches(lo);
      bestStart = O::Start(best);
    }
  }
  return best;
}

template <class O>
TResultsMatch* PreviousMatch(const TResultsFile& file, std::int64_t offset) {
  const int count = file.SectionCount();
  if (count == 0) return nullptr;
  // The first section that stops after offset, then on over those that
  // start before it.
  int lo = 0, hi = count;
  while (lo < hi) {
    const int mid = lo + (hi - lo) / 2;
    if (O::Stop(file.Sections(mid)) <= offset)
      lo = mid + 1;
    else
      hi = mid;
  }
  int index = std::min(lo, count - 1);
  while (index + 1 < count && O::Start(file.Sections(index + 1)) < offset) ++index;
  TResultsMatch* best = nullptr;
  std::int64_t bestStop = 0;
  for (; index >= 0; --index) {
    const TResultsSection& section = *file.Sections(index);
    if (O::Stop(&section) <= bestStop) break;
    // Matches that start after offset also stop after it. Going back, a
    // match that starts before the best stop ends the section: the matches
    // before it stop where it starts at the latest. (Ending at the first
    // stop not above the best one would miss a longer match listed before
    // an empty one of the same start.)
    for (int j = MatchesUpTo<O>(section, offset) - 1; j >= 0; --j) {
      TResultsMatch* match = section.Matches(j);
      if (O::Start(match) < bestStop) break;
      const std::int64_t stop = O::Stop(match);
      if (stop <= offset && stop > bestStop) {
        best = match;
        bestStop = stop;
      }
    }
  }
  return best;
}

}  // namespace

TResultsMatch* TResultsFile::FindMatchAt(std::int64_t offset) const {
  return MatchAt<TSourceOffsets>(*this, offset);
}
TResultsMatch* TResultsFile::FindNextMatch(std::int64_t offset) const {
  return NextMatch<TSourceOffsets>(*this, offset);
}
TResultsMatch* TResultsFile::FindPreviousMatch(std::int64_t offset) const {
  return PreviousMatch<TSourceOffsets>(*this, offset);
}
TResultsMatch* TResultsFile::FindMatchAtTarget(std::int64_t offset) const {
  return MatchAt<TTargetOffsets>(*this, offset);
}
TResultsMatch* TResultsFile::FindNextMatchInTarget(std::int64_t offset) const {
  return NextMatch<TTargetOffsets>(*this, offset);
}
TResultsMatch* TResultsFile::FindPreviousMatchInTarget(std::int64_t offset) const {
  return PreviousMatch<TTargetOffsets>(*this, offset);
}

}  // namespace scandroft

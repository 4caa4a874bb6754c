/*
 * Turns the matches of a run into a gapless series of coloured stretches for the part of the text
 * being shown. WalkHighlights picks a walk by show mode: one goes through sections and their
 * matches, the other through collected unique matches. Both halve their way to the first entry
 * that can touch the range, then move a position forward, sending the plain gap before a highlight
 * and then the highlight. Stored offsets are corrected before they are compared, so the searches
 * need correction to keep their order. Nothing is kept between calls.
 */
#include "ui/editor/match_highlights.h"

#include <algorithm>

#include "foundations/editdata/offset_corrector.h"
#include "model/results/results.h"
#include "model/results/results_file.h"

namespace scandroft {

namespace {

// Holds references to the link and the callback, so it must not outlive the WalkHighlights call
// that builds it.
class TWalk {
 public:
  TWalk(const TMatchesLink& link, const TOffsetCorrector* corrector, const TStretchEvent& stretch)
      : FLink(link), FCorrector(corrector), FStretch(stretch),
        FTarget(link.ShowMode == smrReplacement) {}

  void Sections(std::int64_t start, std::int64_t stop);
  void Uniques(std::int64_t start, std::int64_t stop);

 private:
  std::int64_t Fix(std::int64_t stored) const {
    return FCorrector ? FCorrector->Correct(stored) : stored;
  }
  std::int64_t Start(const TResultsSection& s) const {
    return Fix(FTarget ? s.TargetStart() : s.FileStart());
  }
  std::int64_t Stop(const TResultsSection& s) const {
    return Fix(FTarget ? s.TargetStop() : s.FileStop());
  }
  std::int64_t Start(const TResultsMatch& m) const {
    return Fix(FTarget ? m.TargetStart() : m.FileStart());
  }
  std::int64_t Stop(const TResultsMatch& m) const {
    return Fix(FTarget ? m.TargetStop() : m.FileStop());
  }
  // The first non-empty match of the section whose stop lies after pos.
  const TResultsMatch* FirstAfter(const TResultsSection& section, std::int64_t pos) const;
  // Dropping empty stretches here lets the walks send a gap without first testing whether there is
  // one.
  void Emit(std::int64_t a, std::int64_t b, int k) {
    if (a < b) FStretch(a, b, k);
  }

  const TMatchesLink& FLink;
  const TOffsetCorrector* FCorrector;
  const TStretchEvent& FStretch;
  bool FTarget;
};

// Halving needs stops that ascend within the section. With matches [0,4), [10,14), [20,24) and pos
// 14 it returns the third, since a stop equal to pos is already behind. The loop after it steps
// over empty matches.
const TResultsMatch* TWalk::FirstAfter(const TResultsSection& section, std::int64_t pos) const {
  int lo = 0, hi = section.MatchCount();
  while (lo < hi) {
    const int mid = (lo + hi) / 2;
    if (Stop(*section.Matches(mid)) > pos)
      hi = mid;
    else
      lo = mid + 1;
  }
  for (; lo < section.MatchCount(); ++lo) {
    const TResultsMatch& m = *section.Matches(lo);
    const std::int64_t a = Start(m), b = Stop(m);
    if (b > a && b > pos) return &m;
  }
  return nullptr;
}

void TWalk::Sections(std::int64_t start, std::int64_t stop) {
  const TResultsFile& file = *FLink.ResultsFile;
  const int count = file.SectionCount();
  std::int64_t pos = start;
  // Finds the last section starting at or before start. An empty file gives hi = -1, both loops
  // are passed over and the whole range goes out as plain.
  int lo = 0, hi = count - 1;
  while (lo < hi) {
    const int mid = (lo + hi) / 2;
    if (Start(*file.Sections(mid + 1)) <= start)
      lo = mid + 1;
    else
      hi = mid;
  }
  // Sections may reach past the next one's start.
  while (lo > 0 && Stop(*file.Sections(lo - 1)) > start) --lo;
  while (pos < stop && lo < count && Start(*file.Sections(lo)) < stop) {
    std::int64_t bestStart = stop, bestStop = stop;
    int bestK = 0;
    // Overlapping sections can each offer a match, so the earliest start wins, and on a tie the
    // earlier section. The bound shrinks with bestStart, which ends the search early.
    for (int i = lo; i < count && Start(*file.Sections(i)) < bestStart; ++i) {
      const TResultsMatch* m = FirstAfter(*file.Sections(i), pos);
      if (!m) continue;
      // Clips a match that overlaps the one just sent: after [10,20), a match [15,30) is sent as
      // [20,30).
      const std::int64_t a = std::max(Start(*m), pos);
      if (a < bestStart) {
        bestStart = a;
        bestStop = Stop(*m);
        bestK = MatchHighlight(*m, FLink.ShowMode);
      }
    }
    Emit(pos, std::min(bestStart, stop), 0);
    if (bestStart >= stop) {
      pos = stop;
      break;
    }
    Emit(bestStart, bestStop, bestK);
    // FirstAfter returns stops beyond pos, so pos grows on each round and the loop ends.
    pos = bestStop;
    while (lo < count && Stop(*file.Sections(lo)) <= pos) ++lo;
  }
  Emit(pos, stop, 0);
}

void TWalk::Uniques(std::int64_t start, std::int64_t stop) {
  TScandroftResults* results = FLink.Results;
  const TResultsSortMatchesOption sort = results ? results->CollectSort() : rsmNone;
  const bool byCount = sort == rsmTotalInc || sort == rsmTotalDec;
  // The collected text lies in the chosen sort order, so a descending sort is walked from the last
  // index: with 5 entries, k = 0 reads index 4. Offsets then ascend in k, as the halving needs.
  const bool downward = sort == rsmAlphaDec || sort == rsmTotalDec;
  int count = 0;
  std::function<const TResultsUniqueMatch*(int)> at;
  if (FLink.ShowMode == smrCollect) {
    TResultsFile* file = FLink.ResultsFile;
    count = file->UniqueMatchCount();
    at = [file, byCount](int i) -> const TResultsUniqueMatch* {
      return byCount ? static_cast<const TResultsUniqueMatch*>(file->UniqueMatchesByCount(i))
                     : file->UniqueMatches(i);
    };
  } else {
    // Without grouping there are no unique matches to place, so the range stays plain.
    if (!results || !results->GroupMatches()) {
      Emit(start, stop, 0);
      return;
    }
    count = results->UniqueMatchCount();
    at = [results, byCount](int i) -> const TResultsUniqueMatch* {
      return byCount ? static_cast<const TResultsUniqueMatch*>(results->UniqueMatchesByCount(i))
                     : results->UniqueMatches(i);
    };
  }
  // Walking position k of the collected order is index k upwards, or
  // count - 1 - k downwards.
  auto nth = [&](int k) { return at(downward ? count - 1 - k : k); };
  int lo = 0, hi = count - 1;
  while (lo < hi) {
    const int mid = (lo + hi) / 2;
    if (Fix(nth(mid + 1)->CollectStart()) <= start)
      lo = mid + 1;
    else
      hi = mid;
  }
  if (lo > 0 && Fix(nth(lo - 1)->CollectStop()) > start) --lo;
  std::int64_t pos = start;
  for (int k = std::max(lo, 0); k < count && pos < stop; ++k) {
    const TResultsUniqueMatch& u = *nth(k);
    const std::int64_t a = std::max(Fix(u.CollectStart()), pos), b = Fix(u.CollectStop());
    if (b <= a) continue;
    if (a >= stop) break;
    Emit(pos, a, 0);
    Emit(a, b, 3);
    pos = b;
  }
  Emit(pos, stop, 0);
}

}  // namespace

int MatchHighlight(const TResultsMatch& match, TSyntaxMatchRole mode) {
  switch (mode) {
    case smrMatch:
    case smrReplaced:
      // The source flag outranks the target flag when both are set.
      return match.SourceReplaced() ? 3 : match.TargetReplaced() ? 2 : 1;
    case smrReplacement:
      return match.TargetReplaced() ? 3 : 1;
    default:
      return 3;
  }
}

void WalkHighlights(const TMatchesLink& link, const TOffsetCorrector* corrector,
                    std::int64_t start, std::int64_t stop, const TStretchEvent& stretch) {
  if (stop <= start) return;
  TWalk walk(link, corrector, stretch);
  switch (link.ShowMode) {
    case smrMatch:
    case smrReplaced:
    case smrReplacement:
      if (link.ResultsFile) {
        walk.Sections(start, stop);
        return;
      }
      break;
    case smrCollect:
      // Uniques dereferences ResultsFile in this mode, whereas the overall mode needs only Results
      // and copes with null.
      if (link.ResultsFile) {
        walk.Uniques(start, stop);
        return;
      }
      break;
    case smrCollectOverall:
      walk.Uniques(start, stop);
      return;
    default:
      break;
  }
  stretch(start, stop, 0);
}

}  // namespace scandroft

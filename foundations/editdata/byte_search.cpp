#include "foundations/editdata/byte_search.h"

#include "foundations/editdata/byte_filter.h"

#include <string.h>  // memrchr

#include <algorithm>
#include <cstring>
#include <optional>

namespace scandroft {
namespace {

// Bytes scanned between two looks at the abort flag.
constexpr std::int64_t kAbortPollBytes = 4096;

// The scan state of one pattern: Knuth's improved failure table over the
// pattern (reversed for a backward scan), indices from 1 as in the textbook.
class TKmpState {
 public:
  TKmpState(TByteView pattern, bool reversed)
      : FLength(static_cast<std::int32_t>(pattern.size())), FPattern(FLength + 1), FFailure(FLength + 1) {
    for (std::int32_t i = 1; i <= FLength; ++i)
      FPattern[i] = reversed ? pattern[FLength - i] : pattern[i - 1];
    if (FLength == 0) return;
    FFailure[1] = 0;
    std::int32_t i = 1, j = 0;
    while (i < FLength) {
      while (j > 0 && FPattern[i] != FPattern[j]) j = FFailure[j];
      ++i;
      ++j;
      FFailure[i] = (FPattern[i] == FPattern[j]) ? FFailure[j] : j;
    }
  }

  std::int32_t Length() const { return FLength; }
  // The byte a match starts with (in scan order), and whether no partial
  // match is under way.
  std::uint8_t First() const { return FLength > 0 ? FPattern[1] : 0; }
  bool AtStart() const { return FMatched == 1; }
  void Reset() { FMatched = 1; }

  // Feeds one byte; true when the pattern is now complete.
  bool Step(std::uint8_t c) {
    while (FMatched > 0 && FPattern[FMatched] != c) FMatched = FFailure[FMatched];
    ++FMatched;
    return FMatched > FLength;
  }

 private:
  std::int32_t FLength;
  std::vector<std::uint8_t> FPattern;
  std::vector<std::int32_t> FFailure;
  std::int32_t FMatched = 1;
};

inline bool Aborted(const TVXByteSearchOptions& o) {
  return o.AbortRequested && o.AbortRequested->load(std::memory_order_relaxed);
}

// Passes no byte over.
struct TNoSkip {
  const std::uint8_t* Forward(const std::uint8_t* p, const std::uint8_t*, const std::uint8_t*) const { return p; }
  const std::uint8_t* Backward(const std::uint8_t*, const std::uint8_t* p) const { return p; }
};

// Feeds the bytes from Pos towards Limit to Step until it returns true, the
// limit is reached or an abort is seen; Pos follows every byte fed. Skip may
// pass over bytes that would not change Step's state: Skip.Forward(P, End,
// RunEnd) gives the first byte in P .. End that matters (End for none),
// reading no further than RunEnd,
// Skip.Backward(Begin, P) the end of the last one in Begin .. P (Begin for
// none). Returns whether Step returned true.
template <bool kFold, class StepFn, class SkipT>
bool Scan(TVXByteRunSource& source, std::int64_t& pos, std::int64_t limit,
          const TVXByteSearchOptions& options, StepFn&& step, const SkipT& skip) {
  const bool forward = pos < limit;
  while (forward ? pos < limit : pos > limit) {
    const TVXByteRun s = source.GetRun(pos, limit);
    std::int64_t left = std::min(s.Size, forward ? limit - pos : pos - limit);
    if (left <= 0) return false;  // the source has no bytes to give
    while (left > 0) {
      if (Aborted(options)) return false;
      const std::int64_t chunk = std::min(left, kAbortPollBytes);
      const std::uint8_t* const p = s.Data + (pos - s.Position);  // forward: at Pos; backward: one past
      if (forward) {
        const std::uint8_t* const end = p + chunk;
        const std::uint8_t* const runEnd = p + left;
        for (const std::uint8_t* q = skip.Forward(p, end, runEnd); q < end; q = skip.Forward(q, end, runEnd)) {
          const std::uint8_t c = kFold ? FoldByte(*q) : *q;
          ++q;
          if (step(c)) {
            pos += q - p;
            return true;
          }
        }
        pos += chunk;
      } else {
        const std::uint8_t* const begin = p - chunk;
        for (const std::uint8_t* q = skip.Backward(begin, p); q > begin; q = skip.Backward(begin, q)) {
          --q;
          const std::uint8_t c = kFold ? FoldByte(*q) : *q;
          if (step(c)) {
            pos -= p - q;
            return true;
          }
        }
        pos -= chunk;
      }
      left -= chunk;
    }
  }
  return false;
}

// While a single pattern has no partial match, only its first byte can
// start one: the scan jumps to that byte's next occurrence. With case
// folding the jump is taken only when that byte is no letter (a letter
// matches two data bytes).
class TFirstByteSkip {
 public:
  TFirstByteSkip(const TKmpState& state, bool fold) : FState(state) {
    const std::uint8_t b = state.First();
    FEnabled = state.Length() > 0 && !(fold && b >= 'A' && b <= 'Z');
    FFirst = b;
  }
  const std::uint8_t* Forward(const std::uint8_t* p, const std::uint8_t* end, const std::uint8_t*) const {
    if (!FEnabled || !FState.AtStart() || p >= end) return p;
    const void* hit = std::memchr(p, FFirst, end - p);
    return hit ? static_cast<const std::uint8_t*>(hit) : end;
  }
  const std::uint8_t* Backward(const std::uint8_t* begin, const std::uint8_t* p) const {
    if (!FEnabled || !FState.AtStart() || p <= begin) return p;
    const void* hit = memrchr(begin, FFirst, p - begin);
    return hit ? static_cast<const std::uint8_t*>(hit) + 1 : begin;
  }

 private:
  const TKmpState& FState;
  bool FEnabled;
  std::uint8_t FFirst;
};

// Forward, while no partial match is under way, the needle filter finds the
// next place where the pattern stands whole; the places near the run's end
// that it cannot judge fall to the first-byte jump.
class TNeedleSkip {
 public:
  TNeedleSkip(const TKmpState& state, const TVXNeedleFilter& filter, bool fold)
      : FState(state), FFilter(filter), FTail(state, fold) {}
  const std::uint8_t* Forward(const std::uint8_t* p, const std::uint8_t* end, const std::uint8_t* runEnd) const {
    if (!FState.AtStart() || p >= end) return p;
    const std::uint8_t* judged = end;
    if (const std::uint8_t* hit = FFilter.Find(p, end, runEnd, judged)) return hit;
    return judged < end ? FTail.Forward(judged, end, runEnd) : end;
  }
  const std::uint8_t* Backward(const std::uint8_t* begin, const std::uint8_t* p) const {
    return FTail.Backward(begin, p);
  }

 private:
  const TKmpState& FState;
  const TVXNeedleFilter& FFilter;
  TFirstByteSkip FTail;
};

// The same for several patterns, through the packed filter, while none of
// them has a partial match.
class TPackedSkip {
 public:
  TPackedSkip(const std::vector<TKmpState>& states, const TVXPackedFilter& filter)
      : FStates(states), FFilter(filter) {}
  const std::uint8_t* Forward(const std::uint8_t* p, const std::uint8_t* end, const std::uint8_t* runEnd) const {
    if (p >= end || !std::all_of(FStates.begin(), FStates.end(), [](const TKmpState& s) { return s.AtStart(); }))
      return p;
    const std::uint8_t* judged = end;
    if (const std::uint8_t* hit = FFilter.Find(p, end, runEnd, judged)) return hit;
    return judged;
  }
  const std::uint8_t* Backward(const std::uint8_t*, const std::uint8_t* p) const { return p; }

 private:
  const std::vector<TKmpState>& FStates;
  const TVXPackedFilter& FFilter;
};

// What a search builds from its patterns: the automata and the filter. The
// searches for every match in a file repeat the same patterns, so each
// thread keeps the last set it built (one for single patterns, one for
// sets) while the patterns, the folding and the direction stay.
struct TPrepared {
  std::vector<TBytes> Patterns;
  bool Fold = false, Forward = false, Valid = false;
  std::vector<TKmpState> States;
  std::optional<TVXNeedleFilter> Needle;
  std::optional<TVXPackedFilter> Packed;

  bool Holds(std::span<const TBytes> patterns, bool fold, bool forward) const {
    return Valid && Fold == fold && Forward == forward &&
           std::equal(patterns.begin(), patterns.end(), Patterns.begin(), Patterns.end());
  }
  bool Holds(TByteView pattern, bool fold, bool forward) const {
    return Valid && Fold == fold && Forward == forward && Patterns.size() == 1 &&
           std::equal(pattern.begin(), pattern.end(), Patterns[0].begin(), Patterns[0].end());
  }
  // Patterns must already hold the new set.
  void Build(bool fold, bool forward, bool single) {
    Valid = false;
    Fold = fold;
    Forward = forward;
    States.clear();
    Needle.reset();
    Packed.reset();
    for (const TBytes& p : Patterns) States.emplace_back(p, !forward);
    if (forward && single) Needle.emplace(Patterns[0], fold);
    if (forward && !single && TVXPackedFilter::Usable(Patterns)) Packed.emplace(Patterns, fold);
    Valid = true;
  }
};

TPrepared& PreparedOne(TByteView pattern, bool fold, bool forward) {
  thread_local TPrepared prepared;
  if (!prepared.Holds(pattern, fold, forward)) {
    prepared.Patterns.assign(1, TBytes(pattern.begin(), pattern.end()));
    prepared.Build(fold, forward, true);
  }
  for (TKmpState& s : prepared.States) s.Reset();
  return prepared;
}

TPrepared& PreparedSet(std::span<const TBytes> patterns, bool fold, bool forward) {
  thread_local TPrepared prepared;
  if (!prepared.Holds(patterns, fold, forward)) {
    prepared.Patterns.assign(patterns.begin(), patterns.end());
    prepared.Build(fold, forward, false);
  }
  for (TKmpState& s : prepared.States) s.Reset();
  return prepared;
}

template <bool kFold>
std::int64_t FindOne(TVXByteRunSource& source, TByteView pattern,
                     std::int64_t& pos, std::int64_t limit,
                     const TVXByteSearchOptions& options) {
  const bool forward = pos < limit;
  TPrepared& prepared = PreparedOne(pattern, kFold, forward);
  TKmpState& state = prepared.States[0];
  auto step = [&](std::uint8_t c) { return state.Step(c); };
  const bool found = forward
                         ? Scan<kFold>(source, pos, limit, options, step, TNeedleSkip(state, *prepared.Needle, kFold))
                         : Scan<kFold>(source, pos, limit, options, step, TFirstByteSkip(state, kFold));
  if (!found) return -1;
  return forward ? pos - state.Length() : pos + state.Length();
}

template <bool kFold>
int FindAny(TVXByteRunSource& source, std::span<const TBytes> patterns,
            std::int64_t& pos, std::int64_t limit, std::int64_t& otherEnd,
            const TVXByteSearchOptions& options) {
  const bool forward = pos < limit;
  TPrepared& prepared = PreparedSet(patterns, kFold, forward);
  std::vector<TKmpState>& states = prepared.States;
  int found = -1;
  auto step = [&](std::uint8_t c) {
    for (std::size_t i = 0; i < states.size(); ++i) {
      if (states[i].Step(c)) {
        found = static_cast<int>(i);
        return true;
      }
    }
    return false;
  };
  if (!(prepared.Packed ? Scan<kFold>(source, pos, limit, options, step, TPackedSkip(states, *prepared.Packed))
                        : Scan<kFold>(source, pos, limit, options, step, TNoSkip()))) {
    otherEnd = -1;
    return -1;
  }
  const std::int64_t n = states[found].Length();
  otherEnd = forward ? pos - n : pos + n;
  return found;
}

}  // namespace

bool MatchBytesIn(TVXByteRunSource& source, TByteView pattern,
                  std::int64_t& pos, std::int64_t limit, int minBytesPerChar,
                  bool ignoreCase) {
  const std::int64_t n = static_cast<std::int64_t>(pattern.size());
  const std::int64_t distance = pos < limit ? limit - pos : pos - limit;
  if (n > distance * std::max(minBytesPerChar, 1)) return false;
  if (n == 0) return true;
  const bool forward = pos < limit;
  // Index of the next pattern byte to compare.
  std::int64_t next = forward ? 0 : n - 1;
  bool differs = false;
  TVXByteSearchOptions noAbort;
  auto step = [&](std::uint8_t c) {
    if (c != pattern[next]) {
      differs = true;
      return true;
    }
    next += forward ? 1 : -1;
    return forward ? next == n : next < 0;
  };
  const bool stopped = ignoreCase ? Scan<true>(source, pos, limit, noAbort, step, TNoSkip())
                                  : Scan<false>(source, pos, limit, noAbort, step, TNoSkip());
  return stopped && !differs;
}

std::int64_t FindBytesIn(TVXByteRunSource& source, TByteView pattern,
                         std::int64_t& pos, std::int64_t limit,
                         const TVXByteSearchOptions& options) {
  if (options.AbortRequested)
    options.AbortRequested->store(false, std::memory_order_relaxed);
  if (pattern.empty()) return pos;
  return options.IgnoreCase ? FindOne<true>(source, pattern, pos, limit, options)
                            : FindOne<false>(source, pattern, pos, limit, options);
}

int FindAnyBytesIn(TVXByteRunSource& source, std::span<const TBytes> patterns,
                   std::int64_t& pos, std::int64_t limit, std::int64_t& otherEnd,
                   const TVXByteSearchOptions& options) {
  if (options.AbortRequested)
    options.AbortRequested->store(false, std::memory_order_relaxed);
  for (std::size_t i = 0; i < patterns.size(); ++i) {
    if (patterns[i].empty()) {
      otherEnd = pos;
      return static_cast<int>(i);
    }
  }
  if (patterns.empty()) {
    otherEnd = -1;
    return -1;
  }
  return options.IgnoreCase
             ? FindAny<true>(source, patterns, pos, limit, otherEnd, options)
             : FindAny<false>(source, patterns, pos, limit, otherEnd, options);
}

}  // namespace scandroft

#include "foundations/editdata/byte_search.h"

#include <string.h>  // memrchr

#include <algorithm>
#include <cstring>

namespace scandroft {
namespace {

// Bytes scanned between two looks at the abort flag.
constexpr std::int64_t kAbortPollBytes = 4096;

inline std::uint8_t Fold(std::uint8_t B) {
  return (B >= 'a' && B <= 'z') ? static_cast<std::uint8_t>(B - 0x20) : B;
}

// The scan state of one pattern: Knuth's improved failure table over the
// pattern (reversed for a backward scan), indices from 1 as in the textbook.
class TKmpState {
 public:
  TKmpState(TByteView Pattern, bool Reversed)
      : N_(static_cast<std::int32_t>(Pattern.size())), P_(N_ + 1), T_(N_ + 1) {
    for (std::int32_t i = 1; i <= N_; ++i)
      P_[i] = Reversed ? Pattern[N_ - i] : Pattern[i - 1];
    if (N_ == 0) return;
    T_[1] = 0;
    std::int32_t i = 1, j = 0;
    while (i < N_) {
      while (j > 0 && P_[i] != P_[j]) j = T_[j];
      ++i;
      ++j;
      T_[i] = (P_[i] == P_[j]) ? T_[j] : j;
    }
  }

  std::int32_t Length() const { return N_; }
  // The byte a match starts with (in scan order), and whether no partial
  // match is under way.
  std::uint8_t First() const { return N_ > 0 ? P_[1] : 0; }
  bool AtStart() const { return K_ == 1; }

  // Feeds one byte; true when the pattern is now complete.
  bool Step(std::uint8_t C) {
    while (K_ > 0 && P_[K_] != C) K_ = T_[K_];
    ++K_;
    return K_ > N_;
  }

 private:
  std::int32_t N_;
  std::vector<std::uint8_t> P_;
  std::vector<std::int32_t> T_;
  std::int32_t K_ = 1;
};

inline bool Aborted(const TVXByteSearchOptions& O) {
  return O.AbortRequested && O.AbortRequested->load(std::memory_order_relaxed);
}

// Passes no byte over.
struct TNoSkip {
  const std::uint8_t* Forward(const std::uint8_t* P, const std::uint8_t*) const { return P; }
  const std::uint8_t* Backward(const std::uint8_t*, const std::uint8_t* P) const { return P; }
};

// Feeds the bytes from Pos towards Limit to Step until it returns true, the
// limit is reached or an abort is seen; Pos follows every byte fed. Skip may
// pass over bytes that would not change Step's state: Skip.Forward(P, End)
// gives the first byte in P .. End that matters (End for none),
// Skip.Backward(Begin, P) the end of the last one in Begin .. P (Begin for
// none). Returns whether Step returned true.
template <bool kFold, class StepFn, class SkipT>
bool Scan(TVXByteRunSource& Source, std::int64_t& Pos, std::int64_t Limit,
          const TVXByteSearchOptions& Options, StepFn&& Step, const SkipT& Skip) {
  const bool Forward = Pos < Limit;
  while (Forward ? Pos < Limit : Pos > Limit) {
    const TVXByteRun S = Source.GetRun(Pos, Limit);
    std::int64_t Left = std::min(S.Size, Forward ? Limit - Pos : Pos - Limit);
    if (Left <= 0) return false;  // the source has no bytes to give
    while (Left > 0) {
      if (Aborted(Options)) return false;
      const std::int64_t Chunk = std::min(Left, kAbortPollBytes);
      const std::uint8_t* const P = S.Data + (Pos - S.Position);  // forward: at Pos; backward: one past
      if (Forward) {
        const std::uint8_t* const End = P + Chunk;
        for (const std::uint8_t* Q = Skip.Forward(P, End); Q < End; Q = Skip.Forward(Q, End)) {
          const std::uint8_t C = kFold ? Fold(*Q) : *Q;
          ++Q;
          if (Step(C)) {
            Pos += Q - P;
            return true;
          }
        }
        Pos += Chunk;
      } else {
        const std::uint8_t* const Begin = P - Chunk;
        for (const std::uint8_t* Q = Skip.Backward(Begin, P); Q > Begin; Q = Skip.Backward(Begin, Q)) {
          --Q;
          const std::uint8_t C = kFold ? Fold(*Q) : *Q;
          if (Step(C)) {
            Pos -= P - Q;
            return true;
          }
        }
        Pos -= Chunk;
      }
      Left -= Chunk;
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
  TFirstByteSkip(const TKmpState& State, bool Fold) : State_(State) {
    const std::uint8_t B = State.First();
    Enabled_ = State.Length() > 0 && !(Fold && B >= 'A' && B <= 'Z');
    First_ = B;
  }
  const std::uint8_t* Forward(const std::uint8_t* P, const std::uint8_t* End) const {
    if (!Enabled_ || !State_.AtStart() || P >= End) return P;
    const void* Hit = std::memchr(P, First_, End - P);
    return Hit ? static_cast<const std::uint8_t*>(Hit) : End;
  }
  const std::uint8_t* Backward(const std::uint8_t* Begin, const std::uint8_t* P) const {
    if (!Enabled_ || !State_.AtStart() || P <= Begin) return P;
    const void* Hit = memrchr(Begin, First_, P - Begin);
    return Hit ? static_cast<const std::uint8_t*>(Hit) + 1 : Begin;
  }

 private:
  const TKmpState& State_;
  bool Enabled_;
  std::uint8_t First_;
};

template <bool kFold>
std::int64_t FindOne(TVXByteRunSource& Source, TByteView Pattern,
                     std::int64_t& Pos, std::int64_t Limit,
                     const TVXByteSearchOptions& Options) {
  const bool Forward = Pos < Limit;
  TKmpState State(Pattern, !Forward);
  if (!Scan<kFold>(Source, Pos, Limit, Options, [&](std::uint8_t C) { return State.Step(C); },
                   TFirstByteSkip(State, kFold)))
    return -1;
  return Forward ? Pos - State.Length() : Pos + State.Length();
}

template <bool kFold>
int FindAny(TVXByteRunSource& Source, std::span<const TBytes> Patterns,
            std::int64_t& Pos, std::int64_t Limit, std::int64_t& OtherEnd,
            const TVXByteSearchOptions& Options) {
  const bool Forward = Pos < Limit;
  std::vector<TKmpState> States;
  States.reserve(Patterns.size());
  for (const TBytes& P : Patterns) States.emplace_back(P, !Forward);
  int Found = -1;
  auto Step = [&](std::uint8_t C) {
    for (std::size_t i = 0; i < States.size(); ++i) {
      if (States[i].Step(C)) {
        Found = static_cast<int>(i);
        return true;
      }
    }
    return false;
  };
  if (!Scan<kFold>(Source, Pos, Limit, Options, Step, TNoSkip())) {
    OtherEnd = -1;
    return -1;
  }
  const std::int64_t N = States[Found].Length();
  OtherEnd = Forward ? Pos - N : Pos + N;
  return Found;
}

}  // namespace

bool MatchBytesIn(TVXByteRunSource& Source, TByteView Pattern,
                  std::int64_t& Pos, std::int64_t Limit, int MinBytesPerChar,
                  bool IgnoreCase) {
  const std::int64_t N = static_cast<std::int64_t>(Pattern.size());
  const std::int64_t Distance = Pos < Limit ? Limit - Pos : Pos - Limit;
  if (N > Distance * std::max(MinBytesPerChar, 1)) return false;
  if (N == 0) return true;
  const bool Forward = Pos < Limit;
  // Index of the next pattern byte to compare.
  std::int64_t I = Forward ? 0 : N - 1;
  bool Differs = false;
  TVXByteSearchOptions NoAbort;
  auto Step = [&](std::uint8_t C) {
    if (C != Pattern[I]) {
      Differs = true;
      return true;
    }
    I += Forward ? 1 : -1;
    return Forward ? I == N : I < 0;
  };
  const bool Stopped = IgnoreCase ? Scan<true>(Source, Pos, Limit, NoAbort, Step, TNoSkip())
                                  : Scan<false>(Source, Pos, Limit, NoAbort, Step, TNoSkip());
  return Stopped && !Differs;
}

std::int64_t FindBytesIn(TVXByteRunSource& Source, TByteView Pattern,
                         std::int64_t& Pos, std::int64_t Limit,
                         const TVXByteSearchOptions& Options) {
  if (Options.AbortRequested)
    Options.AbortRequested->store(false, std::memory_order_relaxed);
  if (Pattern.empty()) return Pos;
  return Options.IgnoreCase ? FindOne<true>(Source, Pattern, Pos, Limit, Options)
                            : FindOne<false>(Source, Pattern, Pos, Limit, Options);
}

int FindAnyBytesIn(TVXByteRunSource& Source, std::span<const TBytes> Patterns,
                   std::int64_t& Pos, std::int64_t Limit, std::int64_t& OtherEnd,
                   const TVXByteSearchOptions& Options) {
  if (Options.AbortRequested)
    Options.AbortRequested->store(false, std::memory_order_relaxed);
  for (std::size_t i = 0; i < Patterns.size(); ++i) {
    if (Patterns[i].empty()) {
      OtherEnd = Pos;
      return static_cast<int>(i);
    }
  }
  if (Patterns.empty()) {
    OtherEnd = -1;
    return -1;
  }
  return Options.IgnoreCase
             ? FindAny<true>(Source, Patterns, Pos, Limit, OtherEnd, Options)
             : FindAny<false>(Source, Patterns, Pos, Limit, OtherEnd, Options);
}

}  // namespace scandroft

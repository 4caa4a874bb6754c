#include <gtest/gtest.h>

#include <atomic>
#include <random>
#include <string>

#include "foundations/editdata/byte_search.h"

using namespace scandroft;

namespace {

TBytes B(std::string_view s) { return TBytes(s.begin(), s.end()); }

// Hands out the bytes in runs of at most MaxRun, so matches straddle runs.
class ChoppedSource : public TVXByteRunSource {
 public:
  ChoppedSource(const TBytes& Bytes, std::int64_t MaxRun) : Bytes_(Bytes), MaxRun_(MaxRun) {}
  TVXByteRun GetRun(std::int64_t Pos, std::int64_t Limit) override {
    ++Calls;
    if (Pos < Limit) {
      const std::int64_t N = std::min(MaxRun_, Limit - Pos);
      return {Bytes_.data() + Pos, Pos, N};
    }
    const std::int64_t N = std::min(MaxRun_, Pos - Limit);
    return {Bytes_.data() + Pos - N, Pos - N, N};
  }
  int Calls = 0;

 private:
  const TBytes& Bytes_;
  std::int64_t MaxRun_;
};

std::uint8_t Fold(std::uint8_t C) { return (C >= 'a' && C <= 'z') ? C - 0x20 : C; }

bool EqualAt(const TBytes& D, std::int64_t At, const TBytes& P, bool Fold_) {
  for (std::size_t i = 0; i < P.size(); ++i)
    if ((Fold_ ? Fold(D[At + i]) : D[At + i]) != P[i]) return false;
  return true;
}

// Straightforward reference: forward the match that ends first, backward the
// one that starts last; the position ends at the far end of the match.
int NaiveFindAny(const TBytes& D, const std::vector<TBytes>& Ps, std::int64_t& Pos,
                 std::int64_t Limit, std::int64_t& Other, bool Fold_) {
  if (Pos < Limit) {
    for (std::int64_t E = Pos + 1; E <= Limit; ++E)
      for (std::size_t i = 0; i < Ps.size(); ++i) {
        const std::int64_t N = Ps[i].size();
        if (N <= E - Pos && EqualAt(D, E - N, Ps[i], Fold_)) {
          Pos = E;
          Other = E - N;
          return int(i);
        }
      }
    Pos = Limit;
  } else {
    for (std::int64_t S = Pos - 1; S >= Limit; --S)
      for (std::size_t i = 0; i < Ps.size(); ++i) {
        const std::int64_t N = Ps[i].size();
        if (S + N <= Pos && EqualAt(D, S, Ps[i], Fold_)) {
          Pos = S;
          Other = S + N;
          return int(i);
        }
      }
    Pos = Limit;
  }
  Other = -1;
  return -1;
}

std::int64_t Find(const TBytes& D, std::string_view P, std::int64_t& Pos, std::int64_t Limit,
                  bool IgnoreCase = false) {
  TVXMemoryRunSource S(D);
  TVXByteSearchOptions O;
  O.IgnoreCase = IgnoreCase;
  return FindBytesIn(S, B(P), Pos, Limit, O);
}

}  // namespace

struct FindCase {
  const char* Data;
  const char* Pattern;
  std::int64_t From, Limit;
  bool IgnoreCase;
  std::int64_t Result, CursorAfter;
};

TEST(ByteSearch, FindBytesCases) {
  const FindCase Cases[] = {
      {"xxabcab", "ab", 0, 7, false, 2, 4},
      {"xxabcab", "ab", 4, 7, false, 5, 7},
      {"xxabcab", "ab", 7, 7, false, -1, 7},   // cursor at limit: nothing read
      {"xxabcab", "ab", 7, 0, false, 7, 5},    // backward: the match's end
      {"xxabcab", "ab", 5, 0, false, 4, 2},
      {"aaa", "aa", 0, 3, false, 0, 2},
      {"aaa", "aa", 2, 3, false, -1, 3},       // successive matches never overlap
      {"abcab", "ab", 0, 2, false, 0, 2},      // a match ending at the limit
      {"xabcab", "ab", 0, 2, false, -1, 2},    // one needing the byte at the limit
      {"xabcab", "ab", 6, 5, false, -1, 5},
      {"xx", "", 1, 2, false, 1, 1},           // an empty pattern: at once
      {"say Hello", "HELLO", 0, 9, true, 4, 9},
      {"say hello", "hello", 0, 9, true, -1, 9},  // lower-case pattern bytes never match
      {"say Hello", "HELLO", 9, 0, true, 9, 4},
      {"aabaabaaab", "aaab", 0, 10, false, 6, 10},
      {"aabaabaaab", "aab", 10, 0, false, 10, 7},
      {"\xE9\xC9", "\xC9", 0, 2, true, 1, 2},    // bytes above 0x7F are never folded
      {"\xE9", "\xC9", 0, 1, true, -1, 1},
  };
  for (const FindCase& C : Cases) {
    SCOPED_TRACE(std::string(C.Data) + " / " + C.Pattern + " from " + std::to_string(C.From));
    const TBytes D = B(C.Data);
    std::int64_t Pos = C.From;
    EXPECT_EQ(Find(D, C.Pattern, Pos, C.Limit, C.IgnoreCase), C.Result);
    EXPECT_EQ(Pos, C.CursorAfter);
  }
}

TEST(ByteSearch, FindAnyTakesThePatternThatCompletesFirst) {
  const TBytes D = B("abcde");
  const std::vector<TBytes> Ps = {B("abcde"), B("bcd")};
  TVXMemoryRunSource S(D);
  std::int64_t Pos = 0, Other = 0;
  EXPECT_EQ(FindAnyBytesIn(S, Ps, Pos, 5, Other, {}), 1);
  EXPECT_EQ(Other, 1);
  EXPECT_EQ(Pos, 4);

  Pos = 3;  // cursor at limit
  EXPECT_EQ(FindAnyBytesIn(S, Ps, Pos, 3, Other, {}), -1);
  EXPECT_EQ(Other, -1);
  EXPECT_EQ(Pos, 3);

  // Both complete at the same byte: the lower index wins.
  const std::vector<TBytes> Tie = {B("de"), B("cde")};
  Pos = 0;
  EXPECT_EQ(FindAnyBytesIn(S, Tie, Pos, 5, Other, {}), 0);
  EXPECT_EQ(Other, 3);
  Pos = 5;
  const std::vector<TBytes> Back = {B("bc"), B("cd")};
  EXPECT_EQ(FindAnyBytesIn(S, Back, Pos, 0, Other, {}), 1);
  EXPECT_EQ(Other, 4);
  EXPECT_EQ(Pos, 2);
}

struct MatchCase {
  const char* Data;
  const char* Pattern;
  std::int64_t From, Limit;
  int MinBytesPerChar;
  bool IgnoreCase, Result;
  std::int64_t CursorAfter;
};

TEST(ByteSearch, MatchBytesCases) {
  const MatchCase Cases[] = {
      {"abcdef", "bcd", 1, 6, 1, false, true, 4},
      {"abcdef", "bxd", 1, 6, 1, false, false, 3},  // just past the differing byte
      {"abcdef", "bcd", 4, 0, 1, false, true, 1},   // backward: the pattern ends at 4
      {"abcdef", "bxd", 4, 0, 1, false, false, 2},  // backward: on the differing byte
      {"abcdef", "bcd", 1, 3, 1, false, false, 1},  // longer than the range: nothing read
      {"abcdef", "bcd", 1, 3, 2, false, false, 3},  // the range scaled by 2 lets it start
      {"abcdef", "b", 1, 1, 1, false, false, 1},
      {"abcdef", "BCD", 1, 6, 1, true, true, 4},
      {"abcdef", "bcd", 1, 6, 1, true, false, 2},
      {"abcdef", "", 2, 6, 1, false, true, 2},
  };
  for (const MatchCase& C : Cases) {
    SCOPED_TRACE(std::string(C.Pattern) + " at " + std::to_string(C.From));
    const TBytes D = B(C.Data);
    TVXMemoryRunSource S(D);
    std::int64_t Pos = C.From;
    EXPECT_EQ(MatchBytesIn(S, B(C.Pattern), Pos, C.Limit, C.MinBytesPerChar, C.IgnoreCase),
              C.Result);
    EXPECT_EQ(Pos, C.CursorAfter);
  }
}

// KMP over chopped runs against the naive search, over a small alphabet so
// that partial matches and periodic patterns are common.
TEST(ByteSearch, AgreesWithNaiveSearchOnRandomData) {
  std::mt19937 Rng(12345);
  const char Alphabet[] = "abAB\xE1";
  auto Pick = [&] { return std::uint8_t(Alphabet[Rng() % 5]); };
  for (int Round = 0; Round < 1500; ++Round) {
    TBytes D(Rng() % 60);
    for (auto& C : D) C = Pick();
    std::vector<TBytes> Ps(1 + Rng() % 3);
    for (auto& P : Ps) {
      P.resize(1 + Rng() % 5);
      for (auto& C : P) C = Pick();
    }
    const bool Fold_ = Rng() % 2;
    const std::int64_t A = D.empty() ? 0 : Rng() % (D.size() + 1);
    const std::int64_t L = D.empty() ? 0 : Rng() % (D.size() + 1);
    ChoppedSource S(D, 1 + Rng() % 4);
    TVXByteSearchOptions O;
    O.IgnoreCase = Fold_;
    SCOPED_TRACE(Round);

    std::int64_t Pos = A, Ref = A, Other = 0, RefOther = 0;
    const int RefIndex = NaiveFindAny(D, {Ps[0]}, Ref, L, RefOther, Fold_);
    EXPECT_EQ(FindBytesIn(S, Ps[0], Pos, L, O), RefIndex < 0 ? -1 : RefOther);
    EXPECT_EQ(Pos, Ref);

    Pos = Ref = A;
    const int Want = NaiveFindAny(D, Ps, Ref, L, RefOther, Fold_);
    EXPECT_EQ(FindAnyBytesIn(S, Ps, Pos, L, Other, O), Want);
    EXPECT_EQ(Other, RefOther);
    EXPECT_EQ(Pos, Ref);
  }
}

// An abort raised while the search runs ends it as "not found", where the
// scan stopped; the next search clears the flag and runs.
TEST(ByteSearch, AbortStopsTheScan) {
  TBytes D(100000, 'x');
  D.back() = 'y';
  std::atomic<bool> Abort{true};  // raised before the start: cleared, no effect
  struct AbortingSource : TVXByteRunSource {
    const TBytes& D;
    std::atomic<bool>& Abort;
    bool Raise = false;
    AbortingSource(const TBytes& D_, std::atomic<bool>& A) : D(D_), Abort(A) {}
    TVXByteRun GetRun(std::int64_t Pos, std::int64_t Limit) override {
      const std::int64_t N = std::min<std::int64_t>(1000, Limit - Pos);
      if (Raise && Pos >= 50000) Abort = true;
      return {D.data() + Pos, Pos, N};
    }
  } S(D, Abort);
  TVXByteSearchOptions O;
  O.AbortRequested = &Abort;
  std::int64_t Pos = 0;
  EXPECT_EQ(FindBytesIn(S, B("y"), Pos, 100000, O), 99999);

  S.Raise = true;
  Pos = 0;
  EXPECT_EQ(FindBytesIn(S, B("y"), Pos, 100000, O), -1);
  EXPECT_EQ(Pos, 50000);
  EXPECT_TRUE(Abort.load());

  Pos = 0;
  std::int64_t Other = 0;
  const std::vector<TBytes> Ps = {B("y")};
  EXPECT_EQ(FindAnyBytesIn(S, Ps, Pos, 100000, Other, O), -1);
  EXPECT_EQ(Other, -1);
  EXPECT_EQ(Pos, 50000);
}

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
  ChoppedSource(const TBytes& bytes, std::int64_t maxRun) : FBytes(bytes), FMaxRun(maxRun) {}
  TVXByteRun GetRun(std::int64_t pos, std::int64_t limit) override {
    ++Calls;
    if (pos < limit) {
      const std::int64_t n = std::min(FMaxRun, limit - pos);
      return {FBytes.data() + pos, pos, n};
    }
    const std::int64_t n = std::min(FMaxRun, pos - limit);
    return {FBytes.data() + pos - n, pos - n, n};
  }
  int Calls = 0;

 private:
  const TBytes& FBytes;
  std::int64_t FMaxRun;
};

std::uint8_t Fold(std::uint8_t c) { return (c >= 'a' && c <= 'z') ? c - 0x20 : c; }

bool EqualAt(const TBytes& d, std::int64_t at, const TBytes& p, bool fold) {
  for (std::size_t i = 0; i < p.size(); ++i)
    if ((fold ? Fold(d[at + i]) : d[at + i]) != p[i]) return false;
  return true;
}

// Straightforward reference: forward the match that ends first, backward the
// one that starts last; the position ends at the far end of the match.
int NaiveFindAny(const TBytes& d, const std::vector<TBytes>& ps, std::int64_t& pos,
                 std::int64_t limit, std::int64_t& other, bool fold) {
  if (pos < limit) {
    for (std::int64_t e = pos + 1; e <= limit; ++e)
      for (std::size_t i = 0; i < ps.size(); ++i) {
        const std::int64_t n = ps[i].size();
        if (n <= e - pos && EqualAt(d, e - n, ps[i], fold)) {
          pos = e;
          other = e - n;
          return int(i);
        }
      }
    pos = limit;
  } else {
    for (std::int64_t s = pos - 1; s >= limit; --s)
      for (std::size_t i = 0; i < ps.size(); ++i) {
        const std::int64_t n = ps[i].size();
        if (s + n <= pos && EqualAt(d, s, ps[i], fold)) {
          pos = s;
          other = s + n;
          return int(i);
        }
      }
    pos = limit;
  }
  other = -1;
  return -1;
}

std::int64_t Find(const TBytes& d, std::string_view p, std::int64_t& pos, std::int64_t limit,
                  bool ignoreCase = false) {
  TVXMemoryRunSource s(d);
  TVXByteSearchOptions o;
  o.IgnoreCase = ignoreCase;
  return FindBytesIn(s, B(p), pos, limit, o);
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
  const FindCase cases[] = {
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
  for (const FindCase& c : cases) {
    SCOPED_TRACE(std::string(c.Data) + " / " + c.Pattern + " from " + std::to_string(c.From));
    const TBytes d = B(c.Data);
    std::int64_t pos = c.From;
    EXPECT_EQ(Find(d, c.Pattern, pos, c.Limit, c.IgnoreCase), c.Result);
    EXPECT_EQ(pos, c.CursorAfter);
  }
}

TEST(ByteSearch, FindAnyTakesThePatternThatCompletesFirst) {
  const TBytes d = B("abcde");
  const std::vector<TBytes> ps = {B("abcde"), B("bcd")};
  TVXMemoryRunSource s(d);
  std::int64_t pos = 0, other = 0;
  EXPECT_EQ(FindAnyBytesIn(s, ps, pos, 5, other, {}), 1);
  EXPECT_EQ(other, 1);
  EXPECT_EQ(pos, 4);

  pos = 3;  // cursor at limit
  EXPECT_EQ(FindAnyBytesIn(s, ps, pos, 3, other, {}), -1);
  EXPECT_EQ(other, -1);
  EXPECT_EQ(pos, 3);

  // Both complete at the same byte: the lower index wins.
  const std::vector<TBytes> tie = {B("de"), B("cde")};
  pos = 0;
  EXPECT_EQ(FindAnyBytesIn(s, tie, pos, 5, other, {}), 0);
  EXPECT_EQ(other, 3);
  pos = 5;
  const std::vector<TBytes> back = {B("bc"), B("cd")};
  EXPECT_EQ(FindAnyBytesIn(s, back, pos, 0, other, {}), 1);
  EXPECT_EQ(other, 4);
  EXPECT_EQ(pos, 2);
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
  const MatchCase cases[] = {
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
  for (const MatchCase& c : cases) {
    SCOPED_TRACE(std::string(c.Pattern) + " at " + std::to_string(c.From));
    const TBytes d = B(c.Data);
    TVXMemoryRunSource s(d);
    std::int64_t pos = c.From;
    EXPECT_EQ(MatchBytesIn(s, B(c.Pattern), pos, c.Limit, c.MinBytesPerChar, c.IgnoreCase),
              c.Result);
    EXPECT_EQ(pos, c.CursorAfter);
  }
}

// One search text (the first) and all of them from a, against the naive search.
void ExpectNaiveResults(TVXByteRunSource& s, const TBytes& d, const std::vector<TBytes>& ps,
                        std::int64_t a, std::int64_t l, const TVXByteSearchOptions& o) {
  std::int64_t pos = a, ref = a, other = 0, refOther = 0;
  const int refIndex = NaiveFindAny(d, {ps[0]}, ref, l, refOther, o.IgnoreCase);
  EXPECT_EQ(FindBytesIn(s, ps[0], pos, l, o), refIndex < 0 ? -1 : refOther);
  EXPECT_EQ(pos, ref);
  pos = ref = a;
  const int want = NaiveFindAny(d, ps, ref, l, refOther, o.IgnoreCase);
  EXPECT_EQ(FindAnyBytesIn(s, ps, pos, l, other, o), want);
  EXPECT_EQ(other, refOther);
  EXPECT_EQ(pos, ref);
}

// KMP over chopped runs against the naive search, over a small alphabet so
// that partial matches and periodic patterns are common.
TEST(ByteSearch, AgreesWithNaiveSearchOnRandomData) {
  std::mt19937 rng(12345);
  const char alphabet[] = "abAB\xE1";
  auto pick = [&] { return std::uint8_t(alphabet[rng() % 5]); };
  for (int round = 0; round < 1500; ++round) {
    TBytes d(rng() % 60);
    for (auto& c : d) c = pick();
    std::vector<TBytes> ps(1 + rng() % 3);
    for (auto& p : ps) {
      p.resize(1 + rng() % 5);
      for (auto& c : p) c = pick();
    }
    const bool fold = rng() % 2;
    const std::int64_t a = d.empty() ? 0 : rng() % (d.size() + 1);
    const std::int64_t l = d.empty() ? 0 : rng() % (d.size() + 1);
    ChoppedSource s(d, 1 + rng() % 4);
    TVXByteSearchOptions o;
    o.IgnoreCase = fold;
    SCOPED_TRACE(round);

    ExpectNaiveResults(s, d, ps, a, l, o);
  }
}

// An abort raised while the search runs ends it as "not found", where the
// scan stopped; the next search clears the flag and runs.
TEST(ByteSearch, AbortStopsTheScan) {
  TBytes d(100000, 'x');
  d.back() = 'y';
  std::atomic<bool> abort{true};  // raised before the start: cleared, no effect
  struct AbortingSource : TVXByteRunSource {
    const TBytes& D;
    std::atomic<bool>& Abort;
    bool Raise = false;
    AbortingSource(const TBytes& d, std::atomic<bool>& a) : D(d), Abort(a) {}
    TVXByteRun GetRun(std::int64_t pos, std::int64_t limit) override {
      const std::int64_t n = std::min<std::int64_t>(1000, limit - pos);
      if (Raise && pos >= 50000) Abort = true;
      return {D.data() + pos, pos, n};
    }
  } s(d, abort);
  TVXByteSearchOptions o;
  o.AbortRequested = &abort;
  std::int64_t pos = 0;
  EXPECT_EQ(FindBytesIn(s, B("y"), pos, 100000, o), 99999);

  s.Raise = true;
  pos = 0;
  EXPECT_EQ(FindBytesIn(s, B("y"), pos, 100000, o), -1);
  EXPECT_EQ(pos, 50000);
  EXPECT_TRUE(abort.load());

  pos = 0;
  std::int64_t other = 0;
  const std::vector<TBytes> ps = {B("y")};
  EXPECT_EQ(FindAnyBytesIn(s, ps, pos, 100000, other, o), -1);
  EXPECT_EQ(other, -1);
  EXPECT_EQ(pos, 50000);
}

// The forward searches pass over the bytes between candidate places; over
// longer data, runs of every size (a needle straddling two of them, one
// ending at a run's last byte) and needles cut from the data, they must
// still find what the naive search finds.
TEST(ByteSearch, FilteredSearchesAgreeWithNaiveSearchOverRuns) {
  std::mt19937 rng(2024);
  const char alphabet[] = "eEtTqQ \n\xE1\xC9";
  auto pick = [&] { return std::uint8_t(alphabet[rng() % 10]); };
  for (int round = 0; round < 3000; ++round) {
    TBytes d(rng() % 400);
    for (auto& c : d) c = pick();
    const bool fold = rng() % 2;
    auto needle = [&] {
      TBytes p(1 + rng() % (rng() % 3 ? 3 : 24));
      if (d.size() >= p.size() && rng() % 3) {
        const std::size_t at = rng() % (d.size() - p.size() + 1);
        p.assign(d.begin() + at, d.begin() + at + p.size());
      } else {
        for (auto& c : p) c = pick();
      }
      if (fold)
        for (auto& c : p) c = Fold(c);
      return p;
    };
    std::vector<TBytes> ps(1 + rng() % 10);
    for (auto& p : ps) p = needle();
    const std::int64_t a = d.empty() ? 0 : rng() % (d.size() + 1);
    const std::int64_t l = a + (d.size() > std::size_t(a) ? rng() % (d.size() - a + 1) : 0);
    const std::int64_t maxRun = rng() % 4 ? 1 + rng() % 64 : 1 << 20;
    ChoppedSource s(d, maxRun);
    TVXByteSearchOptions o;
    o.IgnoreCase = fold;
    SCOPED_TRACE(round);

    ExpectNaiveResults(s, d, ps, a, l, o);
    if (testing::Test::HasFailure()) return;
  }
}

struct FilteredCase {
  const char* Data;
  std::vector<std::string> Patterns;
  std::int64_t MaxRun;
  bool IgnoreCase;
  int Index;
  std::int64_t Start, End;
};

TEST(ByteSearch, FilteredSearchCases) {
  const std::string text(100, '.');
  const FilteredCase cases[] = {
      {"..........needle", {"needle"}, 1 << 20, false, 0, 10, 16},        // at the very end
      {"..........needle", {"needle"}, 13, false, 0, 10, 16},             // across two runs
      {"..........needle", {"needle"}, 16, false, 0, 10, 16},             // ending a run
      {"..........neEDLE..", {"NEEDLE"}, 12, true, 0, 10, 16},
      {"..........needle..", {"NEEDLE", "needle"}, 12, true, 0, 10, 16},  // a lower-case pattern never matches
      {"aaaaaaaaaaaaaaaaaab", {"aaab"}, 1 << 20, false, 0, 15, 19},       // repeated bytes
      {"aaaaaaaaaaaaaaaaaab", {"aaab", "ab"}, 5, false, 0, 15, 19},       // both complete at once: lower index
      {"....abcdefgh....", {"abcdefgh", "cde"}, 1 << 20, false, 1, 6, 9}, // the later start completes first
      {"\xC3\xA9t\xC3\xA9 \xC3\xA9", {"\xA9 \xC3"}, 3, false, 0, 4, 7},
      {"x", {"x"}, 1, false, 0, 0, 1},
      {"xy", {"y", "xy"}, 1 << 20, false, 0, 1, 2},                        // ends together: lower index wins
  };
  for (const FilteredCase& c : cases) {
    SCOPED_TRACE(std::string(c.Data) + " run " + std::to_string(c.MaxRun));
    const TBytes d = B(c.Data);
    std::vector<TBytes> ps;
    for (const std::string& p : c.Patterns) ps.push_back(B(p));
    ChoppedSource s(d, c.MaxRun);
    TVXByteSearchOptions o;
    o.IgnoreCase = c.IgnoreCase;
    std::int64_t pos = 0, other = 0;
    EXPECT_EQ(FindAnyBytesIn(s, ps, pos, std::int64_t(d.size()), other, o), c.Index);
    EXPECT_EQ(other, c.Start);
    EXPECT_EQ(pos, c.End);
    if (ps.size() == 1) {
      pos = 0;
      EXPECT_EQ(FindBytesIn(s, ps[0], pos, std::int64_t(d.size()), o), c.Start);
      EXPECT_EQ(pos, c.End);
    }
  }
}

// Searches for the same patterns one after another, with the folding and
// the direction changing in between, each get their own answer.
TEST(ByteSearch, RepeatedSearchesFollowTheirOwnOptions) {
  const TBytes d = B("..abc..ABC..abc..");
  const std::vector<TBytes> set = {B("ABC"), B("XYZ")};
  struct Step {
    bool IgnoreCase;
    std::int64_t From, Limit, Start;
  };
  const Step steps[] = {{false, 0, 17, 7}, {true, 0, 17, 2}, {false, 0, 17, 7}, {true, 17, 0, 15},
                        {false, 17, 0, 10}, {true, 3, 17, 7}, {true, 8, 17, 12}};
  for (const Step& st : steps) {
    SCOPED_TRACE(std::to_string(st.IgnoreCase) + " from " + std::to_string(st.From));
    TVXMemoryRunSource s(d);
    TVXByteSearchOptions o;
    o.IgnoreCase = st.IgnoreCase;
    std::int64_t pos = st.From, other = 0;
    EXPECT_EQ(FindAnyBytesIn(s, set, pos, st.Limit, other, o), 0);
    EXPECT_EQ(other, st.Start);
    pos = st.From;
    EXPECT_EQ(FindBytesIn(s, set[0], pos, st.Limit, o), st.Start);
  }
}

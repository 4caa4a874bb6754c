#include <gtest/gtest.h>

#include <random>
#include <string>

#include "foundations/editdata/byte_filter.h"

using namespace scandroft;

namespace {

std::uint8_t Fold(std::uint8_t c) { return (c >= 'a' && c <= 'z') ? c - 0x20 : c; }

bool NeedleAt(const std::uint8_t* p, const TBytes& n, bool fold) {
  for (std::size_t i = 0; i < n.size(); ++i)
    if ((fold ? Fold(p[i]) : p[i]) != n[i]) return false;
  return true;
}

// What a filter must give: the first place in [P, End) where a needle stands
// whole before RunEnd; none, with the first place not judged.
const std::uint8_t* NaiveFind(const std::uint8_t* p, const std::uint8_t* end, const std::uint8_t* runEnd,
                              const std::vector<TBytes>& needles, bool fold, const std::uint8_t*& judged) {
  std::size_t longest = 0;
  for (const TBytes& n : needles) longest = std::max(longest, n.size());
  judged = std::min(end, std::max(p, runEnd - std::int64_t(longest) + 1));
  for (const std::uint8_t* q = p; q < judged; ++q)
    for (const TBytes& n : needles)
      if (NeedleAt(q, n, fold)) return q;
  return nullptr;
}

std::vector<TVXVectorLevel> Levels() {
  std::vector<TVXVectorLevel> levels;
  for (TVXVectorLevel l : {vlScalar, vlSse, vlAvx2})
    if (l <= BestVectorLevel()) levels.push_back(l);
  return levels;
}

// Data over a few bytes, so that probes and first bytes agree often without
// a needle standing there; needles cut from the data or made up.
struct TRandomCase {
  std::mt19937 Rng;
  TBytes Data;
  explicit TRandomCase(unsigned seed) : Rng(seed) {}
  std::uint8_t Pick() {
    static const char alphabet[] = "aAbBzZ\x00\xE1\xFF";
    return std::uint8_t(alphabet[Rng() % 9]);
  }
  void MakeData() {
    Data.resize(Rng() % 300);
    for (auto& c : Data) c = Pick();
  }
  TBytes Needle(bool fold) {
    TBytes n(1 + Rng() % (Rng() % 4 ? 4 : 40));
    if (Data.size() >= n.size() && Rng() % 2) {
      const std::size_t at = Rng() % (Data.size() - n.size() + 1);
      n.assign(Data.begin() + at, Data.begin() + at + n.size());
    } else {
      for (auto& c : n) c = Pick();
    }
    if (fold)
      for (auto& c : n) c = Rng() % 8 ? Fold(c) : c;  // now and then a lower-case byte that never matches
    return n;
  }
};

}  // namespace

// Runs a filter over random data, a random stretch and run end, against
// the naive search. MakeFilter(needles, fold, level) builds the filter.
template <class F>
void CompareWithNaiveSearch(unsigned seed, bool several, F&& makeFilter) {
  for (TVXVectorLevel level : Levels()) {
    TRandomCase r(seed + level);
    for (int round = 0; round < 4000; ++round) {
      r.MakeData();
      const bool fold = r.Rng() % 2;
      std::vector<TBytes> needles(several ? 1 + r.Rng() % (r.Rng() % 8 ? 12 : TVXPackedFilter::kMaxNeedles) : 1);
      for (TBytes& n : needles) n = r.Needle(fold);
      const std::size_t size = r.Data.size();
      const std::size_t runEnd = size ? r.Rng() % (size + 1) : 0;
      const std::size_t end = runEnd ? r.Rng() % (runEnd + 1) : 0;
      const std::size_t from = end ? r.Rng() % (end + 1) : 0;
      const std::uint8_t* d = r.Data.data();
      SCOPED_TRACE("level " + std::to_string(level) + " round " + std::to_string(round));
      const std::uint8_t *judged = nullptr, *wantJudged = nullptr;
      const auto filter = makeFilter(needles, fold, level);
      const std::uint8_t* hit = filter.Find(d + from, d + end, d + runEnd, judged);
      const std::uint8_t* want = NaiveFind(d + from, d + end, d + runEnd, needles, fold, wantJudged);
      ASSERT_EQ(hit, want);
      if (!hit) {
        ASSERT_EQ(judged, wantJudged);
      }
    }
  }
}

TEST(ByteFilter, NeedleFilterAgreesWithNaiveSearch) {
  CompareWithNaiveSearch(7, false, [](const std::vector<TBytes>& needles, bool fold, TVXVectorLevel level) {
    return TVXNeedleFilter(needles[0], fold, level);
  });
}

TEST(ByteFilter, PackedFilterAgreesWithNaiveSearch) {
  CompareWithNaiveSearch(11, true, [](const std::vector<TBytes>& needles, bool fold, TVXVectorLevel level) {
    EXPECT_TRUE(TVXPackedFilter::Usable(needles));
    return TVXPackedFilter(needles, fold, level);
  });
}

// Places at the edges of what a vector judges at once, in long plain text.
TEST(ByteFilter, FindsNeedlesAtEveryPlaceOfABlock) {
  const std::string needles[] = {"q", "Jx", "the", "zzzz", "needle in text", std::string(40, '#')};
  for (TVXVectorLevel level : Levels())
    for (const std::string& n : needles)
      for (std::size_t at = 0; at < 70; ++at) {
        SCOPED_TRACE(n + " at " + std::to_string(at) + " level " + std::to_string(level));
        TBytes d(at + n.size() + 40, '.');
        std::copy(n.begin(), n.end(), d.begin() + at);
        const TBytes needle(n.begin(), n.end());
        const std::uint8_t* judged = nullptr;
        const std::uint8_t* end = d.data() + d.size();
        EXPECT_EQ(TVXNeedleFilter(needle, false, level).Find(d.data(), end, end, judged), d.data() + at);
        const std::vector<TBytes> set = {TBytes{'!', '!'}, needle};
        EXPECT_EQ(TVXPackedFilter(set, false, level).Find(d.data(), end, end, judged), d.data() + at);
        // A run that ends one byte early leaves the place unjudged.
        const std::uint8_t* cut = d.data() + at + n.size() - 1;
        EXPECT_EQ(TVXNeedleFilter(needle, false, level).Find(d.data(), cut, cut, judged), nullptr);
        EXPECT_EQ(judged, d.data() + at);
      }
}

TEST(ByteFilter, RarestBytesComeFirst) {
  EXPECT_LT(ByteRanks[std::uint8_t('q')], ByteRanks[std::uint8_t('e')]);
  EXPECT_LT(ByteRanks[std::uint8_t('Z')], ByteRanks[std::uint8_t(' ')]);
  EXPECT_LT(ByteRanks[0xE1], ByteRanks[std::uint8_t('t')]);
}

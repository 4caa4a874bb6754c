#include <gtest/gtest.h>

#include <random>
#include <string>
#include <type_traits>

#include "foundations/editdata/byte_filter.h"

using namespace scandroft;

namespace {

std::uint8_t Fold(std::uint8_t c) { return (c >= 'a' && c <= 'z') ? c - 0x20 : c; }

bool NeedleAt(const std::uint8_t* p, const TBytes& n, const TVXByteReading& reading) {
  for (std::size_t i = 0; i < n.size(); ++i)
    if (reading[p[i]] != n[i]) return false;
  return true;
}

const TVXByteReading& Reading(bool fold) {
  static const TVXByteReading folded = [] {
    TVXByteReading r;
    for (int c = 0; c < 256; ++c) r[std::size_t(c)] = Fold(std::uint8_t(c));
    return r;
  }();
  static const TVXByteReading exact = [] {
    TVXByteReading r;
    for (int c = 0; c < 256; ++c) r[std::size_t(c)] = std::uint8_t(c);
    return r;
  }();
  return fold ? folded : exact;
}

// What a filter must give: the first place in [P, End) where a needle stands
// whole before RunEnd (needle i read through *readings[i]); none, with the
// first place not judged.
const std::uint8_t* NaiveFind(const std::uint8_t* p, const std::uint8_t* end, const std::uint8_t* runEnd,
                              const std::vector<TBytes>& needles, const std::vector<const TVXByteReading*>& readings,
                              const std::uint8_t*& judged) {
  std::size_t longest = 0;
  for (const TBytes& n : needles) longest = std::max(longest, n.size());
  judged = std::min(end, std::max(p, runEnd - std::int64_t(longest) + 1));
  for (const std::uint8_t* q = p; q < judged; ++q)
    for (std::size_t i = 0; i < needles.size(); ++i)
      if (NeedleAt(q, needles[i], *readings[i])) return q;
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
  // Bytes of the alphabet read as others of it, now and then as a byte no
  // needle holds; the rest as they are.
  TVXByteReading MakeReading() {
    TVXByteReading r = Reading(false);
    for (int k = 0; k < 9; ++k) {
      const std::uint8_t c = Pick();
      r[c] = Rng() % 4 ? Pick() : 0x80;
    }
    return r;
  }
};

}  // namespace

// Runs a filter over random data, a random stretch and run end, against
// the naive search. MakeFilter(needles, fold, readings, level) builds the
// filter; with `read`, readings holds a random reading of each needle (two
// kinds, one per needle), else none (fold or not for all).
template <class F>
void CompareWithNaiveSearch(unsigned seed, bool several, bool read, F&& makeFilter) {
  for (TVXVectorLevel level : Levels()) {
    TRandomCase r(seed + level);
    for (int round = 0; round < 4000; ++round) {
      r.MakeData();
      const bool fold = r.Rng() % 2;
      std::vector<TBytes> needles(several ? 1 + r.Rng() % (r.Rng() % 8 ? 12 : TVXPackedFilter::kMaxNeedles) : 1);
      for (TBytes& n : needles) n = r.Needle(fold);
      const TVXByteReading kinds[2] = {r.MakeReading(), r.MakeReading()};
      std::vector<const TVXByteReading*> readings, wantReadings;
      for (std::size_t i = 0; i < needles.size(); ++i) {
        if (read) readings.push_back(&kinds[r.Rng() % 2]);
        wantReadings.push_back(read ? readings.back() : &Reading(fold));
      }
      const std::size_t size = r.Data.size();
      const std::size_t runEnd = size ? r.Rng() % (size + 1) : 0;
      const std::size_t end = runEnd ? r.Rng() % (runEnd + 1) : 0;
      const std::size_t from = end ? r.Rng() % (end + 1) : 0;
      const std::uint8_t* d = r.Data.data();
      SCOPED_TRACE("level " + std::to_string(level) + " round " + std::to_string(round));
      const std::uint8_t *judged = nullptr, *wantJudged = nullptr;
      const auto filter = makeFilter(needles, fold, readings, level);
      const std::uint8_t* hit = filter.Find(d + from, d + end, d + runEnd, judged);
      const std::uint8_t* want = NaiveFind(d + from, d + end, d + runEnd, needles, wantReadings, wantJudged);
      ASSERT_EQ(hit, want);
      if (!hit) {
        ASSERT_EQ(judged, wantJudged);
      }
      if constexpr (std::is_same_v<std::decay_t<decltype(filter)>, TVXPackedFilter>) {
        // The needle it names stands there.
        std::size_t needle = needles.size();
        ASSERT_EQ(filter.Find(d + from, d + end, d + runEnd, judged, needle), want);
        if (hit) {
          ASSERT_LT(needle, needles.size());
          const TBytes& n = needles[needle];
          for (std::size_t k = 0; k < n.size(); ++k) ASSERT_EQ((*wantReadings[needle])[hit[k]], n[k]) << k;
        }
      }
    }
  }
}

using TReadings = std::vector<const TVXByteReading*>;

TEST(ByteFilter, NeedleFilterAgreesWithNaiveSearch) {
  CompareWithNaiveSearch(7, false, false,
                         [](const std::vector<TBytes>& needles, bool fold, const TReadings&, TVXVectorLevel level) {
                           return TVXNeedleFilter(needles[0], fold, level);
                         });
}

TEST(ByteFilter, PackedFilterAgreesWithNaiveSearch) {
  CompareWithNaiveSearch(11, true, false,
                         [](const std::vector<TBytes>& needles, bool fold, const TReadings&, TVXVectorLevel level) {
                           EXPECT_TRUE(TVXPackedFilter::Usable(needles));
                           return TVXPackedFilter(needles, fold, level);
                         });
}

TEST(ByteFilter, PackedFilterThroughReadingsAgreesWithNaiveSearch) {
  CompareWithNaiveSearch(13, true, true,
                         [](const std::vector<TBytes>& needles, bool, const TReadings& readings,
                            TVXVectorLevel level) { return TVXPackedFilter(needles, readings, level); });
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

/*
 * Looks for places where a needle may stand by testing a few bytes at many places at once, and
 * compares whole needles only at the places that pass. One needle is filtered by two probes on its
 * rarest bytes, while several needles are filtered by nibble tables that give each place a set of
 * bucket bits. Both Find methods first limit the places to those whose needle bytes end within the
 * run, which is what lets the vector loads run without further bounds checks. Wide scans hand
 * their remainder to narrower ones and at last to plain loops, so the vector level changes speed
 * but not the places found.
 */
#include <algorithm>
#include <bit>
#include <cstring>
#include <numeric>

#include "foundations/editdata/byte_filter.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define SCANDROFT_X86 1
#endif

namespace scandroft {
namespace {

using TProbe = TVXNeedleFilter::TProbe;

inline bool IsUpper(std::uint8_t b) { return b >= 'A' && b <= 'Z'; }

// Folded, a needle letter stands for both cases, as common as the commoner.
int RankOf(std::uint8_t b, bool fold) {
  if (fold && IsUpper(b)) return std::max(ByteRanks[b], ByteRanks[b | 0x20]);
  return ByteRanks[b];
}

// For a folded capital the probe ORs in 0x20, so one comparison accepts both cases: 'A' (0x41)
// gives Value 0x61 and Mask 0x20, and data 0x41 or 0x61 both become 0x61. Other bytes get Mask 0
// and must match exactly.
TProbe ProbeOf(TByteView needle, std::size_t offset, bool fold) {
  const std::uint8_t b = needle[offset];
  if (fold && IsUpper(b)) return {offset, std::uint8_t(b | 0x20), 0x20};
  return {offset, b, 0};
}

inline bool ProbeAt(const std::uint8_t* p, const TProbe& a) { return (p[a.Offset] | a.Mask) == a.Value; }

// The first place in [From, Count) where both probes hold, or Count. The
// bytes of every place's probes must be readable.
std::int64_t ProbeScanScalar(const std::uint8_t* p, std::int64_t from, std::int64_t count, const TProbe& a,
                             const TProbe& b) {
  for (; from < count; ++from)
    if (ProbeAt(p + from, a) && ProbeAt(p + from, b)) return from;
  return count;
}

#if SCANDROFT_X86
// Same contract as the scalar scan. A block is entered only when all its 16 places lie below
// Count, so the loads at either offset stay within bytes the caller has already made readable.
std::int64_t ProbeScanSse2(const std::uint8_t* p, std::int64_t from, std::int64_t count, const TProbe& a,
                           const TProbe& b) {
  const __m128i va = _mm_set1_epi8(char(a.Value)), ma = _mm_set1_epi8(char(a.Mask));
  const __m128i vb = _mm_set1_epi8(char(b.Value)), mb = _mm_set1_epi8(char(b.Mask));
  for (; from + 16 <= count; from += 16) {
    const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + from + a.Offset));
    const __m128i y = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + from + b.Offset));
    const __m128i hit = _mm_and_si128(_mm_cmpeq_epi8(_mm_or_si128(x, ma), va),
                                      _mm_cmpeq_epi8(_mm_or_si128(y, mb), vb));
    // Bit j stands for place from + j, so the lowest set bit is the earliest hit. The zero test
    // must come first, as __builtin_ctz is undefined for 0.
    const unsigned mask = unsigned(_mm_movemask_epi8(hit));
    if (mask) return from + __builtin_ctz(mask);
  }
  return ProbeScanScalar(p, from, count, a, b);
}

// The target attribute compiles this one function for AVX2 whatever the rest of the build allows,
// so it may be called only when the level is vlAvx2.
__attribute__((target("avx2"))) std::int64_t ProbeScanAvx2(const std::uint8_t* p, std::int64_t from,
                                                           std::int64_t count, const TProbe& a,
                                                           const TProbe& b) {
  const __m256i va = _mm256_set1_epi8(char(a.Value)), ma = _mm256_set1_epi8(char(a.Mask));
  const __m256i vb = _mm256_set1_epi8(char(b.Value)), mb = _mm256_set1_epi8(char(b.Mask));
  for (; from + 32 <= count; from += 32) {
    const __m256i x = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + from + a.Offset));
    const __m256i y = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + from + b.Offset));
    const __m256i hit = _mm256_and_si256(_mm256_cmpeq_epi8(_mm256_or_si256(x, ma), va),
                                         _mm256_cmpeq_epi8(_mm256_or_si256(y, mb), vb));
    const unsigned mask = unsigned(_mm256_movemask_epi8(hit));
    if (mask) return from + __builtin_ctz(mask);
  }
  // Fewer than 32 places remain: at most one 16-place block, then up to 15 places one by one.
  return ProbeScanSse2(p, from, count, a, b);
}
#endif

// The places in [P, End) whose Length bytes end before RunEnd.
std::int64_t JudgedPlaces(const std::uint8_t* p, const std::uint8_t* end, const std::uint8_t* runEnd,
                          std::size_t length) {
  // With 12 bytes left in the run and Length 5, places 0 to 7 fit, which is 12 - 5 + 1 = 8. End
  // caps the count further when it comes sooner, and a run shorter than Length gives 0, so nothing
  // is judged.
  const std::int64_t avail = runEnd - p;
  if (avail < std::int64_t(length)) return 0;
  return std::min<std::int64_t>(end - p, avail - std::int64_t(length) + 1);
}

}  // namespace

// The processor is asked once, and the static keeps the answer for later calls. vlSse is given
// only with SSSE3, although the single-needle scan at that level needs just SSE2.
TVXVectorLevel BestVectorLevel() {
#if SCANDROFT_X86
  // The packed filter's shuffles need SSSE3 on top of the SSE2 baseline.
  static const TVXVectorLevel level = __builtin_cpu_supports("avx2")    ? vlAvx2
                                      : __builtin_cpu_supports("ssse3") ? vlSse
                                                                        : vlScalar;
  return level;
#else
  return vlScalar;
#endif
}

// The needle must not be empty, since its byte at offset 0 is read even when there is nothing to
// choose from. With fold it must already be in capitals, because NeedleAt folds only the data.
TVXNeedleFilter::TVXNeedleFilter(TByteView needle, bool fold, TVXVectorLevel level)
    : FNeedle(needle), FFold(fold), FLevel(level) {
  // The rarest byte, then the rarest other value (a repeat adds little).
  std::size_t rare = 0;
  for (std::size_t i = 1; i < needle.size(); ++i)
    if (RankOf(needle[i], fold) < RankOf(needle[rare], fold)) rare = i;
  // next == rare means that no second byte is chosen yet. For a one-byte needle it stays so, and
  // both probes test the same byte.
  std::size_t next = rare;
  for (std::size_t i = 0; i < needle.size(); ++i) {
    if (i == rare) continue;
    // A candidate wins if it is the first, if it differs from the rare byte while the current
    // choice repeats it, or if both are alike in that respect and it ranks rarer. In "xxa", with x
    // rarer than a, the second x is taken first and then gives way to a, though a is more common.
    const bool better = next == rare || (needle[i] != needle[rare] && needle[next] == needle[rare]) ||
                        ((needle[i] != needle[rare]) == (needle[next] != needle[rare]) &&
                         RankOf(needle[i], fold) < RankOf(needle[next], fold));
    if (better) next = i;
  }
  FRare = ProbeOf(needle, rare, fold);
  FNext = ProbeOf(needle, next, fold);
}

// Reads the needle's full length at p without a bounds check, relying on Find to pass only places
// that JudgedPlaces counted.
bool TVXNeedleFilter::NeedleAt(const std::uint8_t* p) const {
  if (!FFold) return std::memcmp(p, FNeedle.data(), FNeedle.size()) == 0;
  for (std::size_t i = 0; i < FNeedle.size(); ++i)
    if (FoldByte(p[i]) != FNeedle[i]) return false;
  return true;
}

const std::uint8_t* TVXNeedleFilter::Find(const std::uint8_t* p, const std::uint8_t* end,
                                          const std::uint8_t* runEnd, const std::uint8_t*& judged) const {
  const std::int64_t count = JudgedPlaces(p, end, runEnd, FNeedle.size());
  // After a false hit the scan resumes one place further on, not a block further, as other hits of
  // the same block may follow. The scans return Count when nothing is left, which ends the loop.
  for (std::int64_t i = 0;; ++i) {
#if SCANDROFT_X86
    i = FLevel == vlAvx2  ? ProbeScanAvx2(p, i, count, FRare, FNext)
        : FLevel == vlSse ? ProbeScanSse2(p, i, count, FRare, FNext)
                          : ProbeScanScalar(p, i, count, FRare, FNext);
#else
    i = ProbeScanScalar(p, i, count, FRare, FNext);
#endif
    if (i >= count) break;
    if (NeedleAt(p + i)) return p + i;
  }
  // When the run's end cut the count short, this lies before End, and the caller must deal with
  // the places from here on by other means.
  judged = p + count;
  return nullptr;
}

// ---- several needles

namespace {

#if SCANDROFT_X86
// Buckets is left unset until a scan finds a hit, so it may be read only when Places is not 0.
// Find makes a fresh block for each scan, which is what brings Places back to 0.
struct TPackedBlock {
  unsigned Places = 0;
  int Width = 0;
  std::uint8_t Buckets[32];
};

// The first block of places from From in which some place's first N bytes
// agree on a bucket: its start, with Block's Places holding a bit for each
// such place and Buckets each place's bucket bits. With none found, Places
// stays 0 and the result is the first place left for the caller (fewer
// than a vector's width before Count). A block holds all its hits, so that
// a false one costs no second pass over the block.
template <int n>
__attribute__((target("ssse3"))) std::int64_t PackedScanSsse3(
    const std::uint8_t* p, std::int64_t from, std::int64_t count,
    const std::array<std::array<std::uint8_t, 16>, TVXPackedFilter::kBytes>& low,
    const std::array<std::array<std::uint8_t, 16>, TVXPackedFilter::kBytes>& high, TPackedBlock& block) {
  const __m128i nibble = _mm_set1_epi8(0x0F);
  __m128i lo[TVXPackedFilter::kBytes], hi[TVXPackedFilter::kBytes];
  for (int k = 0; k < n; ++k) {
    lo[k] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(low[std::size_t(k)].data()));
    hi[k] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(high[std::size_t(k)].data()));
  }
  for (; from + 16 <= count; from += 16) {
    __m128i hit = _mm_set1_epi8(-1);
    for (int k = 0; k < n; ++k) {
      const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + from + k));
      // Each byte looks up its low and high four bits separately, and a bucket survives only if
      // both tables hold its bit for every k. The nibble mask is needed twice: the shuffle yields
      // 0 for an index with its top bit set, and the 16-bit shift drags in bits of the
      // neighbouring byte.
      hit = _mm_and_si128(hit, _mm_and_si128(_mm_shuffle_epi8(lo[k], _mm_and_si128(x, nibble)),
                                             _mm_shuffle_epi8(hi[k], _mm_and_si128(_mm_srli_epi16(x, 4), nibble))));
    }
    // The comparison marks places with no bucket left, so the result is inverted. That also sets
    // the upper 16 bits, which stand for no place and are cut off.
    const unsigned mask = ~unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(hit, _mm_setzero_si128()))) & 0xFFFFu;
    if (mask) {
      _mm_storeu_si128(reinterpret_cast<__m128i*>(block.Buckets), hit);
      block.Places = mask;
      block.Width = 16;
      return from;
    }
  }
  return from;
}

template <int n>
__attribute__((target("avx2"))) std::int64_t PackedScanAvx2(
    const std::uint8_t* p, std::int64_t from, std::int64_t count,
    const std::array<std::array<std::uint8_t, 16>, TVXPackedFilter::kBytes>& low,
    const std::array<std::array<std::uint8_t, 16>, TVXPackedFilter::kBytes>& high, TPackedBlock& block) {
  const __m256i nibble = _mm256_set1_epi8(0x0F);
  __m256i lo[TVXPackedFilter::kBytes], hi[TVXPackedFilter::kBytes];
  for (int k = 0; k < n; ++k) {
    // The AVX2 shuffle looks up within each 128-bit half on its own, so both halves need a copy of
    // the 16-entry table.
    lo[k] = _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(low[std::size_t(k)].data())));
    hi[k] = _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(high[std::size_t(k)].data())));
  }
  for (; from + 32 <= count; from += 32) {
    __m256i hit = _mm256_set1_epi8(-1);
    for (int k = 0; k < n; ++k) {
      const __m256i x = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + from + k));
      hit = _mm256_and_si256(hit, _mm256_and_si256(
                                      _mm256_shuffle_epi8(lo[k], _mm256_and_si256(x, nibble)),
                                      _mm256_shuffle_epi8(hi[k], _mm256_and_si256(_mm256_srli_epi16(x, 4), nibble))));
    }
    const unsigned mask = ~unsigned(_mm256_movemask_epi8(_mm256_cmpeq_epi8(hit, _mm256_setzero_si256())));
    if (mask) {
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(block.Buckets), hit);
      block.Places = mask;
      block.Width = 32;
      return from;
    }
  }
  return PackedScanSsse3<n>(p, from, count, low, high, block);
}

// The scan for the tables' byte count, at the level given.
std::int64_t PackedScan(TVXVectorLevel level, int n, const std::uint8_t* p, std::int64_t from, std::int64_t count,
                        const std::array<std::array<std::uint8_t, 16>, TVXPackedFilter::kBytes>& low,
                        const std::array<std::array<std::uint8_t, 16>, TVXPackedFilter::kBytes>& high,
                        TPackedBlock& block) {
  // Any level but vlAvx2 takes the SSSE3 scan, so Find must keep vlScalar away from here. The
  // switch turns the byte count, 1 to 3, into a template argument, which fixes the inner loop's
  // length at compile time.
  const bool avx2 = level == vlAvx2;
  switch (n) {
    case 1:
      return avx2 ? PackedScanAvx2<1>(p, from, count, low, high, block)
                  : PackedScanSsse3<1>(p, from, count, low, high, block);
    case 2:
      return avx2 ? PackedScanAvx2<2>(p, from, count, low, high, block)
                  : PackedScanSsse3<2>(p, from, count, low, high, block);
    default:
      return avx2 ? PackedScanAvx2<3>(p, from, count, low, high, block)
                  : PackedScanSsse3<3>(p, from, count, low, high, block);
  }
}
#endif

}  // namespace

// Build relies on both conditions: it reads the first needle and at least one byte of each, and
// the order and word arrays have room for kMaxNeedles entries.
bool TVXPackedFilter::Usable(std::span<const TBytes> needles) {
  if (needles.empty() || needles.size() > kMaxNeedles) return false;
  return std::none_of(needles.begin(), needles.end(), [](const TBytes& n) { return n.empty(); });
}

TVXPackedFilter::TVXPackedFilter(std::span<const TBytes> needles, bool fold, TVXVectorLevel level)
    : FNeedles(needles), FFold(fold), FLevel(level) {
  Build();
}

TVXPackedFilter::TVXPackedFilter(std::span<const TBytes> needles, std::span<const TVXByteReading* const> readings,
                                 TVXVectorLevel level)
    : FNeedles(needles), FFold(false), FReadings(readings), FLevel(level) {
  Build();
}

void TVXPackedFilter::Build() {
  // The tables can test only bytes that every needle has, so the shortest needle limits FLength.
  // The longest sets how much room Find demands at each place.
  std::size_t minLength = FNeedles[0].size();
  for (const TBytes& n : FNeedles) {
    minLength = std::min(minLength, n.size());
    FMaxLength = std::max(FMaxLength, n.size());
  }
  FLength = int(std::min<std::size_t>(minLength, kBytes));
  // Needles that begin alike share a bucket, so a bucket's bits stay few.
  const std::size_t count = FNeedles.size();
  for (std::size_t i = 0; i < count; ++i) FOrder[i] = std::uint8_t(i);
  std::sort(FOrder.begin(), FOrder.begin() + count, [&](std::uint8_t a, std::uint8_t b) {
    return std::lexicographical_compare(FNeedles[a].begin(), FNeedles[a].begin() + FLength, FNeedles[b].begin(),
                                        FNeedles[b].begin() + FLength);
  });
  // Spread over every bucket: a bucket of two needles also lets through
  // the places that mix their bytes.
  for (int g = 0; g <= kBuckets; ++g) FBucketStart[g] = std::uint8_t(std::size_t(g) * count / kBuckets);
  for (int g = 0; g < kBuckets; ++g)
    for (std::size_t i = FBucketStart[g]; i < FBucketStart[g + 1]; ++i)
      for (int k = 0; k < FLength; ++k) Mark(FOrder[i], FNeedles[FOrder[i]][std::size_t(k)], k, std::uint8_t(1u << g));
  for (std::size_t i = 0; i < count; ++i) PrepareWords(i);
}

// A bucket's marks mix: with 0x4A and 0x53 at the same k, 0x43 and 0x5A pass as well, since the
// halves are looked up apart. The tables can thus let false places through but miss no true one,
// and BucketAt settles the rest.
void TVXPackedFilter::Mark(std::size_t i, std::uint8_t b, int k, std::uint8_t bit) {
  const auto mark = [&](std::uint8_t c) {
    FLow[std::size_t(k)][c & 15] |= bit;
    FHigh[std::size_t(k)][c >> 4] |= bit;
  };
  if (!FReadings.empty()) {
    const TVXByteReading& reading = *FReadings[i];
    for (int c = 0; c < 256; ++c)
      if (reading[std::size_t(c)] == b) mark(std::uint8_t(c));
    return;
  }
  // Folded, a capital letter is read from both cases and a small one from
  // none.
  if (FFold && b >= 'a' && b <= 'z') return;
  mark(b);
  if (FFold && IsUpper(b)) mark(std::uint8_t(b | 0x20));
}

// Each early return leaves Usable false, and BucketAt then compares that needle byte by byte.
// Big-endian machines take that path too, because the shifts below put needle byte 0 in the lowest
// bits of the word.
void TVXPackedFilter::PrepareWords(std::size_t i) {
  TWords& w = FWords[i];
  w = {};
  if constexpr (std::endian::native != std::endian::little) return;
  // The data bytes that read as each byte: how many, the first and the last.
  std::array<std::uint16_t, 256> count{};
  std::array<std::uint8_t, 256> first{}, last{};
  for (int x = 0; x < 256; ++x) {
    const std::uint8_t b = std::uint8_t(x);
    const std::uint8_t t = !FReadings.empty() ? (*FReadings[i])[b] : FFold ? FoldByte(b) : b;
    if (count[t]++ == 0) first[t] = b;
    last[t] = b;
  }
  const TBytes& n = FNeedles[i];
  const std::size_t length = std::min<std::size_t>(n.size(), 16);
  // The second word ends at the last compared byte and may overlap the first. For 11 bytes it
  // starts at 3, and needle byte 5 then goes into word 0 at position 5 and word 1 at position 2.
  if (length > 8) w.Second = std::uint8_t(length - 8);
  // Three bytes give 0xFFFFFF. Lengths from 8 up are handled apart, since shifting a 64-bit value
  // by 64 is undefined.
  w.Keep = length >= 8 ? ~std::uint64_t(0) : (std::uint64_t(1) << (8 * length)) - 1;
  for (std::size_t k = 0; k < length; ++k) {
    const std::uint8_t t = n[k];
    std::uint8_t value = first[t], mask = 0;
    if (count[t] == 0 || count[t] > 2) return;
    if (count[t] == 2) {
      // Two data bytes fit one masked comparison only if they differ in just bit 0x20; ORing that
      // bit in then accepts these two and no other.
      if ((first[t] ^ last[t]) != 0x20) return;
      value = std::uint8_t(first[t] | 0x20);
      mask = 0x20;
    }
    for (int word = 0; word < 2; ++word) {
      const std::size_t at = word == 0 ? 0 : w.Second;
      if ((word == 1 && !w.Second) || k < at || k >= at + 8) continue;
      w.Value[word] |= std::uint64_t(value) << (8 * (k - at));
      w.Mask[word] |= std::uint64_t(mask) << (8 * (k - at));
    }
  }
  w.Usable = true;
}

bool TVXPackedFilter::NeedleAt(std::size_t i, const std::uint8_t* p, std::size_t from) const {
  const TBytes& n = FNeedles[i];
  std::size_t j = from;
  if (!FReadings.empty()) {
    const TVXByteReading& reading = *FReadings[i];
    while (j < n.size() && reading[p[j]] == n[j]) ++j;
  } else if (FFold) {
    while (j < n.size() && FoldByte(p[j]) == n[j]) ++j;
  } else {
    while (j < n.size() && p[j] == n[j]) ++j;
  }
  return j == n.size();
}

// Needles are tried in FOrder's order, so when several of them stand at p, the one returned need
// not have the lowest index.
int TVXPackedFilter::BucketAt(unsigned bucket, const std::uint8_t* p, const std::uint8_t* limit) const {
  for (std::size_t k = FBucketStart[bucket]; k < FBucketStart[bucket + 1]; ++k) {
    const std::size_t i = FOrder[k];
    const TWords& w = FWords[i];
    // A needle of up to 8 bytes still loads a whole word, which could pass limit near the run's
    // end, so it is compared by bytes there. Longer needles need no such test, as Find leaves room
    // for the longest needle at every place it judges.
    if (!w.Usable || (w.Second == 0 && limit - p < 8)) {
      if (NeedleAt(i, p, 0)) return int(i);
      continue;
    }
    std::uint64_t x;
    std::memcpy(&x, p, 8);
    // For "AB" unfolded, Value is 0x4241 and Keep 0xFFFF, so differences in the six bytes that
    // follow are dropped.
    if (((x | w.Mask[0]) ^ w.Value[0]) & w.Keep) continue;
    if (w.Second) {
      std::memcpy(&x, p + w.Second, 8);
      if ((x | w.Mask[1]) != w.Value[1]) continue;
    }
    // The words cover at most 16 bytes, and only what lies beyond them is left to compare.
    if (FNeedles[i].size() <= 16 || NeedleAt(i, p, 16)) return int(i);
  }
  return -1;
}

const std::uint8_t* TVXPackedFilter::Find(const std::uint8_t* p, const std::uint8_t* end,
                                          const std::uint8_t* runEnd, const std::uint8_t*& judged) const {
  std::size_t needle = 0;
  return Find(p, end, runEnd, judged, needle);
}

const std::uint8_t* TVXPackedFilter::Find(const std::uint8_t* p, const std::uint8_t* end,
                                          const std::uint8_t* runEnd, const std::uint8_t*& judged,
                                          std::size_t& needle) const {
  // Room for the longest needle is required even where a shorter one would fit: with needles of 3
  // and 10 bytes and a run of 12, only 3 places are judged.
  const std::int64_t count = JudgedPlaces(p, end, runEnd, FMaxLength);
  std::int64_t i = 0;
#if SCANDROFT_X86
  while (FLevel != vlScalar) {
    TPackedBlock block;
    i = PackedScan(FLevel, FLength, p, i, count, FLow, FHigh, block);
    if (!block.Places) break;
    // Clearing the lowest bit each time visits the places in rising order, so the first needle
    // confirmed stands at the earliest place. Places 0b10100 gives 2, then 4.
    for (unsigned places = block.Places; places; places &= places - 1) {
      const int j = __builtin_ctz(places);
      for (unsigned buckets = block.Buckets[j]; buckets; buckets &= buckets - 1)
        if (const int k = BucketAt(unsigned(__builtin_ctz(buckets)), p + i + j, runEnd); k >= 0) {
          needle = std::size_t(k);
          return p + i + j;
        }
    }
    // All hits of the block proved false, so it is passed whole. Width tells whether that is 16 or
    // 32 places, since the AVX2 scan may have ended in the SSSE3 one.
    i += block.Width;
  }
#endif
  // The places the vectors left, one at a time.
  for (; i < count; ++i) {
    // The same test as in the vector scans, starting with all eight buckets possible. At vlScalar
    // this loop judges every place; otherwise it gets the fewer than 16 that remain.
    unsigned buckets = 0xFF;
    for (int k = 0; k < FLength; ++k) {
      const std::uint8_t b = p[i + k];
      buckets &= FLow[std::size_t(k)][b & 15] & FHigh[std::size_t(k)][b >> 4];
    }
    for (; buckets; buckets &= buckets - 1)
      if (const int k = BucketAt(unsigned(__builtin_ctz(buckets)), p + i, runEnd); k >= 0) {
        needle = std::size_t(k);
        return p + i;
      }
  }
  judged = p + count;
  return nullptr;
}

}  // namespace scandroft

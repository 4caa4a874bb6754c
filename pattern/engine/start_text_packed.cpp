// The packed first-bytes filter of TStartTextScan, for a few texts: each of
// the first K bytes of a place picks, by its low and its high four bits, the
// buckets of texts that may hold it there (one bit per bucket in two
// 16-entry tables); a place where all K bytes agree on a bucket is compared
// with that bucket's texts. Sixteen places at a time with SSSE3 byte
// shuffles, so the few places worth comparing cost next to nothing to find.
// The tables may let through places that hold no text (the four-bit halves
// of different texts mix), never hold one back.
#include <algorithm>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define SCANDROFT_PACKED_SCAN 1
#endif

#include "pattern/engine/pattern_graph.h"
#include "pattern/engine/start_text_scan.h"

namespace scandroft {

void TStartTextScan::PreparePacked() {
  FPacked = false;
  for (auto& bucket : FPackedBuckets) bucket.clear();
#if SCANDROFT_PACKED_SCAN
  if (!FPattern->FPackedStartTexts || FTexts.size() > kPackedMaxTexts || FMinLength < 2 ||
      !__builtin_cpu_supports("ssse3"))
    return;
  FPackedLength = int(std::min<std::size_t>(FMinLength, kPackedBytes));
  // Texts that begin alike share a bucket, so a bucket's bits stay few.
  std::vector<std::uint32_t> order(FTexts.size());
  for (std::uint32_t i = 0; i < order.size(); ++i) order[i] = i;
  std::sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) {
    return std::lexicographical_compare(FTexts[a].Bytes.begin(), FTexts[a].Bytes.begin() + FPackedLength,
                                        FTexts[b].Bytes.begin(), FTexts[b].Bytes.begin() + FPackedLength);
  });
  const std::size_t perBucket = (order.size() + kPackedBuckets - 1) / kPackedBuckets;
  for (auto& table : FPackedLow) table.fill(0);
  for (auto& table : FPackedHigh) table.fill(0);
  for (std::size_t n = 0; n < order.size(); ++n) {
    const std::size_t g = n / perBucket;
    const TText& t = FTexts[order[n]];
    FPackedBuckets[g].push_back(order[n]);
    const std::array<std::uint8_t, 256>& map = t.IgnoreCase ? FFolded : FExact;
    for (int k = 0; k < FPackedLength; ++k)
      for (int b = 0; b < 256; ++b)
        if (map[std::size_t(b)] == t.Bytes[std::size_t(k)]) {
          FPackedLow[std::size_t(k)][std::size_t(b & 15)] |= std::uint8_t(1u << g);
          FPackedHigh[std::size_t(k)][std::size_t(b >> 4)] |= std::uint8_t(1u << g);
        }
  }
  FPacked = true;
#endif
}

bool TStartTextScan::TextAt(std::uint32_t index, const std::uint8_t* b, std::int64_t avail) const {
  const TText& t = FTexts[index];
  const std::int64_t m = std::int64_t(t.Bytes.size());
  if (m > avail) return false;
  const std::array<std::uint8_t, 256>& map = t.IgnoreCase ? FFolded : FExact;
  std::int64_t j = 0;
  while (j < m && map[b[j]] == t.Bytes[std::size_t(j)]) ++j;
  return j == m;
}

#if SCANDROFT_PACKED_SCAN
__attribute__((target("ssse3")))
#endif
std::int64_t TStartTextScan::ScanPacked(const std::uint8_t* b, std::int64_t last, std::int64_t avail,
                                        std::int64_t& judged) const {
  std::int64_t i = 0;
#if SCANDROFT_PACKED_SCAN
  const int n = FPackedLength;
  const __m128i nibble = _mm_set1_epi8(0x0F);
  __m128i low[kPackedBytes], high[kPackedBytes];
  for (int k = 0; k < n; ++k) {
    low[k] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(FPackedLow[std::size_t(k)].data()));
    high[k] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(FPackedHigh[std::size_t(k)].data()));
  }
  alignas(16) std::uint8_t buckets[16];
  // Sixteen places need the 15 + n bytes from i readable.
  for (; i + 16 <= last && i + 15 + n <= avail; i += 16) {
    __m128i hit = _mm_set1_epi8(-1);
    for (int k = 0; k < n; ++k) {
      const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + i + k));
      const __m128i lo = _mm_shuffle_epi8(low[k], _mm_and_si128(x, nibble));
      const __m128i hi = _mm_shuffle_epi8(high[k], _mm_and_si128(_mm_srli_epi16(x, 4), nibble));
      hit = _mm_and_si128(hit, _mm_and_si128(lo, hi));
    }
    unsigned mask = ~unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(hit, _mm_setzero_si128()))) & 0xFFFFu;
    if (!mask) continue;
    _mm_store_si128(reinterpret_cast<__m128i*>(buckets), hit);
    for (; mask; mask &= mask - 1) {
      const int j = __builtin_ctz(mask);
      for (unsigned g = buckets[j]; g; g &= g - 1)
        for (std::uint32_t index : FPackedBuckets[std::size_t(__builtin_ctz(g))])
          if (TextAt(index, b + i + j, avail - i - j)) {
            judged = i;
            return i + j;
          }
    }
  }
#else
  (void)b, (void)last, (void)avail;
#endif
  judged = i;
  return -1;
}

}  // namespace scandroft

#include "foundations/editdata/line_text_skip.h"

#include <algorithm>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "foundations/unicode/char_decoding.h"
#include "foundations/unicode/string_tools.h"

namespace scandroft {

namespace {

// Between two calls the caller reads a character, and may poll for an abort.
constexpr std::int64_t kChunk = 1 << 20;

// Bytes from b on that are all ASCII and no line break (0x0A to 0x0D),
// eight at a time; it stops before a group that may hold another byte.
std::int64_t PlainAsciiRun(const std::uint8_t* b, std::int64_t n) {
  constexpr std::uint64_t kOnes = 0x0101010101010101ull, kHigh = 0x8080808080808080ull;
  std::int64_t i = 0;
  for (; i + 8 <= n; i += 8) {
    std::uint64_t x;
    std::memcpy(&x, b + i, 8);
    // Per byte, with the high bit set so that no subtraction borrows from
    // the next: the high bit stays where the low seven bits are at least
    // 0x0A, and where they are at least 0x0E.
    const std::uint64_t low = (x & ~kHigh) | kHigh;
    const std::uint64_t inBreaks = (low - 0x0A * kOnes) & ~(low - 0x0E * kOnes) & kHigh;
    if ((x & kHigh) | inBreaks) break;
  }
  return i;
}

// The same over groups that may also hold LF, adding the LFs to breaks: a
// line count then passes a short line without leaving the loop.
std::int64_t AsciiRunCountingLineFeeds(const std::uint8_t* b, std::int64_t n, std::int64_t& breaks) {
  constexpr std::uint64_t kOnes = 0x0101010101010101ull, kHigh = 0x8080808080808080ull;
  constexpr std::uint64_t kLow = ~kHigh;
  std::int64_t i = 0;
  for (; i + 8 <= n; i += 8) {
    std::uint64_t x;
    std::memcpy(&x, b + i, 8);
    if (x & kHigh) break;
    const std::uint64_t low = x | kHigh;
    const std::uint64_t inBreaks = (low - 0x0A * kOnes) & ~(low - 0x0E * kOnes) & kHigh;
    // The high bit of each byte that is LF, exactly (no borrow crosses bytes).
    const std::uint64_t y = x ^ (0x0A * kOnes);
    const std::uint64_t lineFeeds = ~(((y & kLow) + kLow) | y | kLow);
    if (inBreaks != lineFeeds) break;
    // One bit a byte, summed into the top byte by the multiplication (a
    // popcount instruction is not in the baseline instruction set).
    breaks += static_cast<std::int64_t>(((lineFeeds >> 7) * kOnes) >> 56);
  }
  return i;
}

#if defined(__SSE2__)
// The same sixteen bytes at a time: a listing counts the lines before every
// kept line, and most text is ASCII with only LF breaks. Stops before a
// group that may hold another byte; the eight-byte loop goes on from there.
std::int64_t AsciiRunCountingLineFeedsWide(const std::uint8_t* b, std::int64_t n, std::int64_t& breaks) {
  const __m128i lineFeed = _mm_set1_epi8(0x0A), vt = _mm_set1_epi8(0x0B), two = _mm_set1_epi8(2);
  std::int64_t i = 0;
  bool stopped = false;
  while (!stopped && i + 16 <= n) {
    // Per-byte counts of LF minus one each, summed before a lane can wrap.
    __m128i counts = _mm_setzero_si128();
    const std::int64_t stop = std::min(n, i + 255 * 16);
    for (; i + 16 <= stop; i += 16) {
      const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + i));
      // VT, FF and CR: x - 0x0B at most 2.
      const __m128i d = _mm_sub_epi8(x, vt);
      const __m128i others = _mm_cmpeq_epi8(_mm_min_epu8(d, two), d);
      if (_mm_movemask_epi8(_mm_or_si128(x, others))) {
        stopped = true;
        break;
      }
      counts = _mm_sub_epi8(counts, _mm_cmpeq_epi8(x, lineFeed));
    }
    const __m128i sums = _mm_sad_epu8(counts, _mm_setzero_si128());
    breaks += _mm_cvtsi128_si64(sums) + _mm_cvtsi128_si64(_mm_unpackhi_epi64(sums, sums));
  }
  return i;
}
#endif

// Puts pos on p; false when it is there already.
bool MoveTo(TVXEditorData& data, TVXDataCursor& pos, std::int64_t p) {
  if (p == pos.Position) return false;
  pos.Position = p;
  data.ResyncCursor(pos);
  return true;
}

}  // namespace

bool TLineTextSkip::Prepare(TVXDataFormat format) {
  if (FKnown && format == FFormat) return FUsable;
  FKnown = true;
  FFormat = format;
  const TVXCharDecoder& dec = CharDecoderOf(format);
  FUsable = true;
  for (int b = 0; b < 256; ++b) {
    switch (dec.Kind) {
      case TVXDecodeKind::Latin1: FPlain[b] = !IsLineBreakChar(WideChar(b)); break;
      case TVXDecodeKind::Table8: FPlain[b] = !IsLineBreakChar(dec.Table[b]); break;
      // A byte below 0x80 is a character on its own in either direction;
      // the others may be part of a longer one, or a break (U+0085 as a
      // lone byte, U+2028).
      case TVXDecodeKind::UTF8: FPlain[b] = b < 0x80 && !IsLineBreakChar(WideChar(b)); break;
      default: FUsable = false; break;
    }
  }
  // The ASCII bytes read as themselves: eight may be judged at once.
  FAsciiPlain = FUsable;
  for (int b = 0; b < 0x80 && FAsciiPlain; ++b)
    FAsciiPlain = FPlain[b] == !IsLineBreakChar(WideChar(b));
  FAsciiBreaks = FUsable;
  for (int b = 0x0A; b <= 0x0D && FAsciiBreaks; ++b)
    FAsciiBreaks = dec.Kind != TVXDecodeKind::Table8 || dec.Table[b] == b;
  return FUsable;
}

bool TLineTextSkip::Forward(TVXEditorData& data, TVXDataCursor& pos, std::int64_t bound) {
  if (!Prepare(data.Format)) return false;
  std::int64_t p = pos.Position;
  const std::int64_t stop = std::min({bound, data.Size, p + kChunk});
  while (p < stop) {
    const TVXByteSpan s = data.GetByteSpan(p, stop);
    if (s.Size <= 0 || !s.Data || s.Position != p) break;
    const std::uint8_t* b = s.Data;
    const std::int64_t n = std::min(s.Size, stop - p);
    std::int64_t i = FAsciiPlain ? PlainAsciiRun(b, n) : 0;
    while (i + 4 <= n && FPlain[b[i]] && FPlain[b[i + 1]] && FPlain[b[i + 2]] && FPlain[b[i + 3]]) i += 4;
    while (i < n && FPlain[b[i]]) ++i;
    p += i;
    if (i < n) break;
  }
  return MoveTo(data, pos, p);
}

bool TLineTextSkip::Backward(TVXEditorData& data, TVXDataCursor& pos, std::int64_t floor) {
  if (!Prepare(data.Format)) return false;
  std::int64_t p = std::min(pos.Position, data.Size);
  const std::int64_t stop = std::max<std::int64_t>({floor, 0, p - kChunk});
  while (p > stop) {
    const TVXByteSpan s = data.GetByteSpan(p, stop);
    if (s.Size <= 0 || !s.Data || s.Position + s.Size != p) break;
    const std::uint8_t* b = s.Data;
    std::int64_t i = s.Size;
    const std::int64_t low = std::max<std::int64_t>(0, stop - s.Position);
    while (i - 4 >= low && FPlain[b[i - 1]] && FPlain[b[i - 2]] && FPlain[b[i - 3]] && FPlain[b[i - 4]]) i -= 4;
    while (i > low && FPlain[b[i - 1]]) --i;
    p = s.Position + i;
    if (i > low) break;
  }
  return MoveTo(data, pos, p);
}

bool TLineTextSkip::ForwardCounting(TVXEditorData& data, TVXDataCursor& pos, std::int64_t bound,
                                    std::int64_t& breaks) {
  if (!Prepare(data.Format)) return false;
  if (!FAsciiBreaks) return Forward(data, pos, bound);
  std::int64_t p = pos.Position;
  const std::int64_t end = std::min(bound, data.Size);
  const std::int64_t stop = std::min(end, p + kChunk);
  while (p < stop) {
    const TVXByteSpan s = data.GetByteSpan(p, stop);
    if (s.Size <= 0 || !s.Data || s.Position != p) break;
    const std::uint8_t* b = s.Data;
    const std::int64_t n = std::min(s.Size, stop - p);
    std::int64_t i = 0;
    while (i < n) {
      if (FAsciiPlain) {
#if defined(__SSE2__)
        i += AsciiRunCountingLineFeedsWide(b + i, n - i, breaks);
#endif
        i += AsciiRunCountingLineFeeds(b + i, n - i, breaks);
      }
      while (i < n && FPlain[b[i]]) ++i;
      if (i >= n || b[i] < 0x0A || b[i] > 0x0D) break;
      if (b[i] != '\r') {
        ++i;
      } else if (i + 1 < n) {
        i += b[i + 1] == '\n' ? 2 : 1;
      } else if (p + i + 1 == end) {
        ++i;  // the last byte before the bound: no LF of its own to see
      } else {
        break;
      }
      ++breaks;
    }
    p += i;
    if (i < n) break;
  }
  return MoveTo(data, pos, p);
}

}  // namespace scandroft

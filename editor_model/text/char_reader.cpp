/*
 * Reads characters from bytes the data lends, falling back to a data cursor where it lends none.
 * Lend sets a window of positions that can be decoded in place; Next, PlainBytes and LentBytes use
 * it while the position lies inside, and otherwise try for a new one. The run functions scan such
 * bytes in wide blocks, then singly.
 */
#include "editor_model/text/char_reader.h"

#include <algorithm>
#include <cstring>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace scandroft {

namespace {

// The decoder looks at most two bytes back (between the halves of a pair)
// and three ahead.
constexpr std::int64_t kLookBehind = 4;
constexpr std::int64_t kLookAhead = 4;
// Below this the data object reads instead: lending bytes costs more.
constexpr std::int64_t kMinLend = 64;

}  // namespace

TVXCharReader::TVXCharReader(TVXEditorData& data, std::int64_t from)
    : FData(data), FDecoder(&CharDecoderOf(data.Format)), FPos(from), FCursor(from) {
  switch (FDecoder->Kind) {
    case TVXDecodeKind::UTF8:
    case TVXDecodeKind::Latin1: FAsciiAsItself = FTabAsItself = true; break;
    case TVXDecodeKind::Table8: {
      FAsciiAsItself = true;
      // One printable code that maps elsewhere is enough to rule out the plain-byte shortcut for
      // the whole table.
      for (int b = 0x20; b < 0x7F && FAsciiAsItself; ++b) FAsciiAsItself = FDecoder->Table[b] == b;
      FTabAsItself = FAsciiAsItself && FDecoder->Table[std::uint8_t('\t')] == u'\t';
      break;
    }
    default: break;
  }
}

// The block loops stop before the first block with an unwanted byte; the byte loop at the end then
// finds the exact place and counts the tabs before it.
std::int64_t PlainRun(const std::uint8_t* p, std::int64_t n, std::int64_t* tabs) {
  constexpr std::uint64_t kOnes = 0x0101010101010101ull;
  constexpr std::uint64_t kHighs = 0x8080808080808080ull;
  std::int64_t i = 0;
#ifdef __SSE2__
  // Sixteen at a time: one added, printable ASCII is what stays at or above
  // 0x21 as a signed byte.
  const __m128i one = _mm_set1_epi8(1), low = _mm_set1_epi8(0x21);
  if (tabs) {
    // Tabs counted per byte lane (a lane holds up to 255), summed at the end
    // and before a lane could overflow.
    const __m128i tab = _mm_set1_epi8('\t'), zero = _mm_setzero_si128();
    __m128i lanes = zero;
    int rounds = 0;
    auto sum = [&] {
      // Adds up each half of eight lanes, giving two sums that are joined in the next statement.
      const __m128i pairs = _mm_sad_epu8(lanes, zero);
      *tabs += _mm_cvtsi128_si32(pairs) + _mm_cvtsi128_si32(_mm_srli_si128(pairs, 8));
      lanes = zero;
      rounds = 0;
    };
    for (; i + 16 <= n; i += 16) {
      const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
      const __m128i atTab = _mm_cmpeq_epi8(bytes, tab);
      // Examples: 0x20 becomes 0x21 and passes, 0x1F becomes 0x20 and fails, and 0x7F wraps to
      // -128 and fails, as do the bytes above ASCII. Tabs are masked out of the failures.
      const __m128i other = _mm_andnot_si128(atTab, _mm_cmplt_epi8(_mm_add_epi8(bytes, one), low));
      if (_mm_movemask_epi8(other) != 0) break;
      // A matching lane holds -1, so subtracting it adds one.
      lanes = _mm_sub_epi8(lanes, atTab);
      if (++rounds == 255) sum();
    }
    sum();
  } else {
    for (; i + 16 <= n; i += 16) {
      const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
      if (_mm_movemask_epi8(_mm_cmplt_epi8(_mm_add_epi8(bytes, one), low)) != 0) break;
    }
  }
#endif
  if (!tabs) {
    // Eight at a time while none is a control, DEL or above ASCII.
    for (; i + 8 <= n; i += 8) {
      std::uint64_t word;
      std::memcpy(&word, p + i, 8);
      // A byte below 0x20 borrows and sets its high bit. The borrow may also mark the byte above
      // it wrongly, but only when a real stop is already in the word.
      const std::uint64_t below = (word - kOnes * 0x20) & ~word;
      const std::uint64_t del = word ^ (kOnes * 0x7F);
      if (((word | below | ((del - kOnes) & ~del)) & kHighs) != 0) break;
    }
  }
  for (; i < n; ++i) {
    // One unsigned comparison covers both ends: 0x20 to 0x7E give 0 to 0x5E, 0x7F gives 0x5F, and
    // 0x1F wraps to 0xFF.
    if (static_cast<std::uint8_t>(p[i] - 0x20) < 0x5F) continue;
    if (!tabs || p[i] != '\t') break;
    ++*tabs;
  }
  return i;
}

std::int64_t PlainLinesRun(const std::uint8_t* p, std::int64_t n) {
  std::int64_t i = 0;
#ifdef __SSE2__
  const __m128i one = _mm_set1_epi8(1), low = _mm_set1_epi8(0x21);
  const __m128i lf = _mm_set1_epi8('\n'), cr = _mm_set1_epi8('\r');
  for (; i + 16 <= n; i += 16) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
    const __m128i breaks = _mm_or_si128(_mm_cmpeq_epi8(bytes, lf), _mm_cmpeq_epi8(bytes, cr));
    const int other = _mm_movemask_epi8(
        _mm_andnot_si128(breaks, _mm_cmplt_epi8(_mm_add_epi8(bytes, one), low)));
    // The lowest set bit is the first unwanted byte, so the exact length is known without
    // rescanning the block.
    if (other != 0) return i + __builtin_ctz(static_cast<unsigned>(other));
  }
#endif
  for (; i < n; ++i)
    if (static_cast<std::uint8_t>(p[i] - 0x20) >= 0x5F && p[i] != '\n' && p[i] != '\r') break;
  return i;
}

std::int64_t TVXCharReader::PlainBytes(std::int64_t limit, const std::uint8_t*& bytes) {
  if (!FAsciiAsItself || limit <= 0) return 0;
  if (FPos < FSafeLow || FPos >= FSafeHigh) {
    // The minimum applies only to asking for a new window; one already lent is used up to its end.
    if (FData.Size - FPos < kMinLend || !Lend()) return 0;
  }
  const std::uint8_t* p = FBytes + (FPos - FBase);
  bytes = p;
  return PlainRun(p, std::min(limit, FSafeHigh - FPos), nullptr);
}

std::int64_t TVXCharReader::LentBytes(const std::uint8_t*& bytes) {
  if (FPos < FSafeLow || FPos >= FSafeHigh) {
    if (FData.Size - FPos < kMinLend || !Lend()) return 0;
  }
  bytes = FBytes + (FPos - FBase);
  return FSafeHigh - FPos;
}

bool TVXCharReader::Lend() {
  if (FNoSpans) return false;
  const std::int64_t from = std::max<std::int64_t>(FPos - kLookBehind, 0);
  TVXByteSpan span = FData.GetByteSpan(from, FData.Size);
  // A refusal is remembered, so this reader never asks for a span again.
  if (span.Size <= 0 || span.Position != from) {
    FNoSpans = true;
    return false;
  }
  FBytes = span.Data;
  FBase = span.Position;
  const std::int64_t end = span.Position + span.Size;
  FSafeLow = FBase == 0 ? 0 : FBase + kLookBehind;
  // The margins fall away at the data's own ends, where there is nothing more to look at. In data
  // of 1000 bytes, a span from 96 to 200 gives the window 100 to 196.
  FSafeHigh = end == FData.Size ? end : end - kLookAhead;
  return FPos >= FSafeLow && FPos < FSafeHigh;
}

WideChar TVXCharReader::NextSlow() {
  // Lend returns true only with the position inside the window, so Next decodes in place and does
  // not come back here.
  if (FData.Size - FPos >= kMinLend && Lend()) return Next();
  FSafeLow = FSafeHigh = 0;  // reading through the data ends what it lent
  // Consecutive slow reads keep the cursor; it is stale once Seek or in-place reading has moved
  // the position.
  if (!FCursorValid || FCursor.Position != FPos) {
    FCursor.Position = FPos;
    if (FCursorValid)
      FData.ResyncCursor(FCursor);
    else
      FData.LocateCursor(FCursor);
    FCursorValid = true;
  }
  WideChar ch = FData.ReadNext(FCursor);
  FPos = FCursor.Position;
  return ch;
}

}  // namespace scandroft

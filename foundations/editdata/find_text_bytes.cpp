// The byte path of FindText: where the data hands out its stored bytes
// (GetByteSpan) and every character of the text is one byte or one UTF-16
// unit of the data, the search runs over the bytes: forward with a vector
// scan (for exact byte strings, or through the byte map), backward and over
// UTF-16 units with Knuth-Morris-Pratt. The results and the final cursor
// equal those of the character path:
//   - single-byte formats: each byte is one character (its table entry);
//   - UTF-8 with a text below U+0080: the decoders never join such a byte
//     with its neighbours, so a match is a run of equal bytes; the only
//     other characters below U+0080 come from over-long forms, and a span
//     that may hold one is left to the character path;
//   - UTF-16: the units, at even distances from the start.
#include <algorithm>
#include <array>
#include <cstring>
#include <optional>
#include <string>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "foundations/editdata/byte_filter.h"
#include "foundations/editdata/find_text_internal.h"
#include "foundations/unicode/char_decoding.h"
#include "foundations/unicode/unicode_tables.h"

namespace scandroft::findtext {

enum class TUnits { Bytes, U16LE, U16BE };

// What a search for one text in one format needs, made once.
struct TBytePlan {
  TUnits Units = TUnits::Bytes;
  bool IgnoreCase = false;
  bool UTF8 = false;  // spans must be checked for over-long forms
  // Bytes: the (folded) character each byte stands for.
  std::array<std::uint32_t, 256> Map{};
  // The text as stored bytes, when they are one fixed byte string.
  bool Exact = false;
  std::string Bytes;
  // Bytes: the text's characters, and the bytes that stand for its first
  // and its last one (count 3: more than two).
  WideString Text;
  std::array<std::uint8_t, 2> FirstBytes{}, LastBytes{};
  int FirstCount = 0, LastCount = 0;
  // The exact bytes, or in UTF-8 ignoring case the ASCII text in upper
  // case, with the filter that tests its two rarest bytes.
  std::string Needle;
  std::optional<TVXNeedleFilter> Filter;
};

namespace {

constexpr std::int64_t kChunk = 1 << 20;      // abort is polled between chunks
constexpr std::uint32_t kNoChar = 0x10000;   // a byte that is no whole character

WideChar FoldUnit(WideChar c, bool ignoreCase) { return ignoreCase ? UnicodeLowerTable[c] : c; }

// Characters below U+0080 that the lower-case table gives for a character
// at or above it (so a case-insensitive UTF-8 search for them must decode).
const std::array<bool, 128>& AsciiLowerOfOthers() {
  static const std::array<bool, 128> table = [] {
    std::array<bool, 128> t{};
    for (std::uint32_t c = 0x80; c < 0x10000; ++c) {
      const WideChar l = UnicodeLowerTable[c];
      if (l < 0x80) t[l] = true;
    }
    return t;
  }();
  return table;
}

// In UTF-8 a folded ASCII text is found by its bytes with a-z read as A-Z,
// as the byte map finds it (a text that is not in lower case finds nothing
// either way: that is left to the map).
void PrepareFilter(TBytePlan& plan) {
  if (plan.Exact) {
    plan.Needle = plan.Bytes;
  } else if (plan.UTF8 && plan.IgnoreCase) {
    for (WideChar c : plan.Text) {
      if (c >= 0x80 || UnicodeLowerTable[c] != c) return;
      plan.Needle += static_cast<char>(FoldByte(static_cast<std::uint8_t>(c)));
    }
  } else {
    return;
  }
  const auto* b = reinterpret_cast<const std::uint8_t*>(plan.Needle.data());
  plan.Filter.emplace(TByteView(b, plan.Needle.size()), !plan.Exact);
}

bool MakePlan(TVXDataFormat format, WideStringView text, bool ignoreCase, TBytePlan& plan) {
  if (text.empty()) return false;
  plan.IgnoreCase = ignoreCase;
  plan.Text = WideString(text);
  const TVXCharDecoder dec = CharDecoderFor(format);
  switch (dec.Kind) {
    case TVXDecodeKind::Latin1:
    case TVXDecodeKind::Table8:
      for (int b = 0; b < 256; ++b) {
        const WideChar c = dec.Kind == TVXDecodeKind::Latin1 ? WideChar(b) : dec.Table[b];
        plan.Map[b] = FoldUnit(c, ignoreCase);
      }
      break;
    case TVXDecodeKind::UTF8:
      for (WideChar c : text) {
        if (c >= 0x80) return false;
        if (ignoreCase && AsciiLowerOfOthers()[c]) return false;
      }
      for (int b = 0; b < 256; ++b)
        plan.Map[b] = b < 0x80 ? FoldUnit(WideChar(b), ignoreCase) : kNoChar;
      plan.UTF8 = true;
      break;
    case TVXDecodeKind::UTF16LE:
    case TVXDecodeKind::UTF16BE:
      plan.Units = dec.Kind == TVXDecodeKind::UTF16LE ? TUnits::U16LE : TUnits::U16BE;
      if (!ignoreCase) {
        plan.Exact = true;
        for (WideChar c : text) {
          const char lo = static_cast<char>(c & 0xFF), hi = static_cast<char>(c >> 8);
          plan.Bytes += plan.Units == TUnits::U16LE ? lo : hi;
          plan.Bytes += plan.Units == TUnits::U16LE ? hi : lo;
        }
      }
      PrepareFilter(plan);
      return true;
    default:
      return false;
  }
  auto bytesOf = [&](WideChar c, std::array<std::uint8_t, 2>& out, int& count) {
    for (int b = 0; b < 256; ++b)
      if (plan.Map[b] == c && count++ < 2) out[count - 1] = static_cast<std::uint8_t>(b);
    count = std::min(count, 3);
  };
  bytesOf(text.front(), plan.FirstBytes, plan.FirstCount);
  bytesOf(text.back(), plan.LastBytes, plan.LastCount);
  // One byte string when each character has exactly one byte.
  plan.Exact = true;
  for (WideChar c : text) {
    int found = -1, count = 0;
    for (int b = 0; b < 256; ++b)
      if (plan.Map[b] == c) found = b, ++count;
    if (count != 1) {
      plan.Exact = false;
      break;
    }
    plan.Bytes += static_cast<char>(found);
  }
  if (!plan.Exact) plan.Bytes.clear();
  PrepareFilter(plan);
  return true;
}

// The first place in p[0, n) whose bytes map to the plan's text (through
// the byte map: case folding and code pages with several bytes for one
// character), or null. Where the first and the last character have at most
// two bytes each, sixteen positions are tested at a time on those.
const std::uint8_t* FindMapped(const std::uint8_t* p, std::size_t n, const TBytePlan& plan) {
  const WideString& t = plan.Text;
  const std::size_t m = t.size();
  if (n < m || plan.FirstCount == 0 || plan.LastCount == 0) return nullptr;
  auto fits = [&](const std::uint8_t* at) {
    for (std::size_t k = 0; k < m; ++k)
      if (plan.Map[at[k]] != t[k]) return false;
    return true;
  };
  const std::size_t span = n - m + 1;
  std::size_t i = 0;
#if defined(__SSE2__)
  if (m >= 2 && plan.FirstCount <= 2 && plan.LastCount <= 2) {
    auto splat = [](const std::array<std::uint8_t, 2>& b, int count, int k) {
      return _mm_set1_epi8(static_cast<char>(b[count == 2 ? k : 0]));
    };
    const __m128i f0 = splat(plan.FirstBytes, plan.FirstCount, 0);
    const __m128i f1 = splat(plan.FirstBytes, plan.FirstCount, 1);
    const __m128i l0 = splat(plan.LastBytes, plan.LastCount, 0);
    const __m128i l1 = splat(plan.LastBytes, plan.LastCount, 1);
    for (; i + 16 <= span; i += 16) {
      const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
      const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i + m - 1));
      const __m128i fa = _mm_or_si128(_mm_cmpeq_epi8(a, f0), _mm_cmpeq_epi8(a, f1));
      const __m128i lb = _mm_or_si128(_mm_cmpeq_epi8(b, l0), _mm_cmpeq_epi8(b, l1));
      unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(_mm_and_si128(fa, lb)));
      while (mask) {
        const unsigned bit = static_cast<unsigned>(__builtin_ctz(mask));
        if (fits(p + i + bit)) return p + i + bit;
        mask &= mask - 1;
      }
    }
  }
#endif
  for (; i < span; ++i)
    if (plan.Map[p[i]] == t[0] && fits(p + i)) return p + i;
  return nullptr;
}

inline bool HasHighPair(std::uint64_t w) { return (w & (w << 1) & 0x8080808080808080ULL) != 0; }

// Whether the bytes may hold a sequence that a UTF-8 decoder reads as a
// character below U+0080: C0 or C1, or E0 / F0..F7 not followed by what a
// shortest form needs. Errs on the safe side at the end of the bytes.
bool MayDecodeToAscii(const std::uint8_t* p, std::int64_t n) {
  std::int64_t i = 0;
  while (i < n) {
#if defined(__SSE2__)
    // Sixty-four bytes at a time while none is at or above 0xC0: the
    // largest of them tells.
    const __m128i top = _mm_set1_epi8(static_cast<char>(0xC0));
    auto load = [&](std::int64_t k) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + k)); };
    auto high = [&](__m128i most) { return _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_max_epu8(most, top), most)) != 0; };
    while (i + 64 <= n) {
      if (high(_mm_max_epu8(_mm_max_epu8(load(i), load(i + 16)), _mm_max_epu8(load(i + 32), load(i + 48))))) break;
      i += 64;
    }
    while (i + 16 <= n && !high(load(i))) i += 16;
    // Fewer than sixteen left: the last sixteen bytes, overlapping those
    // already seen.
    if (i < n && i + 16 > n && n >= 16 && !high(load(n - 16))) return false;
#endif
    if (i + 8 <= n) {
      std::uint64_t w;
      std::memcpy(&w, p + i, 8);
      if (!HasHighPair(w)) {  // no byte at or above 0xC0 in these eight
        i += 8;
        continue;
      }
    }
    const std::int64_t end = std::min(n, i + 8);
    for (; i < end; ++i) {
      const std::uint8_t b = p[i];
      if (b < 0xC0) continue;
      if (b <= 0xC1) return true;
      if (b != 0xE0 && (b < 0xF0 || b > 0xF7)) continue;
      if (i + 1 >= n) return true;
      const std::uint8_t b2 = p[i + 1];
      if (b2 < 0x82 || b2 > 0xBF) return true;
      if (b >= 0xF0 && (b2 & 0x0F) == 0) {
        if (i + 2 >= n) return true;
        if (p[i + 2] == 0x80 || p[i + 2] == 0x81) return true;
      }
    }
  }
  return false;
}

// The character path reads whole characters, so near the limit it may look
// a few bytes past it; those bytes need the same check, and a limit inside a
// character (on a continuation byte) would let it stop elsewhere than the
// limit.
bool LimitNeighbourhoodIsSafe(TVXEditorData& d, std::int64_t limit) {
  const std::int64_t lo = std::max<std::int64_t>(0, limit - 3);
  const std::int64_t hi = std::min(d.Size, limit + 3);
  if (hi <= lo) return true;
  std::uint8_t bytes[6];
  for (std::int64_t p = lo; p < hi;) {
    const TVXByteSpan s = d.GetByteSpan(p, hi);
    if (s.Size <= 0 || s.Position != p || !s.Data) return false;
    const std::int64_t n = std::min(s.Size, hi - p);
    std::memcpy(bytes + (p - lo), s.Data, static_cast<std::size_t>(n));
    p += n;
  }
  if (limit < d.Size && IsContinuationByte(bytes[limit - lo])) return false;
  return !MayDecodeToAscii(bytes, hi - lo);
}

// The span at pos towards limit, at most kChunk bytes; false when the data
// gives none.
bool NextSpan(TVXEditorData& d, std::int64_t pos, std::int64_t limit, TVXByteSpan& s) {
  s = d.GetByteSpan(pos, limit);
  if (s.Size <= 0 || !s.Data) return false;
  if (pos < limit) {
    if (s.Position != pos) return false;
    s.Size = std::min({s.Size, limit - pos, kChunk});
  } else {
    if (s.Position + s.Size != pos) return false;
    const std::int64_t n = std::min({s.Size, pos - limit, kChunk});
    s.Data += s.Size - n;
    s.Position = pos - n;
    s.Size = n;
  }
  return true;
}

enum class TOutcome { Found, NotFound, Aborted, Declined };

// Forward search for an exact byte string or, over bytes, for the text
// through the byte map; `step` is the alignment of a match relative to start
// (1 or 2).
TOutcome ForwardSearch(TVXEditorData& d, const TBytePlan& plan, std::int64_t start, std::int64_t limit,
                       std::int64_t& matchStart, std::int64_t& stopped) {
  const std::size_t m = plan.Exact ? plan.Bytes.size() : plan.Text.size();
  auto find = [&](const std::uint8_t* p, std::size_t n) -> const std::uint8_t* {
    if (!plan.Filter) return FindMapped(p, n, plan);
    if (m == 1 && plan.Exact) return static_cast<const std::uint8_t*>(std::memchr(p, plan.Needle[0], n));
    const std::uint8_t* judged = nullptr;
    return plan.Filter->Find(p, p + n, p + n, judged);
  };
  const std::int64_t step = plan.Units == TUnits::Bytes ? 1 : 2;
  std::string carry;  // the last m - 1 bytes before pos
  std::int64_t pos = start;
  auto aligned = [&](std::int64_t at) { return (at - start) % step == 0; };
  while (pos < limit) {
    if (d.AbortRequested.load(std::memory_order_relaxed)) {
      stopped = pos;
      return TOutcome::Aborted;
    }
    TVXByteSpan s;
    if (!NextSpan(d, pos, limit, s)) return TOutcome::Declined;
    // The bytes before a match (or the whole span) must hold no over-long
    // form; checking only that far keeps repeated calls linear.
    auto unsafe = [&](std::int64_t end) { return plan.UTF8 && MayDecodeToAscii(s.Data, end); };
    // A match that begins in the carried bytes and ends in this span.
    if (!carry.empty()) {
      std::string joined = carry;
      joined.append(reinterpret_cast<const char*>(s.Data),
                    static_cast<std::size_t>(std::min<std::int64_t>(s.Size, static_cast<std::int64_t>(m) - 1)));
      const std::int64_t joinedStart = pos - static_cast<std::int64_t>(carry.size());
      const auto* j = reinterpret_cast<const std::uint8_t*>(joined.data());
      for (const std::uint8_t* hit = find(j, joined.size());
           hit && static_cast<std::size_t>(hit - j) < carry.size();
           hit = find(hit + 1, joined.size() - static_cast<std::size_t>(hit + 1 - j))) {
        const auto at = static_cast<std::size_t>(hit - j);
        if (aligned(joinedStart + static_cast<std::int64_t>(at))) {
          if (unsafe(std::min<std::int64_t>(s.Size, static_cast<std::int64_t>(m)))) return TOutcome::Declined;
          matchStart = joinedStart + static_cast<std::int64_t>(at);
          return TOutcome::Found;
        }
      }
    }
    const std::uint8_t* from = s.Data;
    std::size_t rest = static_cast<std::size_t>(s.Size);
    while (rest >= m) {
      const std::uint8_t* hit = find(from, rest);
      if (!hit) break;
      const std::int64_t off = static_cast<const std::uint8_t*>(hit) - s.Data;
      if (aligned(s.Position + off)) {
        if (unsafe(std::min<std::int64_t>(s.Size, off + static_cast<std::int64_t>(m)))) return TOutcome::Declined;
        matchStart = s.Position + off;
        return TOutcome::Found;
      }
      from = static_cast<const std::uint8_t*>(hit) + 1;
      rest = static_cast<std::size_t>(s.Size - off - 1);
    }
    if (unsafe(s.Size)) return TOutcome::Declined;
    // Keep the last m - 1 bytes seen for the next span.
    const std::size_t keep = std::min<std::size_t>(m - 1, static_cast<std::size_t>(s.Size));
    carry.append(reinterpret_cast<const char*>(s.Data) + s.Size - keep, keep);
    if (carry.size() > m - 1) carry.erase(0, carry.size() - (m - 1));
    pos += s.Size;
  }
  stopped = limit;
  return TOutcome::NotFound;
}

// Knuth-Morris-Pratt over mapped bytes or UTF-16 units in either direction.
// farEnd gets the match's end away from the scan (forward its start,
// backward its end) and stopped the position where the scan stopped.
TOutcome ScanKmp(TVXEditorData& d, const TBytePlan& plan, WideStringView text, std::int64_t start,
                 std::int64_t limit, std::int64_t& farEnd, std::int64_t& stopped) {
  const bool forward = start < limit;
  const TKmp kmp(text, !forward);
  const int n = static_cast<int>(kmp.Pattern.size());
  const bool units = plan.Units != TUnits::Bytes;
  const std::int64_t charBytes = units ? 2 : 1;
  // Bytes that can start a match (a quick skip while nothing is matched).
  std::array<bool, 256> first{};
  if (!units)
    for (int b = 0; b < 256; ++b) first[b] = plan.Map[b] == kmp.Pattern[0];
  int j = 0;
  int half = -1;  // the first byte of a unit read so far
  std::int64_t pos = start;
  while (forward ? pos < limit : pos > limit) {
    if (d.AbortRequested.load(std::memory_order_relaxed)) {
      stopped = pos;
      return TOutcome::Aborted;
    }
    TVXByteSpan s;
    if (!NextSpan(d, pos, limit, s)) return TOutcome::Declined;
    const std::int64_t len = s.Size;
    for (std::int64_t k = 0; k < len; ++k) {
      const std::int64_t i = forward ? k : len - 1 - k;
      const std::uint8_t b = s.Data[i];
      std::uint32_t c;
      if (!units) {
        if (j == 0 && !first[b]) {
          // Skip to the next byte that can start a match.
          if (forward) {
            while (k + 1 < len && !first[s.Data[k + 1]]) ++k;
          } else {
            while (k + 1 < len && !first[s.Data[len - 2 - k]]) ++k;
          }
          continue;
        }
        c = plan.Map[b];
      } else {
        if (half < 0) {
          half = b;
          continue;
        }
        // Forward reads the lower address first, backward the higher one.
        const bool lowFirst = forward;
        const std::uint8_t lo = lowFirst ? std::uint8_t(half) : b;
        const std::uint8_t hi = lowFirst ? b : std::uint8_t(half);
        const WideChar unit = plan.Units == TUnits::U16LE ? WideChar(lo | (hi << 8))
                                                           : WideChar((lo << 8) | hi);
        half = -1;
        c = FoldUnit(unit, plan.IgnoreCase);
      }
      if (c == kNoChar) {
        j = 0;
        continue;
      }
      j = kmp.Step(j, static_cast<WideChar>(c));
      if (j == n) {
        // Only the bytes scanned so far must be free of over-long forms.
        if (plan.UTF8 && (forward ? MayDecodeToAscii(s.Data, i + 1)
                                  : MayDecodeToAscii(s.Data + i, len - i)))
          return TOutcome::Declined;
        const std::int64_t at = forward ? s.Position + i + 1 : s.Position + i;
        stopped = at;
        farEnd = forward ? at - n * charBytes : at + n * charBytes;
        return TOutcome::Found;
      }
    }
    if (plan.UTF8 && MayDecodeToAscii(s.Data, len)) return TOutcome::Declined;
    pos = forward ? pos + len : pos - len;
  }
  stopped = limit;
  return TOutcome::NotFound;
}

}  // namespace

TBytesFinder::TBytesFinder() = default;
TBytesFinder::~TBytesFinder() = default;

bool FindInBytes(TVXEditorData& d, WideStringView text, TVXDataCursor& cursor, std::int64_t limit,
                 bool ignoreCase, std::int64_t& found) {
  TBytesFinder finder;
  return finder.Find(d, text, cursor, limit, ignoreCase, found);
}

bool TBytesFinder::Find(TVXEditorData& d, WideStringView text, TVXDataCursor& cursor, std::int64_t limit,
                        bool ignoreCase, std::int64_t& found) {
  const std::int64_t start = cursor.Position;
  if (start == limit || start < 0 || limit < 0 || start > d.Size || limit > d.Size) return false;
  const bool sameText = text.size() == FText.size() &&
                        std::memcmp(text.data(), FText.data(), text.size() * sizeof(WideChar)) == 0;
  if (!FKeyed || d.Format != FFormat || ignoreCase != FIgnoreCase || !sameText) {
    FKeyed = true;
    FFormat = d.Format;
    FIgnoreCase = ignoreCase;
    FText = WideString(text);
    FPlan = std::make_unique<TBytePlan>();
    FUsable = MakePlan(FFormat, text, ignoreCase, *FPlan);
  }
  if (!FUsable) return false;
  const TBytePlan& plan = *FPlan;
  if (plan.Units != TUnits::Bytes && ((start % 2) != 0 || ((limit - start) % 2) != 0)) return false;
  if (plan.UTF8 && !LimitNeighbourhoodIsSafe(d, limit)) return false;

  const bool forward = start < limit;
  std::int64_t farEnd = -1, stopped = limit;
  TOutcome outcome;
  if (forward && (plan.Exact || plan.Units == TUnits::Bytes)) {
    std::int64_t matchStart = -1;
    outcome = ForwardSearch(d, plan, start, limit, matchStart, stopped);
    if (outcome == TOutcome::Found) {
      farEnd = matchStart;
      stopped = matchStart + static_cast<std::int64_t>(plan.Exact ? plan.Bytes.size() : plan.Text.size());
    }
  } else {
    outcome = ScanKmp(d, plan, text, start, limit, farEnd, stopped);
  }
  if (outcome == TOutcome::Declined) return false;
  cursor.Position = stopped;
  d.ResyncCursor(cursor);
  found = outcome == TOutcome::Found ? farEnd : -1;
  return true;
}

}  // namespace scandroft::findtext

#include "editor_model/text/line_break_scan.h"

#include <algorithm>
#include <array>
#include <cstring>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include "foundations/unicode/char_decoding.h"

namespace scandroft {

namespace {

// The break kind a code unit starts (lbkCR for CR, whose kind depends on
// what follows), 0 for none.
TVXLineBreakKind UnitBreak(WideChar c) {
  switch (c) {
    case u'\n': return lbkLF;
    case u'\r': return lbkCR;
    case u'\f': return lbkFF;
    case 0x0085: return lbkNEL;
    case 0x2028: return lbkLS;
    case 0x2029: return lbkPS;
    default: return lbkNone;
  }
}

using TByteBreaks = std::array<std::uint8_t, 256>;

// Bytes from p that are all ASCII from 0x0E on (no break, no lead byte).
std::int64_t PlainAsciiRun(const std::uint8_t* p, std::int64_t n) {
  std::int64_t i = 0;
#ifdef __SSE2__
  // Sixteen at a time: as signed bytes, the controls below 0x0E and every
  // byte from 0x80 on are less than 0x0E.
  const __m128i low = _mm_set1_epi8(0x0E);
  for (; i + 16 <= n; i += 16) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
    const int notable = _mm_movemask_epi8(_mm_cmplt_epi8(bytes, low));
    if (notable != 0) return i + __builtin_ctz(static_cast<unsigned>(notable));
  }
#else
  constexpr std::uint64_t kLow = 0x0E0E0E0E0E0E0E0Eull;
  constexpr std::uint64_t kHigh = 0x8080808080808080ull;
  for (; i + 8 <= n; i += 8) {
    std::uint64_t x;
    std::memcpy(&x, p + i, 8);
    // A byte below 0x0E borrows into its high bit; one above 0x7F has it.
    if (((x - kLow) | x) & kHigh) break;
  }
#endif
  while (i < n && p[i] >= 0x0E && p[i] < 0x80) ++i;
  return i;
}

// Single-byte formats whose bytes 0x0E to 0x7F never break.
bool AsciiCompatibleBreaks(const TByteBreaks& breaks) {
  for (int b = 0x0E; b < 0x80; ++b)
    if (breaks[b] != lbkNone) return false;
  return true;
}

// Per single-byte format, the break kind each byte decodes to.
const TByteBreaks& SingleByteBreaks(TVXDataFormat format) {
  static const auto kTables = [] {
    std::array<TByteBreaks, 256> all{};
    for (int f = 0; f < 256; ++f) {
      const TVXCharDecoder& decoder = CharDecoderOf(static_cast<TVXDataFormat>(f));
      for (int b = 0; b < 256; ++b) {
        WideChar unit = decoder.Kind == TVXDecodeKind::Table8 ? decoder.Table[b] : WideChar(b);
        all[f][b] = UnitBreak(unit);
      }
    }
    return all;
  }();
  return kTables[format];
}

}  // namespace

bool DominantLineBreak(const TVXBreakCounts& counts, TVXLineBreakKind& kind, bool& uniform) {
  if (counts.CrLf == 0 && counts.Lf == 0 && counts.Cr == 0) return false;
  if (counts.CrLf >= counts.Lf && counts.CrLf >= counts.Cr) {
    kind = lbkCRLF;
    uniform = counts.Lf == 0 && counts.Cr == 0;
  } else if (counts.Lf >= counts.Cr) {
    kind = lbkLF;
    uniform = counts.CrLf == 0 && counts.Cr == 0;
  } else {
    kind = lbkCR;
    uniform = counts.CrLf == 0 && counts.Lf == 0;
  }
  return true;
}

TVXLineBreakScanner::TVXLineBreakScanner(TVXEditorData& data, std::int64_t from, std::int64_t to)
    : FData(data), FPos(from), FTo(std::min(to, data.Size)), FCursor(from) {
  FData.LocateCursor(FCursor);
  const TVXCharDecoder& decoder = CharDecoderOf(data.Format);
  switch (decoder.Kind) {
    case TVXDecodeKind::Latin1:
    case TVXDecodeKind::Table8:
      FMode = TMode::SingleByte;
      FByteBreaks = SingleByteBreaks(data.Format).data();
      FAsciiSkip = AsciiCompatibleBreaks(SingleByteBreaks(data.Format));
      break;
    case TVXDecodeKind::UTF8:
      FMode = TMode::Utf8;
      FAsciiSkip = true;
      break;
    case TVXDecodeKind::UTF16LE: FMode = TMode::Utf16LE; break;
    case TVXDecodeKind::UTF16BE: FMode = TMode::Utf16BE; break;
    default: FMode = TMode::InPlace; break;
  }
  FDecoder = &decoder;
}

void TVXLineBreakScanner::Count(TVXLineBreakKind kind) {
  if (kind == lbkCRLF)
    ++FCounts.CrLf;
  else if (kind == lbkLF)
    ++FCounts.Lf;
  else if (kind == lbkCR)
    ++FCounts.Cr;
}

bool TVXLineBreakScanner::DecodeOne(TVXLineRec& rec) {
  FSpan = TVXByteSpan();  // reading through the data ends what it lent
  if (FCursor.Position != FPos) {
    FCursor.Position = FPos;
    FData.ResyncCursor(FCursor);
  }
  TVXLineBreakKind kind = UnitBreak(FData.ReadNext(FCursor));
  FPos = FCursor.Position;
  if (kind == lbkNone) return false;
  if (kind == lbkCR && FPos < FData.Size) {
    if (FData.ReadNext(FCursor) == u'\n') {
      kind = lbkCRLF;
      FPos = FCursor.Position;
    } else {
      FCursor.Position = FPos;  // stepped back: the character is read next
      FData.ResyncCursor(FCursor);
    }
  }
  rec = {FPos, kind};
  Count(kind);
  return true;
}

TVXLineBreakScanner::TSeek TVXLineBreakScanner::SeekBreak(TVXLineRec& rec) {
  // The decoder may look two bytes back (between the halves of a pair) and
  // three ahead: the span starts a little early, and characters near its
  // ends are decoded through the data object instead.
  constexpr std::int64_t kLookBehind = 4;
  constexpr std::int64_t kLookAhead = 4;
  TVXByteSpan& span = FSpan;
  const std::int64_t lent = span.Position + span.Size;
  if (span.Size <= 0 || FPos < span.Position + (span.Position ? kLookBehind : 0) ||
      FPos >= (lent == FData.Size ? lent : lent - kLookAhead)) {
    const std::int64_t from = std::max<std::int64_t>(FPos - kLookBehind, 0);
    span = FData.GetByteSpan(from, FTo);
    if (span.Size <= 0 || span.Position != from) {
      FMode = TMode::Decode;  // not readable in place: decode from here on
      span = TVXByteSpan();
      return TSeek::Unsure;
    }
  }
  const std::uint8_t* p = span.Data;
  const std::int64_t base = span.Position;
  const std::int64_t end = std::min(base + span.Size, FTo);
  const std::int64_t size = FData.Size;
  if (FPos >= end) return TSeek::Unsure;
  auto found = [&](std::int64_t behind, TVXLineBreakKind kind) {
    FPos = behind;
    rec = {FPos, kind};
    Count(kind);
    return TSeek::Found;
  };
  auto unsure = [&](std::int64_t at) {
    FPos = at;
    return TSeek::Unsure;
  };
  if (FMode == TMode::SingleByte) {
    for (std::int64_t pos = FPos; pos < end; ++pos) {
      if (FAsciiSkip) {
        pos += PlainAsciiRun(p + (pos - base), end - pos);
        if (pos >= end) break;
      }
      TVXLineBreakKind kind = static_cast<TVXLineBreakKind>(FByteBreaks[p[pos - base]]);
      if (kind == lbkNone) continue;
      if (kind != lbkCR || pos + 1 >= size) return found(pos + 1, kind);
      if (pos + 1 >= base + span.Size) return unsure(pos);
      return FByteBreaks[p[pos + 1 - base]] == lbkLF ? found(pos + 2, lbkCRLF)
                                                      : found(pos + 1, lbkCR);
    }
    FPos = end;
    return TSeek::Skipped;
  }
  if (FMode == TMode::Utf16LE || FMode == TMode::Utf16BE) {
    const bool little = FMode == TMode::Utf16LE;
    auto unit = [&](std::int64_t at) -> WideChar {
      const std::uint8_t* u = p + (at - base);
      return little ? WideChar(u[0] | (u[1] << 8)) : WideChar((u[0] << 8) | u[1]);
    };
    const std::int64_t spanEnd = base + span.Size;
    for (std::int64_t pos = FPos; pos < end; pos += 2) {
      if (pos + 2 > spanEnd) return unsure(pos);  // half a unit here
      WideChar ch = unit(pos);
      if (ch > 0x0D && ch < 0x85) continue;
      TVXLineBreakKind kind = UnitBreak(ch);
      if (kind == lbkNone) continue;
      if (kind != lbkCR || pos + 2 >= size) return found(pos + 2, kind);
      if (pos + 4 > spanEnd) return unsure(pos);
      return unit(pos + 2) == u'\n' ? found(pos + 4, lbkCRLF) : found(pos + 2, lbkCR);
    }
    FPos = end;
    return TSeek::Skipped;
  }
  const std::int64_t lowSafe = base == 0 ? 0 : base + kLookBehind;
  const std::int64_t spanEnd = base + span.Size;
  const std::int64_t highSafe = spanEnd == size ? spanEnd : spanEnd - kLookAhead;
  auto at = [&](std::int64_t position) { return p[position - base]; };
  std::int64_t pos = FPos;
  while (pos < end) {
    if (FMode == TMode::Utf8) {
      pos += PlainAsciiRun(p + (pos - base), end - pos);
      if (pos >= end) break;
      std::uint8_t b = p[pos - base];
      if (b < 0x80 && b != 0x0A && b != 0x0C && b != 0x0D) {
        ++pos;  // ASCII is itself
        continue;
      }
      // Line feeds and carriage returns, read as the decoder reads them.
      if (b == 0x0A) return found(pos + 1, lbkLF);
      if (b == 0x0D && pos + 1 == size) return found(pos + 1, lbkCR);
      if (b == 0x0D && pos + 1 < spanEnd)
        return at(pos + 1) == 0x0A ? found(pos + 2, lbkCRLF) : found(pos + 1, lbkCR);
      // A letter of two bytes from U+00C0 on (most letters beyond ASCII in
      // European text) is never a break: no need to decode it.
      if (b >= 0xC3 && b <= 0xDF && pos + 1 < spanEnd && (at(pos + 1) & 0xC0) == 0x80) {
        pos += 2;
        continue;
      }
    }
    if (pos < lowSafe || pos >= highSafe) return unsure(pos);
    std::int64_t next = pos;
    TVXLineBreakKind kind = UnitBreak(FDecoder->Next(at, next, size));
    if (kind == lbkNone) {
      pos = next;
      continue;
    }
    if (kind == lbkCR && next < size) {
      if (next >= highSafe) return unsure(pos);
      std::int64_t after = next;
      if (FDecoder->Next(at, after, size) == u'\n') return found(after, lbkCRLF);
    }
    return found(next, kind);
  }
  FPos = end;
  return TSeek::Skipped;
}

bool TVXLineBreakScanner::Next(TVXLineRec& rec) {
  while (FPos < FTo) {
    if (FMode != TMode::Decode) {
      TSeek seek = SeekBreak(rec);
      if (seek == TSeek::Found) return true;
      if (seek == TSeek::Skipped) continue;
    }
    if (DecodeOne(rec)) return true;
  }
  return false;
}

}  // namespace scandroft

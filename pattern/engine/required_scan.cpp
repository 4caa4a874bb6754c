// Why the stretches hold every start that can match:
//   - every match holds the key text at some place at or after its start,
//     so a start s at or after `from` reaches a place at or after the first
//     one, key; the starts after key are left to the next stretch;
//   - the texts after the key follow it in order, so each lies at or after
//     the end of the one before (the first places found are the earliest);
//     one that lies nowhere ends the search, one past the line's end (when
//     no match holds a line break) ends this stretch;
//   - a match holds only lead characters before its key text, so it cannot
//     start before a byte that stands for a whole character outside them.
//     Bytes that are part of longer characters never stop the walk back,
//     which keeps it on the safe side;
//   - when the key begins with a character outside the lead characters, a
//     match that starts at or before key cannot hold that character before
//     its key text, so its key text lies at key itself and the texts before
//     the key end by key.
#include "pattern/engine/required_scan.h"

#include <algorithm>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "foundations/unicode/char_decoding.h"
#include "foundations/unicode/unicode_tables.h"
#include "pattern/engine/pattern_char.h"
#include "pattern/engine/pattern_graph.h"
#include "pattern/engine/start_scan.h"
#include "pattern/engine/start_text_scan.h"

namespace scandroft {

namespace {

bool IsBreak(std::uint32_t c) {
  return (c >= 0x0A && c <= 0x0D) || c == 0x85 || c == 0x2028 || c == 0x2029;
}

}  // namespace

void TRequiredScan::Reset(const TPattern* pattern, TVXEditorData* data) {
  Reset(pattern, data, pattern->FRequiredTexts);
}

void TRequiredScan::Reset(const TPattern* pattern, TVXEditorData* data, const std::vector<TRequiredText>& texts) {
  // What was found in this data stays true for the next search in it.
  // Keyed on the serial and the identity: another pattern or data object
  // may stand where this one stood.
  if (pattern == FPattern && pattern->FSerial == FPatternSerial && data->Identity() == FDataIdentity &&
      data->Format == FFormat && &texts == FTextList) {
    FData = data;
    return;
  }
  const bool sameTables =
      pattern == FPattern && pattern->FSerial == FPatternSerial && data->Format == FFormat && &texts == FTextList;
  FDataIdentity = data->Identity();
  FData = data;
  FPlaces.assign(texts.size(), TPlace{});
  FBlocks.assign(texts.size(), TBlock{});
  FLineFrom = FLineEnd = FCleanFrom = FCleanTo = -1;
  FKey = -1;
  // Another file of a run: the byte tables hang on the pattern and the
  // format alone, and building them again would cost more than searching
  // a small file.
  if (sameTables) return;
  FTextList = &texts;
  FPatternSerial = pattern->FSerial;
  FFormat = data->Format;
  FPattern = pattern;
  FStopKey = -1;
  const TVXCharDecoder dec = CharDecoderFor(data->Format);
  FUtf8 = dec.Kind == TVXDecodeKind::UTF8;
  std::array<std::uint32_t, 256>& chars = FChars;
  FUsable = LoneByteChars(data->Format, chars);
  FTexts.clear();
  for (const TRequiredText& t : texts) {
    TTextBytes& tb = FTexts.emplace_back();
    int fewest = 257;
    for (std::size_t k = 0; k < t.Text.size(); ++k) {
      std::array<bool, 256>& accept = tb.Accept.emplace_back();
      int count = 0, last = -1;
      for (int b = 0; b < 256; ++b) {
        const std::uint32_t c = chars[b];
        accept[b] = c < kNoChar && (t.IgnoreCase ? UnicodeLowerTable[c] : c) == t.Text[k];
        if (accept[b]) ++count, last = b, tb.AcceptedBytes.push_back(std::uint8_t(b));
        if (accept[b] && k == 0) tb.FirstBytes.push_back(std::uint8_t(b));
        if (accept[b] && k + 1 == t.Text.size()) tb.LastBytes.push_back(std::uint8_t(b));
      }
      tb.AcceptedEnds.push_back(std::uint32_t(tb.AcceptedBytes.size()));
      if (count < fewest) fewest = count, tb.Anchor = k, tb.AnchorByte = count == 1 ? last : -1;
    }
  }
  FBreaksFound = true;
  for (int b = 0; b < 256; ++b) {
    FBreak[b] = chars[b] < kNoChar && IsBreak(chars[b]);
    if (FBreak[b] && b < 0x80 && (b < 0x0A || b > 0x0D)) FBreaksFound = false;
  }
}

void TRequiredScan::ForgetPlaces() {
  FPlaces.assign(FPlaces.size(), TPlace{});
  FBlocks.assign(FBlocks.size(), TBlock{});
  FLineFrom = FLineEnd = FCleanFrom = FCleanTo = -1;
}

void TRequiredScan::ChooseKey(std::int64_t from, std::int64_t endLimit) {
  // The texts' shares in a sample of the bytes ahead, a character at a time:
  // in C `(` is several times rarer than `_`, in prose the other way round.
  constexpr std::int64_t kSample = 32 * 1024;
  const std::vector<std::int32_t>& choices = FPattern->FKeyChoices;
  std::int32_t best = FPattern->FRequiredKey;
  std::array<std::uint32_t, 256> count{};
  std::int64_t total = 0;
  const std::int64_t stop = std::min(endLimit, from + kSample);
  for (std::int64_t p = from; choices.size() > 1 && p < stop;) {
    const TVXByteSpan s = FData->GetByteSpan(p, stop);
    if (s.Size <= 0 || !s.Data || s.Position != p) break;
    const std::int64_t n = std::min(s.Size, stop - p);
    for (std::int64_t k = 0; k < n; ++k) ++count[s.Data[k]];
    p += n;
    total += n;
  }
  if (total > 0) {
    double bestCost = 0;
    for (std::int32_t i : choices) {
      double cost = 1;
      const TTextBytes& tb = FTexts[std::size_t(i)];
      for (std::size_t k = 0, from = 0; k < tb.AcceptedEnds.size(); from = tb.AcceptedEnds[k++]) {
        std::uint64_t c = 0;
        for (std::size_t j = from; j < tb.AcceptedEnds[k]; ++j) c += count[tb.AcceptedBytes[j]];
        cost *= (double(c) + 0.5) / double(total);
      }
      // Without lead characters each stretch reaches back to the search's start.
      if (!FPattern->FRequiredLeads[std::size_t(i)] && !FPattern->FSingleLine) cost *= 8;
      if (i == choices.front() || cost < bestCost) best = i, bestCost = cost;
    }
  }
  SetKey(best);
}

void TRequiredScan::SetKey(std::int32_t key) {
  FKey = key;
  if (key == FStopKey) return;
  FStopKey = key;
  const TPatternChar* lead = FPattern->FRequiredLeads[std::size_t(key)].get();
  FBounded = lead != nullptr;
  const TRequiredText& text = FPattern->FRequiredTexts[std::size_t(key)];
  const WideChar first = text.Text.empty() ? WideChar(0xD800) : text.Text[0];
  FKeyOutsideLead = lead && !text.IgnoreCase && (first < 0xD800 || first > 0xDFFF) && !lead->Contains(first);
  for (int b = 0; b < 256; ++b)
    FStop[b] = FChars[b] < kNoChar &&
               ((lead && !lead->Contains(WideChar(FChars[b]))) || (FPattern->FSingleLine && FBreak[b]));
}

bool TRequiredScan::Find(std::size_t i, std::int64_t from, std::int64_t endLimit, std::int64_t& at) {
  if (!FUsable) return false;
  TPlace& place = FPlaces[i];
  if (place.From >= 0 && from >= place.From && (place.At < 0 || from <= place.At)) {
    at = place.At;
    return true;
  }
  std::int64_t where = -1;
  if (!FindInBlock(i, from, endLimit, where) && !FindInSpans(i, from, endLimit, where)) {
    if (Stopped()) return false;
    const TRequiredText& t = (*FTextList)[i];
    TVXDataCursor c(from);
    bool found = false;
    if (!FindTextStart(FFinder, *FData, t.Text, t.IgnoreCase, c, endLimit, found)) return false;
    // A search the data's own abort ended found nothing it may keep.
    if (Stopped()) return false;
    where = found ? c.Position : -1;
  }
  place = {from, where};
  at = place.At;
  return true;
}

bool TRequiredScan::FindInBlock(std::size_t i, std::int64_t from, std::int64_t endLimit, std::int64_t& at) {
  const TTextBytes& tb = FTexts[i];
  if (tb.Accept.size() != 1 || tb.AnchorByte < 0 || from >= endLimit) return false;
  TBlock& k = FBlocks[i];
  if (!(from >= k.From && from < k.To && k.To <= endLimit)) {
    // The places in the bytes from `from` on, judged as FindInSpans judges them.
    const TVXByteSpan s = FData->GetByteSpan(from, endLimit);
    if (s.Size <= 0 || !s.Data || s.Position != from) return false;
    const std::int64_t n = std::min(s.Size, endLimit - from);
    if (FUtf8 && !(from >= FCleanFrom && from + n <= FCleanTo)) {
      if (FirstOverlongLead(s.Data, n) >= 0) return false;
      FCleanFrom = from;
      FCleanTo = from + n;
    }
    const std::int64_t size = std::min<std::int64_t>(n, 64 * std::int64_t(k.Bits.size()));
    k.Bits.fill(0);
    const std::uint8_t byte = std::uint8_t(tb.AnchorByte);
    std::int64_t j = 0;
#if defined(__SSE2__)
    const __m128i want = _mm_set1_epi8(static_cast<char>(byte));
    for (; j + 16 <= size; j += 16) {
      const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s.Data + j));
      const auto bits = std::uint64_t(unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(x, want))));
      k.Bits[std::size_t(j / 64)] |= bits << (j % 64);
    }
#endif
    for (; j < size; ++j)
      if (s.Data[j] == byte) k.Bits[std::size_t(j / 64)] |= std::uint64_t(1) << (j % 64);
    k.From = from;
    k.To = from + size;
  }
  const std::int64_t o = from - k.From;
  std::size_t w = std::size_t(o >> 6);
  std::uint64_t bits = k.Bits[w] & (~std::uint64_t(0) << (o & 63));
  while (!bits && ++w < k.Bits.size()) bits = k.Bits[w];
  if (bits) {
    at = k.From + 64 * std::int64_t(w) + __builtin_ctzll(bits);
    return true;
  }
  // None in the block: on from its end.
  if (k.To >= endLimit) {
    at = -1;
    return true;
  }
  return FindInSpans(i, k.To, endLimit, at);
}

bool TRequiredScan::FindInSpans(std::size_t i, std::int64_t from, std::int64_t endLimit, std::int64_t& at) {
  const TTextBytes& tb = FTexts[i];
  const std::int64_t m = std::int64_t(tb.Accept.size());
  const std::int64_t a = std::int64_t(tb.Anchor);
  std::int64_t p = from;
  while (p + m <= endLimit) {
    if (Stopped()) return false;
    const TVXByteSpan s = FData->GetByteSpan(p, endLimit);
    if (s.Size <= 0 || !s.Data || s.Position != p) return false;
    const std::int64_t n = std::min(s.Size, endLimit - p);
    if (n < m) {
      // Places whose text may cross into the next span, in a copy that runs on.
      if (!CopyStoredBytes(*FData, p, std::min(endLimit, p + n + m - 1), FTail)) return false;
      const std::int64_t size = std::int64_t(FTail.size());
      if (FUtf8 && FirstOverlongLead(FTail.data(), size) >= 0) return false;
      for (std::int64_t j = 0; j < n && j + m <= size; ++j) {
        std::int64_t k = 0;
        while (k < m && tb.Accept[std::size_t(k)][FTail[std::size_t(j + k)]]) ++k;
        if (k == m) {
          at = p + j;
          return true;
        }
      }
      p += n;
      continue;
    }
    if (FUtf8 && !(p >= FCleanFrom && p + n <= FCleanTo)) {
      if (FirstOverlongLead(s.Data, n) >= 0) return false;
      FCleanFrom = p;
      FCleanTo = p + n;
    }
    const std::uint8_t* b = s.Data;
    std::int64_t j = 0;
#if defined(__SSE2__)
    // Sixteen starts at a time on the first and the last character.
    if (m >= 2 && tb.FirstBytes.size() <= 2 && tb.LastBytes.size() <= 2 && !tb.FirstBytes.empty() &&
        !tb.LastBytes.empty()) {
      auto splat = [](const std::vector<std::uint8_t>& v, std::size_t k) {
        return _mm_set1_epi8(static_cast<char>(v[std::min(k, v.size() - 1)]));
      };
      const __m128i f0 = splat(tb.FirstBytes, 0), f1 = splat(tb.FirstBytes, 1);
      const __m128i l0 = splat(tb.LastBytes, 0), l1 = splat(tb.LastBytes, 1);
      for (; j + m - 1 + 16 <= n; j += 16) {
        const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + j));
        const __m128i y = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + j + m - 1));
        const __m128i fx = _mm_or_si128(_mm_cmpeq_epi8(x, f0), _mm_cmpeq_epi8(x, f1));
        const __m128i ly = _mm_or_si128(_mm_cmpeq_epi8(y, l0), _mm_cmpeq_epi8(y, l1));
        for (unsigned mask = unsigned(_mm_movemask_epi8(_mm_and_si128(fx, ly))); mask; mask &= mask - 1) {
          const std::int64_t c = j + __builtin_ctz(mask);
          std::int64_t k = 1;
          while (k < m - 1 && tb.Accept[std::size_t(k)][b[c + k]]) ++k;
          if (k >= m - 1) {
            at = p + c;
            return true;
          }
        }
      }
    }
#endif
    while (j + m <= n) {
      if (tb.AnchorByte >= 0) {
        const void* hit = std::memchr(b + j + a, tb.AnchorByte, std::size_t(n - m + 1 - j));
        if (!hit) break;
        j = static_cast<const std::uint8_t*>(hit) - b - a;
      } else if (!tb.Accept[std::size_t(a)][b[j + a]]) {
        ++j;
        continue;
      }
      std::int64_t k = 0;
      while (k < m && tb.Accept[std::size_t(k)][b[j + k]]) ++k;
      if (k == m) {
        at = p + j;
        return true;
      }
      ++j;
    }
    if (p + n >= endLimit) break;
    p += n - m + 1;
  }
  at = -1;
  return true;
}

std::int64_t TRequiredScan::LineEnd(std::int64_t pos, std::int64_t endLimit) {
  if (pos >= FLineFrom && pos <= FLineEnd) return FLineEnd;
  std::int64_t p = pos;
  while (p < endLimit) {
    if (Stopped()) return endLimit;  // later is the safe side
    const TVXByteSpan s = FData->GetByteSpan(p, endLimit);
    if (s.Size <= 0 || !s.Data || s.Position != p) return endLimit;
    const std::uint8_t* b = s.Data;
    const std::int64_t n = std::min(s.Size, endLimit - p);
    const std::int64_t k = FindBreak(b, n);
    p += k;
    if (k < n) break;
  }
  FLineFrom = pos;
  FLineEnd = std::min(p, endLimit);
  return FLineEnd;
}

std::int64_t TRequiredScan::FindBreak(const std::uint8_t* b, std::int64_t n) const {
  std::int64_t k = 0;
  while (k < n) {
#if defined(__SSE2__)
    // Sixteen bytes at a time past bytes below 0x80 outside 0x0A..0x0D,
    // which are never breaks where FBreaksFound.
    if (FBreaksFound) {
      const __m128i first = _mm_set1_epi8(0x0A), width = _mm_set1_epi8(3);
      while (k + 16 <= n) {
        const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + k));
        const __m128i d = _mm_sub_epi8(x, first);
        const __m128i near = _mm_cmpeq_epi8(_mm_min_epu8(d, width), d);
        if (_mm_movemask_epi8(_mm_or_si128(near, x)) != 0) break;
        k += 16;
      }
    }
#endif
    const std::int64_t stop = std::min(n, k + 16);
    while (k < stop && !FBreak[b[k]]) ++k;
    if (k < stop) break;
  }
  return k;
}

std::int64_t TRequiredScan::LeadStart(std::int64_t key, std::int64_t floor) {
  if (!FBounded && !FPattern->FSingleLine) return floor;
  std::int64_t p = key;
  while (p > floor) {
    if (Stopped()) return floor;  // earlier is the safe side
    const TVXByteSpan s = FData->GetByteSpan(p, floor);
    if (s.Size <= 0 || !s.Data || s.Position + s.Size != p) return floor;
    std::int64_t k = s.Size;
    while (k > 0 && !FStop[s.Data[k - 1]]) --k;
    if (k > 0) return std::max(floor, s.Position + k);
    p = s.Position;
  }
  return floor;
}

TRequiredScan::TFollow TRequiredScan::Follow(std::size_t first, std::size_t last, std::int64_t x, std::int64_t key,
                                             std::int64_t endLimit) {
  for (std::size_t i = first; i < last; ++i) {
    std::int64_t at;
    if (!Find(i, x, endLimit, at)) return TFollow::Off;
    if (at < 0) return TFollow::Nowhere;
    x = at + std::int64_t(FPattern->FRequiredTexts[i].Text.size());  // one byte each
    // The key's line ends at key or later: the line end is sought only for
    // texts that reach past the key.
    if (x > key && ((first < std::size_t(FKey) && FKeyOutsideLead) || (FPattern->FSingleLine && x > LineEnd(key, endLimit))))
      return TFollow::NotHere;
  }
  return TFollow::Fits;
}

TRequiredScan::TResult TRequiredScan::Next(std::int64_t from, std::int64_t endLimit, std::int64_t& start,
                                           std::int64_t& key) {
  if (!FUsable) return TResult::Off;
  if (FKey < 0) ChooseKey(from, endLimit);
  const std::size_t k = std::size_t(FKey);
  const std::size_t count = FPattern->FRequiredTexts.size();
  while (from <= endLimit) {
    if (Stopped()) return TResult::Off;
    std::int64_t q;
    if (!Find(k, from, endLimit, q)) return TResult::Off;
    if (q < 0) return TResult::None;
    TFollow f = Follow(k + 1, count, q + std::int64_t(FPattern->FRequiredTexts[k].Text.size()), q, endLimit);
    if (f == TFollow::Fits) {
      start = LeadStart(q, from);
      f = Follow(0, k, start, q, endLimit);
    }
    if (f == TFollow::Off) return TResult::Off;
    if (f == TFollow::Nowhere) return TResult::None;
    if (f == TFollow::Fits) {
      key = q;
      return TResult::Found;
    }
    from = q + 1;  // the key's first byte is a whole character
  }
  return TResult::None;
}

}  // namespace scandroft

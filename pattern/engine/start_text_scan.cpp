// Why the places found hold every start that can match:
//   - every match begins with one of the texts, so its first characters
//     are the text's; in single-byte formats each character is one byte, so
//     the text's bytes lie at the match's start, and the hash of the first
//     FKeyLength of them (in lower case, which lets through more, never
//     fewer) is one that some text has; the packed filter reads each byte
//     as the text's comparison does, so it passes every place a text holds;
//   - in UTF-8 an ASCII character is its one byte unless the data holds an
//     over-long form or a lead byte the decoder completes with zeros; the
//     places within reach of such a byte are not judged here but tried one
//     by one (Unsure).
#include "pattern/engine/start_text_scan.h"

#include <algorithm>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "foundations/unicode/char_decoding.h"
#include "foundations/unicode/unicode_tables.h"
#include "pattern/engine/pattern_graph.h"
#include "pattern/engine/start_scan.h"

namespace scandroft {

namespace {

constexpr std::uint8_t kOther = 0x80;
// Places searched per call, so that the matcher can poll for an abort.
constexpr std::int64_t kChunk = 1 << 20;

}  // namespace

std::int64_t FirstOverlongLead(const std::uint8_t* b, std::int64_t n) {
  std::int64_t i = 0;
  for (;;) {
#if defined(__SSE2__)
    // Thirty-two bytes at a time while none has both top bits set (x + x
    // moves each byte's bit 6 to the top).
    while (i + 32 <= n) {
      const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + i));
      const __m128i y = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + i + 16));
      const __m128i both = _mm_or_si128(_mm_and_si128(x, _mm_add_epi8(x, x)), _mm_and_si128(y, _mm_add_epi8(y, y)));
      if (_mm_movemask_epi8(both) != 0) break;
      i += 32;
    }
#endif
    // Eight bytes at a time past bytes below 0xC0 (two top bits not both set).
    while (i + 8 <= n) {
      std::uint64_t w;
      std::memcpy(&w, b + i, 8);
      if ((w & (w << 1) & 0x8080808080808080ull) != 0) break;
      i += 8;
    }
    for (; i < n && b[i] < 0xC0; ++i) {
    }
    if (i >= n) return -1;
    const std::uint8_t c = b[i];
    // C0 and C1 give characters below 0x80 whatever follows; E0 and F0 do
    // unless a continuation byte of 0x82 or more follows.
    if (c <= 0xC1) return i;
    if ((c == 0xE0 || c == 0xF0) && (i + 1 >= n || b[i + 1] < 0x82 || b[i + 1] > 0xBF)) return i;
    ++i;
  }
}

bool TStartTextScan::Reset(const TPattern* pattern, TVXEditorData* data) {
  // Keyed on the serial and the identity: another pattern or data object
  // may stand where this one stood.
  if (pattern == FPattern && pattern->FSerial == FPatternSerial && data->Identity() == FDataIdentity &&
      data->Format == FFormat) {
    FData = data;
    return FUsable;
  }
  FPattern = pattern;
  FPatternSerial = pattern->FSerial;
  FData = data;
  FDataIdentity = data->Identity();
  FFormat = data->Format;
  FDoubtFrom = FDoubtTo = FDoubtAt = -1;
  const TVXCharDecoder dec = CharDecoderFor(data->Format);
  FUtf8 = dec.Kind == TVXDecodeKind::UTF8;
  std::array<std::uint32_t, 256> chars;
  FUsable = LoneByteChars(data->Format, chars);
  if (!FUsable || pattern->FStartTexts.empty()) return FUsable = false;
  for (int b = 0; b < 256; ++b) {
    const std::uint32_t c = chars[b];
    const std::uint32_t lower = c < kNoChar ? UnicodeLowerTable[c] : kNoChar;
    FExact[b] = c < 0x80 ? std::uint8_t(c) : kOther;
    FFolded[b] = lower < 0x80 ? std::uint8_t(lower) : kOther;
  }
  auto texts = [](const std::vector<TRequiredText>& from, std::vector<TText>& to) {
    to.clear();
    for (const TRequiredText& t : from) {
      TText& x = to.emplace_back();
      for (WideChar c : t.Text) x.Bytes.push_back(std::uint8_t(t.IgnoreCase ? UnicodeLowerTable[c] : c));
      x.IgnoreCase = t.IgnoreCase;
    }
  };
  texts(pattern->FStartTexts, FTexts);
  texts(pattern->FWholeTexts, FWhole);
  FMinLength = SIZE_MAX;
  std::size_t longest = 0;
  for (const TText& x : FTexts) {
    FMinLength = std::min(FMinLength, x.Bytes.size());
    longest = std::max(longest, x.Bytes.size());
  }
  // An over-long form takes up to four bytes for one character.
  FReach = std::int64_t(longest) * (FUtf8 ? 4 : 1);
  FKeyLength = int(std::min<std::size_t>(FMinLength, 4));
  FKeyMask = FKeyLength == 4 ? 0xFFFFFFFFu : (1u << (8 * FKeyLength)) - 1;
  // The texts by the hash of their first bytes in lower case. The bits of
  // every hash sift the places; the buckets, about eight per text, share the
  // hash's top bits, so that a few texts cost little to set up.
  FBucketBits = 8;
  while (FBucketBits < kHashBits && (std::size_t(1) << FBucketBits) < 8 * FTexts.size()) ++FBucketBits;
  std::vector<std::uint32_t> hashes;
  Index(FTexts, FBucketStart, FOrder, hashes);
  FBits.assign((std::size_t(1) << kHashBits) / 64, 0);
  for (std::uint32_t h : hashes) FBits[h >> 6] |= std::uint64_t(1) << (h & 63);
  // Every whole text begins with a start text, so it is at least as long
  // and its key hashes alike.
  Index(FWhole, FWholeStart, FWholeOrder, hashes);
  // When no text may lie where another does (none begins with another, in
  // lower case), the one found is the match; a text was dropped only for
  // beginning with another.
  FFoundIsWhole = FWhole.size() == FTexts.size();
  if (FFoundIsWhole) {
    std::vector<std::vector<std::uint8_t>> lower;
    for (const TText& t : FTexts) {
      lower.push_back(t.Bytes);
      for (std::uint8_t& c : lower.back()) c = std::uint8_t(UnicodeLowerTable[c]);
    }
    std::sort(lower.begin(), lower.end());
    // Sorted, a text that begins with another follows it at once.
    for (std::size_t i = 1; i < lower.size() && FFoundIsWhole; ++i) {
      const std::vector<std::uint8_t>& x = lower[i - 1];
      const std::vector<std::uint8_t>& y = lower[i];
      FFoundIsWhole = x.size() > y.size() || !std::equal(x.begin(), x.end(), y.begin());
    }
  }
  PreparePacked();
  return true;
}

void TStartTextScan::Index(const std::vector<TText>& texts, std::vector<std::uint32_t>& start,
                           std::vector<std::uint32_t>& order, std::vector<std::uint32_t>& hashes) const {
  const std::size_t bucketCount = std::size_t(1) << FBucketBits;
  hashes.clear();
  start.assign(bucketCount + 1, 0);
  for (const TText& t : texts) {
    std::uint32_t key = 0;
    for (int k = 0; k < FKeyLength; ++k) key |= std::uint32_t(UnicodeLowerTable[t.Bytes[k]]) << (8 * k);
    hashes.push_back(Hash(key));
    ++start[Bucket(hashes.back()) + 1];
  }
  for (std::size_t h = 0; h < bucketCount; ++h) start[h + 1] += start[h];
  order.assign(texts.size(), 0);
  std::vector<std::uint32_t> fill(start.begin(), start.end() - 1);
  for (std::size_t i = 0; i < texts.size(); ++i) order[fill[Bucket(hashes[i])]++] = std::uint32_t(i);
}

void TStartTextScan::PreparePacked() {
  FPacked.reset();
  FPackedNeedles.clear();
  FPackedReadings.clear();
  if (!FPattern->FPackedStartTexts || FTexts.size() > TVXPackedFilter::kMaxNeedles || FMinLength < 2 ||
      BestVectorLevel() == vlScalar)
    return;
  for (const TText& t : FTexts) {
    FPackedNeedles.push_back(t.Bytes);
    FPackedReadings.push_back(t.IgnoreCase ? &FFolded : &FExact);
  }
  FPacked.emplace(FPackedNeedles, FPackedReadings);
}

bool TStartTextScan::TextAt(const TText& t, const std::uint8_t* b, std::int64_t avail) const {
  const std::int64_t m = std::int64_t(t.Bytes.size());
  if (m > avail) return false;
  const TVXByteReading& map = t.IgnoreCase ? FFolded : FExact;
  std::int64_t j = 0;
  while (j < m && map[b[j]] == t.Bytes[std::size_t(j)]) ++j;
  return j == m;
}

std::int64_t TStartTextScan::Verify(const std::uint8_t* b, std::int64_t avail, std::uint32_t hash) const {
  const std::uint32_t bucket = Bucket(hash);
  for (std::uint32_t k = FBucketStart[bucket]; k < FBucketStart[bucket + 1]; ++k)
    if (TextAt(FTexts[FOrder[k]], b, avail)) return FOrder[k];
  return -1;
}

std::int64_t TStartTextScan::WholeLength(const std::uint8_t* b, std::int64_t avail) const {
  if (FWhole.empty() || avail < FKeyLength) return -1;
  std::uint32_t key = 0;
  for (int k = 0; k < FKeyLength; ++k) key |= std::uint32_t(FFolded[b[k]]) << (8 * k);
  const std::uint32_t bucket = Bucket(Hash(key));
  for (std::uint32_t k = FWholeStart[bucket]; k < FWholeStart[bucket + 1]; ++k) {
    const TText& t = FWhole[FWholeOrder[k]];
    if (TextAt(t, b, avail)) return std::int64_t(t.Bytes.size());
  }
  return -1;
}

std::int64_t TStartTextScan::Scan(const std::uint8_t* b, std::int64_t count, std::int64_t avail,
                                  std::size_t& text) const {
  const std::int64_t last = std::min(count, avail - std::int64_t(FMinLength) + 1);
  const int n = FKeyLength;
  const int shift = 8 * (n - 1);
  if (last <= 0) return -1;
  std::int64_t from = 0;
  if (FPacked) {
    const std::uint8_t* judged = b;
    if (const std::uint8_t* hit = FPacked->Find(b, b + last, b + avail, judged, text)) return hit - b;
    from = judged - b;
    if (from >= last) return -1;
  }
  // Locals, not members, in the loop: the compiler cannot keep a member in
  // a register across the call to Verify.
  const std::uint8_t* folded = FFolded.data();
  const std::uint64_t* bits = FBits.data();
  const std::uint32_t keyMask = FKeyMask;
  std::uint32_t key = 0;
  for (int k = 0; k + 1 < n; ++k) key |= std::uint32_t(folded[b[from + k]]) << (8 * (k + 1));
  for (std::int64_t i = from; i < last; ++i) {
    key = (key >> 8) | (std::uint32_t(folded[b[i + n - 1]]) << shift);
    const std::uint32_t h = HashOf(key & keyMask);
    if (bits[h >> 6] >> (h & 63) & 1) {
      if (const std::int64_t k = Verify(b + i, avail - i, h); k >= 0) {
        text = std::size_t(k);
        return i;
      }
    }
  }
  return -1;
}

std::int64_t TStartTextScan::DoubtfulByte(std::int64_t p, const std::uint8_t* b, std::int64_t n) {
  // Each search goes on where the last one found something: what was
  // looked at stays known.
  if (!(p >= FDoubtFrom && (FDoubtAt < 0 ? p + n <= FDoubtTo : p <= FDoubtAt))) {
    const std::int64_t x = FirstOverlongLead(b, n);
    FDoubtFrom = p;
    FDoubtTo = p + n;
    FDoubtAt = x < 0 ? -1 : p + x;
  }
  return FDoubtAt >= 0 && FDoubtAt < p + n ? FDoubtAt - p : -1;
}

TStartTextScan::TResult TStartTextScan::Next(std::int64_t from, std::int64_t endLimit, std::int64_t& start,
                                             std::int64_t& end) {
  const std::int64_t stop = std::min(endLimit, from + kChunk);
  std::int64_t p = from;
  while (p < stop) {
    if (p + std::int64_t(FMinLength) > endLimit) return TResult::None;
    const TVXByteSpan s = FData->GetByteSpan(p, endLimit);
    start = p;
    end = endLimit;
    if (s.Size <= 0 || !s.Data || s.Position != p) return TResult::Unsure;
    const std::int64_t n = std::min(s.Size, endLimit - p);
    // Places whose bytes all lie in the span are searched there; those
    // near its end in a copy that runs on into the next span.
    const std::uint8_t* b = s.Data;
    std::int64_t count = std::min(n, stop - p), avail = n;
    if (p + n < endLimit) {
      if (n > FReach) {
        count = std::min(count, n - FReach);
      } else {
        if (!CopyStoredBytes(*FData, p, std::min(endLimit, p + n + FReach), FTail)) return TResult::Unsure;
        b = FTail.data();
        avail = std::int64_t(FTail.size());
      }
    }
    // Places that cannot reach a doubtful byte are judged; the rest are tried.
    std::int64_t doubtful = -1;
    if (FUtf8) {
      const std::int64_t x = DoubtfulByte(p, b, std::min(avail, count + FReach));
      if (x >= 0 && x - FReach + 1 < count) {
        doubtful = x;
        count = std::max<std::int64_t>(0, x - FReach + 1);
      }
    }
    std::size_t text = 0;
    const std::int64_t hit = Scan(b, count, avail, text);
    if (hit >= 0) {
      start = end = p + hit;
      FFoundLength = FFoundIsWhole ? std::int64_t(FTexts[text].Bytes.size()) : WholeLength(b + hit, avail - hit);
      return TResult::Found;
    }
    if (doubtful >= 0) {
      start = p + count;
      end = p + doubtful;
      return TResult::Unsure;
    }
    p += count;
  }
  if (p >= endLimit) return TResult::None;
  start = end = p;
  return TResult::Passed;
}

}  // namespace scandroft

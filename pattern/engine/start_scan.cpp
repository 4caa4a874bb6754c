// Byte fast paths of the matcher's start scans.
//
// Why skipping bytes gives the character scan's result:
//   - single-byte code pages (and plain bytes): every byte is one character,
//     the one its table gives, so a byte the test rejects is a character
//     the test rejects, whatever the code page maps it to;
//   - UTF-8: a byte below 0x80 at a character start is that character on
//     its own; every other byte stops the skip, so multi-byte, malformed
//     and over-long sequences are left to the character scan.
// Other formats (UTF-16, UTF-32, double-byte code pages) are not skipped.
#include "pattern/engine/start_scan.h"

#include <algorithm>
#include <array>

#include "foundations/editdata/find_text_paths.h"
#include "foundations/unicode/char_decoding.h"
#include "foundations/unicode/unicode_astral.h"
#include "foundations/unicode/unicode_tables.h"
#include "pattern/engine/pattern_char.h"
#include "pattern/engine/pattern_graph.h"
#include "pattern/engine/unicode_access.h"

namespace scandroft {

namespace {

// The caller polls for an abort between two calls of Skip.
constexpr std::int64_t kChunk = 1 << 20;
// Small, so that the tests' short data crosses windows too.
constexpr std::int64_t kFirstWindow = 256;

}  // namespace

bool SingleCharAccepts(const TPatternToken& t, WideChar c) {
  using pattern_detail::CategoryOf;
  using pattern_detail::LowerOf;
  if (t.FAnyChar) return true;
  if (t.FCharClass) return t.FCharClass->Contains(c) != t.FNegated;
  if (t.FCategories) return (((t.FCategories >> CategoryOf(c)) & 1u) != 0) != t.FNegated;
  if (t.FChar) return ((t.FCaseInsensitive ? LowerOf(c) : c) == t.FChar) != t.FNegated;
  return false;
}

bool CodePointAccepts(const TPatternToken& t, char32_t c) {
  if (c <= 0xFFFF) return SingleCharAccepts(t, static_cast<WideChar>(c));
  if (t.FCharClass) return t.FCharClass->ContainsCodePoint(c) != t.FNegated;
  if (t.FCategories) return (((t.FCategories >> UnicodeCategoryOf(c)) & 1u) != 0) != t.FNegated;
  if (t.FChar) return t.FNegated;
  return SingleCharAccepts(t, static_cast<WideChar>(0xD800 + ((c - 0x10000) >> 10)));
}

bool LoneByteChars(TVXDataFormat format, std::array<std::uint32_t, 256>& chars) {
  const TVXCharDecoder dec = CharDecoderFor(format);
  switch (dec.Kind) {
    case TVXDecodeKind::Latin1:
      for (int b = 0; b < 256; ++b) chars[b] = static_cast<std::uint32_t>(b);
      return true;
    case TVXDecodeKind::Table8:
      for (int b = 0; b < 256; ++b) chars[b] = dec.Table[b];
      return true;
    case TVXDecodeKind::UTF8:
      for (int b = 0; b < 256; ++b) chars[b] = b < 0x80 ? static_cast<std::uint32_t>(b) : kNoChar;
      return true;
    default:
      return false;
  }
}

bool WholeByteChars(TVXDataFormat format, std::array<std::uint32_t, 256>& chars, std::array<bool, 256>& whole) {
  const bool usable = LoneByteChars(format, chars);
  for (int b = 0; b < 256; ++b) {
    std::uint32_t& c = chars[b];
    if (!usable || (c >= 0xD800 && c <= 0xDFFF)) c = kNoChar;
    whole[b] = c < kNoChar;
  }
  return usable;
}

bool TByteSkipTable::DecodeBytes() { return LoneByteChars(FFormat, FChars); }

void TByteSkipTable::PreparePairs(const std::vector<TStartPair>* pairs) {
  FHasPairs = pairs && !pairs->empty();
  FPairs.reset();
  if (!FHasPairs) return;
  std::vector<int> first, second;
  for (const TStartPair& pair : *pairs) {
    first.clear();
    second.clear();
    for (int b = 0; b < 256; ++b) {
      if (FChars[b] > 0xFFFF) continue;
      if (pair.First->Contains(WideChar(FChars[b]))) first.push_back(b);
      if (pair.Second->Contains(WideChar(FChars[b]))) second.push_back(b);
    }
    for (int a : first)
      for (int b : second) FPairs.set((a << 8) | b);
  }
}

void TByteSkipTable::PrepareTriples(const std::vector<WideString>* triples) {
  FHasTriples = triples && !triples->empty();
  FTriples.reset();
  if (!FHasTriples) return;
  // The bytes of each character, by character. A character without a byte
  // of its own never stands in three whole-character bytes, so its triples
  // need no bits.
  std::vector<std::pair<std::uint32_t, std::uint8_t>> byChar;
  for (int b = 0; b < 256; ++b) byChar.emplace_back(FChars[b], std::uint8_t(b));
  std::sort(byChar.begin(), byChar.end());
  auto bytesOf = [&](WideChar c) {
    return std::equal_range(byChar.begin(), byChar.end(), std::pair<std::uint32_t, std::uint8_t>(c, 0),
                            [](const auto& x, const auto& y) { return x.first < y.first; });
  };
  for (const WideString& t : *triples) {
    const auto [A0, A1] = bytesOf(t[0]);
    const auto [B0, B1] = bytesOf(t[1]);
    const auto [C0, C1] = bytesOf(t[2]);
    for (auto a = A0; a != A1; ++a)
      for (auto b = B0; b != B1; ++b)
        for (auto c = C0; c != C1; ++c) FTriples.set(TripleHash(a->second, b->second, c->second));
  }
}

bool StartPairFits(const std::vector<TStartPair>& pairs, WideChar first, WideChar second) {
  for (const TStartPair& pair : pairs)
    if (pair.First->Contains(first) && pair.Second->Contains(second)) return true;
  return false;
}

bool TByteSkipTable::Skip(TVXEditorData& data, TVXDataCursor& pos, std::int64_t bound, bool* accepted,
                          std::int64_t* run) const {
  if (accepted) *accepted = false;
  if (!FUsable) return false;
  std::int64_t p = pos.Position;
  const std::int64_t stop = std::min(bound, p + kChunk);
  while (p < stop) {
    const TVXByteSpan s = data.GetByteSpan(p, stop);
    if (s.Size <= 0 || !s.Data || s.Position != p) break;
    const std::uint8_t* b = s.Data;
    const std::int64_t n = std::min(s.Size, stop - p);
    std::int64_t i = 0;
    for (;;) {
      while (i + 4 <= n && FSkip[b[i]] && FSkip[b[i + 1]] && FSkip[b[i + 2]] && FSkip[b[i + 3]]) i += 4;
      while (i < n && FSkip[b[i]]) ++i;
      // A candidate whose next byte is a whole character that cannot follow
      // it; a next byte beyond this span is left to the character scan.
      if (i + 1 >= n || FChars[b[i]] > 0xFFFF || FChars[b[i + 1]] > 0xFFFF) break;
      const bool excluded = (FHasPairs && !PairFits(b[i], b[i + 1])) ||
                            (FHasTriples && i + 2 < n && TripleExcluded(b + i));
      if (!excluded) break;
      ++i;
    }
    p += i;
    if (i < n) {
      // A surrogate half would pair with the character after it.
      if (accepted) *accepted = FTaken[b[i]];
      if (run && FTaken[b[i]]) {
        std::int64_t j = i + 1;
        while (j < n && FTaken[b[j]]) ++j;
        *run = j - i;
      }
      break;
    }
  }
  if (p == pos.Position) return false;
  pos.Position = p;
  data.ResyncCursor(pos);
  return true;
}

bool TByteSkipTable::SkipShortRuns(TVXEditorData& data, TVXDataCursor& pos, std::int64_t bound,
                                   std::int32_t min) const {
  if (!FUsable) return false;
  std::int64_t p = pos.Position;
  const std::int64_t stop = std::min(bound, p + kChunk);
  // Only within one span: a run that reaches its end is left to the
  // character scan.
  const TVXByteSpan s = data.GetByteSpan(p, stop);
  if (s.Size <= 0 || !s.Data || s.Position != p) return false;
  const std::uint8_t* b = s.Data;
  const std::int64_t n = std::min(s.Size, stop - p);
  std::int64_t i = 0;
  while (i < n) {
    std::int64_t j = i;
    while (j < n && j - i < min && !FSkip[b[j]] && FChars[b[j]] <= 0xFFFF) ++j;
    if (j - i >= min || j >= n || !FSkip[b[j]]) break;
    for (++j; j < n && FSkip[b[j]];) ++j;
    if (j >= n) break;
    i = j;
  }
  if (i == 0) return false;
  pos.Position = p + i;
  data.ResyncCursor(pos);
  return true;
}

std::int64_t TByteSkipTable::CountTaken(TVXEditorData& data, TVXDataCursor& pos, std::int64_t bound,
                                        std::int64_t most, std::int64_t& last) const {
  if (!FUsable) return 0;
  std::int64_t p = pos.Position, count = 0;
  const std::int64_t stop = std::min(bound, p + kChunk);
  while (p < stop && count < most) {
    const TVXByteSpan s = data.GetByteSpan(p, stop);
    if (s.Size <= 0 || !s.Data || s.Position != p) break;
    const std::uint8_t* b = s.Data;
    const std::int64_t n = std::min(s.Size, stop - p);
    std::int64_t i = 0;
    for (; i < n; ++i) {
      if (FSkip[b[i]]) continue;
      if (!FTaken[b[i]] || count >= most) break;
      ++count;
      last = p + i;
    }
    p += i;
    if (i < n) break;
  }
  if (p != pos.Position) {
    pos.Position = p;
    data.ResyncCursor(pos);
  }
  return count;
}

bool FindTextStart(findtext::TBytesFinder& finder, TVXEditorData& data, const WideString& text, bool ignoreCase,
                   TVXDataCursor& pos, std::int64_t endLimit, bool& found) {
  // The byte search obeys the data's abort flag, which the character scan
  // does not; a flag left set must not turn into "not found".
  if (text.empty() || data.AbortRequested.load(std::memory_order_relaxed)) return false;
  switch (CharDecoderFor(data.Format).Kind) {
    case TVXDecodeKind::Latin1:
    case TVXDecodeKind::Table8:
    case TVXDecodeKind::UTF8: break;
    default: return false;
  }
  // The byte search looks over a whole span before it compares, so it runs
  // over growing windows: the next match is usually near.  Every match
  // found here is text.size() bytes long, so the first one inside a window
  // is the first one of all; the next window overlaps the last by a text.
  // Every window holds the text with room to spare, so a long text is
  // looked for at the first position too and each window moves on.
  const std::int64_t overlap = static_cast<std::int64_t>(text.size()) - 1;
  std::int64_t from = pos.Position, window = kFirstWindow + overlap;
  for (;;) {
    TVXDataCursor c(from), end(std::min(endLimit, from + window));
    data.AlignPosition(c, false);
    data.LocateCursor(c);
    if (end.Position < endLimit) data.AlignPosition(end, true);
    if (end.Position > endLimit || c.Position < pos.Position - overlap - 4) return false;
    std::int64_t at = -1;
    if (c.Position >= end.Position || !finder.Find(data, text, c, end.Position, ignoreCase, at))
      return false;
    if (at >= 0 && at < pos.Position) return false;  // only before the start: let the characters decide
    if (at >= 0 || end.Position >= endLimit) {
      found = at >= 0;
      if (found) {
        pos.Position = at;
        data.ResyncCursor(pos);
      }
      return true;
    }
    from = std::max(from, end.Position - overlap);
    window = std::min<std::int64_t>(window * 8, kChunk + overlap);
  }
}

bool ByteFindable(WideChar c, bool ignoreCase) {
  static const std::array<bool, 128> kFoldTargets = [] {
    std::array<bool, 128> t{};
    for (unsigned d = 0x80; d < 0x10000; ++d)
      if (UnicodeLowerTable[d] < 0x80) t[UnicodeLowerTable[d]] = true;
    return t;
  }();
  return c < 0x80 && !(ignoreCase && kFoldTargets[c]);
}

bool CopyStoredBytes(TVXEditorData& data, std::int64_t from, std::int64_t to, std::vector<std::uint8_t>& out) {
  out.clear();
  for (std::int64_t p = from; p < to;) {
    const TVXByteSpan s = data.GetByteSpan(p, to);
    if (s.Size <= 0 || !s.Data || s.Position != p) return false;
    const std::int64_t n = std::min(s.Size, to - p);
    out.insert(out.end(), s.Data, s.Data + n);
    p += n;
  }
  return true;
}

}  // namespace scandroft

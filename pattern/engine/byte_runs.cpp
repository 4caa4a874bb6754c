/*
 * Decides from stored bytes whether pattern tokens match, using a 256-entry table per token that
 * is filled on first use. Reset has to run before a search, because the tables hold only for one
 * pattern serial and format. Take repeats one token across as many spans as needed, while
 * TakeChain steps through successive tokens within one span. Both move pos past accepted bytes
 * only.
 */
#include "pattern/engine/byte_runs.h"

#include <algorithm>

#include "foundations/unicode/char_decoding.h"
#include "pattern/engine/pattern_graph.h"
#include "pattern/engine/start_scan.h"

namespace scandroft {

void TByteRuns::Reset(std::uint64_t serial, TVXDataFormat format) {
  if (FKnown && serial == FSerial && format == FFormat) return;
  FKnown = true;
  FSerial = serial;
  FFormat = format;
  // The cache slots point into the map's nodes, so both are emptied together.
  FEntries.clear();
  FCache.fill({});
  FUsable = WholeByteChars(format, FChars, FWhole);
}

namespace {

bool Single(const TPatternToken& t) {
  return t.FSingleChar && t.FMin == 1 && t.FMax == 1 && t.FText.empty() && !t.FBackward && !t.FCombiningSequence &&
         !t.FPlaceholder && !t.FBackrefGroup && !t.FSubPattern && !t.FZeroWidth && !t.FAnchor && !t.FFail &&
         !t.FEmpty && !t.FConditionGroup;
}

// After t matched, its next token may follow without the attempt's steps:
// nothing happens on leaving t or on entering the next.
bool Joins(const TPatternToken& t) {
  const TPatternToken* n = t.FNext;
  return Single(t) && !t.FCaptureGroup && !t.FOnMatch && n && Single(*n) && !n->FAlternative && !n->FBranchChars &&
         !n->FIsCondition && !n->FOnEnter;
}

}  // namespace

const TByteRuns::TEntry& TByteRuns::MakeEntry(const TPatternToken& t) {
  // The top six bits of the 64-bit product give a slot from 0 to 63. EntryOf must compute the same
  // slot, or its lookups miss.
  TCached& slot = FCache[(reinterpret_cast<std::uintptr_t>(&t) * 0x9E3779B97F4A7C15ull) >> 58];
  // The map's nodes stay where they are, so cached pointers stay good.
  auto [it, fresh] = FEntries.try_emplace(&t);
  if (fresh) {
    // Bytes that are not whole characters are stored as refused, so the loops test one table and
    // consult FWhole only once they stop.
    for (int b = 0; b < 256; ++b) it->second.Accept[b] = FWhole[b] && CodePointAccepts(t, FChars[b]);
    it->second.Single = Single(t);
    it->second.Joins = Joins(t);
  }
  slot = {&t, &it->second};
  return it->second;
}

TByteRuns::TStop TByteRuns::Take(TVXEditorData& data, const TPatternToken& t, std::int64_t& pos,
                                 std::int64_t endLimit, std::int32_t& count, std::int32_t max) {
  const TTable& accept = TableOf(t);
  while (count < max && pos < endLimit) {
    const TVXByteSpan s = data.GetByteSpan(pos, endLimit);
    if (s.Size <= 0 || !s.Data || s.Position != pos) return TStop::NoBytes;
    // With max 5 and count 3, at most 2 bytes are examined, however long the span is.
    const std::int64_t n = std::min({s.Size, endLimit - pos, std::int64_t(max - count)});
    const std::uint8_t* b = s.Data;
    std::int64_t i = 0;
    while (i < n && accept[b[i]]) ++i;
    pos += i;
    count += std::int32_t(i);
    if (i < n) return FWhole[b[i]] ? TStop::Rejected : TStop::Unsure;
  }
  return TStop::Rejected;
}

TByteRuns::TChain TByteRuns::TakeChain(TVXEditorData& data, const TPatternToken*& t, std::int64_t& pos,
                                       std::int64_t endLimit, const TPatternToken*& last) {
  last = nullptr;
  // A token the tables cannot judge (one read backward, in a lookbehind)
  // is read as a character, at the limit too.
  const TEntry* e = &EntryOf(*t);
  if (!e->Single) return TChain::NoBytes;
  if (pos >= endLimit) return TChain::Rejected;
  const TVXByteSpan s = data.GetByteSpan(pos, endLimit);
  if (s.Size <= 0 || !s.Data || s.Position != pos) return TChain::NoBytes;
  const std::uint8_t* b = s.Data;
  const std::int64_t n = std::min(s.Size, endLimit - pos);
  for (std::int64_t i = 0;;) {
    const std::uint8_t c = b[i];
    if (!e->Accept[c]) return FWhole[c] ? TChain::Rejected : TChain::Unsure;
    ++pos;
    ++i;
    // Stopping here leaves t on the token that took this byte, and keeps b[i] inside the span.
    if (i >= n || !e->Joins) return TChain::Taken;
    // Joining tokens a, b, c over the bytes "abx" end as Rejected, with pos advanced by 2, last at
    // b and t at c.
    last = t;
    t = t->FNext;
    e = &EntryOf(*t);
  }
}

}  // namespace scandroft

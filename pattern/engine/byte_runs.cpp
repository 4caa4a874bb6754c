#include "pattern/engine/byte_runs.h"

#include <algorithm>

#include "foundations/unicode/char_decoding.h"
#include "pattern/engine/pattern_graph.h"
#include "pattern/engine/start_scan.h"

namespace scandroft {

namespace {

constexpr std::uint32_t kNoChar = 0x10000;

}  // namespace

void TByteRuns::Reset(std::uint64_t serial, TVXDataFormat format) {
  if (FKnown && serial == FSerial && format == FFormat) return;
  FKnown = true;
  FSerial = serial;
  FFormat = format;
  FTables.clear();
  FLastToken = nullptr;
  FLastTable = nullptr;
  const TVXCharDecoder dec = CharDecoderFor(format);
  FUsable = true;
  for (int b = 0; b < 256; ++b) {
    std::uint32_t c = kNoChar;
    switch (dec.Kind) {
      case TVXDecodeKind::Latin1: c = std::uint32_t(b); break;
      case TVXDecodeKind::Table8: c = dec.Table[b]; break;
      case TVXDecodeKind::UTF8: c = b < 0x80 ? std::uint32_t(b) : kNoChar; break;
      default: FUsable = false;
    }
    // A surrogate half would pair with the character after it.
    if (c >= 0xD800 && c <= 0xDFFF) c = kNoChar;
    FChars[b] = c;
    FWhole[b] = c < kNoChar;
  }
}

const TByteRuns::TTable& TByteRuns::TableOf(const TPatternToken& t) {
  if (&t == FLastToken) return *FLastTable;
  auto [it, fresh] = FTables.try_emplace(&t);
  if (fresh)
    for (int b = 0; b < 256; ++b) it->second[b] = FWhole[b] && CodePointAccepts(t, FChars[b]);
  FLastToken = &t;
  FLastTable = &it->second;
  return it->second;
}

TByteRuns::TStop TByteRuns::Take(TVXEditorData& data, const TPatternToken& t, std::int64_t& pos,
                                 std::int64_t endLimit, std::int32_t& count, std::int32_t max) {
  const TTable& accept = TableOf(t);
  while (count < max && pos < endLimit) {
    const TVXByteSpan s = data.GetByteSpan(pos, endLimit);
    if (s.Size <= 0 || !s.Data || s.Position != pos) return TStop::NoBytes;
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

}  // namespace scandroft

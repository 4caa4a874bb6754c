// Shared helpers of the engine tests: data of every available kind holding a
// text, and a compact text form of all matches of a pattern, in UTF-16
// code-unit indices so that results over different data kinds compare.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "foundations/editdata/editor_data.h"
#include "pattern/engine/matcher.h"
#include "tests/pattern/engine/pattern_builder.h"

namespace scandroft::test {

// Wide: UTF-16 string data; Utf8 and Utf16: read-only big buffers; Chain:
// UTF-8 block chain; Pieces: a UTF-8 block chain built one character at a
// time, so that matches cross the joins of its pieces.
enum class TDataKind { Wide, Utf8, Utf16, Chain, Pieces };

std::vector<TDataKind> AllDataKinds();
// The kinds that can be edited.
std::vector<TDataKind> EditableDataKinds();
const char* KindName(TDataKind kind);
std::unique_ptr<TVXEditorData> MakeData(TDataKind kind, WideStringView text);

// Byte position <-> code-unit index of a data object.
class TIndexMap {
 public:
  explicit TIndexMap(TVXEditorData& data);
  std::int64_t Index(std::int64_t position) const;
  TVXDataCursor Cursor(std::int64_t index) const;

 private:
  TVXEditorData& FData;
  std::vector<std::int64_t> FPositions;  // FPositions[i] = byte position of unit i
};

// "s-e" per match, comma-separated, each followed by "[g1|g2|...]" when the
// pattern has groups ("-" for a group that did not take part).
std::string Describe(TPatternMatcher& matcher, TVXEditorData& data, const TIndexMap& map);
// All matches through FindFirst and FindNext, with or without byte scans.
std::string AllMatches(TPattern* pattern, TVXEditorData& data, bool byteScan = true);
std::string AllMatches(WideStringView regex, WideStringView text, TDataKind kind = TDataKind::Wide,
                       const TBuildOptions& options = {});

std::string Utf8(WideStringView text);

}  // namespace scandroft::test

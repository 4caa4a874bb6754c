// A part compiled as a run would: a compile context prepared for one run
// and a matcher of the given kind, plus the worker's match loop.
#pragma once

#include <string>
#include <vector>

#include "engine/matching/compile_context.h"
#include "engine/matching/scandroft_matcher.h"
#include "foundations/editdata/editor_data.h"

namespace scandroft::test {

struct TCompiledPart {
  explicit TCompiledPart(TPartKind kind = pkMainPart, bool expandPlaceholders = true, bool lines = false)
      : Matcher(kind) {
    Context.BeginPrepare(expandPlaceholders, lines);
  }
  void Compile() {
    Matcher.Compile(Context);
    Matcher.FinishCompile();
  }
  TScandroftCompileContext Context;
  TScandroftMatcher Matcher;
};

// Every match as {start, end, item}, the way the worker asks for them:
// each pattern index in turn, each search from the last match end (one
// character on after an empty match).
struct TFound {
  std::int64_t Start, End;
  std::int32_t Item;
  bool operator==(const TFound&) const = default;
};

inline std::vector<TFound> AllMatches(TScandroftMatcher& m, TVXEditorData& data) {
  std::vector<TFound> out;
  for (std::int32_t p = 0; p < m.PatternCount; ++p) {
    TVXDataCursor pos(0), limit(data.Size);
    data.LocateCursor(pos);
    data.LocateCursor(limit);
    while (pos.Position <= data.Size && m.FindMatch(data, limit, p, pos, 0)) {
      out.push_back({m.MatchStart.Position, m.MatchEnd.Position, m.MatchedItem});
      pos = m.MatchEnd;
      if (m.MatchEnd.Position == m.MatchStart.Position) {
        if (pos.Position >= data.Size) break;
        data.ReadNext(pos);
      }
    }
  }
  return out;
}

}  // namespace scandroft::test

// Shared pieces of the literal searches (find_text.cpp, find_text_bytes.cpp);
// other folders use find_text_paths.h.
#pragma once

#include <span>
#include <vector>

#include "foundations/editdata/editor_data.h"
#include "foundations/editdata/find_text_paths.h"

namespace scandroft::findtext {

// Knuth-Morris-Pratt over UTF-16 code units with Knuth's strengthened
// failure table; `reversed` builds it for a backward scan.
struct TKmp {
  TKmp(WideStringView text, bool reversed);
  // The state after character c in state j (0 <= j < length).
  int Step(int j, WideChar c) const {
    while (j >= 0 && Pattern[static_cast<std::size_t>(j)] != c) j = Next[static_cast<std::size_t>(j)];
    return j + 1;
  }
  WideString Pattern;
  std::vector<int> Next;
};

bool MatchText(TVXEditorData& d, WideStringView text, TVXDataCursor& cursor, std::int64_t limit,
               bool ignoreCase);
// FindTextFrom and its ignore-case twin.
bool FindFrom(TVXEditorData& d, WideStringView text, std::int64_t& foundAt, std::int64_t start,
              std::int64_t limit, std::int64_t& cursorEnd, bool ignoreCase);
// Clears the abort flag, then the byte path where it applies, else the
// character path.
std::int64_t Find(TVXEditorData& d, WideStringView text, TVXDataCursor& cursor,
                  std::int64_t limit, bool ignoreCase);
std::int32_t FindAny(TVXEditorData& d, std::span<const WideString> texts, TVXDataCursor& cursor,
                     std::int64_t limit, std::int64_t& matchPos, bool ignoreCase);

}  // namespace scandroft::findtext

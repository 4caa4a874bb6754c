// Shared pieces of the literal searches (find_text.cpp, find_text_bytes.cpp).
#pragma once

#include <span>
#include <vector>

#include "foundations/editdata/editor_data.h"

namespace scandroft::findtext {

// Knuth-Morris-Pratt over UTF-16 code units with Knuth's strengthened
// failure table; `reversed` builds it for a backward scan.
struct TKmp {
  TKmp(WideStringView text, bool reversed);
  // The state after character c in state j (0 <= j < length).
  int Step(int j, WideChar c) const {
    while (j >= 0 && pattern[static_cast<std::size_t>(j)] != c) j = next[static_cast<std::size_t>(j)];
    return j + 1;
  }
  WideString pattern;
  std::vector<int> next;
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
// The reference algorithm: one ReadNext / ReadPrevious per character.
std::int64_t FindByCharacters(TVXEditorData& d, WideStringView text, TVXDataCursor& cursor,
                              std::int64_t limit, bool ignoreCase);
// The search over stored bytes. Returns false, without moving the cursor,
// when it does not apply (then the character path runs); otherwise `found`
// and the cursor are as the character path would leave them.
bool FindInBytes(TVXEditorData& d, WideStringView text, TVXDataCursor& cursor, std::int64_t limit,
                 bool ignoreCase, std::int64_t& found);
std::int32_t FindAny(TVXEditorData& d, std::span<const WideString> texts, TVXDataCursor& cursor,
                     std::int64_t limit, std::int64_t& matchPos, bool ignoreCase);

}  // namespace scandroft::findtext

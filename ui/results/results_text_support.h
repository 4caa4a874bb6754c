// Small helpers the results text writers share (internal to ui/results).
#pragma once

#include <cstdint>
#include <string>
#include <utility>

#include "model/types/enums.h"
#include "platform/format.h"
#include "platform/strings.h"

namespace scandroft {

class TVXEditorData;

// A message of the string table with its arguments, as UTF-16.
template <class... Args>
WideString Msg(std::string_view fmt, const Args&... args) {
  return Utf8ToWide(Format(fmt, args...));
}

// Where the totals options put the totals lines, and whether unique texts
// carry their count.
inline bool Before(TResultsTotalsOption totals) {
  return totals == rtoBefore || totals == rtoBeforeGroup;
}
inline bool After(TResultsTotalsOption totals) {
  return totals == rtoAfter || totals == rtoAfterGroup;
}
inline bool CountColumn(TResultsTotalsOption totals) { return totals >= rtoGroup; }

inline WideString Blanks(std::size_t count) { return WideString(count, u' '); }

// The stored bytes of data's range, or the low byte of each character of
// text when there is no data.
AnsiString RangeBytes(TVXEditorData* data, std::int64_t start, std::int64_t stop,
                      const WideString& text);
// The low byte of each character (binary replacements hold bytes).
AnsiString LowBytes(const WideString& text);

}  // namespace scandroft

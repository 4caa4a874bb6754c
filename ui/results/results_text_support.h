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

// The decimal digits of number, written into the end of buffer.
inline WideStringView Digits(std::int32_t number, WideChar (&buffer)[12]) {
  std::int64_t rest = number;
  const bool negative = rest < 0;
  if (negative) rest = -rest;
  std::size_t at = 12;
  do {
    buffer[--at] = static_cast<WideChar>(u'0' + rest % 10);
    rest /= 10;
  } while (rest > 0);
  if (negative) buffer[--at] = u'-';
  return WideStringView(buffer + at, 12 - at);
}

// The stored bytes of data's range, or the low byte of each character of
// text when there is no data.
AnsiString RangeBytes(TVXEditorData* data, std::int64_t start, std::int64_t stop,
                      const WideString& text);
// The low byte of each character (binary replacements hold bytes).
AnsiString LowBytes(const WideString& text);

}  // namespace scandroft

/*
 * Stateless helpers for a run in progress: the caller keeps the pacer and the text and passes them
 * in.
 */
#include "app/panes/results_progress.h"

#include <algorithm>

#include "foundations/editdata/editor_data.h"

namespace scandroft {

int ProgressPercent(std::int64_t bytesDone, std::int64_t total) {
  if (bytesDone <= 0) return 0;
  // A total of 0 counts as 1, which keeps the division below defined; the first byte done then
  // gives 100.
  const std::int64_t whole = std::max<std::int64_t>(total, 1);
  if (bytesDone >= whole) return 100;
  // Below whole, so the product fits whenever whole does.
  return static_cast<int>(static_cast<__int128>(bytesDone) * 100 / whole);
}

TRedrawStep RedrawStep(bool newResults, bool stale, bool canAppend, const TRedrawPacer& pacer,
                       std::uint64_t now) {
  if (newResults) return rdsTakeResults;
  if (!stale && canAppend) return rdsAppend;
  return pacer.RebuildDue(now) ? rdsRebuild : rdsWait;
}

std::int32_t CharacterColumn(TVXEditorData& data, std::int64_t byteOffset) {
  const std::int64_t stop = std::min(byteOffset, data.Size);
  TVXDataCursor cursor(0);
  data.LocateCursor(cursor);
  std::int32_t column = 1;
  bool afterHigh = false;
  while (cursor.Position < stop) {
    const WideChar c = data.ReadNext(cursor);
    const bool low = c >= 0xDC00 && c <= 0xDFFF;
    // The high half of a pair was already counted, so the low half adds nothing; a low half
    // without one still counts.
    if (!(low && afterHigh)) ++column;
    afterHigh = c >= 0xD800 && c <= 0xDBFF;
  }
  return column;
}

}  // namespace scandroft

/*
 * Edits and searches the record table in place. Splice and Shift change the records, while the two
 * binary searches rely on Start never decreasing and leave out the last record.
 */
#include "editor_model/line_table.h"

#include <algorithm>

namespace scandroft {

void TVXLineTable::Splice(std::int32_t first, std::int32_t end, const TVXLineRec* records,
                          std::int32_t count) {
  auto from = FRecs.begin() + first;
  auto to = FRecs.begin() + end;
  // The overlap is overwritten first, so the tail moves at most once: replacing 2 records by 5
  // copies 2 and inserts 3, replacing 5 by 2 copies 2 and erases 3.
  std::int32_t common = std::min(end - first, count);
  std::copy(records, records + common, from);
  if (count > common)
    FRecs.insert(to, records + common, records + count);
  else
    FRecs.erase(from + common, to);
}

void TVXLineTable::Shift(std::int32_t first, std::int64_t delta) {
  if (delta == 0) return;
  for (auto it = FRecs.begin() + first; it != FRecs.end(); ++it) it->Start += delta;
}

std::int32_t TVXLineTable::Find(std::int64_t offset) const {
  if (FRecs.size() < 3) return 0;
  auto last = FRecs.end() - 1;  // the sentinel is never a line
  auto it = std::upper_bound(FRecs.begin(), last, offset,
                             [](std::int64_t value, const TVXLineRec& rec) {
                               return value < rec.Start;
                             });
  return it == FRecs.begin() ? 0 : static_cast<std::int32_t>(it - FRecs.begin()) - 1;
}

std::int32_t TVXLineTable::FindEndingAt(std::int64_t offset) const {
  if (FRecs.size() < 3) return 0;
  auto last = FRecs.end() - 1;
  auto it = std::lower_bound(FRecs.begin(), last, offset,
                             [](const TVXLineRec& rec, std::int64_t value) {
                               return rec.Start < value;
                             });
  return it == FRecs.begin() ? 0 : static_cast<std::int32_t>(it - FRecs.begin()) - 1;
}

}  // namespace scandroft

#include "editor_model/text/line_table.h"

#include <algorithm>
#include <vector>

namespace scandroft {

void TVXLineTable::Append(const TVXLineTable& other, std::int32_t first, std::int32_t end) {
  constexpr std::int32_t kChunk = 256;
  TVXLineRec chunk[kChunk];
  while (first < end) {
    const std::int32_t n = std::min(kChunk, end - first);
    for (std::int32_t i = 0; i < n; ++i) chunk[i] = other[first + i];
    FRecs.append(chunk, n);
    first += n;
  }
}

template <typename TSource>
void TVXLineTable::SpliceFrom(std::int32_t first, std::int32_t end, const TSource& records,
                              std::int32_t count) {
  const std::int32_t common = std::min(end - first, count);
  for (std::int32_t i = 0; i < common; ++i) FRecs[first + i] = records[i];
  if (count > common) {
    // Opens the gap once, then fills it.
    std::vector<TVXLineRec> rest(static_cast<std::size_t>(count - common));
    for (std::size_t i = 0; i < rest.size(); ++i) rest[i] = records[common + std::int32_t(i)];
    FRecs.insert(end, rest.data(), count - common);
  } else {
    FRecs.erase(first + common, end);
  }
}

void TVXLineTable::Splice(std::int32_t first, std::int32_t end, const TVXLineRec* records,
                          std::int32_t count) {
  SpliceFrom(first, end, records, count);
}

void TVXLineTable::Splice(std::int32_t first, std::int32_t end, const TVXLineTable& records) {
  SpliceFrom(first, end, records, records.Count());
}

void TVXLineTable::Shift(std::int32_t first, std::int64_t delta) {
  if (delta == 0) return;
  const std::int32_t count = Count();
  for (std::int32_t i = first; i < count; ++i) FRecs[i].Start += delta;
}

std::int32_t TVXLineTable::Find(std::int64_t offset) const {
  const std::int32_t count = Count();
  if (count < 3) return 0;
  // The first record of [0, count - 1) starting beyond offset; the sentinel
  // is never a line.
  std::int32_t low = 0, high = count - 1;
  while (low < high) {
    const std::int32_t mid = low + (high - low) / 2;
    if (offset < FRecs[mid].Start) high = mid;
    else low = mid + 1;
  }
  return low == 0 ? 0 : low - 1;
}

std::int32_t TVXLineTable::FindEndingAt(std::int64_t offset) const {
  const std::int32_t count = Count();
  if (count < 3) return 0;
  // The first record of [0, count - 1) starting at or beyond offset.
  std::int32_t low = 0, high = count - 1;
  while (low < high) {
    const std::int32_t mid = low + (high - low) / 2;
    if (FRecs[mid].Start < offset) low = mid + 1;
    else high = mid;
  }
  return low == 0 ? 0 : low - 1;
}

}  // namespace scandroft

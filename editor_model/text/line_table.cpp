/*
 * Builds, edits and searches a table of line records, each held as one integer with the start
 * above the break kind. Appending and splicing pack the records and hand them to the underlying
 * array, which publishes a new count after writing the elements. The two searches halve over the
 * starts, so they need them in ascending order with the closing sentinel in place.
 */
#include "editor_model/text/line_table.h"

#include <algorithm>
#include <type_traits>
#include <vector>

namespace scandroft {

void TVXLineTable::Append(const TVXLineRec* records, std::int32_t count) {
  // Packing everything first lets a single append publish the count once, so a concurrent reader
  // sees none of the new records or all of them.
  std::vector<std::int64_t> packed(static_cast<std::size_t>(count));
  for (std::int32_t i = 0; i < count; ++i) packed[i] = Pack(records[i].Start, records[i].BreakBefore);
  FRecs.append(packed.data(), count);
}

void TVXLineTable::AppendSoft(const std::int64_t* starts, std::int32_t count) {
  constexpr std::int32_t kChunk = 256;
  std::int64_t chunk[kChunk];
  for (std::int32_t first = 0; first < count; first += kChunk) {
    const std::int32_t n = std::min(kChunk, count - first);
    for (std::int32_t i = 0; i < n; ++i) chunk[i] = Pack(starts[first + i], lbkNone);
    FRecs.append(chunk, n);
  }
}

void TVXLineTable::Append(const TVXLineTable& other, std::int32_t first, std::int32_t end) {
  constexpr std::int32_t kChunk = 256;
  std::int64_t chunk[kChunk];
  while (first < end) {
    const std::int32_t n = std::min(kChunk, end - first);
    // Copied through the index operator because the other table's slots are split by segments and
    // a gap, and hold values less their block's addend.
    for (std::int32_t i = 0; i < n; ++i) chunk[i] = other.FRecs[first + i];
    FRecs.append(chunk, n);
    first += n;
  }
}

template <typename TSource>
void TVXLineTable::SpliceFrom(std::int32_t first, std::int32_t end, const TSource& records,
                              std::int32_t count) {
  auto packed = [&](std::int32_t i) -> std::int64_t {
    if constexpr (std::is_same_v<TSource, TVXLineTable>)
      return records.FRecs[i];
    else
      return Pack(records[i].Start, records[i].BreakBefore);
  };
  // Overwrite what overlaps, then insert or erase only the difference. Replacing [2, 5) by five
  // records sets 2 to 4 and inserts two at 5; by one record, it sets 2 and erases [3, 5). Equal
  // counts leave the gap where it was.
  const std::int32_t common = std::min(end - first, count);
  for (std::int32_t i = 0; i < common; ++i) FRecs.set(first + i, packed(i));
  if (count > common) {
    std::vector<std::int64_t> rest(static_cast<std::size_t>(count - common));
    for (std::size_t i = 0; i < rest.size(); ++i) rest[i] = packed(common + std::int32_t(i));
    FRecs.insert(first + common, rest.data(), count - common);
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

std::int32_t TVXLineTable::Find(std::int64_t offset) const {
  const std::int32_t count = Count();
  if (count < 3) return 0;
  // The first record of [0, count - 1) starting beyond offset; the sentinel
  // is never a line.
  std::int32_t low = 0, high = count - 1;
  while (low < high) {
    const std::int32_t mid = low + (high - low) / 2;
    if (offset < StartAt(mid)) high = mid;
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
    if (StartAt(mid) < offset) low = mid + 1;
    else high = mid;
  }
  return low == 0 ? 0 : low - 1;
}

}  // namespace scandroft

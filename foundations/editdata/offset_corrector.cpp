#include "foundations/editdata/offset_corrector.h"

#include <algorithm>

namespace scandroft {

namespace {

std::int64_t CorrectOne(const TOffsetCorrector::Record& r, std::int64_t o) {
  if (r.Delta >= 0) return o >= r.Position ? o + r.Delta : o;
  const std::int64_t removed = -r.Delta;
  if (o > r.Position + removed) return o - removed;
  if (o > r.Position) return r.Position;
  return o;
}

std::int64_t UncorrectOne(const TOffsetCorrector::Record& r, std::int64_t o) {
  if (r.Delta > 0) {
    if (o > r.Position + r.Delta) return o - r.Delta;
    if (o > r.Position) return r.Position;
    return o;
  }
  return o >= r.Position ? o - r.Delta : o;
}

// Whether next may follow last in one run: it lies after what last left
// behind, or both remove at one place (adjacent matches replaced by
// nothing). An insertion where a removal was would shift offsets the
// removal swallowed, which breaks the order the searches rely on.
bool Continues(const TOffsetCorrector::Record& last, const TOffsetCorrector::Record& next) {
  return next.Position > last.Position + std::max<std::int64_t>(last.Delta, 0) ||
         (next.Position == last.Position && last.Delta < 0 && next.Delta < 0);
}

// The last index of first .. end - 1 where holds is true; holds is true up
// to some index and false after it. first - 1 when it holds nowhere.
template <class Holds>
std::int32_t LastWhere(std::int32_t first, std::int32_t end, Holds holds) {
  while (first < end) {
    const std::int32_t mid = first + (end - first) / 2;
    if (holds(mid)) first = mid + 1;
    else end = mid;
  }
  return first - 1;
}

}  // namespace

void TOffsetCorrector::Clear() {
  FRecords.clear();
  FSums.resize(1);
  FRunStarts.clear();
}

void TOffsetCorrector::Push(Record r) {
  if (FRecords.size() == FRecords.capacity()) FRecords.reserve(FRecords.capacity() + kGrowth);
  if (FRecords.empty() || !Continues(FRecords.back(), r)) FRunStarts.push_back(Count());
  FRecords.push_back(r);
  FSums.push_back(FSums.back() + r.Delta);
}

void TOffsetCorrector::Add(std::int64_t position, std::int64_t delta) {
  if (!FRecords.empty() && FRecords.back().Position == position && FRecords.back().Delta == -delta) {
    FRecords.pop_back();
    FSums.pop_back();
    if (FRunStarts.back() == Count()) FRunStarts.pop_back();
    return;
  }
  Push({position, delta});
}

void TOffsetCorrector::AddReplacement(std::int64_t start, std::int64_t oldLength,
                                      std::int64_t newLength) {
  if (oldLength == newLength) return;
  Push({start + std::min(oldLength, newLength), newLength - oldLength});
}

// Within a run every record before the last one that reaches the offset
// shifts it whole, and none after it touches it.
std::int64_t TOffsetCorrector::CorrectRun(std::int32_t first, std::int32_t end,
                                          std::int64_t offset) const {
  const std::int64_t base = FSums[first];
  auto before = [&](std::int32_t i) {  // the record's place in the run's first text
    const std::int64_t at = FRecords[i].Position - (FSums[i] - base);
    return at < offset || (at == offset && FRecords[i].Delta > 0);
  };
  const std::int32_t last = LastWhere(first, end, before);
  if (last < first) return offset;
  return CorrectOne(FRecords[last], offset + FSums[last] - base);
}

std::int64_t TOffsetCorrector::UncorrectRun(std::int32_t first, std::int32_t end,
                                            std::int64_t offset) const {
  auto before = [&](std::int32_t i) {
    const Record& r = FRecords[i];
    return r.Position < offset || (r.Position == offset && r.Delta < 0);
  };
  const std::int32_t last = LastWhere(first, end, before);
  if (last < first) return offset;
  return UncorrectOne(FRecords[last], offset) - (FSums[last] - FSums[first]);
}

std::int64_t TOffsetCorrector::CorrectFrom(std::int32_t index, std::int64_t offset) const {
  const std::int32_t from = std::max(index, 0);
  auto run = std::upper_bound(FRunStarts.begin(), FRunStarts.end(), from);
  std::int32_t first = from;
  for (;;) {
    const std::int32_t end = run == FRunStarts.end() ? Count() : *run;
    if (first < end) offset = CorrectRun(first, end, offset);
    if (run == FRunStarts.end()) return offset;
    first = *run++;
  }
}

// The records first .. end - 1, last to first.
std::int64_t TOffsetCorrector::UncorrectRange(std::int32_t first, std::int32_t end,
                                              std::int64_t offset) const {
  if (first >= end) return offset;
  auto run = std::upper_bound(FRunStarts.begin(), FRunStarts.end(), end - 1);
  while (end > first) {
    const std::int32_t start = std::max(*--run, first);
    offset = UncorrectRun(start, end, offset);
    end = start;
  }
  return offset;
}

std::int64_t TOffsetCorrector::UncorrectDownTo(std::int32_t index, std::int64_t offset) const {
  return UncorrectRange(std::max(index, 0), Count(), offset);
}

std::int64_t TOffsetCorrector::UncorrectBefore(std::int32_t index, std::int64_t offset) const {
  return UncorrectRange(0, std::min(index, Count()), offset);
}

}  // namespace scandroft

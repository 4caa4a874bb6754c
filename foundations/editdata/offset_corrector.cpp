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

}  // namespace

void TOffsetCorrector::Add(std::int64_t position, std::int64_t delta) {
  if (!FRecords.empty() && FRecords.back().Position == position && FRecords.back().Delta == -delta) {
    FRecords.pop_back();
    return;
  }
  if (FRecords.size() == FRecords.capacity()) FRecords.reserve(FRecords.capacity() + kGrowth);
  FRecords.push_back({position, delta});
}

void TOffsetCorrector::AddReplacement(std::int64_t start, std::int64_t oldLength,
                                      std::int64_t newLength) {
  if (oldLength == newLength) return;
  if (FRecords.size() == FRecords.capacity()) FRecords.reserve(FRecords.capacity() + kGrowth);
  FRecords.push_back({start + std::min(oldLength, newLength), newLength - oldLength});
}

std::int64_t TOffsetCorrector::CorrectFrom(std::int32_t index, std::int64_t offset) const {
  for (std::size_t i = static_cast<std::size_t>(std::max(index, 0)); i < FRecords.size(); ++i)
    offset = CorrectOne(FRecords[i], offset);
  return offset;
}

std::int64_t TOffsetCorrector::UncorrectDownTo(std::int32_t index, std::int64_t offset) const {
  const std::int64_t low = std::max(index, 0);
  for (std::int64_t i = static_cast<std::int64_t>(FRecords.size()) - 1; i >= low; --i)
    offset = UncorrectOne(FRecords[static_cast<std::size_t>(i)], offset);
  return offset;
}

std::int64_t TOffsetCorrector::UncorrectBefore(std::int32_t index, std::int64_t offset) const {
  const std::int64_t top = std::min<std::int64_t>(index, static_cast<std::int64_t>(FRecords.size()));
  for (std::int64_t i = top - 1; i >= 0; --i)
    offset = UncorrectOne(FRecords[static_cast<std::size_t>(i)], offset);
  return offset;
}

}  // namespace scandroft

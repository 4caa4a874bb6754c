/*
 * Compares, copies and tests caret positions and byte spans through the interfaces of their base
 * classes. An argument of a base type first passes through AsHexCaretPos or AsHexSelectionRange,
 * which throw EInvalidCast for any other kind. A span keeps its ends in the order they were set,
 * and the containment tests sort them through GetOrderedOffsets before comparing.
 */
#include "editor_controls/hex/hex_positions.h"

#include <algorithm>

namespace scandroft {

std::unique_ptr<TCaretPos> THexCaretPos::Clone() const {
  return std::make_unique<THexCaretPos>(*this);
}

bool THexCaretPos::Equals(const TCaretPos& other) const {
  const THexCaretPos& pos = AsHexCaretPos(other);
  return Offset == pos.Offset && InHex == pos.InHex && SecondNibble == pos.SecondNibble;
}

const THexCaretPos& AsHexCaretPos(const TCaretPos& pos) {
  // The pointer form yields null on a mismatch, so callers get EInvalidCast and not std::bad_cast.
  const auto* hex = dynamic_cast<const THexCaretPos*>(&pos);
  if (!hex) throw EInvalidCast("Invalid class typecast");
  return *hex;
}

// The position objects are not copied, so the target keeps its own columns.
void THexSelectionRange::AssignRange(const THexSelectionRange& source) {
  StartOffset = source.StartOffset;
  EndOffset = source.EndOffset;
  Rectangular = false;
}

void THexSelectionRange::GetOrderedOffsets(std::int64_t& low, std::int64_t& high) const {
  low = std::min(StartOffset, EndOffset);
  high = std::max(StartOffset, EndOffset);
}

const TCaretPos& THexSelectionRange::GetStart() const {
  // The result refers to a member that the next call overwrites with the offset of that time.
  FStartPos.Offset = StartOffset;
  return FStartPos;
}

const TCaretPos& THexSelectionRange::GetEnd() const {
  FEndPos.Offset = EndOffset;
  return FEndPos;
}

std::unique_ptr<TSelectionRange> THexSelectionRange::Clone() const {
  return std::make_unique<THexSelectionRange>(*this);
}

// Both ends count: for 4 to 10, offset 10 is inside here but not in ContainsBefore, and
// ContainsAfter leaves out 4 as well.
bool THexSelectionRange::Contains(const TCaretPos& pos) const {
  if (IsEmpty()) return false;
  std::int64_t low = 0, high = 0, at = AsHexCaretPos(pos).Offset;
  GetOrderedOffsets(low, high);
  return low <= at && at <= high;
}

bool THexSelectionRange::ContainsBefore(const TCaretPos& pos) const {
  if (IsEmpty()) return false;
  std::int64_t low = 0, high = 0, at = AsHexCaretPos(pos).Offset;
  GetOrderedOffsets(low, high);
  return low <= at && at < high;
}

bool THexSelectionRange::ContainsAfter(const TCaretPos& pos) const {
  if (IsEmpty()) return false;
  std::int64_t low = 0, high = 0, at = AsHexCaretPos(pos).Offset;
  GetOrderedOffsets(low, high);
  return low < at && at < high;
}

bool THexSelectionRange::Equals(const TSelectionRange& other) const {
  const THexSelectionRange& range = AsHexSelectionRange(other);
  // Direction matters: 4 to 10 does not equal 10 to 4.
  return StartOffset == range.StartOffset && EndOffset == range.EndOffset;
}

bool THexSelectionRange::ContainsRange(const TSelectionRange& other) const {
  std::int64_t low = 0, high = 0, otherLow = 0, otherHigh = 0;
  GetOrderedOffsets(low, high);
  AsHexSelectionRange(other).GetOrderedOffsets(otherLow, otherHigh);
  return otherLow >= low && otherHigh <= high;
}

const THexSelectionRange& AsHexSelectionRange(const TSelectionRange& range) {
  const auto* hex = dynamic_cast<const THexSelectionRange*>(&range);
  if (!hex) throw EInvalidCast("Invalid class typecast");
  return *hex;
}

}  // namespace scandroft

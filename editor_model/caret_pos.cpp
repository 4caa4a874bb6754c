/*
 * Implements positions and selection ranges over text, both reached through abstract bases. The
 * tests that take another position or range first narrow it to the text form, so mixing model
 * kinds ends in EInvalidCast. A stream range is judged by its ends' offsets and a rectangular one
 * mostly by columns and lines, which must be up to date by then. Start and End may come in either
 * order, so the containment tests sort them before comparing.
 */
#include "editor_model/caret_pos.h"

#include <algorithm>

namespace scandroft {

const TTextCaretPos& AsTextCaretPos(const TCaretPos& pos) {
  auto* text = dynamic_cast<const TTextCaretPos*>(&pos);
  // The pointer form of dynamic_cast yields null on a mismatch, which lets this throw EInvalidCast
  // rather than std::bad_cast. The result refers to pos itself and lives no longer than it.
  if (!text) throw EInvalidCast("Invalid class typecast: a text position was expected");
  return *text;
}

const TTextSelectionRange& AsTextSelectionRange(const TSelectionRange& range) {
  auto* text = dynamic_cast<const TTextSelectionRange*>(&range);
  if (!text) throw EInvalidCast("Invalid class typecast: a text range was expected");
  return *text;
}

std::unique_ptr<TCaretPos> TTextCaretPos::Clone() const {
  return std::make_unique<TTextCaretPos>(*this);
}

std::unique_ptr<TCaretPos> TTextCaretPos::CloneOffset() const {
  auto copy = std::make_unique<TTextCaretPos>();
  copy->Offset = Offset;
  copy->VirtualColumns = VirtualColumns;
  copy->Recalculate = true;
  return copy;
}

bool TTextCaretPos::Equals(const TCaretPos& other) const {
  const TTextCaretPos& o = AsTextCaretPos(other);
  if (Offset != o.Offset || VirtualColumns != o.VirtualColumns) return false;
  return Recalculate || o.Recalculate || Line == o.Line;
}

void TTextSelectionRange::GetOrderedOffsets(std::int64_t& low, std::int64_t& high) const {
  low = std::min(Start.Offset, End.Offset);
  high = std::max(Start.Offset, End.Offset);
}

void TTextSelectionRange::GetColumnRange(std::int32_t& leftColumn, std::int32_t& rightColumn,
                                         std::int32_t& bottomLine, std::int32_t& topLine) const {
  leftColumn = std::min(Start.Column, End.Column);
  rightColumn = std::max(Start.Column, End.Column);
  bottomLine = std::max(Start.Line, End.Line);
  topLine = std::min(Start.Line, End.Line);
}

bool TTextSelectionRange::IsEmpty() const {
  return Start.Offset == End.Offset || (Rectangular && Start.Column == End.Column);
}

bool TTextSelectionRange::HasExtent() const {
  return Start.Offset != End.Offset || Start.Column != End.Column;
}

std::unique_ptr<TSelectionRange> TTextSelectionRange::Clone() const {
  return std::make_unique<TTextSelectionRange>(*this);
}

std::unique_ptr<TSelectionRange> TTextSelectionRange::CloneOffsets() const {
  auto copy = std::make_unique<TTextSelectionRange>();
  copy->Rectangular = Rectangular;
  // The temporary from CloneOffset lives until the end of the statement, so Assign copies it in
  // time.
  copy->Start.Assign(static_cast<const TTextCaretPos&>(*Start.CloneOffset()));
  copy->End.Assign(static_cast<const TTextCaretPos&>(*End.CloneOffset()));
  return copy;
}

bool TTextSelectionRange::ContainsWith(const TCaretPos& pos, TBounds bounds) const {
  const TTextCaretPos& p = AsTextCaretPos(pos);
  // An empty range contains nothing, not even its own offset.
  if (IsEmpty()) return false;
  // Generic because columns are 32-bit and offsets 64-bit. For 10 to 20, Both accepts 20, LowOnly
  // stops at 19 and Neither accepts 11 to 19.
  auto within = [bounds](auto lo, auto value, auto hi) {
    switch (bounds) {
      case TBounds::Both: return lo <= value && value <= hi;
      case TBounds::LowOnly: return lo <= value && value < hi;
      case TBounds::Neither: return lo < value && value < hi;
    }
    return false;
  };
  if (Rectangular) {
    std::int32_t left, right, bottom, top;
    GetColumnRange(left, right, bottom, top);
    // The bounds mode applies to columns only; the top and bottom lines are included in every
    // mode.
    return within(left, p.Column, right) && top <= p.Line && p.Line <= bottom;
  }
  std::int64_t low, high;
  GetOrderedOffsets(low, high);
  return within(low, p.Offset, high);
}

bool TTextSelectionRange::Contains(const TCaretPos& pos) const {
  return ContainsWith(pos, TBounds::Both);
}

bool TTextSelectionRange::ContainsBefore(const TCaretPos& pos) const {
  return ContainsWith(pos, TBounds::LowOnly);
}

bool TTextSelectionRange::ContainsAfter(const TCaretPos& pos) const {
  return ContainsWith(pos, TBounds::Neither);
}

bool TTextSelectionRange::Equals(const TSelectionRange& other) const {
  const TTextSelectionRange& o = AsTextSelectionRange(other);
  if (Rectangular != o.Rectangular) return false;
  if (Rectangular) return Start.Equals(o.Start) && End.Equals(o.End);
  // Direction counts: 5 to 9 is not equal to 9 to 5. Virtual columns do not.
  return Start.Offset == o.Start.Offset && End.Offset == o.End.Offset;
}

bool TTextSelectionRange::ContainsRange(const TSelectionRange& other) const {
  const TTextSelectionRange& o = AsTextSelectionRange(other);
  // When just one range is rectangular, both are compared by offsets instead.
  if (Rectangular && o.Rectangular) {
    std::int32_t left, right, bottom, top, oLeft, oRight, oBottom, oTop;
    GetColumnRange(left, right, bottom, top);
    o.GetColumnRange(oLeft, oRight, oBottom, oTop);
    return left <= oLeft && right >= oRight && top <= oTop && bottom >= oBottom;
  }
  std::int64_t low, high, oLow, oHigh;
  GetOrderedOffsets(low, high);
  o.GetOrderedOffsets(oLow, oHigh);
  return oLow >= low && oHigh <= high;
}

}  // namespace scandroft

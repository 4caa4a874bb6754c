/*
 * Tests caret positions and selection ranges as plain values, without an editor or a view. Two
 * small builders make them, and tables check containment, emptiness and nesting for stream ranges,
 * which go by offset, and rectangular ones, which go by line and column. Other tests cover
 * equality, the reduced copies that keep offsets but drop the layout, and the refusal of positions
 * of a foreign type.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "editor_model/caret_pos.h"

namespace scandroft {
namespace {

// Fields not named here keep their defaults, so the position counts as laid out: Recalculate is
// false until a test sets it.
TTextCaretPos Pos(std::int64_t offset, int line = 0, int column = 0) {
  TTextCaretPos pos;
  pos.Offset = offset;
  pos.Line = line;
  pos.Column = column;
  return pos;
}

// Start and end are stored as given, never sorted, so passing the higher one first builds a
// backward selection.
TTextSelectionRange Range(const TTextCaretPos& start, const TTextCaretPos& end,
                          bool rectangular = false) {
  TTextSelectionRange range;
  range.Start = start;
  range.End = end;
  range.Rectangular = rectangular;
  return range;
}

// Cut to 32 bits, kHigh + 15 would be 15. The tables use it to show that offsets are compared in
// full width: 15 is not inside kHigh + 10 to kHigh + 20.
constexpr std::int64_t kHigh = std::int64_t{1} << 32;  // beyond 32 bits

// Expected answers of the three queries. Contains accepts both ends, ContainsBefore the low end
// but not the high one, and ContainsAfter neither: for 10 to 20, offset 10 gives true, true,
// false, and offset 20 gives true, false, false. In a rectangle the same holds for the left and
// right columns, while the top and bottom lines belong to the block for all three.
struct ContainsCase {
  const char* name;
  TTextSelectionRange range;
  TTextCaretPos pos;
  bool contains, before, after;
};

// Stream ranges compare offsets, rectangular ones columns and lines; a
// reversed range answers like the forward one; an empty one holds nothing.
const ContainsCase kContainsCases[] = {
    {"stream below", Range(Pos(10), Pos(20)), Pos(9), false, false, false},
    {"stream at start", Range(Pos(10), Pos(20)), Pos(10), true, true, false},
    {"stream inside", Range(Pos(10), Pos(20)), Pos(15), true, true, true},
    {"stream at end", Range(Pos(10), Pos(20)), Pos(20), true, false, false},
    {"stream above", Range(Pos(10), Pos(20)), Pos(21), false, false, false},
    {"backward at low end", Range(Pos(20), Pos(10)), Pos(10), true, true, false},
    {"backward inside", Range(Pos(20), Pos(10)), Pos(15), true, true, true},
    {"backward at high end", Range(Pos(20), Pos(10)), Pos(20), true, false, false},
    {"empty stream", Range(Pos(10, 0, 3), Pos(10, 0, 5)), Pos(10), false, false, false},
    {"stream ignores columns", Range(Pos(10, 0, 50), Pos(20, 0, 60)), Pos(15, 9, 0), true, true,
     true},
    {"high offsets inside", Range(Pos(kHigh + 10), Pos(kHigh + 20)), Pos(kHigh + 15), true, true,
     true},
    {"high offsets at end", Range(Pos(kHigh + 10), Pos(kHigh + 20)), Pos(kHigh + 20), true, false,
     false},
    {"low 32 bits inside, offset not", Range(Pos(kHigh + 10), Pos(kHigh + 20)), Pos(15), false,
     false, false},
    {"rect left column", Range(Pos(0, 2, 4), Pos(90, 5, 8), true), Pos(50, 3, 4), true, true,
     false},
    {"rect inside", Range(Pos(0, 2, 4), Pos(90, 5, 8), true), Pos(50, 3, 6), true, true, true},
    {"rect right column", Range(Pos(0, 2, 4), Pos(90, 5, 8), true), Pos(50, 3, 8), true, false,
     false},
    {"rect left of block", Range(Pos(0, 2, 4), Pos(90, 5, 8), true), Pos(50, 3, 3), false, false,
     false},
    {"rect top line", Range(Pos(0, 2, 4), Pos(90, 5, 8), true), Pos(50, 2, 6), true, true, true},
    {"rect bottom line", Range(Pos(0, 2, 4), Pos(90, 5, 8), true), Pos(50, 5, 6), true, true,
     true},
    {"rect above", Range(Pos(0, 2, 4), Pos(90, 5, 8), true), Pos(50, 1, 6), false, false, false},
    {"rect below", Range(Pos(0, 2, 4), Pos(90, 5, 8), true), Pos(50, 6, 6), false, false, false},
    {"rect ignores offsets", Range(Pos(40, 2, 4), Pos(60, 5, 8), true), Pos(900, 3, 6), true, true,
     true},
    {"rect drawn bottom-up", Range(Pos(90, 5, 8), Pos(0, 2, 4), true), Pos(50, 3, 4), true, true,
     false},
    {"rect drawn right to left", Range(Pos(0, 2, 8), Pos(90, 5, 4), true), Pos(50, 4, 7), true,
     true, true},
    {"rect with equal columns", Range(Pos(0, 2, 4), Pos(90, 5, 4), true), Pos(50, 3, 4), false,
     false, false},
};

// The case name goes into the trace because one failing row would otherwise show only true against
// false.
TEST(SelectionRangeTest, Containment) {
  for (const ContainsCase& c : kContainsCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.range.Contains(c.pos), c.contains);
    EXPECT_EQ(c.range.ContainsBefore(c.pos), c.before);
    EXPECT_EQ(c.range.ContainsAfter(c.pos), c.after);
  }
}

// Empty means no text is covered; extent means the ends differ at all. A stream range is empty
// when its offsets agree, even with virtual columns between them. A rectangle is empty when either
// its columns or its offsets agree, so a block drawn wholly past the line end has extent but no
// text.
TEST(SelectionRangeTest, EmptinessAndExtent) {
  struct Case {
    const char* name;
    TTextSelectionRange range;
    bool empty, extent;
  } cases[] = {
      {"stream, same place", Range(Pos(10, 0, 3), Pos(10, 0, 3)), true, false},
      {"stream, same offset, virtual columns apart", Range(Pos(10, 0, 3), Pos(10, 0, 5)), true,
       true},
      {"stream, offsets apart", Range(Pos(10, 0, 3), Pos(12, 0, 3)), false, true},
      {"rect, equal columns, offsets apart", Range(Pos(10, 1, 4), Pos(40, 3, 4), true), true,
       true},
      {"rect, same offset, columns apart", Range(Pos(10, 1, 4), Pos(10, 1, 6), true), true, true},
      {"rect, both apart", Range(Pos(10, 1, 4), Pos(40, 3, 6), true), false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.range.IsEmpty(), c.empty);
    EXPECT_EQ(c.range.HasExtent(), c.extent);
  }
}

TEST(CaretPosTest, EqualsComparesLinesOnlyWhenBothAreLaidOut) {
  TTextCaretPos endOfLine = Pos(10, 3, 20);
  TTextCaretPos startOfNext = Pos(10, 4, 0);  // the same offset at a soft wrap
  EXPECT_FALSE(endOfLine.Equals(startOfNext));
  // One flagged side is enough: its line is not known yet, so only the offset and the virtual
  // columns can decide. Both directions are checked, since either operand may carry the flag.
  startOfNext.Recalculate = true;
  EXPECT_TRUE(endOfLine.Equals(startOfNext));
  EXPECT_TRUE(startOfNext.Equals(endOfLine));

  TTextCaretPos elsewhere = Pos(11, 3, 20);
  // The flag lifts only the line comparison; offsets 10 and 11 still differ.
  elsewhere.Recalculate = true;
  EXPECT_FALSE(endOfLine.Equals(elsewhere));

  TTextCaretPos beyondEnd = Pos(10, 3, 22);
  // Two columns beyond the line end is another place than the line end itself, though both have
  // offset 10.
  beyondEnd.VirtualColumns = 2;
  beyondEnd.Recalculate = true;
  EXPECT_FALSE(endOfLine.Equals(beyondEnd));

  EXPECT_TRUE(endOfLine.Equals(Pos(10, 3, 99)));  // columns are not compared
}

// An edit can move text to other lines and columns, so CloneOffset keeps just the offset and the
// virtual columns, zeroes the rest and sets Recalculate. Clone copies the position as it is.
TEST(CaretPosTest, CloneOffsetKeepsOnlyWhatSurvivesAnEdit) {
  TTextCaretPos pos = Pos(kHigh + 7, 12, 30);
  pos.PreferredColumn = 31;
  pos.VirtualColumns = 4;
  auto copy = pos.CloneOffset();
  // The copy comes back as an owning pointer to the base type; it must stay alive while the cast
  // position is in use.
  const TTextCaretPos& c = AsTextCaretPos(*copy);
  EXPECT_EQ(c.Offset, kHigh + 7);
  EXPECT_EQ(c.VirtualColumns, 4);
  EXPECT_TRUE(c.Recalculate);
  EXPECT_EQ(c.Column, 0);
  EXPECT_EQ(c.PreferredColumn, 0);
  EXPECT_EQ(c.Line, 0);

  auto exact = pos.Clone();
  const TTextCaretPos& e = AsTextCaretPos(*exact);
  EXPECT_EQ(e.PreferredColumn, 31);
  EXPECT_EQ(e.Line, 12);
  EXPECT_FALSE(e.Recalculate);
}

// Start stays at 30 and end at 10. Sorting them in the copy would lose which end the caret is on,
// and dropping the rectangular flag would turn the block into a stream range.
TEST(SelectionRangeTest, CloneOffsetsKeepsDirectionAndKind) {
  TTextSelectionRange range = Range(Pos(30, 2, 6), Pos(10, 1, 2), true);
  auto copy = range.CloneOffsets();
  const TTextSelectionRange& c = AsTextSelectionRange(*copy);
  EXPECT_TRUE(c.Rectangular);
  EXPECT_EQ(c.Start.Offset, 30);
  EXPECT_EQ(c.End.Offset, 10);
  EXPECT_TRUE(c.Start.Recalculate && c.End.Recalculate);
  EXPECT_EQ(c.Start.Line, 0);
  EXPECT_FALSE(c.IsForward());
}

// Unlike containment, equality respects direction: 1 to 5 is not 5 to 1. Ranges of different kinds
// differ even with the same offsets.
TEST(SelectionRangeTest, Equality) {
  // Stream ranges: offsets only.
  EXPECT_TRUE(Range(Pos(1, 0, 1), Pos(5, 0, 5)).Equals(Range(Pos(1, 7, 0), Pos(5, 8, 0))));
  EXPECT_FALSE(Range(Pos(1), Pos(5)).Equals(Range(Pos(5), Pos(1))));
  EXPECT_FALSE(Range(Pos(1), Pos(5)).Equals(Range(Pos(1), Pos(5), true)));
  // Rectangular ranges: positions, so lines count.
  EXPECT_TRUE(Range(Pos(1, 0, 1), Pos(5, 2, 3), true).Equals(Range(Pos(1, 0, 9), Pos(5, 2, 9), true)));
  // Only the end's line differs, 2 against 3, which is enough for a rectangle.
  EXPECT_FALSE(Range(Pos(1, 0), Pos(5, 2), true).Equals(Range(Pos(1, 0), Pos(5, 3), true)));
}

// Shared ends still count as inside. The rectangle pairs have offset 0 throughout, so only lines
// and columns can decide: columns 2 to 10 do not fit into 2 to 9. Mixed kinds go by offsets alone,
// whatever their columns: 11 to 21 reaches past 20.
TEST(SelectionRangeTest, ContainsRange) {
  struct Case {
    const char* name;
    TTextSelectionRange outer, inner;
    bool expected;
  } cases[] = {
      {"stream in stream", Range(Pos(10), Pos(20)), Range(Pos(12), Pos(20)), true},
      {"directions do not matter", Range(Pos(20), Pos(10)), Range(Pos(18), Pos(10)), true},
      {"stream reaching out", Range(Pos(10), Pos(20)), Range(Pos(9), Pos(15)), false},
      {"rect in rect", Range(Pos(0, 1, 2), Pos(0, 6, 9), true),
       Range(Pos(0, 6, 9), Pos(0, 1, 2), true), true},
      {"rect one column wider", Range(Pos(0, 1, 2), Pos(0, 6, 9), true),
       Range(Pos(0, 2, 2), Pos(0, 3, 10), true), false},
      {"stream and rect: offsets only", Range(Pos(10, 0, 0), Pos(20, 9, 1)),
       Range(Pos(12, 5, 50), Pos(18, 0, 0), true), true},
      {"rect and stream: offsets only", Range(Pos(10, 0, 50), Pos(20, 9, 51), true),
       Range(Pos(21, 3, 50), Pos(11, 3, 50)), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.outer.ContainsRange(c.inner), c.expected);
  }
}

TEST(SelectionRangeTest, OrderedOffsetsAndColumnRange) {
  TTextSelectionRange range = Range(Pos(30, 7, 2), Pos(10, 3, 9));
  std::int64_t low, high;
  range.GetOrderedOffsets(low, high);
  EXPECT_EQ(low, 10);
  EXPECT_EQ(high, 30);
  std::int32_t left, right, bottom, top;
  // Mind the order of the output arguments: bottom comes before top, and all four have the same
  // type, so a swap would compile. Bottom is the larger line number, 7, and top the smaller, 3.
  // Columns are sorted separately from lines.
  range.GetColumnRange(left, right, bottom, top);
  EXPECT_EQ(left, 2);
  EXPECT_EQ(right, 9);
  EXPECT_EQ(bottom, 7);
  EXPECT_EQ(top, 3);
  EXPECT_TRUE(range.IsMultiLine());
}

// A position of another model's kind.
class TOtherPos final : public TLinearCaretPos {
 public:
  // The class has no state, so a new object is as good as a copy.
  std::unique_ptr<TCaretPos> Clone() const override { return std::make_unique<TOtherPos>(); }
  std::unique_ptr<TCaretPos> CloneOffset() const override { return Clone(); }
  bool Equals(const TCaretPos&) const override { return false; }
};

// A foreign position must raise EInvalidCast instead of being read as a text position, whose
// offset and columns it does not have.
TEST(SelectionRangeTest, APositionOfAnotherKindIsRefused) {
  TOtherPos other;
  TTextSelectionRange range = Range(Pos(1), Pos(5));
  EXPECT_THROW(range.Contains(other), EInvalidCast);
  EXPECT_THROW(range.ContainsBefore(other), EInvalidCast);
  EXPECT_THROW(Pos(3).Equals(other), EInvalidCast);
}

}  // namespace
}  // namespace scandroft

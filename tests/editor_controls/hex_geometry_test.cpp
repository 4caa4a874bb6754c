// The hexadecimal model's positions, row layout, points and scrolling.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "editor_controls/hex/editor_hex.h"
#include "tests/editor_controls/support/hex_rig.h"
#include "tests/support/temp_dir.h"

namespace scandroft::test {
namespace {

TEST(HexPositionsTest, SecondNibbleOnlyInTheDigitsColumn) {
  // The constructor drops the low-digit flag in the characters' column. Otherwise two positions on
  // the same character could compare as different.
  EXPECT_TRUE(THexCaretPos(3, true, true).SecondNibble);
  EXPECT_FALSE(THexCaretPos(3, false, true).SecondNibble);
  EXPECT_TRUE(THexCaretPos(3, true, true).Equals(*THexCaretPos(3, true, true).CloneOffset()));
  EXPECT_FALSE(THexCaretPos(3, true, true).Equals(THexCaretPos(3, true, false)));
  EXPECT_FALSE(THexCaretPos(3, true, false).Equals(THexCaretPos(3, false, false)));
}

TEST(HexPositionsTest, RangeTestsOnBothDirections) {
  struct TCase {
    std::int64_t Start, End, At;
    bool Contains, Before, After;
  };
  // For 5 to 10, in either direction, Contains takes both ends, ContainsBefore leaves out the
  // upper one and ContainsAfter leaves out both. An empty range contains nothing, not even its own
  // offset.
  const TCase cases[] = {
      {5, 10, 5, true, true, false},   {5, 10, 10, true, false, false},
      {10, 5, 7, true, true, true},    {10, 5, 4, false, false, false},
      {7, 7, 7, false, false, false},  {10, 5, 10, true, false, false},
  };
  for (const TCase& c : cases) {
    THexSelectionRange range(c.Start, c.End);
    THexCaretPos pos(c.At, false, false);
    EXPECT_EQ(range.Contains(pos), c.Contains) << c.Start << "-" << c.End << " at " << c.At;
    EXPECT_EQ(range.ContainsBefore(pos), c.Before) << c.Start << "-" << c.End << " at " << c.At;
    EXPECT_EQ(range.ContainsAfter(pos), c.After) << c.Start << "-" << c.End << " at " << c.At;
  }
  // Containment ignores direction, and an empty range such as 4-4 counts as contained when it lies
  // inside.
  EXPECT_TRUE(THexSelectionRange(10, 2).ContainsRange(THexSelectionRange(2, 10)));
  EXPECT_FALSE(THexSelectionRange(3, 10).ContainsRange(THexSelectionRange(2, 10)));
  EXPECT_TRUE(THexSelectionRange(3, 10).ContainsRange(THexSelectionRange(4, 4)));
  THexSelectionRange copy;
  // Assigning overwrites the rectangular flag too and keeps the direction: the start is still the
  // larger offset, 8.
  copy.Rectangular = true;
  copy.AssignRange(THexSelectionRange(8, 1));
  EXPECT_FALSE(copy.Rectangular);
  EXPECT_TRUE(copy.Equals(*THexSelectionRange(8, 1).Clone()));
  EXPECT_FALSE(copy.IsForward());
  EXPECT_EQ(AsHexCaretPos(copy.GetStart()).Offset, 8);
}

TEST(HexLayoutTest, BytesPerRowGrowByGroupsOf33Cells) {
  struct TCase {
    int Cells, BytesPerRow, RowWidth, MaxLeft;
  };
  // A row of 8 bytes takes 10 cells before the digits, 8 x 3 for the digits, one for the group's
  // space and 8 for the characters, 43 in all. A further group adds 24 + 1 + 8 = 33, hence 76 and
  // 109. Eight bytes are the least, even in 20 cells, where 43 - 20 = 23 columns are left to
  // scroll.
  const TCase cases[] = {
      {20, 8, 43, 23}, {42, 8, 43, 1}, {43, 8, 43, 0},
      {75, 8, 43, 0},  {76, 16, 76, 0}, {109, 24, 109, 0},
  };
  for (const TCase& c : cases) {
    THexRig rig({0, 0, c.Cells * 8, 160});
    EXPECT_EQ(rig.Model->BytesPerRow(), c.BytesPerRow) << c.Cells << " cells";
    EXPECT_EQ(rig.Model->RowWidth(), c.RowWidth) << c.Cells << " cells";
    EXPECT_EQ(rig.Model->MaxLeftColumn(), c.MaxLeft) << c.Cells << " cells";
  }
}

TEST(HexLayoutTest, AWidthChangeKeepsTheFirstVisibleByte) {
  THexRig rig({0, 0, 400, 160});
  rig.Load(std::string(1000, 'x'));
  rig.Model->SetTopRow(20);  // byte 160
  // The rectangle changes behind the model's back, so ViewResized has to be called for a new
  // layout. With 16 bytes a row, byte 160 starts row 160 / 16 = 10.
  rig.View->PageRect = {0, 0, 76 * 8, 160};
  rig.Model->ViewResized();
  EXPECT_EQ(rig.Model->BytesPerRow(), 16);
  EXPECT_EQ(rig.Model->TopRow(), 10);
}

TEST(HexLayoutTest, DataOfWholeRowsEndsInAnEmptyRow) {
  THexRig rig;
  rig.Load(std::string(16, 'a'));
  // Rows 0 and 1 are full. Row 2 has no bytes but gives the caret a place at offset 16, to which
  // 99 is cut back.
  EXPECT_EQ(rig.Model->LastRow(), 2);
  rig.Model->SetCaretTo(true, false, 99);
  EXPECT_EQ(rig.Model->Caret().Offset, 16);
}

struct TPointCase {
  int X, Y;
  // An exact point must hit a position or the result is null; an inexact one is clamped to a
  // position.
  bool Exact;
  std::optional<std::string> Expected;  // "offset hex/low" etc.; nullopt: no position
};

std::string PosText(const TCaretPos* pos) {
  if (!pos) return "none";
  const THexCaretPos& hex = AsHexCaretPos(*pos);
  return std::to_string(hex.Offset) +
         (hex.InHex ? (hex.SecondNibble ? " hex/low" : " hex/high") : " char");
}

TEST(HexPointsTest, PointsToPositions) {
  THexRig rig;  // digits from x 80, characters from x 280, rows of 16
  rig.Load(std::string(20, 'a'));
  // Cells are 8 by 16 pixels. At x 100 the point is in cell 2 of the digits, the space after byte
  // 0, which counts for the next byte, 1; y 17 is row 1, so the offset is 8 + 1 = 9. In row 2, x
  // 216 gives 16 + 6 = 22, cut back to 20 when inexact, while x 200 gives 21 and no position when
  // exact.
  const TPointCase cases[] = {
      {80, 0, true, "0 hex/high"},
      {88, 0, true, "0 hex/low"},
      {96, 5, true, "1 hex/high"},    // the space after byte 0
      {100, 17, true, "9 hex/high"},  // second row
      {264, 0, true, "8 hex/high"},   // the space after byte 7
      {272, 0, true, "8 hex/high"},   // the group's extra space
      {280, 0, true, "0 char"},
      {336, 0, true, "7 char"},
      {344, 0, true, "8 char"},       // right of the row's last character
      {392, 0, true, std::nullopt},   // beyond the characters
      {392, 0, false, "8 char"},
      {10, 0, true, std::nullopt},    // the address column
      {10, 0, false, "0 hex/high"},
      {80, -1, true, std::nullopt},
      {80, 160, true, std::nullopt},
      {80, 400, false, "16 hex/high"},  // clamped to the last row
      {200, 32, true, std::nullopt},    // byte 21 of 20
      {216, 32, false, "20 hex/high"},
      {288, 32, false, "17 char"},
  };
  for (const TPointCase& c : cases) {
    std::unique_ptr<TCaretPos> pos = rig.Model->PointToCaretPos(c.X, c.Y, c.Exact, false);
    EXPECT_EQ(PosText(pos.get()), c.Expected.value_or("none"))
        << c.X << "," << c.Y << (c.Exact ? " exact" : "");
  }
}

TEST(HexPointsTest, PositionsToCells) {
  THexRig rig;
  rig.Load(std::string(400, 'a'));
  rig.Model->SetTopRow(1);
  struct TCase {
    THexCaretPos Pos;
    TRect Cell;
  };
  // With row 1 on top, byte 8 is at y 0, and the low digit of byte 9 is at x 80 + 24 + 8 = 112.
  // Byte 0 is above the view and gets y -16: cells out of sight are not clipped.
  const TCase cases[] = {
      {{8, true, false}, {80, 0, 88, 16}},
      {{9, true, true}, {112, 0, 120, 16}},
      {{15, true, false}, {248, 0, 256, 16}},
      {{15, false, false}, {336, 0, 344, 16}},
      {{0, false, false}, {280, -16, 288, 0}},
  };
  for (const TCase& c : cases)
    EXPECT_EQ(rig.Model->CaretPosToPoint(c.Pos), c.Cell) << PosText(&c.Pos);
}

TEST(HexPointsTest, ClickPlacesTheCaretKeepingTheDigit) {
  THexRig rig;
  rig.Load(std::string(20, 'a'));
  // x 112 is cell 4 of the digits, the low digit of the row's second byte, and row 1 makes that
  // offset 9. The second click lies beyond the data and is clamped to its end.
  rig.Model->CaretToPoint(112, 16);
  EXPECT_EQ(rig.State(), "caret 9 hex/low sel -");
  rig.Model->CaretToPoint(400, 400);
  EXPECT_EQ(rig.State(), "caret 20 char sel -");
}

TEST(HexPointsTest, SelectionOutlineSpansTheOtherColumnOverRows) {
  THexRig rig;
  rig.Load(std::string(40, 'a'));
  rig.Place(2, true);
  rig.PlaceSelection(2, 5);
  // Within one row the outline reaches from the digits of byte 2, at 80 + 48 = 128, to the right
  // edge of the character cell at offset 5, 280 + 48 = 328.
  EXPECT_EQ(rig.Model->GetSelectionPoints(), (TRect{128, 0, 328, 16}));
  // Offset 20 is in row 2, so three rows are spanned and the bottom is 3 x 16 = 48.
  rig.PlaceSelection(2, 20);
  // Over rows the caret's column is left out: the characters' column.
  EXPECT_EQ(rig.Model->GetSelectionPoints(), (TRect{280, 0, 344, 48}));
}

TEST(HexScrollTest, TopRowIsClampedToTheLastFullPage) {
  THexRig rig({0, 0, 400, 480});  // 30 rows
  rig.Load(std::string(800, 'a'));
  // 800 bytes make 101 rows, counting the empty last one, so the last full page starts at 101 - 30
  // = 71.
  rig.Model->SetTopRow(1000000);
  EXPECT_EQ(rig.Model->TopRow(), 71);
  rig.Model->SetTopRow(-5);
  EXPECT_EQ(rig.Model->TopRow(), 0);
  rig.Load(std::string(100, 'a'));
  // 100 bytes take 13 rows, fewer than the 30 in view, which leaves 0 as the one possible top row.
  rig.Model->SetTopRow(5);
  EXPECT_EQ(rig.Model->TopRow(), 0);
}

TEST(HexScrollTest, ScrollByRowsPagesAndToTheEnds) {
  THexRig rig;
  rig.Load(std::string(800, 'a'));  // rows 0 to 100, 10 a page
  // The result tells whether the view could go further the same way: it is false at 91, where the
  // last page starts, and at 0. It is false for the left too, as the view is already at column 0.
  EXPECT_TRUE(rig.Model->Scroll(sdDown, true, false, 0));
  EXPECT_EQ(rig.Model->TopRow(), 10);
  EXPECT_TRUE(rig.Model->Scroll(sdUp, false, false, 3));
  EXPECT_EQ(rig.Model->TopRow(), 7);
  EXPECT_FALSE(rig.Model->Scroll(sdDown, false, true, 0));
  EXPECT_EQ(rig.Model->TopRow(), 91);
  EXPECT_FALSE(rig.Model->Scroll(sdUp, false, true, 0));
  EXPECT_EQ(rig.Model->TopRow(), 0);
  EXPECT_FALSE(rig.Model->Scroll(sdLeft, false, false, 1));
}

TEST(HexScrollTest, NarrowViewScrollsSideways) {
  THexRig rig({0, 0, 20 * 8, 160});
  rig.Load(std::string(100, 'a'));
  EXPECT_TRUE(rig.Model->Scroll(sdRight, false, false, 5));
  EXPECT_EQ(rig.Model->LeftColumn(), 5);
  // 5 + 20 = 25 is more than the greatest left column, so the move stops at 23.
  EXPECT_FALSE(rig.Model->Scroll(sdRight, true, false, 0));  // page of 20, max 23
  EXPECT_EQ(rig.Model->LeftColumn(), 23);
  // The caret's character cell is brought into view.
  rig.Model->SetLeftColumn(0);
  // Character 7 is in cell 35 + 7 = 42, out of sight in a view of 20 cells that starts at column
  // 0.
  rig.Model->SetCaretTo(false, false, 7);
  rig.Model->ScrollToCaret();
  const TRect cell = rig.Model->GetCaretRect();
  EXPECT_GE(cell.Left, 0);
  EXPECT_LE(cell.Right, 160);
}

TEST(HexScrollTest, ScrollToCaretAndCentred) {
  THexRig rig;
  rig.Load(std::string(800, 'a'));
  rig.Place(400);  // row 50
  // The view moves just far enough to show row 50 at the bottom: 50 - 9 = 41.
  rig.Model->ScrollToCaret();
  EXPECT_EQ(rig.Model->TopRow(), 41);
  // With true, a caret already in view leaves the scrolling alone; with false, row 50 is put five
  // rows down, so the top is 45.
  rig.Model->ScrollToCaretCentered(true);
  EXPECT_EQ(rig.Model->TopRow(), 41);
  rig.Model->ScrollToCaretCentered(false);
  EXPECT_EQ(rig.Model->TopRow(), 45);
  rig.Model->SetTopRow(0);
  // Here the caret moves and the view stays.
  rig.Model->MoveCaretIntoView();
  EXPECT_EQ(rig.State(), "caret 72 char sel -");  // row 9, same place in the row
}

TEST(HexScrollTest, ScrollBarsStayBelow32768Units) {
  // The directory is declared before the rig so that it is destroyed after it: the rig reads the
  // file lazily and may need it until then.
  TTempDir dir;
  THexRig rig;
  // 10,000,000 rows of 8 bytes, read lazily.
  rig.LoadSparse(dir / "rows.bin", 80000000, 0, "x");
  TScrollInfo info;
  int scale = 0;
  rig.Model->GetScrollInfo(sbVertical, info, scale);
  // Positions are divided by a scale that brings them below 32768: 10,000,000 / 305 is still over
  // 32786, while 306 gives 32680, rounded up. A page of 10 rows rounds down to 0.
  EXPECT_EQ(scale, 306);
  EXPECT_EQ(info.Max, 32680);
  EXPECT_EQ(info.Page, 0);
  rig.Model->SetTopRow(9999990);
  rig.Model->GetScrollInfo(sbVertical, info, scale);
  EXPECT_EQ(info.Pos, 9999990 / 306);
  rig.Model->GetScrollInfo(sbHorizontal, info, scale);
  EXPECT_EQ(scale, 1);
  EXPECT_EQ(info.Max, 42);
  EXPECT_EQ(info.Page, 50);
}

TEST(HexChangesTest, RangesAndCaretFollowDeletionsAndInsertions) {
  struct TCase {
    std::int64_t Anchor, CaretEnd, Caret;
    bool Insert;
    std::int64_t At, Count;
    std::string Expected;
  };
  // A deletion pulls an end inside it to its start: 15 becomes 10 when 10 to 20 goes. An insertion
  // at the lower end of a range moves all of it, one at the upper end leaves it alone, and one in
  // between makes it longer. A caret at the insertion point goes past the new bytes, hence caret
  // 19 beside the range 5-15.
  const TCase cases[] = {
      {5, 15, 15, false, 10, 10, "caret 10 char sel 5-10"},
      {15, 5, 5, false, 10, 10, "caret 5 char sel 10-5"},
      {5, 15, 15, true, 5, 4, "caret 19 char sel 9-19"},
      {5, 15, 15, true, 15, 4, "caret 19 char sel 5-15"},
      {5, 15, 15, true, 10, 4, "caret 19 char sel 5-19"},
      {15, 5, 5, true, 15, 4, "caret 5 char sel 15-5"},
      {15, 5, 5, true, 5, 4, "caret 9 char sel 19-9"},
      {12, 12, 12, true, 12, 3, "caret 15 char sel -"},
      {0, 0, 14, false, 10, 5, "caret 10 char sel -"},
      {0, 0, 30, false, 10, 5, "caret 25 char sel -"},
  };
  for (const TCase& c : cases) {
    THexRig rig;
    rig.Load(std::string(40, 'a'));
    rig.PlaceSelection(c.Anchor, c.CaretEnd);
    rig.Place(c.Caret);
    rig.Model->DisableUndo();
    // The range is set again without moving the caret, so that a case can have its caret
    // elsewhere, as with range 0-0 and caret 30.
    rig.Model->SelectOffsets(false, c.Anchor, c.CaretEnd);
    if (c.Insert)
      rig.Data->InsertBytesAt(c.At, TBytes(c.Count, 'b'));
    else
      rig.Data->DeleteRange(c.At, c.At + c.Count);
    rig.Model->EnableUndo();
    EXPECT_EQ(rig.State(), c.Expected) << (c.Insert ? "insert " : "delete ") << c.Count
                                       << " at " << c.At;
  }
}

TEST(HexChangesTest, AChangeOutsideACommandDropsTheUndoSteps) {
  THexRig rig;
  rig.Load("abcdef");
  rig.Place(3);
  rig.Model->DeleteChar();
  ASSERT_EQ(rig.UndoList.UndoCount(), 1);
  // A direct change of the data is not a command of the model. 'd' was taken from offset 3, but
  // its place is 4 once 'z' is in front.
  rig.Data->InsertBytesAt(0, TBytes{'z'});
  // The step would put 'd' back at the wrong offset.
  EXPECT_EQ(rig.UndoList.UndoCount(), 0);
}

TEST(HexPagesTest, PageStartsOfRangeAndWholeData) {
  THexRig rig({0, 0, 400, 80});  // 5 rows a page
  rig.Load(std::string(120, 'a'));
  std::vector<int> pages;
  THexSelectionRange range(99, 20);
  rig.Model->RebuildLines(pages, &range, false);
  // Offsets 20 and 99 lie in rows 2 and 12. Pages start at 2, 7 and 12; the closing 13 is the row
  // after the last one.
  EXPECT_EQ(pages, (std::vector<int>{2, 7, 12, 13}));
  rig.Model->RebuildLines(pages, nullptr, false);
  // 120 bytes fill rows 0 to 14. The empty row 15 gets no page, so 15 is just the closing entry.
  EXPECT_EQ(pages, (std::vector<int>{0, 5, 10, 15}));
  rig.Load("");
  rig.Model->RebuildLines(pages, nullptr, false);
  EXPECT_EQ(pages, (std::vector<int>{0}));
}

}  // namespace
}  // namespace scandroft::test

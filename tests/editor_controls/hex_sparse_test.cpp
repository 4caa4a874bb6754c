// The hexadecimal model over a sparse file of more than 4 GiB, read lazily:
// offsets, rows and the active row stay exact past 32 bits.
#include <gtest/gtest.h>

#include <string>

#include "editor_controls/hex/editor_hex.h"
#include "editor_model/view_host.h"
#include "tests/editor_controls/support/hex_rig.h"
#include "tests/support/temp_dir.h"

namespace scandroft::test {
namespace {

// The cast comes before the shift: shifting a 32-bit int by 32 is undefined.
constexpr std::int64_t kFourGiB = std::int64_t(1) << 32;
// Cut to 32 bits this would be 10, a valid offset in the file too, so a narrowing shows as a wrong
// position. It is byte 2 of row 536870913.
constexpr std::int64_t kAt = kFourGiB + 10;

class HexSparseTest : public ::testing::Test {
 protected:
  void SetUp() override { rig.LoadSparse(dir / "big.bin", kFourGiB + 64, kAt, "HELLO"); }

  // Takes a count, while GetRangeBytes wants an exclusive end offset.
  std::string BytesAt(std::int64_t offset, std::int64_t count) {
    TBytes bytes;
    rig.Data->GetRangeBytes(bytes, offset, offset + count);
    return std::string(bytes.begin(), bytes.end());
  }

  // Declared before the rig and so destroyed after it: the rig that reads the file goes first,
  // then the directory.
  TTempDir dir;
  THexRig rig;
};

TEST_F(HexSparseTest, CaretAndSelectionBeyond4GiB) {
  rig.Model->SetCaretTo(true, true, kAt);
  rig.Model->ScrollToCaret();
  EXPECT_EQ(rig.Model->Caret().Offset, kAt);
  EXPECT_TRUE(rig.Model->IsCaretInView());
  // Scrolling down stops as soon as the caret's row is the last of the ten on the page, hence nine
  // rows above it.
  EXPECT_EQ(rig.Model->TopRow(), kAt / 8 - 9);
  // The address has nine digits here and takes 11 cells of 8 pixels with its two spaces, so the
  // digits start at 88. Byte 2 of the row is six cells further, at 136; the tenth row starts at 9
  // * 16 = 144.
  EXPECT_EQ(rig.Model->GetCaretRect(), (TRect{136, 144, 144, 160}));
  rig.Model->CaretRight(false, true, false);
  // With the call above this makes five steps of one byte each, which select from kAt to kAt + 5.
  for (int i = 0; i < 4; ++i) rig.Model->CaretRight(false, true, false);
  EXPECT_EQ(rig.State(), "caret 4294967311 hex/high sel 4294967306-4294967311");
  std::unique_ptr<TVXEditorData> selected = rig.Model->GetSelectedData();
  AnsiString text;
  selected->GetAllBytes(dfBytes, text);
  EXPECT_EQ(text, "HELLO");
  // A click lands on the byte under it.
  std::unique_ptr<TCaretPos> pos = rig.Model->PointToCaretPos(290, 150, true, false);
  ASSERT_NE(pos, nullptr);
  EXPECT_EQ(AsHexCaretPos(*pos).Offset, kAt - 1);
}

// The copy is inserted at the target and overwrites nothing: the size grows by the five selected
// bytes, from 64 to 69 past 4 GiB. The copy is then selected, with the caret at its end, and one
// undo takes it out again.
TEST_F(HexSparseTest, DuplicateSelectionBeyond4GiB) {
  rig.PlaceSelection(kAt, kAt + 5);
  const THexCaretPos target(kAt + 20, false, false);
  rig.Model->DuplicateSelection(&target);
  EXPECT_EQ(rig.Data->Size, kFourGiB + 69);
  // The 25 bytes from kAt are the original, the 15 zero bytes of the sparse file up to offset 20,
  // and the copy.
  EXPECT_EQ(BytesAt(kAt, 25), std::string("HELLO") + std::string(15, '\0') + "HELLO");
  EXPECT_EQ(rig.State(), "caret 4294967331 char sel 4294967326-4294967331");
  rig.Undo();
  EXPECT_EQ(rig.Data->Size, kFourGiB + 64);
  EXPECT_EQ(BytesAt(kAt + 20, 5), std::string(5, '\0'));
}

TEST_F(HexSparseTest, TheActiveRowIsTheCaretsRow) {
  rig.View->ActiveLineHighlight = true;
  rig.Model->SetCaretTo(false, false, kAt);
  rig.Model->ScrollToCaret();
  rig.TakePaint();
  rig.PaintPage();
  const std::string log = rig.TakePaint();
  // Only the caret's row (the last on the page) has the active background.
  EXPECT_NE(log.find("text 0,144 \"100000008  \" #000000/#a6caf0"), std::string::npos) << log;
  // The log is in drawing order, so the part before the last row's text covers the nine rows above
  // it.
  EXPECT_EQ(log.substr(0, log.find("text 0,144")).find("#a6caf0"), std::string::npos) << log;
  TScrollInfo info;
  int scale = 0;
  rig.Model->GetScrollInfo(sbVertical, info, scale);
  // More than 536 million rows are scaled down to stay below the limit. The position is the top
  // row divided by the same scale, rounded down.
  EXPECT_LT(info.Max, TVXEditorHex::kMaxScrollRange);
  EXPECT_EQ(info.Pos, rig.Model->TopRow() / scale);
}

}  // namespace
}  // namespace scandroft::test

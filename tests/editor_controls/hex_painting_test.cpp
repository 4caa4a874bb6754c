// Painting of the hexadecimal model: row texts, bytes as characters, runs
// cut at the selection and the caret, and repaints collected in an update.
#include <gtest/gtest.h>

#include <string>

#include "editor_controls/hex/editor_hex.h"
#include "foundations/unicode/data_format.h"
#include "tests/editor_controls/support/hex_rig.h"
#include "tests/editor_model/support/golden.h"

namespace scandroft::test {
namespace {

// A narrow view (two rows of 8 bytes) keeps the logs short.
constexpr TRect kTwoRows{0, 0, 400, 32};

// Swaps the shared Default8BitDataFormat for the length of a scope. The destructor puts back the
// value it found, not a fixed default, so scopes may nest and a test that leaves early does not
// change the code page for the tests after it.
class TCodePageScope {
 public:
  explicit TCodePageScope(TVXDataFormat format) : FSaved(Default8BitDataFormat) {
    Default8BitDataFormat = format;
  }
  ~TCodePageScope() { Default8BitDataFormat = FSaved; }

 private:
  TVXDataFormat FSaved;
};

// A row text has a fixed layout of 33 cells: eight bytes of three cells each (two digits and a
// space), one more space, then eight characters. Five bytes fill 14 cells, so 11 spaces follow
// before the characters start at cell 25, and three blanks close the row.
TEST(HexRowTextTest, DigitsSpacesAndCharacters) {
  THexRig rig;
  const std::string bytes = "ABC\x01\xff";
  const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.data());
  EXPECT_EQ(WideToUtf8(rig.Model->RowText(data, 5)),
            "41 42 43 01 FF           ABC\u00b7\u00ff   ");
  // With no bytes the row is still 33 blanks, so its width does not depend on how many bytes it
  // holds.
  EXPECT_EQ(rig.Model->RowText(data, 0), WideString(33, u' '));
}

// ByteChar takes no code page argument; it reads Default8BitDataFormat, so the same byte 0xE9
// gives U+00E9 under 1252 and U+0439 under 1251.
TEST(HexRowTextTest, BytesAsCharactersOfTheCodePage) {
  struct TCase {
    TVXDataFormat CodePage;
    std::uint8_t Byte;
    WideChar Shown;
  };
  const TCase cases[] = {
      {dfWin1252, 0x00, 0x00B7}, {dfWin1252, 0x1F, 0x00B7}, {dfWin1252, 0x41, u'A'},
      {dfWin1252, 0xE9, 0x00E9}, {dfWin1251, 0xE9, 0x0439}, {dfWin1251, 0x80, 0x0402},
      {dfWin874, 0xE9, 0x00E9},  // only 1250 to 1258 have their own table
      // Control characters have no glyph on any device: a dot on screen and
      // paper alike, as below 0x20.
      {dfWin1252, 0x7F, 0x00B7}, {dfWin1252, 0x81, 0x00B7}, {dfWin1252, 0x9D, 0x00B7},
      {dfWin1251, 0x7F, 0x00B7}, {dfWin1252, 0x20, u' '},   {dfWin1252, 0xA0, 0x00A0},
  };
  for (const TCase& c : cases) {
    // Built anew in each round, so the former code page is back before the next case sets its own.
    TCodePageScope scope(c.CodePage);
    // The casts to int make a failure print numbers; a std::uint8_t would be streamed as a raw
    // character.
    EXPECT_EQ(TVXEditorHex::ByteChar(c.Byte), c.Shown) << int(c.CodePage) << " " << int(c.Byte);
  }
}

TEST(HexPaintingTest, ARowOfFiveBytes) {
  THexRig rig(kTwoRows);
  rig.Load("ABCDE");
  rig.Place(5);
  // Empties the log of what Load and Place drew, so that the golden text holds just the one page
  // painted next. The other golden tests do the same.
  rig.TakePaint();
  rig.PaintPage();
  ExpectGolden("hex_row_five_bytes", rig.TakePaint());
}

TEST(HexPaintingTest, ControlBytesAndCodePages) {
  for (TVXDataFormat format : {dfWin1252, dfWin1251}) {
    TCodePageScope scope(format);
    THexRig rig(kTwoRows);
    // The length is given because the first byte is zero: without it the string would end there
    // and be empty.
    rig.Load(std::string("\x00\x1f\x41\xe9", 4));
    rig.Place(4);
    rig.TakePaint();
    rig.PaintPage();
    // The two goldens differ by the last byte, 0xE9, which each code page shows as its own
    // character; 0x00 and 0x1F are dots in both.
    ExpectGolden(format == dfWin1252 ? "hex_bytes_1252" : "hex_bytes_1251", rig.TakePaint());
  }
}

TEST(HexPaintingTest, SelectionMarksItsBytesAndTheGapsBetweenThem) {
  THexRig rig(kTwoRows);
  rig.Load("0123456789");
  rig.Place(9);
  // The end offset is exclusive: 3 to 6 selects bytes 3, 4 and 5, which have two gaps between them
  // in the digits column.
  rig.Model->SelectOffsets(false, 3, 6);
  rig.TakePaint();
  rig.PaintPage();
  ExpectGolden("hex_selection_gaps", rig.TakePaint());
}

TEST(HexPaintingTest, CaretSplitsASelectedRun) {
  THexRig rig(kTwoRows);
  rig.Load("0123456789");
  rig.PlaceSelection(2, 7);
  // Bytes 2 to 6 are selected and byte 4 has the caret, so the selected run falls into bytes 2-3
  // and 5-6 around it.
  rig.Model->SetCaretTo(true, false, 4);
  rig.TakePaint();
  rig.PaintPage();
  ExpectGolden("hex_caret_in_selection", rig.TakePaint());
}

// With eight bytes to a row the three moves touch rows 0, 3 and 5. The model does not keep them
// apart: it widens one range of rows, here 0 to 5 with both ends included, and draws that range
// once when the update closes.
TEST(HexPaintingTest, RepaintsInAnUpdateAreDrawnOnceAtItsEnd) {
  THexRig rig;
  rig.Load(std::string(80, 'x'));
  rig.View->TakeFrames();
  rig.Model->BeginUpdate();
  rig.Model->SetCaretTo(false, false, 3);
  rig.Model->SetCaretTo(false, false, 27);
  rig.Model->SetCaretTo(false, false, 44);
  EXPECT_EQ(rig.View->TakeFrames(), "");
  std::int64_t from = 0, to = 0;
  ASSERT_TRUE(rig.Model->PendingPaint(from, to));
  EXPECT_EQ(from, 0);
  EXPECT_EQ(to, 5);
  rig.Model->EndUpdate();
  // Six rows of 16 pixels, 0 to 96, including rows 1, 2 and 4, which no caret stood on.
  EXPECT_EQ(rig.View->TakeFrames(), "frame 0,0-400,96");
  EXPECT_FALSE(rig.Model->PendingPaint(from, to));
}

// Outside an update each move draws at once. The move to 3 stays in row 0 and gives one frame; the
// move to 44 leaves row 0 and enters row 5 (44 / 8), which starts at pixel 80, and gives two.
TEST(HexPaintingTest, ACaretMoveRepaintsItsTwoRows) {
  THexRig rig;
  rig.Load(std::string(80, 'x'));
  rig.View->TakeFrames();
  rig.Model->SetCaretTo(false, false, 3);
  rig.Model->SetCaretTo(false, false, 44);
  EXPECT_EQ(rig.View->TakeFrames(),
            "frame 0,0-400,16 frame 0,0-400,16 frame 0,80-400,96");
}

TEST(HexPaintingTest, BelowTheLastRowOfAScrolledViewOnlyFills) {
  THexRig rig({0, 0, 400, 170});  // ten whole rows and a strip below
  rig.Load(std::string(800, 'x'));
  rig.Model->SetTopRow(1000);
  // 800 bytes fill rows 0 to 99, and row 100 holds the position behind the last byte. The top row
  // is clamped so that the ten whole rows end there: 101 - 10 = 91.
  ASSERT_EQ(rig.Model->TopRow(), 91);
  rig.TakePaint();
  rig.Model->InvalidateCaretLine({0, 160, 400, 170});
  EXPECT_EQ(rig.TakePaint(), "fill 0,160-400,170 #ffffff\n");
  // Empty data shows its one address.
  rig.Load("");
  rig.TakePaint();
  rig.PaintPage();
  EXPECT_NE(rig.TakePaint().find("text 0,0 \"00000000  \""), std::string::npos);
}

TEST(HexPaintingTest, DeletingEveryByteAsksForAWholeRepaint) {
  THexRig rig;
  rig.Load("abc");
  rig.Model->SelectAll();
  // Cleared after the selection, so that the invalidation found below can come only from the
  // deletion.
  rig.Host.Log.clear();
  rig.Model->DeleteSelection();
  EXPECT_EQ(rig.Bytes(), "");
  EXPECT_NE(rig.Host.LogText().find("invalidate 0,0-400,160"), std::string::npos);
  // The repaint is asked of the host, and no drawing is left open on the view.
  EXPECT_FALSE(rig.View->Drawing());
}

// The caret at offset 9 stands in row 1 (9 / 8), so of the two rows in view the second is the
// active one.
TEST(HexPaintingTest, ActiveRowIsHighlighted) {
  THexRig rig(kTwoRows);
  rig.View->ActiveLineHighlight = true;
  rig.Load("0123456789");
  rig.Place(9);
  rig.TakePaint();
  rig.PaintPage();
  ExpectGolden("hex_active_row", rig.TakePaint());
}

}  // namespace
}  // namespace scandroft::test

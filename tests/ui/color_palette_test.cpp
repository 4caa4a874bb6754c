#include "ui/controls/color_palette.h"

#include <gtest/gtest.h>

namespace scandroft {
namespace {

TEST(ColorPalette, ContrastIsWhiteUnlessAPartExceeds192) {
  const struct {
    TRgb Rgb;
    TColor Contrast;
  } cases[] = {{{0, 0, 0}, clWhite},       {{192, 192, 192}, clWhite}, {{193, 0, 0}, clBlack},
               {{0, 0, 193}, clBlack},     {{0, 255, 0}, clBlack},     {{128, 128, 128}, clWhite},
               {{255, 255, 255}, clBlack}};
  for (const auto& c : cases)
    EXPECT_EQ(ContrastColor(c.Rgb), c.Contrast) << int(c.Rgb.R) << "," << int(c.Rgb.G) << ","
                                                << int(c.Rgb.B);
}

TEST(ColorPalette, NearestCellScansColumnByColumn) {
  const struct {
    TRgb Rgb;
    int Cell;
  } cases[] = {
      {{0, 0, 0}, 0},              // black, and the default marker's bytes
      {{255, 255, 255}, 8},        // white, top-right
      {{255, 0, 0}, 12},           // pure red is $0000FF, row 1, column 3
      {{0x10, 0x10, 0x10}, 0},     // as far from $000000 as from $202020
      {{0x50, 0x50, 0x50}, 2},     // as far from $404040 as from $606060
      {{0, 0x20, 0x30}, 27},       // $202020 (cell 1) ties with $400000 (cell 27):
                                   // column 0 is scanned first
  };
  for (const auto& c : cases)
    EXPECT_EQ(NearestPaletteCell(c.Rgb), c.Cell)
        << int(c.Rgb.R) << "," << int(c.Rgb.G) << "," << int(c.Rgb.B);
  // Every palette colour is its own nearest cell.
  for (int cell = 0; cell < 81; ++cell) {
    const TColor color = ColorPalette[cell];
    EXPECT_EQ(NearestPaletteCell({std::uint8_t(color), std::uint8_t(color >> 8),
                                  std::uint8_t(color >> 16)}),
              cell);
  }
}

TEST(ColorPalette, ArrowsStayInTheGrid) {
  EXPECT_EQ(MovePaletteCell(0, 1, 0), 1);
  EXPECT_EQ(MovePaletteCell(0, 0, 1), 9);
  EXPECT_EQ(MovePaletteCell(0, -1, 0), -1);
  EXPECT_EQ(MovePaletteCell(0, 0, -1), -1);
  EXPECT_EQ(MovePaletteCell(8, 1, 0), -1);  // no wrap into the next row
  EXPECT_EQ(MovePaletteCell(80, 0, 1), -1);
  EXPECT_EQ(MovePaletteCell(80, -1, 0), 79);
}

TEST(ColorPalette, ClicksHitWhereCellsArePainted) {
  using H = TPaletteHit;
  const struct {
    int X, Y;
    TPaletteHit Hit;
  } cases[] = {
      {0, 0, {}},                        // the frame
      {1, 100, {}},                      {100, 1, {}},
      {2, 2, {H::phCell, 0}},            {22, 2, {H::phCell, 0}},   // cell 0 ends at 23
      {21, 21, {H::phCell, 0}},          {23, 2, {H::phCell, 1}},
      {190, 190, {H::phCell, 80}},       {191, 100, {}},            // right frame
      {150, 193, {}},                    // row 9 does not exist
      {150, 194, {H::phDefault}},        {192, 216, {H::phDefault}},
      {145, 200, {H::phDefault}},        {144, 200, {}},            // a spin box's place
      {150, 217, {}},                    {10, 200, {}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(PaletteHitTest(c.X, c.Y, kPaletteWidth), c.Hit) << c.X << "," << c.Y;
}

TEST(ColorPalette, SpinsMakeLittleEndianColours) {
  EXPECT_EQ(PaletteSpinColor(255, 0, 0), 0x0000FFu);
  EXPECT_EQ(PaletteSpinColor(0, 255, 0), 0x00FF00u);
  EXPECT_EQ(PaletteSpinColor(1, 2, 3), 0x030201u);
}

}  // namespace
}  // namespace scandroft

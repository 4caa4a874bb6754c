// The colour button's palette window without its widgets: 81 fixed colours
// in a 9 by 9 grid of 21-pixel cells inside a 2-pixel frame, a strip below
// with three spin boxes and the "Default" cell, the text colour that reads
// on a cell, the cell the arrow keys start from and what a click hits.
#pragma once

#include <array>

#include "editor_model/colors.h"

namespace scandroft {

constexpr int kPaletteColumns = 9;
constexpr int kPaletteCellSize = 21;
constexpr int kPaletteFrame = 2;
// The grid square and the whole window.
constexpr int kPaletteGridSize = 193;
constexpr int kPaletteWidth = 193;
constexpr int kPaletteHeight = 217;

// Row-major: the colour of row r, column c has index 9 r + c.
extern const std::array<TColor, kPaletteColumns * kPaletteColumns> ColorPalette;

// White for a colour none of whose red, green and blue exceeds 192, else
// black: the text and outline that show on it.
TColor ContrastColor(TRgb rgb);

// The palette cell nearest to rgb (smallest sum of the differences of red,
// green and blue); ties go to the first found scanning column by column,
// each from the top.
int NearestPaletteCell(TRgb rgb);

// The cell an arrow key moves to from cell (dx, dy one of -1, 0, 1); -1
// when that leaves the grid.
int MovePaletteCell(int cell, int dx, int dy);

// The cell whose inside rectangle a cell's painting starts from.
constexpr int PaletteCellLeft(int cell) { return kPaletteFrame + kPaletteCellSize * (cell % kPaletteColumns); }
constexpr int PaletteCellTop(int cell) { return kPaletteFrame + kPaletteCellSize * (cell / kPaletteColumns); }

// What a click at (x, y) of a palette window clientWidth wide selects.
struct TPaletteHit {
  enum TKind { phNothing, phCell, phDefault } Kind = phNothing;
  int Cell = -1;
  friend bool operator==(const TPaletteHit&, const TPaletteHit&) = default;
};
// Cells are hit where they are painted, the frame hits nothing; the
// "Default" cell is the last quarter of the strip from y 194 down.
TPaletteHit PaletteHitTest(int x, int y, int clientWidth);

// A colour from the spin boxes' red, green and blue (each 0 to 255).
constexpr TColor PaletteSpinColor(int red, int green, int blue) {
  return static_cast<TColor>(red + 256 * green + 65536 * blue);
}

}  // namespace scandroft

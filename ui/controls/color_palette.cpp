/*
 * Holds the palette's colours and the arithmetic between cell numbers, colours and window pixels.
 * A cell number is row * 9 + column throughout, and -1 stands for no cell. Painting, arrow keys
 * and clicks agree only while they share this numbering and the header's sizes.
 */
#include "ui/controls/color_palette.h"

#include <cstdlib>

namespace scandroft {

const std::array<TColor, kPaletteColumns * kPaletteColumns> ColorPalette = {
    0x000000, 0x202020, 0x404040, 0x606060, 0x808080, 0xA0A0A0, 0xC0C0C0, 0xE0E0E0, 0xFFFFFF,
    0x000040, 0x000080, 0x0000C0, 0x0000FF, 0x004040, 0x008080, 0x00C0C0, 0x00FFFF, 0xC0C0FF,
    0x004000, 0x008000, 0x00C000, 0x00FF00, 0x400040, 0x800080, 0xC000C0, 0xFF00FF, 0xC0FFC0,
    0x400000, 0x800000, 0xC00000, 0xFF0000, 0x404000, 0x808000, 0xC0C000, 0xFFFF00, 0xFFC0C0,
    0x404080, 0x6060C0, 0x8080FF, 0x508080, 0x78C0C0, 0xA0FFFF, 0x004080, 0x0060C0, 0x0080FF,
    0x408040, 0x60C060, 0x80FF80, 0x805080, 0xC078C0, 0xFFA0FF, 0x400080, 0x6000C0, 0x8000FF,
    0x804040, 0xC06060, 0xFF8080, 0x808050, 0xC0C078, 0xFFFFA0, 0x008040, 0x00C060, 0x00FF80,
    0x800040, 0xC00060, 0xFF0080, 0x804000, 0xC06000, 0xFF8000, 0x408000, 0x60C000, 0x80FF00,
    0x60C0FF, 0xC060FF, 0x60FFC0, 0xC0FF60, 0xFFC060, 0xFF60C0, 0x80FFFF, 0xFF80FF, 0xFFFF80,
};

TColor ContrastColor(TRgb rgb) {
  // A component of exactly 0xC0 still gets white: 0xC0C0C0 takes white text, 0xE0E0E0 black.
  return rgb.R > 0xC0 || rgb.G > 0xC0 || rgb.B > 0xC0 ? clBlack : clWhite;
}

int NearestPaletteCell(TRgb rgb) {
  int best = 0;
  int bestDistance = 1 << 30;
  for (int column = 0; column < kPaletteColumns; ++column) {
    for (int row = 0; row < kPaletteColumns; ++row) {
      const int cell = row * kPaletteColumns + column;
      const TColor c = ColorPalette[cell];
      // Red is the lowest byte of a TColor and blue the third, so 0x0000FF is pure red.
      const int distance = std::abs(int(c & 0xFF) - rgb.R) + std::abs(int((c >> 8) & 0xFF) - rgb.G) +
                           std::abs(int((c >> 16) & 0xFF) - rgb.B);
      // The strict comparison keeps the first of equals: (16, 16, 16) is 48 away from both cell 0
      // and cell 1 and yields 0.
      if (distance < bestDistance) {
        best = cell;
        bestDistance = distance;
      }
    }
  }
  return best;
}

int MovePaletteCell(int cell, int dx, int dy) {
  const int column = cell % kPaletteColumns + dx;
  const int row = cell / kPaletteColumns + dy;
  // Column and row are checked apart, so a move right from cell 17 gives -1 rather than cell 18 in
  // the next row.
  if (column < 0 || column >= kPaletteColumns || row < 0 || row >= kPaletteColumns) return -1;
  return row * kPaletteColumns + column;
}

TPaletteHit PaletteHitTest(int x, int y, int clientWidth) {
  if (x * 4 > clientWidth * 3 && y > kPaletteGridSize && y < kPaletteHeight)
    return {TPaletteHit::phDefault, -1};
  // Must precede the division, which truncates toward zero: x = 1 would otherwise give column 0.
  // Past the frame, (50, 30) gives column 2, row 1, cell 11.
  if (x < kPaletteFrame || y < kPaletteFrame) return {};
  const int column = (x - kPaletteFrame) / kPaletteCellSize;
  const int row = (y - kPaletteFrame) / kPaletteCellSize;
  if (column >= kPaletteColumns || row >= kPaletteColumns) return {};
  return {TPaletteHit::phCell, row * kPaletteColumns + column};
}

}  // namespace scandroft

/*
 * Fills colour sets with fixed presets. Each SetDefaults hands SetColors a table whose rows give
 * an entry number, foreground, background and font style; as the number is explicit, a table may
 * leave entries out. The other methods set single colours through accessors, each tested for null
 * before it is used.
 */
#include "editor_controls/syntax/color_presets.h"

namespace scandroft {

namespace {

constexpr TColor D = clDefault;
constexpr TFontStyles B = fsBold;
constexpr TFontStyles I = fsItalic;
constexpr TFontStyles U = fsUnderline;

// Replaces both colours and leaves the font style alone. Passing D does not keep the earlier
// colour but overwrites it with clDefault.
void SetEntry(TSyntaxColor& color, TColor fg, TColor bg) {
  color.FGColor = fg;
  color.BGColor = bg;
}

}  // namespace

// A table without gaps, 0 to 22. Entry 0 sets white on black; rows with D as background name no
// background of their own.
void TSyntaxColorsWOB::SetDefaults() {
  SetColors({{0, 0xFFFFFF, 0x000000, 0}, {1, 0x000000, 0xFFC0C0, 0}, {2, 0xFFF080, D, U},
      {3, 0x0000C0, D, B}, {4, 0x0000FF, D, 0}, {5, 0xFFA050, D, 0}, {6, 0x80FF80, D, I},
      {7, 0x80FF80, D, B | I}, {8, 0xFFFFE0, D, B}, {9, 0xA080FF, D, B}, {10, 0x80FFFF, D, 0},
      {11, 0x00C0FF, D, 0}, {12, 0x00E0A0, D, 0}, {13, 0xFFFFFF, 0xFF8000, B},
      {14, 0x8080FF, D, B}, {15, 0x000000, 0x40F0FF, 0}, {16, 0xFFFFFF, 0x4040FF, 0},
      {17, 0xFF80C0, D, 0}, {18, 0x0080FF, D, B}, {19, 0xC00080, D, 0}, {20, 0x4000F0, D, 0},
      {21, 0xFFFFFF, 0x40C040, 0}, {22, 0xFFFFFF, 0x207020, 0}});
}

void TSyntaxColorsWOB::SetDefaultEditorColors() {
  if (ColorActiveLine()) SetEntry(*ColorActiveLine(), D, 0x606060);
  // Only the foreground is set here; the background stays as it was.
  if (ColorPageBreak()) ColorPageBreak()->FGColor = 0xFFFFFF;
  if (ColorSearchRange()) SetEntry(*ColorSearchRange(), 0x000000, 0xC0C0C0);
  if (ColorParagraphs()) SetEntry(*ColorParagraphs(), 0xC0C0C0, D);
  if (ColorWhitespace()) SetEntry(*ColorWhitespace(), 0xC0C0C0, D);
}

// Among the presets here, only this one gives the brackets colours of their own.
void TSyntaxColorsWOB::SetDefaultBracketColors() {
  if (ColorBrackets()) SetEntry(*ColorBrackets(), 0xFFFFFF, 0xA0A040);
}

// Has no row for entry 0, so the table names no colours for it. Entry 1 uses the highlight colour
// names rather than fixed values.
void TSyntaxColorsClassic::SetDefaults() {
  SetColors({{1, clHighlightText, clHighlight, 0}, {2, 0xFF0000, D, U}, {3, 0x800080, D, B},
      {4, 0x000080, D, 0}, {5, 0x800000, D, 0}, {6, 0x0000FF, D, I}, {7, 0x0000FF, D, B | I},
      {8, D, D, B}, {9, 0x800080, D, B}, {10, 0xFF0000, D, 0}, {11, 0x800000, D, 0},
      {12, 0x800080, D, 0}, {13, D, D, B}, {14, 0x008000, D, B}, {15, 0x000000, 0x00FFFF, 0},
      {16, 0xFFFFFF, 0x0000FF, 0}, {17, 0x808000, D, 0}, {18, 0x000080, D, B},
      {19, 0xFF0000, D, 0}, {20, 0xFF0000, D, 0}, {21, 0x000000, 0x50FF50, 0},
      {22, 0x000000, 0x40C040, 0}});
}

void TSyntaxColorsClassic::SetDefaultEditorColors() {
  if (ColorActiveLine()) SetEntry(*ColorActiveLine(), D, 0xD0D0D0);
  if (ColorPageBreak()) ColorPageBreak()->FGColor = clHighlight;
  if (ColorSearchRange()) SetEntry(*ColorSearchRange(), D, 0xF8E5D3);
  // Window and window text colours change places here, which shows the marks in reverse.
  if (ColorParagraphs()) SetEntry(*ColorParagraphs(), clWindow, clWindowText);
  // Puts both colours back to the default, whatever they were before.
  if (ColorWhitespace()) SetEntry(*ColorWhitespace(), D, D);
}

void TSyntaxColorsClassic::SetDefaultMarginColors() {
  // The column leader is left as it is.
  if (ColorMargin()) SetEntry(*ColorMargin(), 0x000000, 0xC0C0C0);
  if (ColorFolding()) SetEntry(*ColorFolding(), 0x000000, 0xC0C0C0);
}

// Entries 0, 9, 14, 17 and 18 have no row. A row added later needs the right number, not a certain
// place in the list.
void TSyntaxColorsNavyKeywords::SetDefaults() {
  SetColors({{1, clHighlightText, clHighlight, 0}, {2, 0xFF0000, D, U}, {3, 0x800000, D, B},
      {4, 0x0000FF, D, 0}, {5, 0x0000FF, D, 0}, {6, 0x008000, D, I}, {7, 0x008000, D, I},
      {8, 0x800000, D, B}, {10, 0xFF0000, D, 0}, {11, 0xFF0000, D, 0}, {12, 0x808000, D, 0},
      {13, D, D, B}, {15, 0x000000, 0x00FFFF, 0}, {16, 0xFFFFFF, 0x0000FF, 0},
      {19, 0xFF0000, D, 0}, {20, 0xFF0000, D, 0}, {21, 0x000000, 0x50FF50, 0},
      {22, 0x000000, 0x40C040, 0}});
}

// Sets entry 0 with both colours, as the white on black table does; 9 and 17 have no row.
void TSyntaxColorsYellowOnNavy::SetDefaults() {
  SetColors({{0, 0x00FFFF, 0x800000, 0}, {1, 0x800000, 0xC0C0C0, 0}, {2, 0xFFFFFF, D, U},
      {3, 0xFFFFFF, D, 0}, {4, 0x00FFFF, D, 0}, {5, 0x00FFFF, D, 0}, {6, 0xC0C0C0, D, I},
      {7, 0xC0C0C0, D, I}, {8, 0xFFFFFF, D, 0}, {10, 0xFFFF00, D, 0}, {11, 0xFF00FF, D, 0},
      {12, 0xC0C0C0, D, 0}, {13, D, D, B}, {14, 0x00FF00, D, B}, {15, 0x000000, 0x00FFFF, 0},
      {16, 0xFFFFFF, 0x0000FF, 0}, {18, 0x00FF00, D, 0}, {19, 0xFFFF00, D, 0},
      {20, 0xFFFF00, D, 0}, {21, 0x000000, 0x50FF50, 0}, {22, 0x000000, 0x40C040, 0}});
}

// The shortest table: 0, 9 to 11, 14 and 17 to 20 have no row. Entries 15 and 16 are underlined on
// the default background here, while the other tables give them a background colour and no
// underline.
void TSyntaxColorsBlueKeywords::SetDefaults() {
  SetColors({{1, clHighlightText, clHighlight, 0}, {2, 0xFF0000, D, U}, {3, 0x000080, D, 0},
      {4, 0x0000FF, D, 0}, {5, 0xFF0000, D, 0}, {6, 0x008000, D, 0}, {7, 0x008000, D, 0},
      {8, 0xFF0000, D, 0}, {12, 0xFF0000, D, 0}, {13, D, D, B}, {15, 0x000080, D, U},
      {16, 0x0000FF, D, U}, {21, 0x000000, 0x50FF50, 0}, {22, 0x000000, 0x40C040, 0}});
}

}  // namespace scandroft

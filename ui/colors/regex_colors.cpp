/*
 * Fills the colour sets for regex text, addressed by the indexes of TRegexColorIndex. CreateColors
 * appends the entries, SetDefaults then writes to them by index, and AddColorNames supplies the
 * labels. The list set extends the single regex set by the delimiter entry, while the two presets
 * derived from it replace only the default colours and inherit entries and names.
 */
#include "ui/colors/regex_colors.h"

namespace scandroft {

namespace {

constexpr TColor D = clDefault;
constexpr TFontStyles B = fsBold;
constexpr TFontStyles I = fsItalic;

// Both counts must match the enum: 12 covers entries 0 to rcNest1 + 4 = 11, and 13 adds
// rcDelimiter = 12.
constexpr int kRegexCount = 12;
constexpr int kListCount = 13;

// Names start at entry 2, as plain and selected text have none here: the first belongs to
// rcRegexToken, the tenth to entry 11.
const char* const kRegexNames[] = {
    "Regex token",           "Syntax error",          "Comment",
    "Character class",       "Character class token", "Regex nesting level 1",
    "Regex nesting level 2", "Regex nesting level 3", "Regex nesting level 4",
    "Regex nesting level 5",
};

}  // namespace

void TSyntaxColorsRegex::CreateColors() {
  for (int i = 0; i < kRegexCount; ++i) AppendColor();
}

void TSyntaxColorsRegex::SetDefaults() {
  SetColors({{rcPlainText, D, D, 0},
             {rcSelectedText, clHighlightText, clHighlight, 0},
             {rcRegexToken, 0x800000, 0xFFC080, 0},
             {rcSyntaxError, 0xFFFFFF, 0x0000FF, 0},
             {rcComment, 0xFF0000, D, B | I},
             {rcCharClass, 0x003060, 0x80C0FF, 0},
             {rcCharClassToken, 0x002030, 0x60A0E0, 0},
             {rcNest1, 0xFFFFFF, 0x00C000, 0},
             {rcNest1 + 1, 0x000000, 0x00C0C0, 0},
             {rcNest1 + 2, 0xFFFFFF, 0x008000, 0},
             {rcNest1 + 3, 0xFFFFFF, 0x008080, 0},
             {rcNest1 + 4, 0x000000, 0x00FF00, 0}});
}

void TSyntaxColorsRegex::AddColorNames(std::vector<std::string>& strings) const {
  strings.insert(strings.end(), std::begin(kRegexNames), std::end(kRegexNames));
}

void TSyntaxColorsRegexList::CreateColors() {
  // Appends all 13 entries itself; calling the base method as well would give 25.
  for (int i = 0; i < kListCount; ++i) AppendColor();
}

void TSyntaxColorsRegexList::SetDefaults() {
  TSyntaxColorsRegex::SetDefaults();
  SetColors({{rcDelimiter, clWindow, clWindowText, B}});
}

void TSyntaxColorsRegexList::AddColorNames(std::vector<std::string>& strings) const {
  TSyntaxColorsRegex::AddColorNames(strings);
  strings.emplace_back("List delimiter");
}

// Sets all 13 entries without the base defaults, so an entry added to the enum needs a line here
// too.
void TSyntaxColorsRegexListWOB::SetDefaults() {
  SetColors({{rcPlainText, 0xFFFFFF, 0x000000, 0},
             {rcSelectedText, 0x000000, 0xFFC0C0, 0},
             {rcRegexToken, 0xFFE0E0, 0xC00000, 0},
             {rcSyntaxError, 0xFFFFFF, 0x0000FF, 0},
             {rcComment, 0x00FF00, D, I},
             {rcCharClass, 0xE0E0FF, 0x8080C0, 0},
             {rcCharClassToken, 0xE0E0FF, 0x6060A0, 0},
             {rcNest1, 0x000000, 0x00C000, 0},
             {rcNest1 + 1, 0x000000, 0x00C0C0, 0},
             {rcNest1 + 2, 0xFFFFFF, 0x008000, 0},
             {rcNest1 + 3, 0xFFFFFF, 0x008080, 0},
             {rcNest1 + 4, 0x000000, 0x00FF00, 0},
             {rcDelimiter, 0x000000, 0xFFFFFF, B}});
}

void TSyntaxColorsRegexListNone::SetDefaults() {
  // Stops before rcDelimiter, whose inverse colours keep list items apart even without colouring.
  for (int i = 0; i < rcDelimiter; ++i) SetColors({{i, D, D, 0}});
  SetColors({{rcDelimiter, clWindow, clWindowText, B}});
}

}  // namespace scandroft

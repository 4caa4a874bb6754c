/*
 * Fills the default and white-on-black colour sets for search results, along with the cursor and
 * spell-check flags of their entries. CreateColors appends the kOwnCount own entries, and
 * SetDefaults then colours them by index and calls SetHandsAndSpelling for the flags. The
 * white-on-black set also overrides the defaults of two editor entries, which exist only once they
 * have been added, as AddResultsEditorColors does.
 */
#include "ui/colors/results_colors.h"

namespace scandroft {

namespace {

constexpr TColor D = clDefault;
constexpr TFontStyles B = fsBold;
constexpr TFontStyles U = fsUnderline;
constexpr TFontStyles S = fsStrikeOut;

// Links to files, sections and matches show the hand; the highlighted
// texts are spell-checked.
void SetHandsAndSpelling(TSyntaxColors& colors) {
  // Both loops rely on the enum's order: entries 2 to 6 get the hand, 2 to 4 the spell check. An
  // entry inserted between them joins these ranges.
  for (int i = TSyntaxColorsScandroft::kMatchedText; i <= TSyntaxColorsScandroft::kSectionNumber;
       ++i)
    colors.GetColors(i).Cursor = crSyntaxHandPoint;
  for (int i = TSyntaxColorsScandroft::kMatchedText; i <= TSyntaxColorsScandroft::kCollectedText;
       ++i)
    colors.GetColors(i).SpellCheck = true;
}

// One name for each own entry from kMatchedText on, in enum order; plain and selected text are
// left out.
const char* const kNames[] = {
    "Matched text highlight",
    "Replaced text highlight",
    "Collected text highlight",
    "File name",
    "Section number",
    "Indicator for the number of matches",
    "Search list step header",
    "Error message",
    "Warning message",
};

}  // namespace

void TSyntaxColorsScandroft::CreateColors() {
  for (int i = 0; i < kOwnCount; ++i) AppendColor();
}

void TSyntaxColorsScandroft::SetDefaults() {
  SetColors({{kPlainText, D, D, 0},
             {kSelectedText, clHighlightText, clHighlight, 0},
             {kMatchedText, 0x000000, 0x00F0FF, U},
             {kReplacedText, 0xFFFFFF, 0x0000F0, S},
             {kCollectedText, 0x000000, 0x00F000, U},
             {kFileName, 0xFF0000, D, B | U},
             {kSectionNumber, 0xFF0000, D, U},
             {kMatchCount, 0x008000, D, B},
             {kStepHeader, D, D, B},
             {kErrorMessage, 0xFFFFFF, 0x0000F0, B},
             {kWarningMessage, 0x0000FF, D, 0}});
  // SetHandsAndSpelling starts at kMatchedText, so entries 0 and 1 are set here.
  GetColors(kPlainText).SpellCheck = true;
  GetColors(kSelectedText).SpellCheck = true;
  SetHandsAndSpelling(*this);
}

void TSyntaxColorsScandroft::AddColorNames(std::vector<std::string>& strings) const {
  strings.insert(strings.end(), std::begin(kNames), std::end(kNames));
}

void TSyntaxColorsScandroftWOB::SetDefaults() {
  SetColors({{kPlainText, 0xFFFFFF, 0x000000, 0},
             {kSelectedText, 0x000000, 0xFFC0C0, 0},
             {kMatchedText, 0x000000, 0x40E0F0, U},
             {kReplacedText, 0xFFFFFF, 0x4040F0, S},
             {kCollectedText, 0x000000, 0x40F040, U},
             {kFileName, 0xFFF080, D, B | U},
             {kSectionNumber, 0xFFF080, D, U},
             {kMatchCount, 0x80F080, D, B},
             {kStepHeader, D, D, B},
             {kErrorMessage, 0xFFFFFF, 0x4040E0, B},
             {kWarningMessage, 0x0080FF, D, B}});
  SetHandsAndSpelling(*this);
}

void TSyntaxColorsScandroftWOB::SetDefaultEditorColors() {
  // The base defaults come first; run afterwards, they could overwrite the active line's colours.
  TSyntaxColors::SetDefaultEditorColors();
  // The pointer is null-checked because a set need not carry this entry.
  if (TSyntaxColor* active = ColorActiveLine()) {
    active->FGColor = 0xFFFFFF;
    active->BGColor = 0x008060;
  }
}

void TSyntaxColorsScandroftWOB::SetDefaultBracketColors() {
  if (TSyntaxColor* brackets = ColorBrackets()) {
    brackets->FGColor = 0xFFFFFF;
    brackets->BGColor = 0x808000;
  }
}

void AddResultsEditorColors(TSyntaxColors& colors) {
  // The order of the two calls fixes the indexes of the appended entries, so it must stay the same
  // for sets that share them.
  colors.AddEditorColors({.Folding = true});
  colors.AddBasicEditorColors({.ParagraphsAndWhitespace = true});
}

}  // namespace scandroft

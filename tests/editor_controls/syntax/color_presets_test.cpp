/*
 * Checks the colour presets against tables of expected entries. A preset is made with
 * TSyntaxColors::Create, then its token entries are read by index through ExpectEntries, or editor
 * entries are added first and read through their accessors. The last test changes entries and
 * resets the set, to show that a preset's own defaults come back and not the base set's.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "editor_controls/syntax/color_presets.h"

namespace scandroft {
namespace {

struct Expect {
  int Index;
  TColor FG;
  TColor BG;
  TFontStyles Style;
};

// In the tables below, D marks a colour that is expected to be clDefault.
constexpr TColor D = clDefault;

// Checks only the listed entries; indexes left out of the list are not looked at. The trace adds
// the index to a failure, since the same three checks run for each entry.
void ExpectEntries(const TSyntaxColors& set, std::initializer_list<Expect> entries) {
  for (const Expect& e : entries) {
    SCOPED_TRACE(e.Index);
    const TSyntaxColor& c = set.GetColors(e.Index);
    EXPECT_EQ(c.FGColor, e.FG);
    EXPECT_EQ(c.BGColor, e.BG);
    EXPECT_EQ(c.Style, e.Style);
  }
}

TEST(ColorPresetsTest, EachPresetSetsItsOwnEntriesAndLeavesTheRest) {
  ExpectEntries(*TSyntaxColors::Create<TSyntaxColorsWOB>(),
                {{0, 0xFFFFFF, 0x000000, 0},
                 {7, 0x80FF80, D, fsBold | fsItalic},
                 {22, 0xFFFFFF, 0x207020, 0}});
  ExpectEntries(*TSyntaxColors::Create<TSyntaxColorsClassic>(),
                {{0, D, D, 0}, {6, 0x0000FF, D, fsItalic}, {8, D, D, fsBold}});
  ExpectEntries(*TSyntaxColors::Create<TSyntaxColorsNavyKeywords>(),
                {{8, 0x800000, D, fsBold}, {9, D, D, 0}, {14, D, D, 0}, {17, D, D, 0},
                 {7, 0x008000, D, fsItalic}});
  ExpectEntries(*TSyntaxColors::Create<TSyntaxColorsYellowOnNavy>(),
                {{0, 0x00FFFF, 0x800000, 0}, {1, 0x800000, 0xC0C0C0, 0}, {9, D, D, 0},
                 {18, 0x00FF00, D, 0}});
  ExpectEntries(*TSyntaxColors::Create<TSyntaxColorsBlueKeywords>(),
                {{8, 0xFF0000, D, 0}, {15, 0x000080, D, fsUnderline},
                 {16, 0x0000FF, D, fsUnderline}, {10, D, D, 0}, {11, D, D, 0}});
}

TEST(ColorPresetsTest, EditorEntriesFollowThePreset) {
  auto wob = TSyntaxColors::Create<TSyntaxColorsWOB>();
  wob->AddEditorColors({.SearchRange = true, .PageBreak = true});
  wob->AddBasicEditorColors({.ParagraphsAndWhitespace = true});
  EXPECT_EQ(wob->ColorParagraphs()->FGColor, 0xC0C0C0u);
  EXPECT_EQ(wob->ColorWhitespace()->FGColor, 0xC0C0C0u);
  EXPECT_EQ(wob->ColorActiveLine()->BGColor, 0x606060u);
  EXPECT_EQ(wob->ColorSearchRange()->BGColor, 0xC0C0C0u);
  EXPECT_EQ(wob->ColorPageBreak()->FGColor, 0xFFFFFFu);
  EXPECT_EQ(wob->ColorBrackets()->BGColor, 0xA0A040u);
  EXPECT_EQ(wob->ColorMargin()->BGColor, clBtnFace);  // base default

  auto navy = TSyntaxColors::Create<TSyntaxColorsNavyKeywords>();
  navy->AddEditorColors({.ColumnLeader = true});
  EXPECT_EQ(navy->ColorActiveLine()->BGColor, 0xD0D0D0u);
  EXPECT_EQ(navy->ColorColumnLeader()->FGColor, 0x606060u);
}

TEST(ColorPresetsTest, ClassicKeepsItsColumnLeaderDefaultAfterAReset) {
  auto classic = TSyntaxColors::Create<TSyntaxColorsClassic>();
  classic->AddEditorColors({.ColumnLeader = true, .Folding = true});
  classic->AddBasicEditorColors({.ParagraphsAndWhitespace = true});
  // One editor entry and one token entry are changed, so the reset has to restore both kinds.
  classic->ColorColumnLeader()->FGColor = 0x123456;
  classic->GetColors(0).FGColor = 0x654321;
  classic->ResetToDefaults();
  EXPECT_EQ(classic->ColorColumnLeader()->FGColor, clDefault);
  EXPECT_EQ(classic->ColorColumnLeader()->BGColor, clDefault);
  EXPECT_EQ(classic->GetColors(0).FGColor, clDefault);
  // Classic's margin differs from the clBtnFace seen for the WOB preset above, so a reset to the
  // base defaults would show here.
  EXPECT_EQ(classic->ColorMargin()->BGColor, 0xC0C0C0u);
  EXPECT_EQ(classic->ColorFolding()->FGColor, 0x000000u);
  EXPECT_EQ(classic->ColorParagraphs()->FGColor, clWindow);
  EXPECT_EQ(classic->ColorParagraphs()->BGColor, clWindowText);
  EXPECT_EQ(classic->ColorWhitespace()->FGColor, clDefault);
  // The base set's column leader is grey.
  auto base = TSyntaxColors::Create();
  // The same option and reset on the base set give 0x606060, so the clDefault above is Classic's
  // own value.
  base->AddEditorColors({.ColumnLeader = true});
  base->ResetToDefaults();
  EXPECT_EQ(base->ColorColumnLeader()->FGColor, 0x606060u);
}

}  // namespace
}  // namespace scandroft

// The colour sets of the results view and of the regex boxes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/exceptions.h"
#include "ui/colors/regex_colors.h"
#include "ui/colors/results_colors.h"
#include "ui/regex/list_parsers.h"

namespace scandroft::test {
namespace {

constexpr TColor D = clDefault;
constexpr TCursor H = crSyntaxHandPoint;

// The tables below fill this by position, so the field order is fixed: in {D, D, 0, 0, true} the
// first 0 is the style and the second the cursor.
struct TEntry {
  TColor FG, BG;
  TFontStyles Style;
  TCursor Cursor;
  bool SpellCheck;
};

TSyntaxColor Color(TColor fg, TColor bg, TFontStyles style = 0) {
  TSyntaxColor c;
  c.FGColor = fg;
  c.BGColor = bg;
  c.Style = style;
  return c;
}

// The loop follows the expected list, so entries of the set beyond it are not compared;
// EditorEntriesAndNames pins the count of 11 for TSyntaxColorsScandroft.
void ExpectEntries(const TSyntaxColors& set, const std::vector<TEntry>& entries) {
  for (std::size_t i = 0; i < entries.size(); ++i) {
    SCOPED_TRACE(i);
    const TSyntaxColor& c = set.GetColors(int(i));
    EXPECT_EQ(c.FGColor, entries[i].FG);
    EXPECT_EQ(c.BGColor, entries[i].BG);
    EXPECT_EQ(c.Style, entries[i].Style);
    EXPECT_EQ(c.Cursor, entries[i].Cursor);
    EXPECT_EQ(c.SpellCheck, entries[i].SpellCheck);
  }
}

TEST(ResultsColorsTest, Defaults) {
  auto set = TSyntaxColors::Create<TSyntaxColorsScandroft>();
  // A row's position is its colour index. Row 5 is thus the entry named "File name" in
  // EditorEntriesAndNames: bold, underlined, with the hand cursor and without spell checking.
  ExpectEntries(*set, {{D, D, 0, 0, true},
                       {clHighlightText, clHighlight, 0, 0, true},
                       {0x000000, 0x00F0FF, fsUnderline, H, true},
                       {0xFFFFFF, 0x0000F0, fsStrikeOut, H, true},
                       {0x000000, 0x00F000, fsUnderline, H, true},
                       {0xFF0000, D, fsBold | fsUnderline, H, false},
                       {0xFF0000, D, fsUnderline, H, false},
                       {0x008000, D, fsBold, 0, false},
                       {D, D, fsBold, 0, false},
                       {0xFFFFFF, 0x0000F0, fsBold, 0, false},
                       {0x0000FF, D, 0, 0, false}});
  // More than the colours differ here: plain and selected text lose spell checking, and the last
  // entry, the warning message, becomes bold. Plain text gets fixed colours, while row 8 still
  // expects clDefault for both.
  auto wob = TSyntaxColors::Create<TSyntaxColorsScandroftWOB>();
  ExpectEntries(*wob, {{0xFFFFFF, 0x000000, 0, 0, false},
                       {0x000000, 0xFFC0C0, 0, 0, false},
                       {0x000000, 0x40E0F0, fsUnderline, H, true},
                       {0xFFFFFF, 0x4040F0, fsStrikeOut, H, true},
                       {0x000000, 0x40F040, fsUnderline, H, true},
                       {0xFFF080, D, fsBold | fsUnderline, H, false},
                       {0xFFF080, D, fsUnderline, H, false},
                       {0x80F080, D, fsBold, 0, false},
                       {D, D, fsBold, 0, false},
                       {0xFFFFFF, 0x4040E0, fsBold, 0, false},
                       {0x0080FF, D, fsBold, 0, false}});
}

TEST(ResultsColorsTest, EditorEntriesAndNames) {
  auto own = TSyntaxColors::Create<TSyntaxColorsScandroft>();
  EXPECT_EQ(own->Count(), 11);
  auto set = TSyntaxColors::Create<TSyntaxColorsScandroft>();
  AddResultsEditorColors(*set);
  // The editor entries go behind the set's own, so 11 becomes 17 and indexes 0 to 10 keep their
  // meaning.
  ASSERT_EQ(set->Count(), 17);
  std::vector<std::string> names;
  set->GetColorNames(names);
  EXPECT_EQ(names, (std::vector<std::string>{
                       "Plain text", "Selected text", "Matched text highlight",
                       "Replaced text highlight", "Collected text highlight", "File name",
                       "Section number", "Indicator for the number of matches",
                       "Search list step header", "Error message", "Warning message",
                       "Highlight active line", "Matching brackets", "Margin and line numbers",
                       "Folding icons", "Paragraph symbols", "Whitespace"}));
  // Comparing addresses proves that the accessor returns the entry inside the set, not an equal
  // copy. With 11 own entries in front, the active line is the first one added.
  EXPECT_EQ(set->ColorActiveLine(), &set->GetColors(11));
  EXPECT_EQ(set->ColorWhitespace(), &set->GetColors(16));
}

TEST(ResultsColorsTest, AWhiteOnBlackResetKeepsTheBaseEditorDefaults) {
  auto base = TSyntaxColors::Create<TSyntaxColorsScandroft>();
  AddResultsEditorColors(*base);
  auto wob = TSyntaxColors::Create<TSyntaxColorsScandroftWOB>();
  AddResultsEditorColors(*wob);
  // Every entry is overwritten first, so that the reset has something to undo; without this the
  // checks could pass on values left from creation.
  for (int i = 0; i < wob->Count(); ++i) wob->GetColors(i) = Color(0x123456, 0x654321);
  wob->ResetToDefaults();
  EXPECT_EQ(wob->GetColors(11).BGColor, 0x008060u);  // active line
  EXPECT_EQ(wob->GetColors(12).BGColor, 0x808000u);  // matching brackets
  // Entries 13 to 16, from the margin to the whitespace, must come back equal to those of the base
  // set.
  for (int i = 13; i <= 16; ++i) EXPECT_EQ(wob->GetColors(i), base->GetColors(i)) << i;
}

TEST(RegexColorsTest, SetsAndNames) {
  auto regex = TSyntaxColors::Create<TSyntaxColorsRegex>();
  auto list = TSyntaxColors::Create<TSyntaxColorsRegexList>();
  auto wob = TSyntaxColors::Create<TSyntaxColorsRegexListWOB>();
  auto none = TSyntaxColors::Create<TSyntaxColorsRegexListNone>();
  EXPECT_EQ(regex->Count(), 12);
  EXPECT_EQ(list->Count(), 13);
  std::vector<std::string> names;
  list->GetColorNames(names);
  ASSERT_EQ(names.size(), 13u);
  EXPECT_EQ(names[2], "Regex token");
  EXPECT_EQ(names[7], "Regex nesting level 1");
  EXPECT_EQ(names[12], "List delimiter");
  EXPECT_EQ(list->GetColors(rcComment).Style, fsBold | fsItalic);
  EXPECT_EQ(wob->GetColors(rcRegexToken).BGColor, 0xC00000u);
  // Without colouring every role is plain; the delimiter stays inverse bold.
  for (int i = 0; i < 12; ++i) EXPECT_EQ(none->GetColors(i), TSyntaxColor()) << i;
  // The casts give the braced list one element type, which two different pointer types would not.
  // The delimiter swaps the system colours: clWindow is its foreground.
  for (const TSyntaxColors* set : {static_cast<TSyntaxColors*>(list.get()), static_cast<TSyntaxColors*>(none.get())})
    EXPECT_EQ(set->GetColors(rcDelimiter), Color(clWindow, clWindowText, fsBold));
  EXPECT_EQ(wob->GetColors(rcDelimiter), Color(0x000000, 0xFFFFFF, fsBold));
  // A parser asking for entries a set lacks raises the set's error.
  TSyntaxParserRegexList parser;
  // The results set holds no regex roles. As a temporary it lives until the full expression ends,
  // so it outlasts the call.
  EXPECT_THROW(parser.AssignColors(*TSyntaxColors::Create<TSyntaxColorsScandroft>()), Exception);
}

}  // namespace
}  // namespace scandroft::test

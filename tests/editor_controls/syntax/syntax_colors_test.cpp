/*
 * Tests the colour entries of syntax highlighting, first one entry at a time and then as a set
 * that is named, saved, reset and written to an editor view. A fresh set holds 23 style entries.
 * Editor entries exist only after the add calls, which append them, so the order of those calls
 * decides which index and which name an entry gets. The accessors for editor entries give null
 * until the entry is added, and applying the set then leaves the matching view field alone.
 * Expected values are mostly built with one helper and compared as whole entries, so an unexpected
 * change in a compared field fails the test.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "editor_controls/syntax/syntax_colors.h"
#include "editor_model/base_view.h"
#include "platform/exceptions.h"
#include "platform/settings.h"
#include "tests/editor_model/support/test_view_host.h"

namespace scandroft {
namespace {

// Arguments left out mean no font style, cursor 0 and no spell check, so an expectation naming two
// colours also claims the other fields are unset.
TSyntaxColor Style(TColor fg, TColor bg, TFontStyles style = 0, TCursor cursor = 0,
                   bool spell = false) {
  TSyntaxColor c;
  c.FGColor = fg;
  c.BGColor = bg;
  c.Style = style;
  c.Cursor = cursor;
  c.SpellCheck = spell;
  return c;
}

// The entries of a syntax colour set of the editor: page break, column
// leader and folding on, then paragraph and whitespace marks on their own.
std::unique_ptr<TSyntaxColors> EditorSet() {
  // The first call appends six entries, 23 to 28, because the active line, brackets and margin
  // come along with the three requested ones. The second call appends the two marks as 29 and 30
  // and no further active line, which makes 31.
  auto set = TSyntaxColors::Create();
  set->AddEditorColors({.PageBreak = true, .ColumnLeader = true, .Folding = true});
  set->AddBasicEditorColors({.ParagraphsAndWhitespace = true});
  return set;
}

// Compares addresses, not values, since entries can hold equal colours: margin and folding both
// default to clBtnText on clBtnFace. A null pointer or an entry of another set gives -1.
int IndexOf(const TSyntaxColors& set, const TSyntaxColor* entry) {
  for (int i = 0; i < set.Count(); ++i)
    if (&set.GetColors(i) == entry) return i;
  return -1;
}

// The overlaid entry's non-default colours replace the base's, font styles are united, a cursor of
// 0 counts as none, and spell check survives only if both have it. The contrast rule looks at the
// combined result: in the second case red text arrives from one side and the red background from
// the other, so the text becomes black. Where both are black, it becomes white.
TEST(SyntaxColorTest, OverlayTable) {
  struct Case {
    const char* name;
    TSyntaxColor base, other, expected;
  } cases[] = {
      {"both default: black text", Style(clDefault, clDefault), Style(clDefault, clDefault),
       Style(0x000000, clDefault)},
      {"red text over a red background turns black", Style(clDefault, 0x0000FF),
       Style(0x0000FF, clDefault), Style(0x000000, 0x0000FF)},
      {"black on black turns white", Style(0x000000, 0x123456), Style(clDefault, 0x000000),
       Style(0xFFFFFF, 0x000000)},
      {"the highlight's colours win", Style(0x00FF00, 0xFFFFFF, fsBold),
       Style(0x0000FF, 0x00FFFF, fsItalic), Style(0x0000FF, 0x00FFFF, fsBold | fsItalic)},
      {"default colours let the base show", Style(0x00FF00, 0xFFFFFF, fsUnderline),
       Style(clDefault, clDefault), Style(0x00FF00, 0xFFFFFF, fsUnderline)},
      {"a cursor replaces, none keeps", Style(1, 2, 0, -21), Style(clDefault, clDefault, 0, 0),
       Style(1, 2, 0, -21)},
      {"the other's cursor wins", Style(1, 2, 0, -21), Style(clDefault, clDefault, 0, -4),
       Style(1, 2, 0, -4)},
      {"spell check needs both", Style(1, 2, 0, 0, true), Style(clDefault, clDefault, 0, 0, false),
       Style(1, 2, 0, 0, false)},
      {"spell check kept by both", Style(1, 2, 0, 0, true), Style(clDefault, clDefault, 0, 0, true),
       Style(1, 2, 0, 0, true)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Overlay changes the object it is called on, so each case works on a copy of its constant
    // base.
    TSyntaxColor result = c.base;
    result.Overlay(c.other);
    EXPECT_EQ(result, c.expected);
  }
}

TEST(SyntaxColorTest, AssignKeepsSpellCheckAndAssignColorsKeepsTheCursorToo) {
  const TSyntaxColor source = Style(0x112233, 0x445566, fsBold, -21, true);
  TSyntaxColor assigned = Style(0, 0, 0, -4, false);
  assigned.Assign(source);
  EXPECT_EQ(assigned, Style(0x112233, 0x445566, fsBold, -21, false));
  // Starts out italic and ends up bold only: the style is replaced here, not united as in Overlay.
  TSyntaxColor parserColor = Style(0, 0, fsItalic, -4, true);
  parserColor.AssignColors(source);
  EXPECT_EQ(parserColor, Style(0x112233, 0x445566, fsBold, -4, true));
}

TEST(SyntaxColorsTest, AFreshSetHasItsStylesAndNoEditorEntries) {
  auto set = TSyntaxColors::Create();
  EXPECT_EQ(set->Count(), 23);
  std::vector<std::string> names;
  set->GetColorNames(names);
  // An assertion rather than an expectation, because the lines below index the vector and must not
  // run on a shorter one.
  ASSERT_EQ(names.size(), 23u);
  EXPECT_EQ(names[0], "Plain text");
  EXPECT_EQ(names[1], "Selected text");
  EXPECT_EQ(names[15], "Syntax warning");
  EXPECT_EQ(names[22], "Alternate highlighted text");
  EXPECT_EQ(set->ColorActiveLine(), nullptr);
  EXPECT_EQ(set->ColorMargin(), nullptr);
  // Plain text has no colours of its own by default; it equals a default-constructed entry.
  EXPECT_EQ(set->GetColors(0), TSyntaxColor());
  EXPECT_EQ(set->GetColors(1), Style(clHighlightText, clHighlight));
  EXPECT_EQ(set->GetColors(7), Style(0x008000, clDefault, fsBold | fsItalic));
  EXPECT_EQ(set->GetColors(13), Style(0xFFFFFF, 0xFF8000, fsBold));
}

TEST(SyntaxColorsTest, ThirtyOneEntriesLineUpWithTheirNames) {
  auto set = EditorSet();
  ASSERT_EQ(set->Count(), 31);
  std::vector<std::string> names;
  set->GetColorNames(names);
  ASSERT_EQ(names.size(), 31u);
  const std::vector<std::string> editorNames(names.begin() + 23, names.end());
  EXPECT_EQ(editorNames,
            (std::vector<std::string>{"Highlight active line", "Page break", "Matching brackets",
                                      "Margin and line numbers", "Column leader", "Folding icons",
                                      "Paragraph symbols", "Whitespace"}));
  // Pairs each accessor with its name, so the loop can find the entry's index by address and check
  // that the name list has the same name there.
  const std::pair<TSyntaxColor*, const char*> entries[] = {
      {set->ColorActiveLine(), "Highlight active line"},
      {set->ColorPageBreak(), "Page break"},
      {set->ColorBrackets(), "Matching brackets"},
      {set->ColorMargin(), "Margin and line numbers"},
      {set->ColorColumnLeader(), "Column leader"},
      {set->ColorFolding(), "Folding icons"},
      {set->ColorParagraphs(), "Paragraph symbols"},
      {set->ColorWhitespace(), "Whitespace"},
  };
  for (const auto& [entry, name] : entries) {
    SCOPED_TRACE(name);
    const int index = IndexOf(*set, entry);
    // Stops before the cast below, which would turn an IndexOf result of -1 into a huge index.
    ASSERT_GE(index, 23);
    EXPECT_EQ(names[static_cast<std::size_t>(index)], name);
  }
  // Neither call in EditorSet asks for the search range, so its accessor stays null.
  EXPECT_EQ(set->ColorSearchRange(), nullptr);
  // Defaults of the editor entries.
  EXPECT_EQ(*set->ColorActiveLine(), Style(clDefault, 0xD0D0D0));
  EXPECT_EQ(*set->ColorPageBreak(), Style(clHighlight, clDefault));
  EXPECT_EQ(*set->ColorBrackets(), Style(0x000000, 0xFFFF00));
  EXPECT_EQ(*set->ColorMargin(), Style(clBtnText, clBtnFace));
  EXPECT_EQ(*set->ColorColumnLeader(), Style(0x606060, 0x606060));
  EXPECT_EQ(*set->ColorFolding(), Style(clBtnText, clBtnFace));
  EXPECT_EQ(*set->ColorWhitespace(), Style(0x808080, clDefault));
}

TEST(SyntaxColorsTest, MarksAddedFirstDoNotLineUp) {
  // The fixed name order only fits when the marks come last.
  auto set = TSyntaxColors::Create();
  set->AddEditorColors({.ParagraphsAndWhitespace = true});
  std::vector<std::string> names;
  set->GetColorNames(names);
  // The two lists still have equal length here; only the pairing of names with entries is off.
  ASSERT_EQ(names.size(), static_cast<std::size_t>(set->Count()));
  EXPECT_NE(names[static_cast<std::size_t>(IndexOf(*set, set->ColorParagraphs()))],
            "Paragraph symbols");
}

TEST(SyntaxColorsTest, ASecondBasicCallAddsNoSecondActiveLine) {
  auto set = TSyntaxColors::Create();
  set->AddBasicEditorColors({});
  TSyntaxColor* activeLine = set->ColorActiveLine();
  EXPECT_EQ(set->Count(), 24);
  set->AddBasicEditorColors({.SearchRange = true});
  EXPECT_EQ(set->Count(), 25);
  // The pointer was taken before the second call, so this shows that the call neither replaced nor
  // moved the entry.
  EXPECT_EQ(set->ColorActiveLine(), activeLine);
  EXPECT_EQ(IndexOf(*set, set->ColorSearchRange()), 24);
}

TEST(SyntaxColorsTest, IndexErrorsAndAPartialAssign) {
  auto set = TSyntaxColors::Create();
  try {
    // 23 is one past the last valid index of a fresh set, 22.
    set->GetColors(23);
    FAIL() << "no error";
  } catch (const Exception& e) {
    EXPECT_STREQ(e.what(), "TSyntaxColors.GetColors: Index out of range");
  }
  EXPECT_THROW(set->GetColors(-1), Exception);

  auto longer = EditorSet();
  longer->GetColors(30).FGColor = 0x010203;
  longer->GetColors(0).FGColor = 0x040506;
  auto shorter = TSyntaxColors::Create();
  // Entries above the source's length are copied from the top down first.
  EXPECT_THROW(longer->Assign(*shorter), Exception);
  // Copying starts at index 30, which a source of 23 entries lacks, so the error comes before
  // anything is changed and both marked colours survive.
  EXPECT_EQ(longer->GetColors(30).FGColor, 0x010203u);
  EXPECT_EQ(longer->GetColors(0).FGColor, 0x040506u);
  // The other direction works: the target's 23 indexes all exist in the longer source.
  shorter->Assign(*longer);
  EXPECT_EQ(shorter->GetColors(0).FGColor, 0x040506u);
}

TEST(SyntaxColorsTest, SettingsRoundTrip) {
  auto saved = EditorSet();
  saved->GetColors(2) = Style(0x0000FF, clDefault, fsBold | fsItalic | fsStrikeOut, -21);
  saved->GetColors(3) = Style(clHighlightText, clWindow, fsUnderline);
  TMemIniFile ini("");
  saved->SaveToIni(ini, "SyntaxColors");

  // Raw values: default as 536870912, system colours negative.
  EXPECT_EQ(ini.ReadString("SyntaxColors", "FG0", ""), "536870912");
  // System colours are stored as signed 32-bit numbers: -16777202 is 0xFF00000E, clHighlightText,
  // and -16777211 is 0xFF000005, clWindow.
  EXPECT_EQ(ini.ReadString("SyntaxColors", "FG3", ""), "-16777202");
  EXPECT_EQ(ini.ReadString("SyntaxColors", "BG3", ""), "-16777211");
  EXPECT_EQ(ini.ReadInteger("SyntaxColors", "BG30", 0), 0x20000000);
  EXPECT_TRUE(ini.ReadBool("SyntaxColors", "U3", false));
  // The fallback is the opposite of the expected value, so this passes only if a style flag that
  // is off is written too.
  EXPECT_FALSE(ini.ReadBool("SyntaxColors", "B3", true));
  EXPECT_FALSE(ini.ValueExists("SyntaxColors", "FG31"));

  auto loaded = EditorSet();
  // Gives the target a cursor and spell check unlike the saved entry's, to show that loading
  // leaves both alone.
  loaded->GetColors(2).Cursor = -4;
  loaded->GetColors(2).SpellCheck = true;
  loaded->GetColors(5).Style = fsBold;
  loaded->LoadFromIni(ini, "SyntaxColors");
  for (int i = 0; i < saved->Count(); ++i) {
    SCOPED_TRACE(i);
    const TSyntaxColor& s = saved->GetColors(i);
    const TSyntaxColor& l = loaded->GetColors(i);
    // Compared field by field because whole entries differ: entry 2 was saved with cursor -21 but
    // keeps -4 here.
    EXPECT_EQ(l.FGColor, s.FGColor);
    EXPECT_EQ(l.BGColor, s.BGColor);
    EXPECT_EQ(l.Style, s.Style);
  }
  EXPECT_EQ(loaded->GetColors(2).Style, fsBold | fsItalic | fsStrikeOut);
  EXPECT_EQ(loaded->GetColors(2).Cursor, -4);                // cursor untouched
  EXPECT_TRUE(loaded->GetColors(2).SpellCheck);
}

TEST(SyntaxColorsTest, MissingKeysKeepTheCurrentValues) {
  TMemIniFile ini("");
  ini.WriteInteger("S", "FG0", 0x00FF00);
  ini.WriteBool("S", "I0", true);
  TSyntaxColor color = Style(0x111111, 0x222222, fsBold | fsUnderline | fsStrikeOut);
  color.LoadFromIni(ini, "S", "0");
  // Only the text colour and italic have keys. The background, bold and underline stay as they
  // were, but strike-out is cleared although it has no key either.
  EXPECT_EQ(color, Style(0x00FF00, 0x222222, fsBold | fsItalic | fsUnderline));
}

TEST(SyntaxColorsTest, ResetToDefaultsRestoresEveryEntry) {
  auto set = EditorSet();
  for (int i = 0; i < set->Count(); ++i) set->GetColors(i) = Style(1, 2, fsBold, -21, true);
  set->ResetToDefaults();
  // Must be built by the same calls as the set under test, or equal indexes would not mean the
  // same entry.
  auto fresh = EditorSet();
  for (int i = 0; i < set->Count(); ++i) EXPECT_EQ(set->GetColors(i), fresh->GetColors(i)) << i;
}

// A background counts as dark when no component exceeds 64 (0x40), and text as light when none is
// below 192 (0xC0). Dark and default backgrounds become white, and light text on a dark one
// becomes black. Entry 6 misses the text limit by one (0xBF), so only its background changes;
// entry 9 has a component of 0x41 and stays as it is.
TEST(SyntaxColorsTest, ForceLightBackground) {
  test::TTableSystemColors palette;  // window text black, button face light grey
  auto set = TSyntaxColors::Create();
  set->GetColors(0) = Style(0xFFFFFF, 0x000000);
  set->GetColors(2) = Style(0xFFFFFF, 0x000000, fsBold);   // white on black
  set->GetColors(3) = Style(0x0000FF, 0xFFFFFF);           // red on white
  set->GetColors(4) = Style(0x0000FF, clDefault);          // default background
  set->GetColors(5) = Style(0xC0C0C0, 0x404040);           // light grey on dark grey
  set->GetColors(6) = Style(0xC0C0BF, 0x404040);           // not light enough
  set->GetColors(7) = Style(clHighlightText, clWindowText);  // system colours resolved
  set->GetColors(8) = Style(0xFFFFFF, clBtnFace);          // light system background
  set->GetColors(9) = Style(0xFFFFFF, 0x410000);           // one component above 64
  set->ForceLightBackground(&palette);
  EXPECT_EQ(set->GetColors(0), Style(0x000000, 0xFFFFFF));
  EXPECT_EQ(set->GetColors(2), Style(0x000000, 0xFFFFFF, fsBold));
  EXPECT_EQ(set->GetColors(3), Style(0x0000FF, 0xFFFFFF));
  EXPECT_EQ(set->GetColors(4), Style(0x0000FF, 0xFFFFFF));
  EXPECT_EQ(set->GetColors(5), Style(0x000000, 0xFFFFFF));
  EXPECT_EQ(set->GetColors(6), Style(0xC0C0BF, 0xFFFFFF));
  EXPECT_EQ(set->GetColors(7), Style(0x000000, 0xFFFFFF));
  // A background that is light enough keeps its system colour and is not replaced by the resolved
  // value.
  EXPECT_EQ(set->GetColors(8), Style(0xFFFFFF, clBtnFace));
  EXPECT_EQ(set->GetColors(9), Style(0xFFFFFF, 0x410000));
}

// The host is declared before the view, which is built on it, so it is constructed first and
// destroyed last.
class ApplyToTest : public ::testing::Test {
 protected:
  test::TTestViewHost host;
  TVXEditorBaseView view{host};
};

TEST_F(ApplyToTest, WritesTheViewColours) {
  auto set = TSyntaxColors::Create();
  set->AddEditorColors({.SearchRange = true, .PageBreak = true, .ColumnLeader = true});
  set->AddBasicEditorColors({.ParagraphsAndWhitespace = true});
  set->GetColors(0) = Style(0x101010, 0xF0F0F0);
  *set->ColorActiveLine() = Style(clDefault, 0xE0E0E0);
  *set->ColorParagraphs() = Style(0x010101, 0x020202);
  *set->ColorWhitespace() = Style(0x030303, clDefault);
  set->ApplyTo(view);
  EXPECT_EQ(view.Font().Color, 0x101010u);
  EXPECT_EQ(view.Color, 0xF0F0F0u);
  EXPECT_EQ(view.SelectionTextColor, clHighlightText);
  EXPECT_EQ(view.SelectionColor, clHighlight);
  EXPECT_TRUE(view.ActiveLineHighlight);
  EXPECT_EQ(view.ActiveLineColor, 0xE0E0E0u);
  // The active line's default text colour is passed on raw, unlike the default colours of plain
  // text, which become system colours.
  EXPECT_EQ(view.ActiveLineTextColor, clDefault);
  EXPECT_EQ(view.SearchRangeColor, 0xF8E5D3u);
  EXPECT_EQ(view.SearchRangeTextColor, clDefault);
  EXPECT_EQ(view.PageBreakColor, clHighlight);
  EXPECT_EQ(view.ParaMarkerColor, 0x010101u);
  EXPECT_EQ(view.ParaMarkerBackColor, 0x020202u);
  EXPECT_EQ(view.WhitespaceColor, 0x030303u);
  EXPECT_EQ(view.WhitespaceBackColor, clDefault);  // raw: the view's own default
  EXPECT_EQ(view.CharMatchColor, 0xFFFF00u);
  EXPECT_EQ(view.CharMatchTextColor, 0x000000u);
  EXPECT_EQ(view.MarginColor, clBtnFace);
  EXPECT_EQ(view.MarginTextColor, clBtnText);
  EXPECT_EQ(view.ColumnLeaderColor, 0x606060u);
}

TEST_F(ApplyToTest, DefaultPlainColoursBecomeTheSystemOnes) {
  auto set = TSyntaxColors::Create();
  // Set beforehand so the test can tell a field that is written from one that is left alone.
  view.Color = 0x123456;
  view.ColumnLeaderColor = 0x654321;
  set->ApplyTo(view);
  EXPECT_EQ(view.Font().Color, clWindowText);
  EXPECT_EQ(view.Color, clWindow);
  // Entries the set does not have leave their view fields alone.
  EXPECT_EQ(view.ColumnLeaderColor, 0x654321u);
}

// The highlight goes off only when both colours of the active line are either default or equal to
// those of entry 0. In the last case 0x101011 differs from 0x101010 by one, which is enough to
// keep it on despite the default background.
TEST_F(ApplyToTest, AnActiveLineLikePlainTextSwitchesTheHighlightOff) {
  struct Case {
    const char* name;
    TSyntaxColor activeLine;
    bool highlight;
  } cases[] = {
      {"both default", Style(clDefault, clDefault), false},
      {"equal to the plain colours", Style(0x101010, 0xF0F0F0), false},
      {"default text, plain background", Style(clDefault, 0xF0F0F0), false},
      {"another background", Style(0x101010, 0xF0F0F1), true},
      {"another text colour", Style(0x101011, clDefault), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto set = TSyntaxColors::Create();
    set->AddBasicEditorColors({});
    set->GetColors(0) = Style(0x101010, 0xF0F0F0);
    *set->ColorActiveLine() = c.activeLine;
    // The view is shared by all cases, so it starts each one with the opposite value; ApplyTo has
    // to switch the flag both on and off.
    view.ActiveLineHighlight = !c.highlight;
    set->ApplyTo(view);
    EXPECT_EQ(view.ActiveLineHighlight, c.highlight);
  }
}

}  // namespace
}  // namespace scandroft

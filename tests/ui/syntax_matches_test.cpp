// The word-list colouring plug-in over a toy word parser: which occurrences
// it highlights, its colours and its style numbering.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "editor_controls/syntax/syntax_colors.h"
#include "foundations/editdata/buffered_data.h"
#include "platform/exceptions.h"
#include "tests/editor_controls/support/coloring_rig.h"
#include "tests/editor_controls/support/toy_parsers.h"
#include "ui/editor/syntax_matches.h"

namespace scandroft::test {
namespace {

// The end is exclusive: in "a cat" the word is {2, 5}. Offsets count bytes of the UTF-8 text, so a
// character above U+FFFF takes four.
struct TSpan {
  int Begin, End;  // bytes
};

// The toy styles of text with every span lifted by the plug-in's n.
std::vector<std::int32_t> Expected(const std::string& text, const std::vector<TSpan>& spans) {
  std::vector<std::int32_t> styles = ToyStyles(text, false);
  // Each span adds to the styles it covers, so spans must not overlap or a byte would be lifted
  // twice. That is why "aa" in "aaaa" is expected as the single span {0, 4} and not as three.
  for (const TSpan& s : spans)
    for (int i = s.Begin; i < s.End; ++i) styles[static_cast<std::size_t>(i)] += kToyStyleCount;
  return styles;
}

struct TOccurrenceCase {
  const char* Name;
  std::string Text;  // UTF-8
  const char16_t* Match;
  bool Caseless, WholeWords;
  std::vector<TSpan> Spans;
};

TEST(WordListPlugIn, HighlightsTheOccurrencesThatCount) {
  const std::string deseret = "\xF0\x90\x90\x80";  // U+10400, a letter
  const std::string emoji = "\xF0\x9F\x98\x80";    // U+1F600, unassigned in 4.0
  // With WholeWords an occurrence counts only if no word character touches it, and letters, digits
  // and the underscore are word characters. In the first case above U+FFFF, the letter fills bytes
  // 0 to 3 and spoils the "cat" at 4. The unassigned character at 8 to 11 is no word character, so
  // the "cat" at 12 counts.
  const TOccurrenceCase cases[] = {
      {"sentence", "a cat sat.", u"cat", false, true, {{2, 5}}},
      {"inside a word", "category", u"cat", false, true, {}},
      {"after a connector", "tom_cat", u"cat", false, true, {}},
      {"before a digit", "cat9 cat", u"cat", false, true, {{5, 8}}},
      {"text start", "cat sat", u"cat", false, true, {{0, 3}}},
      {"text start, word follows", "cats", u"cat", false, true, {}},
      {"text end", "the cat", u"cat", false, true, {{4, 7}}},
      {"parts of words without WholeWords", "category tom_cat", u"cat", false, false,
       {{0, 3}, {13, 16}}},
      {"after a letter above U+FFFF", deseret + "cat " + emoji + "cat", u"cat", false, true,
       {{12, 15}}},
      {"before a letter above U+FFFF", "cat" + deseret + " cat", u"cat", false, true, {{8, 11}}},
      {"case matters", "Cat cat CAT", u"cat", false, false, {{4, 7}}},
      {"caseless", "Cat cat CAT", u"CaT", true, false, {{0, 3}, {4, 7}, {8, 11}}},
      {"overlapping occurrences", "aaaa", u"aa", false, false, {{0, 4}}},
      {"empty text", "a cat sat.", u"", false, false, {}},
  };
  for (const TOccurrenceCase& c : cases) {
    SCOPED_TRACE(c.Name);
    // The plug-in gets a plain pointer to this parser, so the parser is declared first and
    // destroyed last.
    TWordParser words;
    TSyntaxParserMatchesPlugIn plugIn;
    plugIn.SetPlugIn(&words);
    plugIn.SetCaseless(c.Caseless);
    plugIn.WholeWords = c.WholeWords;
    plugIn.SetMatchText(c.Match);
    TColoringRig rig(plugIn, c.Text, dfUTF8);
    rig.ParseRange(0, rig.Size());
    EXPECT_EQ(rig.CheckValid(Expected(c.Text, c.Spans)), "");
  }
}

// Windows that cut an occurrence, and edits, give what a whole parse gives.
TEST(WordListPlugIn, WindowsAndEditsAgreeWithAWholeParse) {
  TWordParser words;
  TSyntaxParserMatchesPlugIn plugIn;
  plugIn.SetPlugIn(&words);
  plugIn.WholeWords = true;
  plugIn.SetMatchText(u"cat");
  std::string text = "a cat sat on the cat mat\nthe category cat\n";
  TColoringRig rig(plugIn, text, dfUTF8);
  // The window covers "a ca" only. The whole parse that follows must still find the occurrence at
  // 2 to 5 that the window cut.
  rig.ParseRange(0, 4);  // ends inside the first occurrence
  rig.ParseRange(0, rig.Size());
  EXPECT_EQ(rig.CheckValid(Expected(text, {{2, 5}, {17, 20}, {38, 41}})), "");
  rig.Insert(2, "x");  // "xcat": no longer a word of its own
  // The expected styles are computed from this copy, so it must follow the edit made in the rig.
  // The later spans move by one byte, from 17 to 18 and from 38 to 39.
  text.insert(2, "x");
  rig.ParseRange(0, rig.Size());
  EXPECT_EQ(rig.CheckValid(Expected(text, {{18, 21}, {39, 42}})), "");
}

TEST(WordListPlugIn, CaselessLowerCasesTheTextAndKeepsItWhenTurnedOff) {
  TSyntaxParserMatchesPlugIn plugIn;
  plugIn.SetMatchText(u"Cat");
  EXPECT_EQ(plugIn.MatchText(), u"Cat");
  plugIn.SetCaseless(true);
  EXPECT_EQ(plugIn.MatchText(), u"cat");
  // The lowering is done to the stored text itself and the original spelling is not kept. After
  // this the search is for "cat" with case, which is why the "Cat" at 0 stays plain below.
  plugIn.SetCaseless(false);
  EXPECT_EQ(plugIn.MatchText(), u"cat");

  TWordParser words;
  plugIn.SetPlugIn(&words);
  const std::string text = "Cat cat";
  TColoringRig rig(plugIn, text, dfUTF8);
  rig.ParseRange(0, rig.Size());
  EXPECT_EQ(rig.CheckValid(Expected(text, {{4, 7}})), "");
}

// A plug-in with n distinct colours and names.
class TPaletteParser final : public TSyntaxParser {
 public:
  explicit TPaletteParser(int count) : FColors(static_cast<std::size_t>(count)) {
    // Style i gets the colour i + 1, so a colour tells which style it came from: style 7 has 8.
    for (int i = 0; i < count; ++i) FColors[static_cast<std::size_t>(i)].FGColor = TColor(i + 1);
  }
  int GetSyntaxColorCount() const override { return static_cast<int>(FColors.size()); }
  TSyntaxColor& GetSyntaxColors(int index) override {
    return FColors.at(static_cast<std::size_t>(index));
  }
  std::string GetSyntaxColorNames(int index) const override {
    return "style " + std::to_string(index);
  }
  // Only colours and names are examined with this parser, so there is nothing to parse.
  void Parse(std::int64_t&, std::int64_t&, std::int64_t, std::int64_t) override {}
  void AssignColors(const TSyntaxColors& colors) override {
    // Every style takes the scheme's colour 0, so one assigned colour shows up at any index the
    // test looks at.
    for (std::size_t i = 0; i < FColors.size(); ++i) FColors[i].AssignColors(colors.GetColors(0));
  }
  // Resets are only counted. The colours stay as they are, which lets the test compare with the
  // same expected colour after a reset.
  void ResetColors() override { ++Resets; }
  int Resets = 0;

 private:
  std::vector<TSyntaxColor> FColors;
};

TEST(WordListPlugIn, DoublesThePlugInsStylesUnderTheHighlight) {
  TSyntaxParserMatchesPlugIn plugIn;
  EXPECT_EQ(plugIn.GetSyntaxColorCount(), 0);
  EXPECT_EQ(plugIn.ColorMatch.FGColor, clDefault);
  EXPECT_EQ(plugIn.ColorMatch.BGColor, TColor(0x00F0FF));
  EXPECT_EQ(plugIn.ColorMatch.Style, fsUnderline);
  EXPECT_EQ(plugIn.ColorMatch.Cursor, 0);
  EXPECT_TRUE(plugIn.ColorMatch.SpellCheck);

  TPaletteParser scheme(23);
  plugIn.SetPlugIn(&scheme);
  // The 23 styles appear twice, plain at 0 to 22 and highlighted at 23 to 45. Index 30 is thus the
  // highlighted form of style 30 - 23 = 7, and 46 is the first invalid index.
  EXPECT_EQ(plugIn.GetSyntaxColorCount(), 46);
  TSyntaxColor expected = scheme.GetSyntaxColors(7);
  expected.Overlay(plugIn.ColorMatch);
  EXPECT_EQ(plugIn.GetSyntaxColors(30), expected);
  // Comparing addresses shows that the plain half hands out the wrapped parser's own colour
  // objects and not copies.
  EXPECT_EQ(&plugIn.GetSyntaxColors(7), &scheme.GetSyntaxColors(7));
  EXPECT_EQ(plugIn.GetSyntaxColorNames(30), "style 7");
  EXPECT_THROW(plugIn.GetSyntaxColors(46), Exception);

  // A new highlight reaches the derived colours with the next reset.
  plugIn.ColorMatch.BGColor = 0x0000FF;
  // The reset goes on to the wrapped parser and also puts the highlight back to its default
  // background, so the derived colour equals the expected one again.
  plugIn.ResetColors();
  EXPECT_EQ(scheme.Resets, 1);
  EXPECT_EQ(plugIn.ColorMatch.BGColor, TColor(0x00F0FF));
  EXPECT_EQ(plugIn.GetSyntaxColors(30), expected);

  // Assigned colours go to the plug-in only.
  auto colors = TSyntaxColors::Create();
  colors->GetColors(0).FGColor = 0x123456;
  plugIn.AssignColors(*colors);
  EXPECT_EQ(scheme.GetSyntaxColors(7).FGColor, TColor(0x123456));
  // The highlight's foreground is clDefault, so the overlay lets the newly assigned foreground
  // show through.
  EXPECT_EQ(plugIn.GetSyntaxColors(30).FGColor, TColor(0x123456));
  EXPECT_EQ(plugIn.ColorMatch.BGColor, TColor(0x00F0FF));
}

}  // namespace
}  // namespace scandroft::test

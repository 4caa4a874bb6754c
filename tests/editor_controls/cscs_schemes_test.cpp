// The schemes we ship: each loads, restarts at line starts as intended,
// colours its own example as its golden run table says and the tokens of
// its language as a person reads them, and colours edited text
// incrementally exactly as it colours the whole.
#include <gtest/gtest.h>

#include <random>

#include "editor_controls/schemes/cscs_parser.h"
#include "editor_controls/syntax/syntax_colors.h"
#include "tests/editor_controls/support/coloring_rig.h"
#include "tests/editor_controls/support/scheme_text.h"
#include "tests/editor_model/support/golden.h"

namespace scandroft::test {
namespace {

TEST(CSCSSchemesTest, EachLoadsAndColoursItsExample) {
  for (const TShippedScheme& scheme : ShippedSchemes()) {
    SCOPED_TRACE(scheme.File);
    auto parser = LoadShipped(scheme.File);
    EXPECT_EQ(parser->LineRestartable, scheme.LineRestartable);
    // The incremental test below takes its text and its edits from the example, so an empty one
    // would leave it nothing to colour.
    EXPECT_FALSE(parser->Example.empty());
    for (const auto& sub : parser->SubSyntaxes)
      for (const auto& item : sub->Colors) EXPECT_EQ(item->Action, actNone) << item->Name;
    // The golden table pins down the runs of the whole example, so a deliberate change to a
    // scheme's expressions or its example needs the table renewed as well.
    ExpectGolden(scheme.Golden, RunTable(*parser, parser->Example));
  }
}

// What a reader of each language calls each token.
TEST(CSCSSchemesTest, TokensGetTheirStyles) {
  struct Case {
    const char* File;
    const char* Text;
    const char* Token;
    const char* Style;
  };
  // The token is looked up by its first occurrence in the text, so a new case must not have the
  // same characters earlier: "t" works in "<a b='v'>t" because nothing before it contains one.
  const Case kCases[] = {
      {"C++.vxcscs", "x; /* a\nb */ y", "/* a\nb */", "Comment"},
      {"C++.vxcscs", "x; // note", "// note", "Comment"},
      {"C++.vxcscs", "/// doc", "/// doc", "Documentation comment"},
      {"C++.vxcscs", "#define X 1", "#define", "Preprocessor statement"},
      {"C++.vxcscs", "int a;", "int", "Reserved word"},
      {"C++.vxcscs", "f(1);", "f", "Function name"},
      {"C++.vxcscs", "a = 0x1F;", "0x1F", "Numeric constant"},
      {"C++.vxcscs", "s = \"a\\tb\";", "a", "Character string"},
      {"C++.vxcscs", "s = \"a\\tb\";", "\\t", "Text pattern"},
      {"C++.vxcscs", "s = R\"x(a\n\"b)x\";", "R\"x(a\n\"b)x\"", "Character string"},
      {"C++.vxcscs", "c = '\\'';", "'\\''", "Character string"},
      {"C++.vxcscs", "{ }", "{", "Bracket"},
      {"Python.vxcscs", "# note", "# note", "Comment"},
      {"Python.vxcscs", "x = \"\"\"doc\nmore\"\"\"", "more", "Character string"},
      {"Python.vxcscs", "def f():", "def", "Reserved word"},
      {"Python.vxcscs", "def fn():", "fn", "Function name"},
      {"Python.vxcscs", "@cache\ndef g(): pass", "@cache", "Preprocessor statement"},
      {"Python.vxcscs", "x = 1.5", "1.5", "Numeric constant"},
      {"Python.vxcscs", "s = '''a\n#b'''", "#b", "Character string"},
      {"XML.vxcscs", "<!-- a\nb -->", "<!-- a\nb -->", "Comment"},
      {"XML.vxcscs", "<a b='v'>", "<a", "Markup tag"},
      {"XML.vxcscs", "<a b='v'>", "b", "Markup tag attribute"},
      {"XML.vxcscs", "<a b='v'>", "'v'", "Markup tag attribute value"},
      {"XML.vxcscs", "<a b='v'>t", ">", "Markup tag"},
      {"XML.vxcscs", "<a b='v'>t", "t", "Plain text"},
      {"XML.vxcscs", "x &amp; y", "&amp;", "Numeric constant"},
      {"XML.vxcscs", "<![CDATA[<x>]]>", "<![CDATA[<x>]]>", "Character string"},
      {"XML.vxcscs", "<?xml version='1.0'?>", "<?xml version='1.0'?>", "Preprocessor statement"},
      {"XML.vxcscs", "<a b='c' <d>", "<d", "Markup tag"},
      {"HTML.vxcscs", "<DIV Class=x>", "<DIV", "Markup tag"},
      {"HTML.vxcscs", "<DIV Class=x>", "x", "Markup tag attribute value"},
      {"HTML.vxcscs", "<!doctype html>", "<!doctype html>", "Preprocessor statement"},
      {"HTML.vxcscs", "a &NBSP; b", "&NBSP;", "Numeric constant"},
      {"Shell.vxcscs", "ls # note", "# note", "Comment"},
      {"Shell.vxcscs", "echo $HOME", "$HOME", "Variable name"},
      {"Shell.vxcscs", "echo \"a $b\"", "$b", "Variable name"},
      {"Shell.vxcscs", "echo \"a $b\"", "\"a ", "Character string"},
      {"Shell.vxcscs", "echo 'a $b'", "'a $b'", "Character string"},
      {"Shell.vxcscs", "if true; then", "then", "Reserved word"},
      {"INI.vxcscs", "[main]", "[main]", "Section header"},
      {"INI.vxcscs", "key = v", "key", "Variable name"},
      {"INI.vxcscs", "; note", "; note", "Comment"},
      {"INI.vxcscs", "x=TRUE", "TRUE", "Reserved word"},
      {"Markdown.vxcscs", "# Head", "# Head", "Section header"},
      {"Markdown.vxcscs", "an *em* word", "*em*", "Alternate highlighted text"},
      {"Markdown.vxcscs", "```\n*x*\n```\n", "*x*", "Text pattern"},
      {"Markdown.vxcscs", "see [a](b)", "[a](b)", "Link"},
  };
  std::vector<std::string> names;
  // The names come from the palette in its own order, so PaletteEntry can index them directly.
  TSyntaxColors::Create()->GetColorNames(names);
  for (const Case& c : kCases) {
    auto parser = LoadShipped(c.File);
    TColoringRig rig(*parser, c.Text);
    rig.ParseRange(0, rig.Size());
    const std::string text = c.Text;
    const std::size_t at = text.find(c.Token);
    ASSERT_NE(at, std::string::npos) << c.Token;
    // One style for each byte of the text. A style is a colour index of the scheme; PaletteEntry
    // turns it into a palette position, whose name is compared.
    const std::vector<std::int32_t> styles = ByteStyles(rig.Syntax(), rig.Size());
    for (std::size_t p = at; p < at + std::string(c.Token).size(); ++p)
      EXPECT_EQ(names[static_cast<std::size_t>(parser->PaletteEntry(styles[p]))], c.Style)
          << c.File << " '" << c.Text << "' byte " << p;
  }
}

TEST(CSCSSchemesTest, IncrementalColouringEqualsWholeColouring) {
  for (const TShippedScheme& scheme : ShippedSchemes()) {
    SCOPED_TRACE(scheme.File);
    auto parser = LoadShipped(scheme.File);
    // Besides the first seeds, two that once found stale runs after a
    // window (a restartable window ending inside a line; a lookahead into
    // the edited text).
    std::vector<unsigned> seeds{69, 97};
    // Each seed gets a new rig over the unedited example and runs 120 steps on it. The steps share
    // the rig, so a run left stale by one step is still there to be found after a later one.
    for (unsigned seed = 1; seed <= 25; ++seed) seeds.push_back(seed);
    for (unsigned seed : seeds) {
      // The generator's sequence is fixed by the standard but the distributions are not, so a seed
      // repeats the same edits only with the same standard library.
      std::mt19937 random(seed);
      TColoringRig rig(*parser, parser->Example);
      for (int step = 0; step < 120; ++step) {
        const std::string log = RandomSchemeEdits(rig, parser->Example, random, 3);
        // Made after the edits, because they change the size and a window must lie inside the
        // present text.
        std::uniform_int_distribution<std::int64_t> at(0, rig.Size());
        const std::int64_t start = at(random);
        // The window is one byte plus up to a quarter of the text, cut at the end. With 1000
        // bytes, a start of 900 and a draw of 800, 1101 becomes 1000. A start at the very end
        // gives an empty window.
        const std::int64_t stop = std::min(rig.Size(), start + 1 + at(random) / 4);
        rig.ParseRange(start, stop);
        // WholeStyles colours the present text from scratch as the reference, and an empty string
        // means no difference. The assertion ends the test at the first mismatch, since later
        // steps would build on wrong runs.
        ASSERT_EQ(rig.CheckValid(WholeStyles(*parser, rig.Text())), "")
            << "seed " << seed << " step " << step << " window " << start << ".." << stop
            << "\nedits " << log << "\ntext " << rig.Text();
      }
      // The random windows may leave parts uncoloured. This last pass brings ParsedTo to the end,
      // so the final check covers the whole text.
      rig.ParseRange(0, rig.Size());
      EXPECT_EQ(rig.Syntax().ParsedTo, rig.Size());
      EXPECT_EQ(rig.CheckValid(WholeStyles(*parser, rig.Text())), "");
    }
  }
}

}  // namespace
}  // namespace scandroft::test

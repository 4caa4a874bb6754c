// Bracket matching with scheme pairs: each mode in both directions, over
// text coloured by a small scheme with strings, comments and a toggle.
#include <gtest/gtest.h>

#include "editor_controls/schemes/cscs_parser.h"
#include "tests/editor_controls/support/coloring_rig.h"
#include "tests/editor_controls/support/scheme_text.h"

namespace scandroft::test {
namespace {

// "start-stop=matchStart-matchStop", or "none".
std::string Match(TCSCSParser& parser, TColoringRig& rig, std::int64_t caret) {
  parser.Attach(&rig.Syntax(), &rig.Data());
  std::int64_t start = caret, stop = -1, matchStart = -1, matchStop = -1;
  parser.FindBracketMatch(start, stop, matchStart, matchStop);
  if (start < 0 || matchStart < 0) return "none";
  return std::to_string(start) + "-" + std::to_string(stop) + "=" + std::to_string(matchStart) +
         "-" + std::to_string(matchStop);
}

TEST(CSCSBracketsTest, Modes) {
  struct Case {
    int Mode;
    bool Nestable;
    const char* Text;
    std::int64_t Caret;
    const char* Expected;
  };
  // Strings "..." colour 1; (( and )) open and close a toggle region whose
  // text is the toggle's colour.
  const Case kCases[] = {
      {0, true, "(a(b)c)", 0, "0-1=6-7"},
      {0, false, "(a(b)c)", 0, "0-1=4-5"},
      {0, true, "(a(b)c)", 6, "6-7=0-1"},
      {0, true, "x(a)", 3, "3-4=1-2"},
      {0, true, "(a\"(\")", 0, "none"},  // mode 0 ignores colours: the string's "(" nests
      {1, true, "(a\")\")", 0, "none"},     // the ")" lies in another run
      {1, true, "\"(a)\"", 1, "1-2=3-4"},
      {1, true, "\"(a)\"", 3, "3-4=1-2"},
      {3, true, "(a\")\")", 0, "0-1=5-6"},  // skips the string's ")"
      {3, true, "(a\")\")", 5, "5-6=0-1"},
      {2, true, "\"a\"", 0, "0-1=2-3"},     // a pair around one run
      {2, true, "\"a\"", 2, "2-3=0-1"},
      {7, true, "(a)", 0, "none"},
      {0, true, "(a)", 2, "2-3=0-1"},
      {0, true, "a)", 1, "none"},
      {0, true, "(a", 0, "none"},
  };
  for (const Case& c : kCases) {
    TSchemeText s;
    s.Items = {{"\"[^\"]*\"", 9}, {"[()]", 17}};
    if (c.Mode == 2) s.Brackets = {{"\"", "\"", c.Nestable, c.Mode}};
    else s.Brackets = {{"(", ")", c.Nestable, c.Mode}};
    auto parser = LoadScheme(s);
    TColoringRig rig(*parser, c.Text);
    rig.ParseRange(0, rig.Size());
    EXPECT_EQ(Match(*parser, rig, c.Caret), c.Expected)
        << "mode " << c.Mode << " '" << c.Text << "' at " << c.Caret;
  }
}

TEST(CSCSBracketsTest, BlocksOfAToggle) {
  // "<" enters a toggle left by ">"; "=" inside it is an item of the toggle.
  TSchemeText s;
  s.Items = {{"<\\w*", 2, 3}};
  s.Subs = {{1, 3, {{">", 2, 1}, {"=", 13}}}};
  struct Case {
    int Mode;
    const char* Text;
    std::int64_t Caret;
    const char* Expected;
  };
  const Case kCases[] = {
      {4, "<a b=c> >", 0, "0-1=6-7"},
      {4, "<a b=c> >", 6, "6-7=0-1"},
      {5, "<a b=c> >", 0, "0-1=6-7"},
      {5, "<a b=c> >", 6, "6-7=0-1"},   // back over the toggle's region to the "<" before it
      {5, "<a b=c> >", 8, "none"},      // ">" outside the toggle ends no region
      {5, "x<a b>", 1, "1-2=5-6"},
      {5, "x<a b>", 5, "5-6=1-2"},
      {6, "<a b=c> >", 0, "0-1=6-7"},
      {6, "<a b=c> >", 6, "none"},  // going back, "<a" lies outside the toggle's block
  };
  for (const Case& c : kCases) {
    TSchemeText scheme = s;
    scheme.Brackets = {{"<", ">", false, c.Mode}};
    auto parser = LoadScheme(scheme);
    TColoringRig rig(*parser, c.Text);
    rig.ParseRange(0, rig.Size());
    EXPECT_EQ(Match(*parser, rig, c.Caret), c.Expected)
        << "mode " << c.Mode << " '" << c.Text << "' at " << c.Caret;
  }
}

// Mode 2 pairs enclose exactly one run: brackets inside it neither nest
// nor end it, and a pair around part of a run finds nothing.
TEST(CSCSBracketsTest, AOneRunPairIgnoresTheBracketsInside) {
  TSchemeText s;
  s.Items = {{"\\((?:[^()]|\\([^()]*\\))*\\)", 9}};
  s.Brackets = {{"(", ")", true, 2}};
  struct Case {
    const char* Text;
    std::int64_t Caret;
    const char* Expected;
  };
  const Case kCases[] = {
      {"(a(b)c)", 0, "0-1=6-7"},
      {"(a(b)c)", 6, "6-7=0-1"},
      {"(a(b)c)", 2, "none"},  // the inner "(" does not start the run
      {"(a(b)c)", 4, "none"},
      {"x(a) (b)", 1, "1-2=3-4"},
      {"x(a) (b)", 7, "7-8=5-6"},
  };
  auto parser = LoadScheme(s);
  for (const Case& c : kCases) {
    TColoringRig rig(*parser, c.Text);
    rig.ParseRange(0, rig.Size());
    EXPECT_EQ(Match(*parser, rig, c.Caret), c.Expected) << "'" << c.Text << "' at " << c.Caret;
  }
}

TEST(CSCSBracketsTest, LongBracketsAndPairOrder) {
  TSchemeText s;
  s.Items = {{"x", 1}};
  s.Brackets = {{"[", "]", true, 0}, {"begin", "end", true, 0}, {"(", ")", true, 0}};
  auto parser = LoadScheme(s);
  TColoringRig rig(*parser, "begin ( end )");
  rig.ParseRange(0, rig.Size());
  for (std::int64_t caret = 0; caret < 5; ++caret)
    EXPECT_EQ(Match(*parser, rig, caret), "0-5=8-11") << caret;  // from any of its characters
  EXPECT_EQ(Match(*parser, rig, 9), "8-11=0-5");
  EXPECT_EQ(Match(*parser, rig, 6), "6-7=12-13");
}

}  // namespace
}  // namespace scandroft::test

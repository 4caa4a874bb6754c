// The regex and replacement front-ends: token trees of the edge cases, as
// "kind start-end level" a token, children indented.
#include <gtest/gtest.h>

#include <string>

#include "tests/ui/regex_test_support.h"

namespace scandroft::test {
namespace {

struct TTreeCase {
  const char* Text;
  const char* Tree;
};

class RegexTreeTest : public testing::TestWithParam<TTreeCase> {};

TEST_P(RegexTreeTest, Tokens) { EXPECT_EQ(RegexTree(GetParam().Text), GetParam().Tree); }

INSTANTIATE_TEST_SUITE_P(
    Cases, RegexTreeTest,
    testing::Values(
        // A quantifier takes the last character of a literal run.
        TTreeCase{"abc+", "0 0-2 0\n0 2-3 0\n12 3-4 0 {1,-1}\n"},
        // ... and a surrogate pair stays whole (UTF-8: four bytes).
        TTreeCase{"a\xF0\x9F\x98\x80+", "0 0-1 0\n0 1-5 0\n12 5-6 0 {1,-1}\n"},
        TTreeCase{"\xF0\x9F\x98\x80+", "0 0-4 0\n12 4-5 0 {1,-1}\n"},
        // A quantifier joins a group's ")"; a second "+" is possessive.
        TTreeCase{"(ab)+", "15 0-5 0 {1,-1} #1\n  0 1-3 0\n"},
        TTreeCase{"(ab)++", "15 0-6 0 {1,-1}+ #1\n  0 1-3 0\n"},
        TTreeCase{"(ab){2}{3}", "15 0-7 0 {2,2} #1\n  0 1-3 0\n23 7-10 0 {3,3}\n"},
        // Exactly one repetition may repeat again, as the compiler has it.
        TTreeCase{"a{1}*", "0 0-1 0\n12 1-4 0 {1,1}\n12 4-5 0 {0,-1}\n"},
        TTreeCase{"(?=a)*", "15 0-5 0\n  0 3-4 0\n23 5-6 0 {0,-1}\n"},
        // Comments and mode modifiers are passed over.
        TTreeCase{"ab(?#c)*", "0 0-1 0\n0 1-2 0\n13 2-7 0\n12 7-8 0 {0,-1}\n"},
        TTreeCase{"(?i)|a", "18 0-4 0\n24 4-5 0\n0 5-6 0\n"},
        TTreeCase{"|a", "24 0-1 0\n0 1-2 0\n"},
        TTreeCase{"a||b", "0 0-1 0\n16 1-2 0\n24 2-3 0\n0 3-4 0\n"},
        TTreeCase{"a|", "0 0-1 0\n22 1-2 0\n"},
        TTreeCase{"a|(?#c)", "0 0-1 0\n22 1-2 0\n13 2-7 0\n"},
        // A conditional's third branch.
        TTreeCase{"(a)(?(1)a|b|c)",
                  "15 0-3 0 #1\n  0 1-2 0\n17 3-14 0 #1\n  0 8-9 0\n  16 9-10 0\n  0 10-11 0\n"
                  "  22 11-12 0\n  0 12-13 0\n"},
        TTreeCase{"(?(?=x)a|b)", "17 0-11 0\n  15 2-7 1\n    0 5-6 0\n  0 7-8 0\n  16 8-9 0\n  0 9-10 0\n"},
        // Classes.
        TTreeCase{"[a-\\d]", "6 0-6 0\n  7 1-2 0\n  7 2-3 0\n  8 3-5 0\n"},
        TTreeCase{"[a-]", "6 0-4 0\n  7 1-2 0\n  7 2-3 0\n"},
        TTreeCase{"[abc-z]", "6 0-7 0\n  7 1-3 0\n  7 3-4 0\n  9 4-5 0\n  7 5-6 0\n"},
        TTreeCase{"[a\xF0\x9F\x98\x80-b]",
                  "6 0-9 0\n  7 1-2 0\n  7 2-6 0\n  9 6-7 0\n  7 7-8 0\n"},
        TTreeCase{"[abc", "6 0-4 0\n  7 1-4 0\n"},
        TTreeCase{"[^]a]", "6 0-5 0\n  7 2-4 0\n"},
        // The compiler takes any escaped character literally in a class.
        TTreeCase{"[\\q]", "6 0-4 0\n  8 1-3 0\n"},
        // References: ten groups let a second digit join the number; it must
        // name a group defined before.
        TTreeCase{"(a)(b)(c)(d)(e)\\12",
                  "15 0-3 0 #1\n  0 1-2 0\n15 3-6 0 #2\n  0 4-5 0\n15 6-9 0 #3\n  0 7-8 0\n"
                  "15 9-12 0 #4\n  0 10-11 0\n15 12-15 0 #5\n  0 13-14 0\n14 15-17 0 #1\n"
                  "0 17-18 0\n"},
        TTreeCase{"\\1(a)", "22 0-2 0 #1\n15 2-5 0 #1\n  0 3-4 0\n"},
        TTreeCase{"(a)\\k<x>(?<x>b)\\k<x>",
                  "15 0-3 0 #1\n  0 1-2 0\n22 3-8 0 <x>\n15 8-15 0 #2 <x>\n  0 13-14 0\n"
                  "14 15-20 0 <x>\n"},
        TTreeCase{"(?(2)a|b)", "17 0-9 0 refused #2\n  0 5-6 0\n  16 6-7 0\n  0 7-8 0\n"},
        // Named groups come after all others; the Python form at once.
        TTreeCase{"(?<x>a)(b)", "15 0-7 0 #2 <x>\n  0 5-6 0\n15 7-10 0 #1\n  0 8-9 0\n"},
        TTreeCase{"(?P<x>a)(b)", "15 0-8 0 #1 <x>\n  0 6-7 0\n15 8-11 0 #2\n  0 9-10 0\n"},
        // Mode letters the compiler does not know.
        TTreeCase{"(?x)", "22 0-4 0\n"},
        TTreeCase{"(?x:a)", "15 0-6 0 refused\n  0 4-5 0\n"},
        TTreeCase{"(?i-s:a)", "15 0-8 0\n  0 6-7 0\n"},
        // Faults.
        TTreeCase{"\\", "22 0-1 0\n"},
        TTreeCase{"a)", "0 0-1 0\n22 1-2 0\n"},
        TTreeCase{"(a", "15 0-2 0 #1\n  0 1-2 0\n"},
        TTreeCase{"\\x4", "22 0-2 0\n0 2-3 0\n"},
        TTreeCase{"\\p{Foo}", "22 0-6 0\n0 6-7 0\n"},
        TTreeCase{"\\p{Lu}\\PL", "19 0-6 0\n20 6-9 0\n"},
        TTreeCase{"%name%", "0 0-6 0\n"}));

TEST(RegexTreeTest, ReferencesAfterFifteenGroups) {
  std::string regex;
  for (int i = 0; i < 15; ++i) regex += "()";
  std::string tree = RegexTree(regex + "\\12\\25");
  // \12 names group 12; \25 would name group 25, which does not exist.
  EXPECT_NE(tree.find("14 30-33 0 #12\n"), std::string::npos) << tree;
  EXPECT_NE(tree.find("22 33-36 0 #25\n"), std::string::npos) << tree;
}

TEST(RegexTreeTest, PositionsInUtf16) {
  EXPECT_EQ(RegexTree("a\xF0\x9F\x98\x80+", dfUTF16LE), "0 0-2 0\n0 2-6 0\n12 6-8 0 {1,-1}\n");
  EXPECT_EQ(RegexTree("(\xC3\xA9)", dfUTF16LE), "15 0-6 0 #1\n  0 2-4 0\n");
}

TEST(RegexTreeTest, Placeholders) {
  TRegexParserSyntax& frontEnd = RegexSyntax();
  auto data = TVXEditorDataBuffered::CreateFromBytes("%name%%x%(a)%group1%", dfUTF8);
  TSyntaxRegex tree;
  frontEnd.OnCheckPlaceholder = [](const WideString& text) { return text == u"%name%"; };
  frontEnd.Tokenize(*data, 0, tree, data->Size);
  frontEnd.OnCheckPlaceholder = nullptr;
  EXPECT_EQ(DumpTokens(tree), "21 0-6 0\n0 6-9 0\n15 9-12 0 #1\n  0 10-11 0\n14 12-20 0 #1\n");
}

TEST(ReplaceTreeTest, Tokens) {
  const TTreeCase cases[] = {
      {"a$1b", "0 0-1 0\n14 1-3 0 #1\n0 3-4 0\n"},
      {"$12\\n", "14 0-3 0 #12\n2 3-5 0\n"},
      {"\\U1${name}", "14 0-3 0 #1\n14 3-10 0 <name>\n"},
      {"$$ \\\\ \\$ $", "1 0-2 0\n0 2-3 0\n1 3-5 0\n0 5-6 0\n1 6-8 0\n0 8-9 0\n0 9-10 0\n"},
      // An unterminated reference is withdrawn and read again.
      {"${1x", "0 0-1 0\n0 1-4 0\n"},
      {"\\g<ab", "0 0-1 0\n0 1-5 0\n"},
  };
  for (const TTreeCase& c : cases) EXPECT_EQ(ReplaceTree(c.Text), c.Tree) << c.Text;
}

TEST(RegexTreeTest, FindTokenAndShift) {
  auto data = TVXEditorDataBuffered::CreateFromBytes("a(b[cd])e", dfUTF8);
  TSyntaxRegex tree;
  RegexSyntax().Tokenize(*data, 0, tree, data->Size);
  const struct {
    std::int64_t Position;
    std::int64_t Start, End;
  } cases[] = {{0, 0, 1}, {1, 1, 8}, {2, 2, 3}, {4, 4, 6}, {6, 4, 6}, {7, 3, 7}, {8, 8, 9}, {9, 8, 9}};
  for (const auto& c : cases) {
    const TSyntaxRegexToken* t = FindToken(tree, c.Position);
    ASSERT_NE(t, nullptr) << c.Position;
    EXPECT_EQ(t->Start, c.Start) << c.Position;
    EXPECT_EQ(t->End, c.End) << c.Position;
  }
  EXPECT_EQ(FindToken(TSyntaxRegex(), 0), nullptr);
  ShiftTokens(tree.First, 10);
  EXPECT_EQ(DumpTokens(tree),
            "0 10-11 0\n15 11-18 0 #1\n  0 12-13 0\n  6 13-17 0\n    7 14-16 0\n0 18-19 0\n");
}

}  // namespace
}  // namespace scandroft::test

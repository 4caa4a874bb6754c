#include <gtest/gtest.h>

#include <random>

#include "pattern/engine/pattern_char.h"
#include "pattern/engine/start_scan.h"
#include "tests/pattern/syntax/match_helpers.h"

namespace scandroft {
namespace {

std::unique_ptr<TPattern> Compile(std::string_view Regex, const TOptimizeSwitches& Switches = {}) {
  TRegexParser Parser(false, false);
  Parser.Optimize = Switches;
  return std::unique_ptr<TPattern>(Parser.Parse(false, false, false, TRegexText::FromUtf8(Regex)));
}

TEST(Optimizer, Rewrites) {
  auto P = Compile("cat|car|dog");
  ASSERT_EQ(P->FMainChain->FChar, u'c');
  EXPECT_EQ(P->FMainChain->FNext->FChar, u'a');
  EXPECT_EQ(P->FMainChain->FAlternative->FChar, u'd');
  ASSERT_NE(P->FFirstChars, nullptr);
  EXPECT_TRUE(P->FFirstChars->Contains(u'c') && P->FFirstChars->Contains(u'd'));
  EXPECT_FALSE(P->FFirstChars->Contains(u'a'));

  P = Compile("(?:abc)d");
  EXPECT_EQ(P->FMainChain->FText, u"abcd");
  P = Compile("(a+)b");
  EXPECT_TRUE(P->FMainChain->FCaptureGroup && P->FMainChain->FCaptureAll);
  EXPECT_EQ(P->FMainChain->FSubPattern, nullptr);
  P = Compile("(a)+");
  EXPECT_NE(P->FMainChain->FSubPattern, nullptr);

  P = Compile("a+b");
  EXPECT_TRUE(P->FMainChain->FPossessive);
  P = Compile("a+a");
  EXPECT_FALSE(P->FMainChain->FPossessive);
  P = Compile("a+(?=a)");
  EXPECT_FALSE(P->FMainChain->FPossessive);
  P = Compile("[^\"]*\"");
  EXPECT_TRUE(P->FMainChain->FPossessive);

  EXPECT_TRUE(Compile("\\Afoo")->FAnchored);
  EXPECT_TRUE(Compile("\\Gfoo")->FAnchored);
  EXPECT_TRUE(Compile("(?s).*foo")->FAnchored);
  EXPECT_FALSE(Compile("(?s).*?foo")->FAnchored);
  EXPECT_FALSE(Compile("(?s)(?<=x).*foo")->FAnchored);
  EXPECT_FALSE(Compile("(?m)^foo")->FAnchored);

  P = Compile("(?<=x)foo");
  ASSERT_NE(P->FLookbehindChain, nullptr);
  EXPECT_EQ(P->FMainChain->FText, u"foo");
  P = Compile("(?<=a)x|(?<=b)y");
  EXPECT_EQ(P->FLookbehindChain, nullptr);

  P = Compile("[ab]x|cy");
  ASSERT_NE(P->FFirstChars, nullptr);
  for (char16_t C : std::u16string(u"abc")) EXPECT_TRUE(P->FFirstChars->Contains(C));
  EXPECT_FALSE(P->FFirstChars->Contains(u'x'));
  EXPECT_EQ(Compile("(?s).x|y")->FFirstChars, nullptr);
  EXPECT_EQ(Compile("x|a*")->FFirstChars, nullptr);
  EXPECT_EQ(Compile("\\Bing|foo")->FFirstChars, nullptr);
}

TEST(Optimizer, StartHints) {
  EXPECT_TRUE(Compile("(?m)^\\s*#")->FScanLineStarts);
  EXPECT_FALSE(Compile("(?m)^a|b")->FScanLineStarts);
  EXPECT_FALSE(Compile("^a")->FScanLineStarts);  // the text start: one attempt
  EXPECT_TRUE(Compile(".*x")->FSkipFailedRuns);
  EXPECT_TRUE(Compile("[^,]*?,")->FSkipFailedRuns);
  EXPECT_TRUE(Compile("\\w{2,}@")->FSkipFailedRuns);
  for (const char* Regex : {"(?<=a).*x", "(.*)x", ".{0,5}x", ".{2,5}x", "(?:ab)*x", "a|.*x"})
    EXPECT_FALSE(Compile(Regex)->FSkipFailedRuns) << Regex;
  EXPECT_EQ(Compile(".*ab{2}c+")->FRunText, u"abb");
  EXPECT_EQ(Compile(".*(?i)Ab")->FRunText, u"ab");
  EXPECT_EQ(Compile(".*\\w")->FRunText, u"");
}

struct TFailCounter {
  int Fails = 0;
  TPatternEventResult OnFail(TPatternToken&, TBackTrackInfo&) {
    ++Fails;
    return perContinue;
  }
};

// An alternative that calls back when it fails is still tried where its
// first character cannot match.
TEST(Optimizer, AlternativesThatCallBackOnFailingAreTried) {
  auto Count = [](bool Optimise) {
    TRegexParser Parser(false, false);
    Parser.Optimize = TOptimizeSwitches::None();
    std::unique_ptr<TPattern> P(Parser.Parse(false, false, false, TRegexText::FromUtf8("x(?:ab|cd|ef)")));
    TPatternToken* Second = P->FMainChain->FNext->FSubPattern->FAlternative;
    EXPECT_EQ(Second->FChar, u'c');
    TFailCounter Counter;
    Second->FOnFail = TPatternEvent::Of<&TFailCounter::OnFail>(&Counter);
    if (Optimise) OptimizePattern(*P);
    test::MatchAll(P.release(), "xab xcd xef");
    return Counter.Fails;
  };
  EXPECT_EQ(Count(true), Count(false));
  EXPECT_GT(Count(false), 0);
}

// The first two code units of each way a match begins.
TEST(Optimizer, StartPairs) {
  auto P = Compile("cat|dog|b+i");
  ASSERT_EQ(P->FStartPairs.size(), 3u);
  auto Fits = [&](char16_t A, char16_t B) { return StartPairFits(P->FStartPairs, A, B); };
  EXPECT_TRUE(Fits(u'c', u'a') && Fits(u'd', u'o') && Fits(u'b', u'b') && Fits(u'b', u'i'));
  EXPECT_FALSE(Fits(u'c', u'o') || Fits(u'd', u'a') || Fits(u'b', u'a'));
  P = Compile("(?i)ka|x{2}");
  EXPECT_TRUE(StartPairFits(P->FStartPairs, 0x212A, u'A'));  // KELVIN SIGN folds to k
  EXPECT_TRUE(StartPairFits(P->FStartPairs, u'x', u'x'));
  // The first three units, where every way begins with three characters of
  // few variants.
  EXPECT_EQ(Compile("cat|car|dog")->FStartTriples, (std::vector<WideString>{u"cat", u"car", u"dog"}));
  EXPECT_EQ(Compile("a[bc]d|xyz")->FStartTriples.size(), 3u);
  // k, K and KELVIN SIGN times a, A times b, B; and both cases of x, y, z
  EXPECT_EQ(Compile("(?i)kab|xyz")->FStartTriples.size(), 20u);
  for (const char* Regex : {"ab|xyz", "a\\w+|xyz", "a+bc|xyz", "(ab)c|xyz"})
    EXPECT_TRUE(Compile(Regex)->FStartTriples.empty()) << Regex;
  // A way whose second unit is not known leaves the pairs out.
  for (const char* Regex : {"a\\b|bc", "a|bc", "a(?=b)|bc", "a(?:b|)c|de", "(?s).a|bc"})
    EXPECT_TRUE(Compile(Regex)->FStartPairs.empty()) << Regex;
}

// Regexes whose shapes the rewrites touch, the faulty ones among them.
const char* const kCorpus[] = {
    "cat|car|dog", "ab|xy|ac", "x*xy|x*", "(?:a+?)+", "(?:a?)+?", "(?>a+?)b", "(a+)", "(a)+",
    "(a+){2}", "(?:ab)+c", "a+b", "a+a", "a+(?=a)", "(?<=a)x|(?<=b)y", "(?s)(?<=x).*foo",
    "(?s).*?b", "(?s).*b", ".*b", "\\Bab|ba", "\\bab", "$|a", "x|a*", "(?i)kab|c", "(ab)?c",
    "(ab|a)(bc|c)", "(a|ab)(c|bcd)(d*)", "a(?:b|c)d|ab", "(?:(a)|b)+", "(a|b)*?b", "(?>a|ab)c",
    "a{2,3}a", "a{2}b{1,2}", "[ab]+[bc]", "\\w+\\s", "[^\"]*\"", "(?:a|b)(?:c|d)", "a|ab|abc",
    "(?<=ab|b)c", "(?<!a)b+", "(a)\\1|b", "(c)?(?(1)a|b)", "(a)?(?(1)b|c)", "\\Gab", "\\Aa|b",
    "(?m)^a|b$", "(?:)a", "(|a)b", "a??b", "(?:a*)*b", "ba|bb|bc|c", "(?i)aB|Ac", "aa*?a",
    "(?:ab){0,2}a", "(?=a)ab|b", "a\\b|ab", "(?:a|b)+?c", "[a-c]*c", "(?:x(a)|x(b))c",
    "a+b|c{2}", "[ab]c|d[ef]", "x(?:y|z)|w\\d", "(ca)|(db)a", "(?i)k[a-c]|ib", "a(?:b)?c|ba",
    "(?m)^ab", "(?m)^\\s*a", "(?m)^a*$", "(?m)^", "(?m)(?:^)?b", ".*", ".*?b", "a*b", "a*", "[^b]*?b",
    "(?s).*?b", "x*(?<=a)b", "[a-c]*(a)\\1", "a*\\Gb", "(?:a|b)*c", "(a*)b", "c*$",
    ".*ab", "[^c]*?bc+", "(?i).*AB", "a*ab", "[ab]*ba", "a+b", "[ab]{2,}?c", "\\w+ b", "[^b]+ab",
};

std::string Run(TPattern* P, const std::string& Subject) { return test::MatchAll(P, Subject); }

std::string Release(std::unique_ptr<TPattern> P, const std::string& Subject) {
  return Run(P.release(), Subject);
}

// The strongest check of the optimiser: every rewrite, alone and together,
// finds exactly the matches and captures of the unoptimised pattern.
TEST(Optimizer, SameMatchesAsUnoptimised) {
  std::mt19937 Random(12345);
  std::vector<std::string> Subjects = {"", "a", "ab", "abc", "xxy", "aab", "cab", "abx by ax",
                                       "ab ac cat car dog", "\"q\"r", "baab\nab", "ing singing"};
  for (int I = 0; I < 60; ++I) {
    std::string S;
    const int Length = int(Random() % 12);
    for (int K = 0; K < Length; ++K) S += "abcxy \n"[Random() % 7];
    Subjects.push_back(S);
  }
  constexpr int kSwitches = 12;
  TOptimizeSwitches Only[kSwitches + 1];
  for (int K = 0; K < kSwitches; ++K) {
    Only[K] = TOptimizeSwitches::None();
    bool* Flags[] = {&Only[K].FactorAlternatives, &Only[K].FlattenGroups,    &Only[K].MoveLookbehinds,
                     &Only[K].JoinLiterals,       &Only[K].AnchorDotStar,    &Only[K].AnchorStart,
                     &Only[K].MakePossessive,     &Only[K].FirstChars,       &Only[K].ZeroWidthRepeats,
                     &Only[K].LineStartScan,      &Only[K].SkipFailedRuns,   &Only[K].BranchChars};
    *Flags[K] = true;
  }
  Only[kSwitches] = TOptimizeSwitches{};
  for (const char* Regex : kCorpus)
    for (const std::string& Subject : Subjects) {
      const std::string Expected = Release(Compile(Regex, TOptimizeSwitches::None()), Subject);
      for (const TOptimizeSwitches& S : Only)
        ASSERT_EQ(Release(Compile(Regex, S), Subject), Expected) << Regex << " over \"" << Subject << '"';
    }
}

}  // namespace
}  // namespace scandroft

#include <gtest/gtest.h>

#include <random>

#include "foundations/editdata/big_buffer.h"
#include "pattern/engine/pattern_char.h"
#include "pattern/engine/start_scan.h"
#include "tests/pattern/syntax/match_helpers.h"

namespace scandroft {
namespace {

std::unique_ptr<TPattern> Compile(std::string_view regex, const TOptimizeSwitches& switches = {}) {
  TRegexParser parser(false, false);
  parser.Optimize = switches;
  return std::unique_ptr<TPattern>(parser.Parse(false, false, false, TRegexText::FromUtf8(regex)));
}

TEST(Optimizer, Rewrites) {
  auto p = Compile("cat|car|dog");
  ASSERT_EQ(p->FMainChain->FChar, u'c');
  EXPECT_EQ(p->FMainChain->FNext->FChar, u'a');
  EXPECT_EQ(p->FMainChain->FAlternative->FChar, u'd');
  ASSERT_NE(p->FFirstChars, nullptr);
  EXPECT_TRUE(p->FFirstChars->Contains(u'c') && p->FFirstChars->Contains(u'd'));
  EXPECT_FALSE(p->FFirstChars->Contains(u'a'));

  // Alternatives that start with the same character merge past those that
  // start with another character, but never past one that may start alike.
  p = Compile("ab|xy|ac");
  ASSERT_EQ(p->FMainChain->FChar, u'a');
  EXPECT_EQ(p->FMainChain->FNext->FChar, u'b');
  EXPECT_EQ(p->FMainChain->FNext->FAlternative->FChar, u'c');
  EXPECT_EQ(p->FMainChain->FAlternative->FChar, u'x');
  EXPECT_EQ(p->FMainChain->FAlternative->FAlternative, nullptr);
  for (const char* regex : {"ab|[ax]y|ac", "ab|(?i:A)y|ac", "ab|a|ac"}) {
    p = Compile(regex);
    ASSERT_NE(p->FMainChain->FAlternative, nullptr) << regex;
    EXPECT_NE(p->FMainChain->FAlternative->FAlternative, nullptr) << regex;
  }

  p = Compile("(?:abc)d");
  EXPECT_EQ(p->FMainChain->FText, u"abcd");
  p = Compile("(a+)b");
  EXPECT_TRUE(p->FMainChain->FCaptureGroup && p->FMainChain->FCaptureAll);
  EXPECT_EQ(p->FMainChain->FSubPattern, nullptr);
  p = Compile("(a)+");
  EXPECT_NE(p->FMainChain->FSubPattern, nullptr);

  p = Compile("a+b");
  EXPECT_TRUE(p->FMainChain->FPossessive);
  p = Compile("a+a");
  EXPECT_FALSE(p->FMainChain->FPossessive);
  p = Compile("a+(?=a)");
  EXPECT_FALSE(p->FMainChain->FPossessive);
  p = Compile("[^\"]*\"");
  EXPECT_TRUE(p->FMainChain->FPossessive);

  EXPECT_TRUE(Compile("\\Afoo")->FAnchored);
  EXPECT_TRUE(Compile("\\Gfoo")->FAnchored);
  EXPECT_TRUE(Compile("(?s).*foo")->FAnchored);
  EXPECT_FALSE(Compile("(?s).*?foo")->FAnchored);
  EXPECT_FALSE(Compile("(?s)(?<=x).*foo")->FAnchored);
  EXPECT_FALSE(Compile("(?m)^foo")->FAnchored);

  p = Compile("(?<=x)foo");
  ASSERT_NE(p->FLookbehindChain, nullptr);
  EXPECT_EQ(p->FMainChain->FText, u"foo");
  p = Compile("(?<=a)x|(?<=b)y");
  EXPECT_EQ(p->FLookbehindChain, nullptr);

  p = Compile("[ab]x|cy");
  ASSERT_NE(p->FFirstChars, nullptr);
  for (char16_t c : std::u16string(u"abc")) EXPECT_TRUE(p->FFirstChars->Contains(c));
  EXPECT_FALSE(p->FFirstChars->Contains(u'x'));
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
  for (const char* regex : {"(?<=a).*x", "(.*)x", ".{0,5}x", ".{2,5}x", "(?:ab)*x", "a|.*x"})
    EXPECT_FALSE(Compile(regex)->FSkipFailedRuns) << regex;
  EXPECT_EQ(Compile(".*ab{2}c+")->FRunText, u"abb");
  EXPECT_EQ(Compile(".*(?i)Ab")->FRunText, u"ab");
  EXPECT_EQ(Compile(".*\\w")->FRunText, u"");
}

// The texts every match holds, cut where the byte search of UTF-8 data
// could not follow them; the key is the least likely of them.
TEST(Optimizer, RequiredTexts) {
  auto texts = [](const char* regex) {
    std::string out;
    auto p = Compile(regex);
    for (std::size_t i = 0; i < p->FRequiredTexts.size(); ++i) {
      const TRequiredText& t = p->FRequiredTexts[i];
      out += (out.empty() ? "" : " ") + std::string(std::int32_t(i) == p->FRequiredKey ? "*" : "") +
             std::string(t.Text.begin(), t.Text.end()) + (t.IgnoreCase ? "/i" : "");
    }
    return out;
  };
  EXPECT_EQ(texts("\\w+_t\\s*\\*\\s*\\w+\\("), "*_t * (");
  EXPECT_EQ(texts("(?i)unsigned long"), "uns/i *gned long/i");
  EXPECT_EQ(texts("(.*a){20}"), "*a");
  EXPECT_EQ(texts(".*.*=.*;"), "*= ;");
  EXPECT_EQ(texts("(?i)_T\\("), "*_t(/i");
  EXPECT_EQ(texts("x(?:ab|cd)y{2,}z"), "x *yy z");
  // Nothing on every path, or a lone leading text (the first-token scan's).
  for (const char* regex : {"a|b", "foo", "a?b*", "(?=ab)"}) EXPECT_EQ(texts(regex), "") << regex;

  auto p = Compile("[a-z]+_[a-z]+\\(");
  EXPECT_TRUE(p->FSingleLine);
  const TPatternChar* lead = p->FRequiredLeads[std::size_t(p->FRequiredKey)].get();
  ASSERT_NE(lead, nullptr);  // before "_": lower-case letters
  EXPECT_TRUE(lead->Contains(u'q') && !lead->Contains(u'_'));
  EXPECT_FALSE(Compile("\\s*#define")->FSingleLine);
  auto backref = Compile("(a)\\1?x");
  EXPECT_EQ(backref->FRequiredLeads[std::size_t(backref->FRequiredKey)], nullptr);  // it may hold anything
}

// Texts as "text text/i ...".
std::string Joined(const std::vector<TRequiredText>& texts) {
  std::string out;
  for (const TRequiredText& t : texts)
    out += (out.empty() ? "" : " ") + std::string(t.Text.begin(), t.Text.end()) + (t.IgnoreCase ? "/i" : "");
  return out;
}

// The texts every match begins with one of: cut at the first token that is
// no literal, or where UTF-8 bytes could not follow them; none when some way
// begins otherwise, or with fewer than two characters.
TEST(Optimizer, StartTexts) {
  auto texts = [](const char* regex, const TOptimizeSwitches& switches = {}) {
    return Joined(Compile(regex, switches)->FStartTexts);
  };
  const struct {
    const char* Regex;
    const char* Texts;
  } cases[] = {
      {"cat|car|dog", "car cat dog"},
      {"\\b(?:return|struct)\\b", "return struct"},
      {"(?:ab|cd)e|xy+", "abe cde xy"},
      {"(?i)Cab|dOG", "cab/i dog/i"},
      {"(?i:ab)C|xy", "abc/i xy"},          // a text ignores case once part of it does
      {"AB(?:(?i:c)d|DE)", "ABDE abcd/i"},   // ... and only that text: the next keeps its case
      {"ab|abc|xy", "ab xy"},                 // a text that begins with another adds nothing
      {"(?:ab){2,}|cd", "ab cd"},
      {"a{3}b|ccd", "aaab ccd"},
      {"abcdefghijklmnopq|xy", "abcdefghijklmnop xy"},  // long texts are cut
      {"(?i)kb|ab", ""},                      // K may be U+212A: only "" before it
      {"caf\xE9|tea", "caf tea"},
      {"(?=x)ab|cd", "ab cd"},
      {"ab|c", ""},                            // too short to narrow the search
      {"ab|[cd]e", ""},
      {"abc|xyd?e", "abc xy"},
      {"ab|cd", "ab cd"},
      {"ab", ""},                              // one text: the first-token scan's
      {"ab|(x)\\1", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(texts(c.Regex), c.Texts) << c.Regex;
    TOptimizeSwitches alone = TOptimizeSwitches::None();
    alone.StartTexts = true;
    EXPECT_EQ(texts(c.Regex, alone), c.Texts) << c.Regex << " unoptimised";
  }
}

// The start texts that are the whole pattern, in the order it tries them:
// none when a way holds more than literals of one case mode.
TEST(Optimizer, WholeStartTexts) {
  const struct {
    const char* Regex;
    const char* Texts;
  } cases[] = {
      {"cat|car|dog", "cat car dog"},
      {"abc|ab|xy", "abc ab xy"},
      {"ab|abc|xy", "ab abc xy"},
      {"(?:ab|cd)(?:e|ef)|xy", "abe abef cde cdef xy"},
      {"(?i)Cab|dOG", "cab/i dog/i"},
      {"(?i:a1)2|xy", "a12/i xy"},    // digits compare alike either way
      {"(?i:ab)C|xy", ""},            // part of a text ignores case
      {"ab(?i:c)|xy", ""},
      {"a{3}b|ccd", "aaab ccd"},
      {"\\b(?:return|struct)\\b", ""},
      {"(ab)|cd", ""},
      {"(?>ab|a)c|xy", ""},
      {"(?:ab){2}|cd", ""},
      {"ab(?=c)|xy", ""},
      {"abcdefghijklmnopq|xy", ""},   // cut: not the whole text
      {"abc|xyd?e", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(Joined(Compile(c.Regex)->FWholeTexts), c.Texts) << c.Regex;
  TOptimizeSwitches off;
  off.WholeStartTexts = false;
  EXPECT_TRUE(Compile("cat|dog", off)->FWholeTexts.empty());
}

// Stretches of four or more alternatives that know their first characters
// are indexed by first character; the others are walked.
// Alternatives that begin alike share one set of first characters, which
// the pattern owns; flattening a group keeps the shared set.
TEST(Optimizer, BranchCharsShared) {
  auto p = Compile("ab|cd|a|c|(?:ax)");
  const TPatternToken* t = p->FMainChain;
  ASSERT_NE(t->FBranchChars, nullptr);
  EXPECT_EQ(t->FBranchChars, t->FAlternative->FAlternative->FBranchChars);
  EXPECT_EQ(t->FAlternative->FBranchChars, t->FAlternative->FAlternative->FAlternative->FBranchChars);
  EXPECT_NE(t->FBranchChars, t->FAlternative->FBranchChars);
  EXPECT_TRUE(t->FBranchChars->Shared);
  EXPECT_EQ(p->FBranchSets.size(), 2u);
  p->DropUnusedCaptures();
  EXPECT_EQ(test::MatchAll(p.release(), "ax cd c"), "0-1 3-5 6-7");
}

TEST(Optimizer, BranchIndex) {
  auto describe = [](const TPattern& p) {
    std::string out;
    for (const auto& x : p.FBranchIndexes) {
      out += (out.empty() ? "" : " ") + std::to_string(x->Tokens.size()) + (x->End ? "+" : "") + ":";
      for (std::uint32_t k = x->First['b']; k < x->First['b' + 1]; ++k) out += std::to_string(x->Slots[k]);
      for (std::size_t k = 0; k < x->Tokens.size(); ++k)
        if (x->Tokens[k]->FBranchIndex != x.get() || x->Tokens[k]->FBranchSlot != std::int32_t(k)) out += "!";
    }
    return out;
  };
  const struct {
    const char* Regex;
    const char* Indexes;  // per index: length, "+" when an alternative follows, slots that can begin with b
  } cases[] = {
      {"a1|b1|c1|d1|e1|f1|g1|h1", "8:1"},
      {"a1|b1|c", ""},
      {"a1|b1|c1|d1", "4:1"},
      {"x(?:a1|b1|c1|d1|e1|f1|g1|[bh]1)y", "8:17"},
      {"a1|b1|c1|d1|e1|f1|g1|h1|x*|i1|j1", "8+:1"},
      {"a1|x*|b1|c1|d1|e1|f1|g1|h1|\\w1", "8:07"},
      {"(?i)a1|B1|c1|d1|e1|f1|g1|h1", "8:1"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(describe(*Compile(c.Regex)), c.Indexes) << c.Regex;
    TOptimizeSwitches off;
    off.BranchIndex = false;
    EXPECT_EQ(describe(*Compile(c.Regex, off)), "") << c.Regex;
  }
  // Flattening a group whose capture goes replaces an indexed alternative:
  // the index is made again.
  auto p = Compile("(a\\d)1|b1|c1|d1|e1|f1|g1|h1");
  EXPECT_EQ(describe(*p), "8:1");
  p->DropUnusedCaptures();
  EXPECT_EQ(describe(*p), "8:1");
  EXPECT_EQ(p->FMainChain->FChar, u'a');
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
  auto count = [](bool optimise) {
    TRegexParser parser(false, false);
    parser.Optimize = TOptimizeSwitches::None();
    std::unique_ptr<TPattern> p(parser.Parse(false, false, false, TRegexText::FromUtf8("x(?:ab|cd|ef)")));
    TPatternToken* second = p->FMainChain->FNext->FSubPattern->FAlternative;
    EXPECT_EQ(second->FChar, u'c');
    TFailCounter counter;
    second->FOnFail = TPatternEvent::Of<&TFailCounter::OnFail>(&counter);
    if (optimise) OptimizePattern(*p);
    test::MatchAll(p.release(), "xab xcd xef");
    return counter.Fails;
  };
  EXPECT_EQ(count(true), count(false));
  EXPECT_GT(count(false), 0);
}

// The first two code units of each way a match begins.
TEST(Optimizer, StartPairs) {
  auto p = Compile("cat|dog|b+i");
  ASSERT_EQ(p->FStartPairs.size(), 3u);
  auto fits = [&](char16_t a, char16_t b) { return StartPairFits(p->FStartPairs, a, b); };
  EXPECT_TRUE(fits(u'c', u'a') && fits(u'd', u'o') && fits(u'b', u'b') && fits(u'b', u'i'));
  EXPECT_FALSE(fits(u'c', u'o') || fits(u'd', u'a') || fits(u'b', u'a'));
  p = Compile("(?i)ka|x{2}");
  EXPECT_TRUE(StartPairFits(p->FStartPairs, 0x212A, u'A'));  // KELVIN SIGN folds to k
  EXPECT_TRUE(StartPairFits(p->FStartPairs, u'x', u'x'));
  // The first three units, where every way begins with three characters of
  // few variants.
  EXPECT_EQ(Compile("cat|car|dog")->FStartTriples, (std::vector<WideString>{u"cat", u"car", u"dog"}));
  EXPECT_EQ(Compile("a[bc]d|xyz")->FStartTriples.size(), 3u);
  // k, K and KELVIN SIGN times a, A times b, B; and both cases of x, y, z
  EXPECT_EQ(Compile("(?i)kab|xyz")->FStartTriples.size(), 20u);
  for (const char* regex : {"ab|xyz", "a\\w+|xyz", "a+bc|xyz", "(ab)c|xyz"})
    EXPECT_TRUE(Compile(regex)->FStartTriples.empty()) << regex;
  // A way whose second unit is not known leaves the pairs out.
  for (const char* regex : {"a\\b|bc", "a|bc", "a(?=b)|bc", "a(?:b|)c|de", "(?s).a|bc"})
    EXPECT_TRUE(Compile(regex)->FStartPairs.empty()) << regex;
}

// A character above U+FFFF is a pair whose high surrogate the first-
// character sets stand for it by: a negated class with a surrogate among its
// members still lets the pair through.
TEST(Optimizer, FirstCharactersKeepPairs) {
  const std::string subject = "a\xF0\x9F\x98\x80x yy";
  for (const char* regex : {"[^a\\uD83D]x|yy", "[^\\uD83D-\\uDBFF]x|yy", "(?:[^a\\uD83D]|b)x|yy"}) {
    const std::string expected = test::MatchAll(Compile(regex, TOptimizeSwitches::None()).release(), subject);
    EXPECT_EQ(test::MatchAll(Compile(regex).release(), subject), expected) << regex;
    EXPECT_NE(expected, "") << regex;
  }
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
    "ab|xy|ac", "ab|[ax]y|ac", "(?i)ab|xy|Ac", "ab|a|ac|a", "ab|x*|ac", "(a)b|xy|ab", "a|b|a|ab",
    "ab|ba|ac|bc|a(?=b)|ax",
    // Long enough for the first-character index, with alternatives that
    // know no first characters among them.
    "ab|ba|ac|bc|ca|cb|xa|xy|a|y", "ab|b|ac|x*|bc|ca|cb|xa|xy|yb|(?:a|c)b|cy|b?a|yy|ax|c|bx|ya",
    "(?i)aB|Ac|bX|cA|xB|yC|Bb|cc|\\w\\s|\\n", "(?:ab|ba|ac|bc|ca|cb|xa|xy|a|y)+c", "(?:ab|ba|ac|bc|ca|cb|xa|xy|y)+?b",
    "(ab|ba|ac|bc|ca|cb|xa|xy)c|(ab)",
    // Several texts every match holds (any may be the key); texts a match
    // begins with, looked for a few at a time.
    "a[bc]*x\\s*y+c", "b.*?xa.*c", "c\\w+ y(a|b)x", "abc|bca|xya|cab", "(?i)xAb|yc|cab|ba\\b",
    // Texts that are the whole match: prefixes of each other, overlapping,
    // in two case modes.
    "ab|abc|xy", "abc|ab|xy", "ab|ab|bc", "aba|bab|ab", "(?i)Ab|aBc|xy", "(?i:ab)c|abc|xy", "(?:ab|ax)(?:c|cy)|by",
};

std::string Run(TPattern* p, const std::string& subject) { return test::MatchAll(p, subject); }

std::string Release(std::unique_ptr<TPattern> p, const std::string& subject) {
  return Run(p.release(), subject);
}

// Matches and captures over UTF-8 bytes, where the byte scans engage.
std::string ReleaseOverBytes(std::unique_ptr<TPattern> p, const std::string& subject) {
  auto data = TVXEditorDataBigBuffer::Create(TBytes(subject.begin(), subject.end()), dfUTF8);
  TPattern* pattern = p.get();
  TPatternMatcher m(p.release());
  std::string out;
  for (bool found = m.FindFirst(data.get()); found; found = m.FindNext()) {
    out += std::to_string(m.MatchStart()) + '-' + std::to_string(m.MatchEnd());
    for (TPatternGroup* g = pattern->FGroups; g; g = g->FNext)
      out += ',' + std::to_string(g->GetLastStart()) + ':' + std::to_string(g->GetLastEnd());
    out += ' ';
  }
  return out;
}

// The strongest check of the optimiser: every rewrite, alone and together,
// finds exactly the matches and captures of the unoptimised pattern.
constexpr int kSwitches = 20;

// Only rewrite k, or every rewrite (k == kSwitches).
TOptimizeSwitches OnlySwitch(int k) {
  if (k == kSwitches) return TOptimizeSwitches{};
  TOptimizeSwitches only = TOptimizeSwitches::None();
  bool* flags[] = {&only.FactorAlternatives, &only.FlattenGroups,    &only.MoveLookbehinds,
                   &only.JoinLiterals,       &only.AnchorDotStar,    &only.AnchorStart,
                   &only.MakePossessive,     &only.FirstChars,       &only.ZeroWidthRepeats,
                   &only.LineStartScan,      &only.SkipFailedRuns,   &only.BranchChars,
                   &only.RequiredTexts,      &only.StartTexts,       &only.BranchIndex,
                   &only.DfaFilter,          &only.KeyByData,        &only.PackedStartTexts,
                   &only.LiteralTrie,        &only.WholeStartTexts};
  static_assert(std::size(flags) == kSwitches);
  *flags[k] = true;
  if (flags[k] == &only.BranchIndex) only.BranchChars = true;  // the index is made of them
  if (flags[k] == &only.DfaFilter) only.RequiredTexts = true;  // the DFA checks their stretches
  if (flags[k] == &only.KeyByData) only.RequiredTexts = true;  // the key is one of them
  if (flags[k] == &only.PackedStartTexts) only.StartTexts = true;  // what the packed scan looks for
  if (flags[k] == &only.WholeStartTexts) only.StartTexts = only.PackedStartTexts = true;  // found whole
  return only;
}

// One rewrite per case, so that the cases run side by side.
class OptimizerSwitch : public ::testing::TestWithParam<int> {};

TEST_P(OptimizerSwitch, SameMatchesAsUnoptimised) {
  std::mt19937 random(12345);
  std::vector<std::string> subjects = {"", "a", "ab", "abc", "xxy", "aab", "cab", "abx by ax",
                                       "ab ac cat car dog", "\"q\"r", "baab\nab", "ing singing",
                                       "ABc aBC Abc xY abC"};
  for (int i = 0; i < 68; ++i) {
    std::string s;
    // Some long enough for the scans that take sixteen places at a time.
    const int length = i < 60 ? int(random() % 12) : 30 + int(random() % 50);
    for (int k = 0; k < length; ++k) s += "abcxy \n"[random() % 7];
    subjects.push_back(s);
  }
  const TOptimizeSwitches s = OnlySwitch(GetParam());
  for (const char* regex : kCorpus)
    for (const std::string& subject : subjects) {
      const std::string expected = Release(Compile(regex, TOptimizeSwitches::None()), subject);
      const std::string expectedBytes = ReleaseOverBytes(Compile(regex, TOptimizeSwitches::None()), subject);
      ASSERT_EQ(Release(Compile(regex, s), subject), expected) << regex << " over \"" << subject << '"';
      ASSERT_EQ(ReleaseOverBytes(Compile(regex, s), subject), expectedBytes)
          << regex << " over the bytes \"" << subject << '"';
    }
}

INSTANTIATE_TEST_SUITE_P(Optimizer, OptimizerSwitch, ::testing::Range(0, kSwitches + 1));

}  // namespace
}  // namespace scandroft

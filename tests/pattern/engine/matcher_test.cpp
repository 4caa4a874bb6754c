// The matcher over hand-built graphs: every case runs over every data kind,
// with literal runs kept as single characters and joined into texts (the
// two must agree).
#include <gtest/gtest.h>

#include "pattern/engine/placeholder.h"
#include "tests/pattern/engine/engine_test_support.h"

namespace scandroft::test {
namespace {

struct TMatchCase {
  const char16_t* Regex;
  const char16_t* Text;
  const char* Expected;  // all matches, see Describe
};

// An empty Expected means that no match may be found. Order of choice matters: (a|ab)(c|bcd)(d*)
// over abcd takes a first, c fails at the b, bcd fits, and d* is left empty at 4-4. A repeated
// group reports its last round, so (a|b)* over ab gives [1-2]. A group inside a lookahead may
// reach past the match, as in 0-1[0-3]. For (a*)b?\1$ over aab, starts 0 and 1 fail for every
// length of the group, and start 2 matches with an empty group and the b.
const TMatchCase kCases[] = {
    // Iteration: one empty match per position; none right after a match.
    {u"a*", u"bbb", "0-0,1-1,2-2,3-3"},
    {u"a+", u"aaa", "0-3"},
    {u"x*", u"axb", "0-0,1-2,3-3"},
    {u"(a*)*", u"b", "0-0[0-0],1-1[1-1]"},
    {u"(a?)*b", u"aab", "0-3[2-2]"},
    // An empty match right after a non-empty one backtracks into the
    // attempt's other choices instead of dropping them.
    {u"x*|b", u"axb", "0-0,1-2,2-3"},
    // Groups and alternatives.
    {u"(a)|b", u"b", "0-1[-]"},
    {u"(a|ab)(c|bcd)(d*)", u"abcd", "0-4[0-1|1-4|4-4]"},
    {u"(a|b)*", u"ab", "0-2[1-2]"},
    {u"(a|b)*?c", u"abc", "0-3[1-2]"},
    {u"a{2,3}", u"aaaaa", "0-3,3-5"},
    {u"(ab){2}", u"abababx", "0-4[2-4]"},
    // The first-token scan never runs ahead inside an optional group.
    {u"(ab)?c", u"cab", "0-1[-]"},
    {u"(ab)*c", u"xcababc", "1-2[-],2-7[4-6]"},
    {u"(https?://)?example\\.com", u"see example.com", "4-15[-]"},
    {u"(https?://)?example\\.com", u"at https://example.com!", "3-22[3-11]"},
    // Captures move with the match start.
    {u"(cat|dog)s", u"my dogs", "3-7[3-6]"},
    {u"(c|d)(a|o)", u"xx do", "3-5[3-4|4-5]"},
    // Lazy, possessive, atomic.
    {u"a+?", u"aaa", "0-1,1-2,2-3"},
    {u"<.+?>", u"<a><b>", "0-3,3-6"},
    {u"<.+>", u"<a><b>", "0-6"},
    {u"a+a", u"aaa", "0-3"},
    {u"a++a", u"aaa", ""},
    {u"(?>a+)a", u"aaa", ""},
    {u"(?>a|ab)c", u"abc", ""},
    {u"(?>a|ab)c", u"ac", "0-2"},
    {u"(ab)++b", u"ababb", "0-5[2-4]"},
    {u"(?:ab)*+ab", u"abab", ""},
    {u"[ab]*?b", u"aab", "0-3"},
    {u"(?:ab|a)*?c", u"ababac", "0-6"},
    // Backreferences.
    {u"(\\w)\\1", u"abccd", "2-4[2-3]"},
    {u"(a*)x\\1", u"x", "0-1[0-0]"},
    {u"(a*)b?\\1$", u"aab", "2-3[2-2]"},
    {u"(a)?b\\1", u"b", ""},
    {u"(a)?b\\1?", u"b", "0-1[-]"},
    {u"(ab)\\1+", u"abababx", "0-6[0-2]"},
    // Conditionals.
    {u"(a)?(?(1)b|c)", u"ab c", "0-2[0-1],3-4[-]"},
    {u"(a)?(?(1)b)", u"ab x", "0-2[0-1],3-3[-],4-4[-]"},
    // Lookaround.
    {u"a(?=b)", u"ab ac", "0-1"},
    {u"a(?!b)", u"ab ac", "3-4"},
    {u"(?<=a)b", u"abcb", "1-2"},
    {u"(?<!a)b", u"abcb", "3-4"},
    {u"(?<=ab|x)c", u"abc xc", "2-3,5-6"},
    {u"(?<=(a)b)c", u"abc", "2-3[0-1]"},
    {u"(?<=\\d{3})x", u"12x 123x", "7-8"},
    {u"(?=(a+))a", u"aaa", "0-1[0-3],1-2[1-3],2-3[2-3]"},
    {u"(?!a)", u"ab", "1-1,2-2"},
    // Anchors and boundaries.
    {u"^a", u"a\na\r\na\ra", "0-1,2-3,5-6,7-8"},
    {u"a$", u"a\na\r\na\ra", "0-1,2-3,5-6,7-8"},
    {u"$", u"a\r\nb", "1-1,4-4"},
    {u"\\Z", u"abc\r\n", "3-3,5-5"},
    {u"\\Z", u"abc\n", "3-3,4-4"},
    {u"\\Z", u"ab\nc", "4-4"},
    {u"\\A.", u"ab", "0-1"},
    {u".\\z", u"ab", "1-2"},
    {u"\\bfoo\\b", u"foo foobar barfoo foo", "0-3,18-21"},
    {u"\\Boo", u"foo oo", "1-3"},
    {u"\\b", u"", "0-0"},
    {u"\\B", u"", ""},
    {u"\\Gab", u"ababxab", "0-2,2-4"},
    // Classes, categories, \X.
    {u"[a-c]+", u"xabcay", "1-5"},
    {u"[^a-c]+", u"xabcay", "0-1,5-6"},
    {u"\\d+", u"a12b345", "1-3,4-7"},
    {u"\\s", u"a b\u00A0c\u2028", "1-2,3-4,5-6"},
    {u"\\X", u"e\u0301a", "0-2,2-3"},
    {u"\\X\\X", u"\u0301ab", "1-3"},
    {u"(?<=\\X)b", u"e\u0301b", "2-3"},
    // Multi-byte line breaks in UTF-8 count like the others.
    {u"\\Z", u"ab\u2028", "2-2,3-3"},
    {u"b$", u"ab\u0085", "1-2"},
    // A character beyond the Basic Multilingual Plane is two units but one
    // character.
    {u"x.y", u"x\U0001F600y", "0-4"},
    {u"x..y", u"x\U0001F600y", ""},
    {u"[\xD800-\xDBFF][\xDC00-\xDFFF]", u"a\U0001F600b", ""},
    {u"(?<=\U0001F600)b", u"a\U0001F600b", "3-4"},
    {u"\U0001F600+", u"\U0001F600\U0001F600a", "0-4"},
};

// One row of the table for one kind of data and one way of building literals.
struct TMatchParam {
  TMatchCase Case;
  TDataKind Kind;
  bool Join;
};

class MatcherCases : public testing::TestWithParam<TMatchParam> {};

TEST_P(MatcherCases, FindsAllMatches) {
  const TMatchParam& p = GetParam();
  TBuildOptions options;
  options.JoinLiterals = p.Join;
  EXPECT_EQ(AllMatches(p.Case.Regex, p.Case.Text, p.Kind, options), p.Case.Expected)
      << Utf8(p.Case.Regex) << " over \"" << Utf8(p.Case.Text) << "\" (" << KindName(p.Kind)
      << (p.Join ? ", joined" : "") << ")";
}

// Each row becomes ten tests, five data kinds times two literal forms, all held to the same
// expected text. A kind added to AllDataKinds is covered without a change here.
std::vector<TMatchParam> AllParams() {
  std::vector<TMatchParam> r;
  for (const TMatchCase& c : kCases)
    for (TDataKind k : AllDataKinds())
      for (bool join : {false, true}) r.push_back({c, k, join});
  return r;
}

INSTANTIATE_TEST_SUITE_P(Table, MatcherCases, testing::ValuesIn(AllParams()));

// ---------------------------------------------------------------- ranges and limits

struct TRangeResult {
  bool Found;
  std::int64_t Start, End;
};

// Searches a part of the text, with all bounds given as code-unit indices. The range says where a
// match may start, the limits how far the matcher may look to either side. The map turns them into
// cursors and byte positions for the kind at hand and turns the match back, so one set of numbers
// serves every kind. A failed search returns -1 for both ends.
TRangeResult FindIn(WideStringView regex, WideStringView text, std::int64_t rangeStart, std::int64_t rangeEnd,
                    std::int64_t startLimit, std::int64_t endLimit, TDataKind kind, bool join = true) {
  auto data = MakeData(kind, text);
  TIndexMap map(*data);
  TBuildOptions options;
  options.JoinLiterals = join;
  TPatternMatcher m(BuildPattern(regex, options));
  // The last argument is false for a fresh search, in which an empty match at the range start is
  // allowed.
  const bool found = m.FindInRange(map.Cursor(rangeStart), map.Cursor(rangeEnd), map.Cursor(startLimit).Position,
                                   map.Cursor(endLimit).Position, data.get(), false);
  if (!found) return {false, -1, -1};
  return {true, map.Index(m.MatchStart()), map.Index(m.MatchEnd())};
}

// The end of the range still counts as a start: cde begins at 2, exactly there, and may run on to
// 5 because the limit is 6. The text def begins at 3, one past the range, and is not found.
TEST(MatcherRange, LiteralStartingInsideTheRangeIsFoundPastItsEnd) {
  for (TDataKind k : AllDataKinds())
    for (bool join : {false, true}) {
      auto r = FindIn(u"cde", u"abcdef", 0, 2, 0, 6, k, join);
      EXPECT_TRUE(r.Found) << KindName(k);
      EXPECT_EQ(r.Start, 2);
      EXPECT_EQ(r.End, 5);
      EXPECT_FALSE(FindIn(u"def", u"abcdef", 0, 2, 0, 6, k, join).Found) << KindName(k);
    }
}

TEST(MatcherRange, NothingIsReadPastTheLimits) {
  for (TDataKind k : AllDataKinds()) {
    // The text cde would end at 5, but the limit of 4 cuts off its e.
    EXPECT_FALSE(FindIn(u"cde", u"abcdef", 0, 3, 0, 4, k).Found);
    // The a exists in the data but lies before the start limit of 1, so the lookbehind must not
    // see it.
    EXPECT_FALSE(FindIn(u"(?<=a)b", u"ab", 1, 1, 1, 2, k).Found);
    // The end limit acts as the end of the text: \z holds at 2 although a c follows.
    auto r = FindIn(u"b\\z", u"abc", 0, 2, 0, 2, k);
    EXPECT_TRUE(r.Found);
    EXPECT_EQ(r.Start, 1);
  }
}

// With the start limit at 2 the f counts as the beginning of a word. With the limit at 0 the x
// before it is visible, so the same range holds no boundary.
TEST(MatcherRange, WordBoundaryAtTheStartLimitInsideAWord) {
  for (TDataKind k : AllDataKinds()) {
    auto r = FindIn(u"\\bfoo", u"xxfoo", 2, 5, 2, 5, k);
    EXPECT_TRUE(r.Found);
    EXPECT_EQ(r.Start, 2);
    EXPECT_FALSE(FindIn(u"\\bfoo", u"xxfoo", 2, 5, 0, 5, k).Found);
  }
}

// The limits 5 and 12 both fall inside a line, and the break is at 8. So ^ matches at 5, the limit
// itself, and at 9 behind the break. FindNext gets no bounds and has to keep those given to
// FindInRange.
TEST(MatcherRange, LineAnchorsTreatTheLimitsAsEdges) {
  for (TDataKind k : AllDataKinds()) {
    auto data = MakeData(k, u"abcdefgh\nijklmn");
    TIndexMap map(*data);
    TPatternMatcher m(BuildPattern(u"^"));
    std::string starts;
    for (bool f = m.FindInRange(map.Cursor(5), map.Cursor(12), map.Cursor(5).Position, map.Cursor(12).Position,
                                data.get(), false);
         f; f = m.FindNext())
      starts += std::to_string(map.Index(m.MatchStart())) + " ";
    EXPECT_EQ(starts, "5 9 ");
    TPatternMatcher e(BuildPattern(u"$"));
    // The range starts at 9 to leave out the line end before the break at 8; what remains is the
    // end limit, in the middle of the second line.
    ASSERT_TRUE(e.FindInRange(map.Cursor(9), map.Cursor(12), map.Cursor(5).Position, map.Cursor(12).Position,
                              data.get(), false));
    EXPECT_EQ(map.Index(e.MatchStart()), 12);
  }
}

TEST(MatcherRange, ContinueRejectsAnEmptyMatchAtTheStartOnly) {
  for (TDataKind k : AllDataKinds()) {
    auto data = MakeData(k, u"ab");
    TIndexMap map(*data);
    TPatternMatcher m(BuildPattern(u"x*"));
    // The last argument, true, continues an earlier search. The empty match at 1 is refused, and
    // the next one, at 2 on the end of the text, is accepted. Refusing both would lose matches,
    // and refusing none could repeat the same one.
    ASSERT_TRUE(m.FindInRange(map.Cursor(1), map.Cursor(2), 0, data->Size, data.get(), true));
    EXPECT_EQ(map.Index(m.MatchStart()), 2);
  }
}

// A run token that captures its last repetition (as builders other than
// the regex compiler make them): taken over stored bytes or read, the
// capture is the same character.
TEST(MatcherRun, TokenCapturesItsLastRepetition) {
  // The capture is one character wide and moves with each repetition. In \w{2,3}- over abcdef- the
  // run can hold three characters at most, so the match is def- at 3-7 and the capture its f at
  // 5-6. A run of no repetitions leaves the group unset, as the last row shows.
  const struct {
    const char16_t* Regex;
    const char16_t* Text;
    const char* Expected;
  } cases[] = {
      {u"\\w+-", u"ab xyz- q", "3-7[5-6]"},
      {u"[a-z\u00E9]+-", u"x a\u00E9z-", "2-6[4-5]"},
      {u"\\w{2,3}-", u"abcdef-", "3-7[5-6]"},
      {u"\\s*x", u"a  \t x", "1-6[4-5]"},
      {u"\\s*x", u"x", "0-1[-]"},
  };
  for (const auto& c : cases) {
    for (TDataKind k : AllDataKinds()) {
      for (bool byteScan : {true, false}) {
        TPattern* p = BuildPattern(c.Regex);
        // The regexes have no groups of their own, so number 1 is free. The group must be added to
        // the pattern as well as set on the token, since Describe finds groups through the
        // pattern's list.
        auto* g = new TPatternGroup(AnsiString(), 1);
        p->AddGroup(g);
        // The run is the first token in every row, which makes it the head of the main chain.
        p->FMainChain->FCaptureGroup = g;
        auto data = MakeData(k, c.Text);
        TIndexMap map(*data);
        TPatternMatcher m(p);
        m.FByteScan = byteScan;
        std::string found;
        for (bool f = m.FindFirst(data.get()); f; f = m.FindNext()) found += Describe(m, *data, map);
        EXPECT_EQ(found, c.Expected) << Utf8(c.Regex) << " " << KindName(k) << " " << byteScan;
      }
    }
  }
}

// ---------------------------------------------------------------- placeholders

TEST(MatcherPlaceholder, MatchesTheCurrentValue) {
  TPatternPlaceholder p;
  TBuildOptions options;
  // The options keep the address of the placeholder, so it has to live as long as they and the
  // patterns built from them are in use.
  options.Placeholders[u"%P%"] = &p;
  p.SetValue(u"cd");
  // The plus repeats the whole value and not just its last character: cd twice gives 2-6.
  EXPECT_EQ(AllMatches(u"%P%+", u"abcdcdx", TDataKind::Wide, options), "2-6");
  p.SetValue(u"");
  // An empty value matches empty, also at the very end of the text.
  EXPECT_EQ(AllMatches(u"x%P%", u"ax", TDataKind::Wide, options), "1-2");
  options.CaseInsensitive = true;
  p.SetValue(u"Cd");
  EXPECT_EQ(AllMatches(u"%P%", u"abCDx", TDataKind::Wide, options), "2-4");
}

// ---------------------------------------------------------------- case

TEST(MatcherCase, CaseInsensitiveLiteralsClassesAndBackreferences) {
  // Every expectation runs with single and with joined literals, because text joined into one
  // token must ignore case just as its characters do.
  TBuildOptions options;
  options.CaseInsensitive = true;
  for (bool join : {false, true}) {
    options.JoinLiterals = join;
    EXPECT_EQ(AllMatches(u"abc", u"xABC aBc", TDataKind::Wide, options), "1-4,5-8");
    EXPECT_EQ(AllMatches(u"[k-m]+", u"xKLm", TDataKind::Wide, options), "1-4");
    // The backreference must ignore case too: the group holds a, and the A after it counts as a
    // repeat.
    EXPECT_EQ(AllMatches(u"(a)\\1", u"aA", TDataKind::Wide, options), "0-2[0-1]");
    // This letter has three forms: upper case 01C4, title case 01C5 and lower case 01C6. The
    // pattern holds the middle one and has to find all three, which a plain swap between upper and
    // lower case would not ensure.
    EXPECT_EQ(AllMatches(u"\u01C5", u"\u01C4\u01C5\u01C6", TDataKind::Wide, options), "0-1,1-2,2-3");
    EXPECT_EQ(AllMatches(u"[\u01C5x]", u"\u01C5", TDataKind::Wide, options), "0-1");
  }
}

}  // namespace
}  // namespace scandroft::test

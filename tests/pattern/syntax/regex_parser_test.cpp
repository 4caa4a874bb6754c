/*
 * Compiles regexes and checks the outcome: for bad input the message, help topic and byte range of
 * the ERegexParser, for good input the matches that MatchAll writes as text. Two tables carry most
 * cases, and single tests cover NUL characters, call options and the tokens built for intervals
 * and classes. The last tests subclass the parser to supply placeholders and give it a set of
 * named groups shared by several patterns. Parse returns a pattern that the caller must free, so
 * tests either delete it or hold it in a unique_ptr.
 */
#include <gtest/gtest.h>

#include "pattern/engine/placeholder.h"
#include "tests/pattern/syntax/match_helpers.h"

namespace scandroft {
namespace {

using test::MatchAll;

// A syntax error and a regex that parses but refers to something undefined are reported in the
// same way, so one row layout serves both.
struct ErrorCase {
  const char* Regex;
  const char* Message;
  // Compared exactly, including any anchor after the page name. Unknown tokens have no topic and
  // expect an empty string.
  const char* Help;
  // A half-open range around the faulty part, not the whole regex. It is empty where something is
  // missing: ((a)( reports 5-5, the end of the text, for its two unclosed brackets.
  int Start, End;
};

const char* const kEmptyAlt =
    "The regex has an empty alternative, which will always match and effectively truncate the "
    "regex at this point";
// Also expected for a regex that holds just a comment. There the range covers the whole comment,
// 0-18, while the empty regex gives 0-0.
const char* const kNoRegex = "Please enter a regular expression to search for";

// Positions are bytes of the UTF-8 regex text.
const ErrorCase kErrors[] = {
    {"", kNoRegex, "comments.html", 0, 0},
    {"(?#only a comment)", kNoRegex, "comments.html", 0, 18},
    {"\\Q", "Unknown regex token \\Q.  Use backslashes to escape metacharacters", "", 0, 2},
    {"ab\\", "Unknown regex token \\.  Use backslashes to escape metacharacters", "", 2, 3},
    {"[a\\", "Unknown regex token \\.  Use backslashes to escape metacharacters", "", 2, 3},
    {"\\x4", "Unknown regex token.  Use backslashes to escape metacharacters", "", 2, 2},
    {"(?Q)", "Unknown regex token.  Use backslashes to escape metacharacters", "", 2, 2},
    {"(?x)a", "Unknown regex token (?x).  Use backslashes to escape metacharacters", "", 0, 4},
    {"a(?i-x:b)", "Unknown regex token (?i-x:.  Use backslashes to escape metacharacters", "", 1, 7},
    {"a**", "The quantifier * can only be used after a token that can be repeated", "repeat.html", 2, 3},
    {"*a", "The quantifier * can only be used after a token that can be repeated", "repeat.html", 0, 1},
    {"a{2}{3}", "The quantifier {3} can only be used after a token that can be repeated",
     "repeat.html#limit", 4, 7},
    {"(?=a)+", "The quantifier + can only be used after a token that can be repeated", "repeat.html", 5, 6},
    {"^?", "The quantifier ? can only be used after a token that can be repeated", "repeat.html", 1, 2},
    {"(*a)", "The quantifier * can only be used after a token that can be repeated", "repeat.html", 1, 2},
    {"a|*", "The quantifier * can only be used after a token that can be repeated", "repeat.html", 2, 3},
    {"x[abc", "The character class [abc does not have a closing bracket", "charclass.html", 1, 5},
    {"a)", "Closing round bracket found without a corresponding opening round bracket",
     "brackets.html", 1, 2},
    {"((a)(", "The regex has 2 more opening round brackets than closing round brackets",
     "brackets.html", 5, 5},
    {"|a", kEmptyAlt, "alternation.html", 0, 1},
    {"a||b", kEmptyAlt, "alternation.html", 2, 3},
    {"a|", kEmptyAlt, "alternation.html", 1, 2},
    {"\\2(a)(b)", "Backreference to undefined capturing group 2", "brackets.html", 1, 2},
    {"(a)(b)(c)(d)(e)(f)(g)(h)(i)(j)\\15", "Backreference to undefined capturing group 15",
     "brackets.html", 31, 33},
    {"\\k<x>(?<x>a)", "Backreference to undefined capturing group x", "named.html", 3, 4},
    {"(?P=nm)", "Backreference to undefined capturing group nm", "named.html", 4, 6},
    {"(?(x)a)", "Conditional references undefined capturing group x", "conditional.html", 4, 5},
    {"(?(2)a)", "Conditional references undefined capturing group 2", "conditional.html", 4, 5},
    {"a\\p{Foo}", "Foo is not a valid Unicode property", "unicode.html#prop", 1, 8},
    {"[\\pQ]", "Unknown regex token.  Use backslashes to escape metacharacters", "", 3, 3},
    // A count too big for 32 bits is refused where it stands, whatever its
    // number of digits: never read as literal text.
    {"a{99999999999}", "number too big", "repeat.html#limit", 2, 13},
    {"a{1,99999999999}", "number too big", "repeat.html#limit", 4, 15},
    {"a{9999999999,}", "number too big", "repeat.html#limit", 2, 12},
    {"a{9999999999,3}", "number too big", "repeat.html#limit", 2, 12},
    {"\\xE9{2147483647}", "number too big", "repeat.html#limit", 5, 15},
    {"(?:ab){0,00000000000000000004294967297}", "number too big", "repeat.html#limit", 9, 38},
};

// One parser handles every row, so each row also checks that the error before it left nothing
// behind. Some rows depend on order within the regex: \2(a)(b) fails because group 2 comes after
// the reference. The count 4294967297 is 2 to the power 32 plus 1, which would wrap round to 1 in
// 32 bits, so it has to be refused rather than cut down.
TEST(RegexParser, Errors) {
  TRegexParser parser(false, false);
  for (const ErrorCase& c : kErrors) {
    try {
      // The delete matters only when a regex compiles by mistake: the pattern is freed and the
      // next statement records the failure.
      delete parser.Parse(false, false, false, TRegexText::FromUtf8(c.Regex));
      ADD_FAILURE() << "compiled: " << c.Regex;
    } catch (const ERegexParser& e) {
      EXPECT_EQ(e.Message(), c.Message) << c.Regex;
      EXPECT_EQ(e.HelpTopic, c.Help) << c.Regex;
      EXPECT_EQ(e.ErrorStart, c.Start) << c.Regex;
      EXPECT_EQ(e.ErrorEnd, c.End) << c.Regex;
    }
  }
  // The parser is reusable after an error.
  EXPECT_EQ(MatchAll(parser, "b", "abc"), "1-2");
}

// An editor can mark the error straight from these numbers, because they refer to the source and
// not to the converted regex.
TEST(RegexParser, ErrorPositionsAreBytesOfTheSource) {
  TRegexParser parser(false, false);
  try {
    // The text starts at byte 10 and each character takes two bytes, so the bracket, third in
    // line, covers 14-16.
    delete parser.Parse(false, false, false, TRegexText(u"ab)", 10));
    FAIL();
  } catch (const ERegexParser& e) {
    EXPECT_EQ(e.ErrorStart, 14);
    EXPECT_EQ(e.ErrorEnd, 16);
  }
  TVXEditorDataWideString source(u"xx\\Qyy");
  try {
    // Bytes 4 to 8 of the source hold just \Q. The error positions count from the start of the
    // source, not from the start of this range.
    delete parser.Parse(false, false, false, source, 4, 8);
    FAIL();
  } catch (const ERegexParser& e) {
    EXPECT_EQ(e.ErrorStart, 4);
    EXPECT_EQ(e.ErrorEnd, 8);
  }
}

// Matches are written start-end in characters, separated by spaces, with the groups in number
// order in brackets. A group that took no part is a hyphen, as in 3-4(-), while one that matched
// nothing has an empty range such as 0-0. An empty string means no match.
struct MatchCase {
  const char* Regex;
  const char* Subject;
  const char* Matches;
};

// Several rows fix choices that are easy to break. With one group, \12 is group 1 followed by a
// literal 2, but with eleven groups \11 is group 11. Two groups named n share one capture, so in
// "axbb" the later b is what \k<n> repeats. The reversed range [z-a] acts as a-z. In (x(?i)y)z the
// modifier skips y and first applies to z, so "xYZ" fails and "xyZ" matches.
const MatchCase kMatches[] = {
    // Group numbering: named groups after the numbered ones; Python names in order.
    {"(a)(?<x>b)(c)", "abc", "0-3(0-1,2-3,1-2)"},
    {"(a)(?P<x>b)(c)", "abc", "0-3(0-1,1-2,2-3)"},
    {"(?<n>a)x(?<n>b)\\k<n>", "axbb axba", "0-4(2-3)"},
    {"(a)\\12", "aa2 aa", "0-3(0-1)"},
    {"(a)(b)(c)(d)(e)(f)(g)(h)(i)(j)(k)\\11", "abcdefghijkk", "0-12(0-1,1-2,2-3,3-4,4-5,5-6,6-7,7-8,8-9,9-10,10-11)"},
    {"(?P<x>a)(?P=x)", "aa", "0-2(0-1)"},
    // Classes.
    {"[z-a]+", "mz-", "0-2"},
    {"[a-]+", "a-b", "0-2"},
    {"[a-\\d]+", "a-5x", "0-3"},
    {"[\\d-z]+", "5-zy", "0-3"},
    {"[]a]+", "]a]b", "0-3"},
    {"[^x]", "xy", "1-2"},
    {"[\\b\\t]+", "a\b\tb", "1-3"},
    {"[\\x41-\\x43]+", "ABCD", "0-3"},
    {"[\\P{Any}x]", "x", "0-1"},
    {"[\\p{Nd}x]+", "a1x2", "1-4"},
    // Escapes and properties.
    {"\\x41\\u0042\\0103", "ABC", "0-3"},
    {"\\d+\\s\\w+", "x 12 ab!", "2-7"},
    {"\\p{Lu}+", "abCD", "2-4"},
    {"\\P{L}", "a1", "1-2"},
    {"\\pLu", "aB", "1-2"},
    {"\\.\\*", "a.*", "1-3"},
    // Anchors and dots.
    {".", "\n", ""},
    {"^b", "a\nb", ""},
    {"b$", "b\na", ""},
    {"\\bis\\b", "this is", "5-7"},
    // Quantifiers.
    {"a{2}", "aaaaa", "0-2 2-4"},
    {"a{2,}?", "aaaaa", "0-2 2-4"},
    {"a{1}*", "aa", "0-2"},
    {"a{,2}", "a{,2}", "0-5"},
    {"(?:ab)+", "ababa", "0-4"},
    {"a++a", "aaa", ""},
    {"(?>a+)b", "aab", "0-3"},
    // Alternation and groups.
    {"(a|)b", "b ab", "0-1(0-0) 2-4(2-3)"},
    {"cat|car|dog", "car dog", "0-3 4-7"},
    {"(a)?(?(1)b|c)", "ab c", "0-2(0-1) 3-4(-)"},
    {"(a)?(?(1)b)", "ab c", "0-2(0-1) 3-3(-) 4-4(-)"},
    {"(?(?=a)ab|cd)", "ab cd", "0-2 3-5"},
    // Lookaround.
    {"(?<=ab|cde)x", "abx cdex zx", "2-3 7-8"},
    {"(?<=a(?:b|c)d)x", "acdx abdx aed", "3-4 8-9"},
    {"(?<!x)y", "xy ay", "4-5"},
    {"(?<=(?=ab)a)b", "acab", "3-4"},
    // Mode modifiers: (?i) inside a group applies after the enclosing groups.
    {"x(?i)y", "xY XY", "0-2"},
    {"(x(?i)y)z", "xYZ xyZ", "4-7(4-6)"},
    {"(?i:a)b", "Ab AB", "0-2"},
    {"(?s).", "\n", "0-1"},
    {"(?m)^b$", "a\nb", "2-3"},
    {"(?i)[ab]+", "AbB", "0-3"},
    {"(?i)k", "K", "0-1"},
    {"(?i)\\.", ".", "0-1"},
};

// No options are passed, so the defaults are tested too: a dot does not match a line feed, and the
// anchors hold only at the ends of the text.
TEST(RegexParser, Matches) {
  for (const MatchCase& c : kMatches)
    EXPECT_EQ(MatchAll(c.Regex, c.Subject), c.Matches) << c.Regex << " over " << c.Subject;
}

TEST(RegexParser, NulCharacters) {
  // The length keeps the text after the first NUL, and the split literal stops the compiler from
  // joining the second NUL and the 1 into one octal escape. The five characters are a, NUL, b, NUL
  // and 1.
  const std::string subject("a\0b\0" "1", 5);
  EXPECT_EQ(MatchAll("a\\00b", subject), "0-3");
  EXPECT_EQ(MatchAll("\\x00", subject), "1-2 3-4");
  EXPECT_EQ(MatchAll("[\\x00]1", subject), "3-5");
  // A round trip: the escaped form must compile to a pattern that finds the original two
  // characters.
  EXPECT_EQ(MatchAll(RegexEscapeLiteral(std::string("\0" "1", 2)), subject), "3-5");
}

// The three flags stand in the same order as the first three arguments of Parse: the dot matches
// line breaks, letter case is ignored, and the anchors match at line breaks.
TEST(RegexParser, OptionsOfTheCall) {
  EXPECT_EQ(MatchAll("a.b", "a\nb", {true, false, false}), "0-3");
  EXPECT_EQ(MatchAll("ab", "AB", {false, true, false}), "0-2");
  // A modifier in the regex overrides the option of the call, so "AB" is skipped.
  EXPECT_EQ(MatchAll("(?-i)ab", "AB ab", {false, true, false}), "3-5");
  // The dollar sign matches before a CR LF pair as well as before a lone line feed, so b is found
  // although a carriage return follows it.
  EXPECT_EQ(MatchAll("^b$", "a\nb\r\nc", {false, false, true}), "2-3");
}

// Looks at the tokens themselves, since matching alone would not show how a bound or a class is
// stored.
TEST(RegexParser, IntervalBounds) {
  TRegexParser parser(false, false);
  // With all optimizations off, the chain is examined as the parser built it.
  parser.Optimize = TOptimizeSwitches::None();
  std::unique_ptr<TPattern> p(parser.Parse(false, false, false, TRegexText(u"a{5,2}")));
  // Bounds in the wrong order are neither swapped nor refused: 5 stays the minimum and 2 the
  // maximum.
  EXPECT_EQ(p->FMainChain->FMin, 5);
  EXPECT_EQ(p->FMainChain->FMax, 2);
  // A count no 32-bit repeat holds is refused (LargeRepeatCounts).
  EXPECT_THROW(parser.Parse(false, false, false, TRegexText(u"a{9999999999}")), ERegexParser);
  // A class of one character becomes a plain character token. Case-insensitivity and, for [^x],
  // negation must survive that step, or the token would match the wrong characters.
  p.reset(parser.Parse(false, true, false, TRegexText(u"[x]")));
  EXPECT_EQ(p->FMainChain->FChar, u'x');
  EXPECT_TRUE(p->FMainChain->FCaseInsensitive);
  p.reset(parser.Parse(false, false, false, TRegexText(u"[^x]")));
  EXPECT_EQ(p->FMainChain->FChar, u'x');
  EXPECT_TRUE(p->FMainChain->FNegated);
}

// Knows a single placeholder and records where each one was met. Known is a member, so the pointer
// given out is valid only as long as this parser exists.
class TPlaceholderParser : public TRegexParser {
 public:
  TPlaceholderParser() : TRegexParser(true, false) { Known.SetValue(u"val"); }
  // The text includes both percent signs. Returning null declines the placeholder, and the parser
  // then treats it as literal text.
  TPatternPlaceholder* GetPlaceholder(const WideString& text) override {
    Seen.push_back(LastPos());
    return text == u"%known%" ? &Known : nullptr;
  }
  TPatternPlaceholder Known;
  // Holds start positions, although the grammar reports the closing percent sign: for x%known% the
  // entry is 1.
  std::vector<std::int64_t> Seen;
};

// Covers the three outcomes of text between percent signs: literal when the name is unknown, the
// value when it is known, and a backreference for the group form.
TEST(RegexParser, Placeholders) {
  TPlaceholderParser parser;
  EXPECT_EQ(MatchAll(parser, "x%foo%", "x%foo% xval"), "0-6");
  // The value is matched, not the name. The literal text at 0-8 is passed over and xval is found
  // at 9-13.
  EXPECT_EQ(MatchAll(parser, "x%known%", "x%known% xval"), "9-13");
  EXPECT_EQ(parser.Seen.back(), 1);
  // The group form compares letter case here, so "aA" is not a second match.
  EXPECT_EQ(MatchAll(parser, "(a)%group1%", "aa aA"), "0-2(0-1)");
  EXPECT_EQ(MatchAll(parser, "(?<w>a)%groupw:U%", "aa"), "0-2(0-1)");
  EXPECT_EQ(MatchAll(parser, "100% sure", "100% sure"), "0-9");
  try {
    // A group placeholder is checked like a written backreference and gives the same message, but
    // the range covers it whole, from 1 to 9.
    delete parser.Parse(false, false, false, TRegexText::FromUtf8("a%group3%"));
    FAIL();
  } catch (const ERegexParser& e) {
    EXPECT_EQ(e.Message(), "Backreference to undefined capturing group 3");
    EXPECT_EQ(e.HelpTopic, "brackets.html");
    EXPECT_EQ(e.ErrorStart, 1);
    EXPECT_EQ(e.ErrorEnd, 9);
  }
  TRegexParser plain(false, false);
  // With placeholders off, the same text is nine literal characters after the group is applied to
  // a.
  EXPECT_EQ(MatchAll(plain, "(a)%group1%", "a%group1%"), "0-9(0-1)");
}

// Shared mode: one group per name across the patterns of one set.
TEST(RegexParser, SharedNamedGroups) {
  // Declared before the parser and the patterns, so it is destroyed after them. The patterns point
  // to groups kept in this set.
  TSharedNamedGroups shared;
  TRegexParser parser(false, true);
  // Must come before the first Parse, so that the groups of that pattern are entered in this set.
  parser.SetSharedGroups(&shared);
  std::unique_ptr<TPattern> first(parser.Parse(false, false, false, TRegexText(u"(?<w>a)")));
  TPatternGroup* w = shared.Find("w");
  ASSERT_NE(w, nullptr);
  // This pattern does not define the group, so without the shared set the reference would be an
  // error. The capital W also shows that names are found regardless of letter case.
  std::unique_ptr<TPattern> second(parser.Parse(false, false, false, TRegexText(u"x\\k<W>")));
  // The first token is x and the next one is the backreference. Comparing pointers proves that
  // both patterns use one group, not two with the same name.
  EXPECT_EQ(second->FMainChain->FNext->FBackrefGroup, w);
  // Named conditionals and numbered references to (?P<name>) groups.
  // (A shared group of this kind has no number, so the helper lists no groups.)
  EXPECT_EQ(MatchAll(parser, "(?<n>a)?(?(n)b|c)", "ab c"), "0-2 3-4");
  EXPECT_EQ(MatchAll(parser, "(?P<p>a)\\1", "aa"), "0-2(0-1)");
  EXPECT_EQ(MatchAll(parser, "(?P<p>a)(?(1)b)", "ab"), "0-2(0-1)");
  EXPECT_NE(shared.Find("n"), nullptr);
  EXPECT_NE(shared.Find("p"), nullptr);
  // The parser's own set when the owner gives none.
  parser.SetSharedGroups(nullptr);
  // The set that takes over has not seen w, so groups entered in the owner's set do not follow the
  // parser.
  EXPECT_EQ(parser.SharedGroups()->Find("w"), nullptr);
  // The patterns are freed while the set that holds their group still exists.
  first.reset();
  second.reset();
}

}  // namespace
}  // namespace scandroft

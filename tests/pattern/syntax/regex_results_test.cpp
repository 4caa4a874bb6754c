// Compiled regexes over every kind of data: captures across passes of a
// repeat, the order in which counted repeats backtrack, case-insensitive
// classes, characters above U+FFFF and long leading literals. Expected
// results agree with PCRE2 and Python's re; spans are in UTF-16 code units.
#include <gtest/gtest.h>

#include <string>

#include "foundations/editdata/big_buffer.h"
#include "pattern/syntax/regex_parser.h"
#include "tests/pattern/engine/engine_test_support.h"
#include "tests/pattern/syntax/match_helpers.h"

namespace scandroft::test {
namespace {

struct TResultCase {
  const char* Regex;
  bool CaseInsensitive;
  std::string Text;  // UTF-8
  const char* Expected;  // see Describe
};

std::string Run(const TResultCase& c, TVXEditorData& data) {
  TRegexParser parser(false, false);
  return AllMatches(parser.Parse(false, c.CaseInsensitive, false, TRegexText::FromUtf8(c.Regex)), data);
}

// UTF-32 data, where a character above U+FFFF is one four-byte unit.
std::unique_ptr<TVXEditorData> Utf32Data(WideStringView text) {
  std::string bytes;
  for (std::size_t i = 0; i < text.size(); ++i) {
    char32_t c = text[i];
    if (c >= 0xD800 && c < 0xDC00 && i + 1 < text.size()) c = 0x10000 + ((c - 0xD800) << 10) + (text[++i] - 0xDC00);
    for (int k = 0; k < 4; ++k) bytes += static_cast<char>((c >> (8 * k)) & 0xFF);
  }
  return TVXEditorDataBigBuffer::CreateFromString(bytes, dfUTF32LE);
}

// Over data kind `kind` of AllDataKinds(), or UTF-32 past them.
void RunIn(const TResultCase& c, std::size_t kind) {
  const WideString text = Widen(c.Text);
  const std::vector<TDataKind> kinds = AllDataKinds();
  auto data = kind < kinds.size() ? MakeData(kinds[kind], text) : Utf32Data(text);
  EXPECT_EQ(Run(c, *data), c.Expected)
      << c.Regex << " over " << c.Text << " in " << (kind < kinds.size() ? KindName(kinds[kind]) : "UTF-32");
}

void RunEverywhere(const TResultCase& c) {
  for (std::size_t kind = 0; kind <= AllDataKinds().size(); ++kind) RunIn(c, kind);
}

// A group that matches nothing in a later pass of a repeat keeps what it
// captured in an earlier one.
TEST(RegexResults, CapturesSurviveLaterPasses) {
  const TResultCase cases[] = {
      {"(?:(a)?b)+", false, "abb", "0-3[0-1]"},
      {"((a)*b)+", false, "abb", "0-3[2-3|0-1]"},
      {"(?:(a)?b)+\\1", false, "abba", "0-4[0-1]"},
      {"(?:(a)|b)+", false, "ab", "0-2[0-1]"},
      {"(a|(b))+", false, "ba", "0-2[1-2|0-1]"},
      {"(\\bc{2}c|((b*+ca)|(c++a)b++)*c){1,2}", true, "C a CabCC", "0-1[0-1|-|-|-],4-9[8-9|4-7|-|4-6]"},
      // A backtrack past the pass that captured undoes the capture.
      {"(?:(a)?b)+c", false, "abbx", ""},
      {"^(?:(a)b|ac)+", false, "ac", "0-2[-]"},
  };
  for (const TResultCase& c : cases) RunEverywhere(c);
}

// The later passes of a counted repeat are retried before the earlier ones,
// also when the body can match empty. A million passes per start are slow
// under the sanitizers, so each kind of data is a case of its own.
class CountedRepeats : public ::testing::TestWithParam<std::size_t> {};

TEST_P(CountedRepeats, BacktrackLastPassFirst) {
  const TResultCase cases[] = {
      {"(a?" "?){2}b", false, "ab", "0-2[0-1]"},
      {"^(a?" "?){2}\\1$", false, "aa", "0-2[0-1]"},
      {"^(a?" "?){2}b\\1", false, "aba", "0-3[0-1]"},
      {"(|a){2}b", false, "ab", "0-2[0-1]"},
      {"(a?){3}b", false, "aab", "0-3[2-2]"},
      {"(a?" "?){2,3}c", false, "aac", "0-3[1-2]"},
      // A pass that ends empty after backtracking is followed by fresh ones.
      {"(?<![ b])((?<=a) {0,2}){2}? ?", false, "a c", "1-2[1-2]"},
      {"(?:((?>.c)|^)+){2}", false, "\U0001F600ca", "0-3[0-3]"},
      // Empty bodies that match one way end the loop at once; others give
      // up at the step limit rather than run a billion passes.
      {"(?:){1000000}x", false, "ax", "1-2"},
      {"(?:(?=a)){999999999}a", false, "ba", "1-2"},
      {"(a?){999999}", false, "ab", "0-1[1-1],2-2[2-2]"},
      {"(a?){999999999}", false, "ab", "!too complex"},
  };
  for (const TResultCase& c : cases) RunIn(c, GetParam());
}

INSTANTIATE_TEST_SUITE_P(RegexResults, CountedRepeats, ::testing::Range<std::size_t>(0, AllDataKinds().size() + 1));

// A case-insensitive class matches what each of its members matches as a
// case-insensitive literal, and its negation the rest.
TEST(RegexResults, CaseInsensitiveClassesFoldLikeLiterals) {
  const TResultCase cases[] = {
      {"k", true, "\u212A", "0-1"},
      {"[jk]", true, "\u212A", "0-1"},
      {"[^jk]", true, "\u212A", ""},
      {"[hi]", true, "\u0130", "0-1"},
      {"[^hi]", true, "\u0130", ""},
      {"[\u01C6x]", true, "\u01C5", "0-1"},
      {"[\u00E5x]", true, "\u212B", "0-1"},
      {"[a-z]+", true, "K\u212Ak", "0-3"},
      {"[jk]", false, "\u212A", ""},
  };
  for (const TResultCase& c : cases) RunEverywhere(c);
}

// A character above U+FFFF is one character for dots, classes, repeats,
// group ends and start positions, in every format.
TEST(RegexResults, PairsAreOneCharacter) {
  const TResultCase cases[] = {
      {".", false, "a\U0001F600b", "0-1,1-3,3-4"},
      {"a.b", false, "a\U0001F600b", "0-4"},
      {"[\U0001F600]", false, "a\U0001F600b\U0001F600", "1-3,4-6"},
      {"[\U0001F600]", false, "\U0001F601", ""},
      {"[^a]", false, "a\U0001F600", "1-3"},
      {"[^\U0001F600]", false, "\U0001F600\U0001F601", "2-4"},
      {"[\U0001F600-\U0001F602]+", false, "\U0001F5FF\U0001F601\U0001F602\U0001F603", "2-6"},
      {"\U0001F600+", false, "\U0001F600\U0001F600x", "0-4"},
      {"(.)(.)", false, "\U0001F600\U0001F600", "0-4[0-2|2-4]"},
      {".{2}", false, "\U0001F600a\U0001F600", "0-3"},
      {"\\W", false, "\U0001F600", "0-2"},
      {"\\X", false, "\U0001F600\u0301", "0-3"},
      {"x*", false, "\U0001F600", "0-0,2-2"},
      {"(?<=a.)b", false, "a\U0001F600b", "3-4"},
      {"(?:a|\U0001F600)+$", false, "a\U0001F600a", "0-4"},
      {".+?\U0001F600", false, "ab\U0001F600", "0-4"},
      {"[\U0001F600x]", true, "X\U0001F600", "0-1,1-3"},
  };
  for (const TResultCase& c : cases) RunEverywhere(c);
}

// A leading literal longer than the start scan's first window is found
// at the very start, and a run of them one after another.
TEST(RegexResults, LongLeadingLiterals) {
  const std::string b256 = "b" + std::string(256, 'a');
  const std::string q300(300, 'q');
  const TResultCase cases[] = {
      {b256.c_str(), false, b256, "0-257"},
      {q300.c_str(), false, std::string(600, 'q'), "0-300,300-600"},
      {q300.c_str(), true, "x" + std::string(600, 'Q'), "1-301,301-601"},
  };
  for (const TResultCase& c : cases) RunEverywhere(c);
}

// A huge repeat count costs nothing before the text is read; one that no
// 32-bit count holds is refused.
TEST(RegexResults, LargeRepeatCounts) {
  RunEverywhere({"a{999999999}", false, std::string(100, 'a'), ""});
  RunEverywhere({"xa{99999999}|a{3}", false, std::string(7, 'a'), "0-3,3-6"});
  for (const char* regex : {"a{9999999999}", "a{2147483647}", "a{999999999999999999}", "(?:ab){4294967297}"}) {
    TRegexParser parser(false, false);
    try {
      delete parser.Parse(false, false, false, TRegexText::FromUtf8(regex));
      ADD_FAILURE() << regex << " compiled";
    } catch (const ERegexParser& e) {
      EXPECT_EQ(e.HelpTopic, "repeat.html#limit") << regex;
      EXPECT_EQ(e.Message(), "number too big") << regex;
    }
  }
  EXPECT_EQ(MatchAll("a{2147483646,}", "aaa"), "");
  EXPECT_EQ(MatchAll("a{1,}", "aaa"), "0-3");
  // Leading zeros do not make a count big.
  EXPECT_EQ(MatchAll("a{000000000000002,0000000000003}", "aaaa"), "0-3");
}

}  // namespace
}  // namespace scandroft::test

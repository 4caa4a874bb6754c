/*
 * Checks that regex source text becomes UTF-16 units and that each unit index still maps back to a
 * place in the source. The start position and unit width passed in shift and scale those places.
 * Positions() gathers them for whole-table comparisons, while the ASCII test compares two
 * decodings index by index.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pattern/syntax/regex_text.h"

namespace scandroft {
namespace {

std::vector<std::int64_t> Positions(const TRegexText& t) {
  std::vector<std::int64_t> out;
  // The index runs to Length() inclusive, so a text of n units yields n + 1 positions and an empty
  // text just its start.
  for (std::size_t i = 0; i <= t.Length(); ++i) out.push_back(t.Pos(i));
  return out;
}

struct Utf8Case {
  const char* Bytes;
  std::u16string Units;
  std::vector<std::int64_t> Positions;  // from 100
};

// ASCII text keeps no table of positions; any other byte decodes with one.
const Utf8Case kUtf8Cases[] = {
    {"", u"", {100}},
    {"ab|c", u"ab|c", {100, 101, 102, 103, 104}},
    {"a\xC3\xA9z", u"a\u00E9z", {100, 101, 103, 104}},
    {"\xF0\x9F\x98\x80x", u"\U0001F600x", {100, 102, 104, 105}},
    {"a\xFF\xC3z", u"a\uFFFD\uFFFDz", {100, 101, 102, 103, 104}},
    {"\xE2\x82\xAC", u"\u20AC", {100, 103}},
};

TEST(RegexText, Utf8UnitsAndBytePositions) {
  for (const Utf8Case& c : kUtf8Cases) {
    // With the start at 100, the two-byte character in the third row covers 101 and 102, so the
    // unit after it reads 103.
    const TRegexText t = TRegexText::FromUtf8(c.Bytes, 100);
    EXPECT_EQ(t.Units(), c.Units) << c.Bytes;
    EXPECT_EQ(Positions(t), c.Positions) << c.Bytes;
    EXPECT_EQ(t.MinBytesPerChar(), 1);
  }
}

TEST(RegexText, AsciiPositionsAgreeWithTheDecodersTable) {
  // The same ASCII text before a two-byte character (read through the
  // table) and alone (read without it).
  const std::string ascii = "(?i)struct|\\bdefine\\b|x{2,3}";
  const TRegexText plain = TRegexText::FromUtf8(ascii, 7);
  const TRegexText mixed = TRegexText::FromUtf8(ascii + "\xC3\xA9", 7);
  ASSERT_EQ(mixed.Length(), plain.Length() + 1);
  for (std::size_t i = 0; i <= plain.Length(); ++i) {
    EXPECT_EQ(plain.Pos(i), mixed.Pos(i)) << i;
    if (i < plain.Length()) {
      EXPECT_EQ(plain.At(i), mixed.At(i)) << i;
    }
  }
  // The added character is one unit but two bytes, hence + 2 here against + 1 in the length check.
  EXPECT_EQ(mixed.Pos(mixed.Length()), 7 + std::int64_t(ascii.size()) + 2);
}

TEST(RegexText, WideTextStepsByItsUnitWidth) {
  const TRegexText two(u"ab\u00E9", 10);
  EXPECT_EQ(Positions(two), (std::vector<std::int64_t>{10, 12, 14, 16}));
  const TRegexText four(u"ab", 3, 4);
  EXPECT_EQ(Positions(four), (std::vector<std::int64_t>{3, 7, 11}));
  EXPECT_EQ(Positions(TRegexText()), (std::vector<std::int64_t>{0}));
}

}  // namespace
}  // namespace scandroft

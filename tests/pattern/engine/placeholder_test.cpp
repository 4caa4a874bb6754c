/*
 * Checks how placeholder options are parsed and how they then shape a value. Option text is read
 * into a TPlaceholderOptions, and a TPatternPlaceholder is pointed at it through FOptions. That
 * pointer has to be set before SetValue, SetValueAnsi or ClearValue runs, because the converted
 * and padded result is read from FValue or FValueAnsi straight afterwards.
 */
#include <gtest/gtest.h>

#include "pattern/engine/placeholder.h"
#include "tests/pattern/engine/engine_test_support.h"

namespace scandroft {
namespace {

// Alignment and Case hold the numeric codes the parser produces: l gives 1, r 2, z 4 and A 5,
// while U gives 1, L 2 and F 4. Number is -1 when no digits or bare A asked for one.
struct TOptionCase {
  const char16_t* Text;
  bool Valid;
  const char16_t* Name;
  std::int32_t Width;
  std::uint8_t Alignment, Case;
  std::int32_t Number;
};

TEST(PlaceholderOptions, ParsePlaceholder) {
  // The place of the digits around A decides their meaning: "3A" is width 3 with alignment 5,
  // "A12" is Number 12 with no width, and "A" alone is Number 0. Of two case letters the later one
  // wins, so "u:L" ends as 2.
  const TOptionCase cases[] = {
      {u"%MATCH%", true, u"%MATCH%", 0, 0, 0, -1},
      {u"%MATCH:%", true, u"%MATCH%", 0, 0, 0, -1},
      {u"%MATCH:U%", true, u"%MATCH%", 0, 0, 1, -1},
      {u"%MATCH:u:L%", true, u"%MATCH%", 0, 0, 2, -1},
      {u"%MATCH:i:f%", true, u"%MATCH%", 0, 0, 4, -1},
      {u"%MATCHN:5z%", true, u"%MATCHN%", 5, 4, 0, -1},
      {u"%MATCH:10l:U%", true, u"%MATCH%", 10, 1, 1, -1},
      {u"%MATCH:U:10l%", true, u"%MATCH%", 10, 1, 1, -1},
      {u"%MATCH:3A%", true, u"%MATCH%", 3, 5, 0, -1},
      {u"%MATCH:A12%", true, u"%MATCH%", 0, 0, 0, 12},
      {u"%MATCH:A%", true, u"%MATCH%", 0, 0, 0, 0},
      {u"%MATCH:65536r%", true, u"%MATCH%", 65536, 2, 0, -1},
      {u"%MATCH:10x%", false, u"", 0, 0, 0, 0},
      {u"%MATCH:Q%", false, u"", 0, 0, 0, 0},
      {u"%MATCH:5%", false, u"", 0, 0, 0, 0},
      {u"%MATCH:U5l%", false, u"", 0, 0, 0, 0},
      // Absurd widths are refused rather than padded to gigabytes.
      {u"%MATCH:65537l%", false, u"", 0, 0, 0, 0},
      {u"%MATCH:99999999999999999999l%", false, u"", 0, 0, 0, 0},
  };
  for (const TOptionCase& c : cases) {
    TPlaceholderOptions o;
    // A refused text must leave the name empty. Starting from "unset" shows that the parser
    // cleared it and did not merely leave it alone.
    WideString name = u"unset";
    EXPECT_EQ(TPlaceholderOptions::ParsePlaceholder(o, c.Text, name), c.Valid) << test::Utf8(c.Text);
    EXPECT_EQ(name, WideString(c.Name)) << test::Utf8(c.Text);
    if (!c.Valid) continue;
    EXPECT_EQ(o.Width, c.Width) << test::Utf8(c.Text);
    EXPECT_EQ(o.Alignment, c.Alignment) << test::Utf8(c.Text);
    EXPECT_EQ(o.Case, c.Case) << test::Utf8(c.Text);
    EXPECT_EQ(o.Number, c.Number) << test::Utf8(c.Text);
  }
}

TEST(PlaceholderOptions, EqualsAndIsDefault) {
  TPlaceholderOptions a, b;
  // Width 0 pads nothing, so these options count as default although an alignment letter was
  // given.
  ASSERT_TRUE(a.Parse(u":0l"));
  EXPECT_TRUE(a.IsDefault());
  ASSERT_TRUE(b.Parse(u":A3"));
  EXPECT_FALSE(b.IsDefault());
  EXPECT_FALSE(TPlaceholderOptions::Equals(a, b));
  ASSERT_TRUE(a.Parse(u":A3"));
  EXPECT_TRUE(TPlaceholderOptions::Equals(a, b));
}

struct TValueCase {
  const char16_t* Options;
  const char16_t* Value;
  const char16_t* Expected;
};

TEST(PatternPlaceholder, AppliesOptionsToEveryValue) {
  // Centring puts the odd space on the left: "ab" in width 7 needs five spaces, three before and
  // two after. A value longer than the width is kept whole.
  const TValueCase cases[] = {
      {u":5z", u"42", u"00042"},        {u":5z", u"123456", u"123456"},
      {u":7c", u"abc", u"  abc  "},     {u":7c", u"ab", u"   ab  "},
      {u":5l", u"abc", u"  abc"},       {u":5r", u"abc", u"abc  "},
      {u":3A", u"7", u"AA7"},           {u":3a", u"7", u"aa7"},
      {u":U", u"straße", u"STRAßE"},    {u":L", u"ÄBC", u"äbc"},
      {u":I", u"hello (world)x", u"Hello (World)x"},
      {u":F", u"hELLO wORLD", u"Hello world"},
      {u":4l", u"", u"    "},
  };
  for (const TValueCase& c : cases) {
    TPlaceholderOptions o;
    ASSERT_TRUE(o.Parse(c.Options));
    TPatternPlaceholder p;
    p.FOptions = &o;
    if (*c.Value) p.SetValue(c.Value);
    else p.ClearValue();
    EXPECT_EQ(p.FValue, WideString(c.Expected)) << test::Utf8(c.Options) << " " << test::Utf8(c.Value);
  }
}

TEST(PatternPlaceholder, AnsiValuesChangeOnlyAsciiLetters) {
  TPlaceholderOptions o;
  ASSERT_TRUE(o.Parse(u":I:8r"));
  TPatternPlaceholder p;
  p.FOptions = &o;
  p.SetValueAnsi("hello)x");
  // Seven characters are padded to eight, and the letter after the bracket starts a new word.
  EXPECT_EQ(p.FValueAnsi, "Hello)X ");
  // Parsing again replaces the old options, width included, and p sees the change through its
  // pointer: the next value is no longer padded to eight.
  ASSERT_TRUE(o.Parse(u":U"));
  p.SetValueAnsi("a\xE4z");
  EXPECT_EQ(p.FValueAnsi, "A\xE4Z");
}

TEST(PatternPlaceholder, SameOptions) {
  TPatternPlaceholder p;
  TPlaceholderOptions defaults, upper;
  ASSERT_TRUE(upper.Parse(u":U"));
  EXPECT_TRUE(p.SameOptions(nullptr));
  EXPECT_TRUE(p.SameOptions(&defaults));
  EXPECT_FALSE(p.SameOptions(&upper));
  // A copy at another address must still compare equal, so contents count and not pointers. A null
  // pointer stands for default options on either side.
  TPlaceholderOptions mine = upper;
  p.FOptions = &mine;
  EXPECT_TRUE(p.SameOptions(&upper));
  EXPECT_FALSE(p.SameOptions(nullptr));
  p.FOptions = &defaults;
  EXPECT_TRUE(p.SameOptions(nullptr));
}

}  // namespace
}  // namespace scandroft

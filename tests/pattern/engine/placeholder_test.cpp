#include <gtest/gtest.h>

#include "pattern/engine/placeholder.h"
#include "tests/pattern/engine/engine_test_support.h"

namespace scandroft {
namespace {

struct TOptionCase {
  const char16_t* Text;
  bool Valid;
  const char16_t* Name;
  std::int32_t Width;
  std::uint8_t Alignment, Case;
  std::int32_t Number;
};

TEST(PlaceholderOptions, ParsePlaceholder) {
  const TOptionCase Cases[] = {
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
  for (const TOptionCase& C : Cases) {
    TPlaceholderOptions O;
    WideString Name = u"unset";
    EXPECT_EQ(TPlaceholderOptions::ParsePlaceholder(O, C.Text, Name), C.Valid) << test::Utf8(C.Text);
    EXPECT_EQ(Name, WideString(C.Name)) << test::Utf8(C.Text);
    if (!C.Valid) continue;
    EXPECT_EQ(O.Width, C.Width) << test::Utf8(C.Text);
    EXPECT_EQ(O.Alignment, C.Alignment) << test::Utf8(C.Text);
    EXPECT_EQ(O.Case, C.Case) << test::Utf8(C.Text);
    EXPECT_EQ(O.Number, C.Number) << test::Utf8(C.Text);
  }
}

TEST(PlaceholderOptions, EqualsAndIsDefault) {
  TPlaceholderOptions A, B;
  ASSERT_TRUE(A.Parse(u":0l"));
  EXPECT_TRUE(A.IsDefault());
  ASSERT_TRUE(B.Parse(u":A3"));
  EXPECT_FALSE(B.IsDefault());
  EXPECT_FALSE(TPlaceholderOptions::Equals(A, B));
  ASSERT_TRUE(A.Parse(u":A3"));
  EXPECT_TRUE(TPlaceholderOptions::Equals(A, B));
}

struct TValueCase {
  const char16_t* Options;
  const char16_t* Value;
  const char16_t* Expected;
};

TEST(PatternPlaceholder, AppliesOptionsToEveryValue) {
  const TValueCase Cases[] = {
      {u":5z", u"42", u"00042"},        {u":5z", u"123456", u"123456"},
      {u":7c", u"abc", u"  abc  "},     {u":7c", u"ab", u"   ab  "},
      {u":5l", u"abc", u"  abc"},       {u":5r", u"abc", u"abc  "},
      {u":3A", u"7", u"AA7"},           {u":3a", u"7", u"aa7"},
      {u":U", u"straße", u"STRAßE"},    {u":L", u"ÄBC", u"äbc"},
      {u":I", u"hello (world)x", u"Hello (World)x"},
      {u":F", u"hELLO wORLD", u"Hello world"},
      {u":4l", u"", u"    "},
  };
  for (const TValueCase& C : Cases) {
    TPlaceholderOptions O;
    ASSERT_TRUE(O.Parse(C.Options));
    TPatternPlaceholder P;
    P.FOptions = &O;
    if (*C.Value) P.SetValue(C.Value);
    else P.ClearValue();
    EXPECT_EQ(P.FValue, WideString(C.Expected)) << test::Utf8(C.Options) << " " << test::Utf8(C.Value);
  }
}

TEST(PatternPlaceholder, AnsiValuesChangeOnlyAsciiLetters) {
  TPlaceholderOptions O;
  ASSERT_TRUE(O.Parse(u":I:8r"));
  TPatternPlaceholder P;
  P.FOptions = &O;
  P.SetValueAnsi("hello)x");
  EXPECT_EQ(P.FValueAnsi, "Hello)X ");
  ASSERT_TRUE(O.Parse(u":U"));
  P.SetValueAnsi("a\xE4z");
  EXPECT_EQ(P.FValueAnsi, "A\xE4Z");
}

TEST(PatternPlaceholder, SameOptions) {
  TPatternPlaceholder P;
  TPlaceholderOptions Default, Upper;
  ASSERT_TRUE(Upper.Parse(u":U"));
  EXPECT_TRUE(P.SameOptions(nullptr));
  EXPECT_TRUE(P.SameOptions(&Default));
  EXPECT_FALSE(P.SameOptions(&Upper));
  TPlaceholderOptions Mine = Upper;
  P.FOptions = &Mine;
  EXPECT_TRUE(P.SameOptions(&Upper));
  EXPECT_FALSE(P.SameOptions(nullptr));
  P.FOptions = &Default;
  EXPECT_TRUE(P.SameOptions(nullptr));
}

}  // namespace
}  // namespace scandroft

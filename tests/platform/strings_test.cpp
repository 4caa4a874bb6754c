#include <gtest/gtest.h>

#include <random>

#include "platform/strings.h"

using namespace scandroft;

TEST(Strings, WideStringHoldsUtf16CodeUnits) {
  WideString s = u"a\U0001F600";
  EXPECT_EQ(s.size(), 3u);
}

TEST(Utf8, ValidTextConvertsBothWays) {
  struct Case {
    const char* Utf8;
    std::u16string Utf16;
  } cases[] = {
      {"", u""},
      {"plain ascii", u"plain ascii"},
      {"\xC3\xA9t\xC3\xA9", u"\u00E9t\u00E9"},
      {"\xE2\x82\xAC", u"\u20AC"},
      {"\xEF\xBF\xBF", u"\uFFFF"},
      {"\xF0\x9F\x98\x80", u"\U0001F600"},            // non-BMP: a surrogate pair
      {"\xF4\x8F\xBF\xBF", u"\U0010FFFF"},
      {"a\xF0\x90\x80\x80z", u"a\U00010000z"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Utf8);
    EXPECT_EQ(Utf8ToWide(c.Utf8), c.Utf16);
    EXPECT_EQ(WideToUtf8(c.Utf16), c.Utf8);
    EXPECT_TRUE(IsValidUtf8(c.Utf8));
  }
  EXPECT_EQ(Utf8ToWide(std::string("a\0b", 3)), std::u16string(u"a\0b", 3));
}

TEST(Utf8, InvalidBytesBecomeLowSurrogatesAndComeBack) {
  struct Case {
    std::string Bytes;
    std::u16string Utf16;
  } cases[] = {
      {"\xFF", u"\xDCFF"},
      {"\x80", u"\xDC80"},
      {"a\xE9z", u"a\xDCE9z"},                    // Latin-1 name
      {"\xC0\xAF", u"\xDCC0\xDCAF"},              // overlong "/"
      {"\xE0\x80\xAF", u"\xDCE0\xDC80\xDCAF"},    // overlong
      {"\xED\xA0\x80", u"\xDCED\xDCA0\xDC80"},    // encoded lone surrogate
      {"\xF4\x90\x80\x80", u"\xDCF4\xDC90\xDC80\xDC80"},  // beyond U+10FFFF
      {"\xE2\x82", u"\xDCE2\xDC82"},              // truncated at the end
      {"\xE2\x82x", u"\xDCE2\xDC82x"},            // truncated in the middle
      {"\xF0\x9F\x98", u"\xDCF0\xDC9F\xDC98"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Bytes);
    EXPECT_FALSE(IsValidUtf8(c.Bytes));
    EXPECT_EQ(Utf8ToWide(c.Bytes), c.Utf16);
    EXPECT_EQ(WideToUtf8(c.Utf16), c.Bytes);
  }
}

TEST(Utf8, EveryByteStringRoundTrips) {
  std::mt19937 rng(12345);
  // Bytes drawn from a set rich in lead and continuation bytes, so valid
  // and broken sequences both occur.
  const unsigned char pool[] = {'a', '/', 0, 0x7F, 0x80, 0xBF, 0xC2, 0xC3, 0xDF, 0xE0, 0xE2,
                                0xED, 0xA0, 0xB0, 0xEF, 0xF0, 0x90, 0x9F, 0xF4, 0x8F, 0xFF};
  for (int round = 0; round < 20000; ++round) {
    std::string s(rng() % 12, '\0');
    for (char& ch : s) ch = static_cast<char>(pool[rng() % sizeof pool]);
    ASSERT_EQ(WideToUtf8(Utf8ToWide(s)), s);
  }
}

TEST(Utf8, LoneSurrogatesAreNotDropped) {
  // A lone surrogate outside the escape range is written in three bytes.
  EXPECT_EQ(WideToUtf8(u"\xD800x"), "\xED\xA0\x80x");
  EXPECT_EQ(WideToUtf8(u"\xDC10"), "\xED\xB0\x90");
  // A reversed pair is two lone surrogates, not a character.
  EXPECT_EQ(WideToUtf8(u"\xDE00\xD83D"), "\xED\xB8\x80\xED\xA0\xBD");
}

TEST(Utf8, EncodedSurrogatePairsOnlyWhenAsked) {
  const std::string cesu = "\xED\xA0\xBD\xED\xB8\x80";  // U+1F600 as two triples
  EXPECT_EQ(Utf8ToWide(cesu, Utf8Surrogates::AcceptPairs), u"\U0001F600");
  EXPECT_EQ(WideToUtf8(Utf8ToWide(cesu)), cesu);  // reversible by default
  // A lone encoded surrogate stays invalid bytes in both modes.
  EXPECT_EQ(Utf8ToWide("\xED\xB8\x80", Utf8Surrogates::AcceptPairs), u"\xDCED\xDCB8\xDC80");
}

TEST(Utf8, SequenceLength) {
  EXPECT_EQ(Utf8SequenceLength(""), 0u);
  EXPECT_EQ(Utf8SequenceLength("a"), 1u);
  EXPECT_EQ(Utf8SequenceLength("\xC3\xA9"), 2u);
  EXPECT_EQ(Utf8SequenceLength("\xF0\x9F\x98\x80rest"), 4u);
  EXPECT_EQ(Utf8SequenceLength("\xC3"), 0u);
}

/*
 * Checks the formatter's output and errors through tables of calls, then the exception types whose
 * messages use the same directives. The valid cases are formatted while the table is being built,
 * so a call that throws there ends the whole test before a single row is compared.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>

#include "platform/exceptions.h"

using namespace scandroft;

TEST(Format, Directives) {
  // Width and precision of strings count characters, not UTF-8 bytes: `%3s` pads the two-byte é
  // with two spaces, and `%.2s` keeps four bytes for two letters.
  struct Case {
    std::string Got, Want;
  } cases[] = {
      {Format("plain"), "plain"},
      {Format("%s and %d", "text", 42), "text and 42"},
      {Format("%d%%", 50), "50%"},
      {Format("%1:s %0:s", "world", "hello"), "hello world"},
      {Format("%0:s-%0:s-%s", "a", "b"), "a-a-b"},  // unindexed continues after the index
      {Format("%1:d %d", 0, 7, 8), "7 8"},
      {Format("%5d|%-5d|", 42, 42), "   42|42   |"},
      {Format("%.5d", -42), "-00042"},
      {Format("%d", INT64_MIN), "-9223372036854775808"},
      {Format("%u", UINT64_MAX), "18446744073709551615"},
      {Format("%d", std::size_t{3}), "3"},
      {Format("%x %.4x", 255, 10u), "FF 000A"},
      {Format("%.3s", "abcdef"), "abc"},
      {Format("%.2s|%3s|", "\xC3\xA9\xC3\xA9\xC3\xA9", "\xC3\xA9"), "\xC3\xA9\xC3\xA9|  \xC3\xA9|"},
      {Format("%*d|%-*s|", 4, 7, 3, "x"), "   7|x  |"},
      {Format("%f %.0f %.3f", 1.5, 2.7, -0.0001), "1.50 3 0.000"},
      {Format("%e", 12345.678), "1.23456780000000E+004"},
      {Format("%.3e", 0.000123), "1.23E-004"},
      {Format("%g %g", 0.5, 1e20), "0.5 1E+20"},
      {Format("%n", 1234567.891), "1,234,567.89"},
      {Format("%s", u"wide \u00E9"), "wide \xC3\xA9"},
      {Format("%s", std::string("a\0b", 3)), std::string("a\0b", 3)},
      {Format("%s%s", 'c', std::string_view("v")), "cv"},
      {Format("%D %S", 1, "up"), "1 up"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.Got, c.Want);
}

TEST(Format, BadDirectivesRaiseConvertError) {
  EXPECT_THROW(Format("%d", "text"), EConvertError);
  EXPECT_THROW(Format("%s", 3), EConvertError);
  EXPECT_THROW(Format("%f", 3), EConvertError);
  EXPECT_THROW(Format("%d %d", 1), EConvertError);
  // Indexes start at 0, so index 2 is one past the last of two arguments.
  EXPECT_THROW(Format("%2:d", 1, 2), EConvertError);
  EXPECT_THROW(Format("%q", 1), EConvertError);
  EXPECT_THROW(Format("trailing %"), EConvertError);
  try {
    Format("%d", "x");
    FAIL();
  } catch (const EConvertError& e) {
    EXPECT_NE(e.Message().find("'%d'"), std::string::npos) << e.Message();
  }
}

TEST(Exceptions, MessageAndHierarchy) {
  try {
    // Caught through its base class, which also proves the hierarchy: an unrelated type would
    // escape the handler and fail the test.
    throw EFOpenError("Cannot open file \"%s\". %s", {"/x", "No such file"});
  } catch (const EStreamError& e) {
    EXPECT_EQ(e.Message(), "Cannot open file \"/x\". No such file");
    EXPECT_STREQ(e.what(), e.Message().c_str());
  }
  EXPECT_THROW(Abort(), EAbort);
  EXPECT_THROW(throw EReadError("r"), Exception);
  EXPECT_THROW(throw EConvertError(std::string("c")), std::exception);
  try {
    RaiseLastOSError(ENOENT, "open /x");
  } catch (const EOSError& e) {
    EXPECT_EQ(e.ErrorCode(), ENOENT);
    // `rfind` at position 0 is a prefix test. The prefix has 9 characters, so the size check below
    // demands some system text after it.
    EXPECT_EQ(e.Message().rfind("open /x: ", 0), 0u) << e.Message();
    EXPECT_GT(e.Message().size(), 9u);
  }
}

// The WordPerfect reader over document areas built code by code.
#include "conversion/readers/wordperfect_file.h"

#include <gtest/gtest.h>

#include "conversion/convert_errors.h"
#include "tests/conversion/conversion_test_support.h"
#include "tests/conversion/document_builders.h"

namespace scandroft::test {
namespace {

std::string Read(const std::string& bytes) {
  TWordPerfectFile doc;
  doc.LoadFromBuffer(bytes);
  EXPECT_EQ(doc.Lines().Count(), 1);
  return WideToUtf8(doc.Lines().Get(0));
}

// A group: code, subcode, length of the whole group, then data.
std::string Group(std::uint8_t code, std::uint8_t subcode, std::string data = {}) {
  std::string g{static_cast<char>(code), static_cast<char>(subcode)};
  PutU16(g, static_cast<std::uint32_t>(4 + data.size()));
  return g + data;
}

std::string Extended(std::uint8_t set, std::uint8_t number, char close = '\xF0') {
  return std::string{'\xF0', static_cast<char>(number), static_cast<char>(set), close};
}

const std::string kUndoOn("\xF1\x00\x00\x00\xF1", 5), kUndoOff("\xF1\x01\x00\x00\xF1", 5);

TEST(WordPerfectFile, Codes) {
  const struct {
    const char* Name;
    std::string Body;
    const char* Expected;
  } cases[] = {
      {"letters and space", "Hello world", "Hello world"},
      {"low characters", "\x01\x04\x13\x17\x1F", "\u00C5\u00E4\u00F1\u00F1\u00DF"},
      {"soft space, hyphen, returns",
       "a\x80"
       "b\x84"
       "c\xCF"
       "d\x87"
       "e\xCC"
       "f\x88g",
       "a b-c\r\nd\r\ne\r\nfg"},
      {"end of line groups",
       "a" + Group(0xD0, 1) + "b" + Group(0xD0, 4) + "c" + Group(0xD0, 7) + "d" + Group(0xD0, 9) +
           "e" + Group(0xD0, 11) + "f",
       "a\r\nb\r\nc d\r\nef"},
      {"tab groups", "a" + Group(0xE0, 0x11) + "b" + Group(0xE0, 0x18) + "c", "a\tbc"},
      {"other groups hide their data",
       "a" + Group(0xD4, 0, "hidden") + Group(0xE5, 2, "more") + "b", "ab"},
      {"line groups", "a" + Group(0xD3, 0) + "b" + Group(0xDB, 0) + Group(0xDC, 0) + "c",
       "a\r\nb\r\n\r\nc"},
      {"extended characters",
       Extended(4, 28) + Extended(4, 31) + Extended(1, 52) + Extended(1, 53) + Extended(1, 99) +
           "!",
       "'\"\u00CF\u00EF!"},
      {"attributes", std::string("\xF2\x0C\x00", 3) + "bold" + std::string("\xF3\x0C\x00", 3),
       "bold"},
      {"undone text hides all but hard returns",
       "keep" + kUndoOn + "gone\x87" + Group(0xD3, 0) + "x\xCF" + Extended(4, 28) + kUndoOff + "!",
       "keep\r\n\r\n!"},
      {"numPIDs given", "a" + Group(0xDF, 0, std::string("\x00\x02", 2)) + "b", "ab"},
  };
  for (const auto& c : cases) EXPECT_EQ(Read(BuildWordPerfect(c.Body)), c.Expected) << c.Name;
}

TEST(WordPerfectFile, SizeOfThePrefix) {
  TWordPerfectOptions beyond;
  beyond.ClaimedSize = 100000;
  EXPECT_EQ(Read(BuildWordPerfect("all of it", beyond)), "all of it");
  TWordPerfectOptions shorter;
  shorter.ClaimedSize = 32 + 3;
  EXPECT_EQ(Read(BuildWordPerfect("all of it", shorter)), "all");
}

TEST(WordPerfectFile, PasswordProtected) {
  TWordPerfectOptions options;
  options.EncryptionKey = 0x1234;
  TWordPerfectFile doc;
  doc.LoadFromBuffer(BuildWordPerfect("secret", options));
  EXPECT_TRUE(doc.IsPasswordProtected());
  EXPECT_EQ(doc.Lines().Count(), 0);
}

TEST(WordPerfectFile, Errors) {
  TWordPerfectOptions wp5;
  wp5.MajorVersion = 0;
  const struct {
    const char* Name;
    std::string Bytes;
    const char* Error;
  } cases[] = {
      {"no signature", "plain text of some length", "not a WordPerfect document"},
      {"short prefix", std::string("\xFFWPC\x20", 5), "not a WordPerfect document"},
      {"version 5", BuildWordPerfect("text", wp5), "major version 0 cannot be read"},
      {"bad extended character", BuildWordPerfect("a" + Extended(4, 28, 'x')),
       "Incorrect character instead WP_TOP_EXTENDED_CHARACTER"},
      {"numPIDs zero", BuildWordPerfect(Group(0xDF, 0, std::string("\x00\x00", 2))),
       "Incorrect value for numPIDs"},
      {"group length 0",
       BuildWordPerfect(std::string("a\xD4\x00\x00\x00"
                                    "b",
                                    6)),
       "a function group of length 0"},
      {"group length 3", BuildWordPerfect(std::string("\xD0\x01\x03\x00", 4)),
       "a function group of length 3"},
  };
  for (const auto& c : cases) {
    const std::string error = ConversionError([&] { TWordPerfectFile().LoadFromBuffer(c.Bytes); });
    EXPECT_NE(error.find(c.Error), std::string::npos) << c.Name << ": " << error;
  }
}

// Codes cut off by the end of the file end the text quietly.
TEST(WordPerfectFile, CodesCutOffAtTheEnd) {
  EXPECT_EQ(Read(BuildWordPerfect("ab\xF0\x1C")), "ab");
  EXPECT_EQ(Read(BuildWordPerfect("ab" + Group(0xD4, 0, "long data").substr(0, 6))), "ab");
}

}  // namespace
}  // namespace scandroft::test

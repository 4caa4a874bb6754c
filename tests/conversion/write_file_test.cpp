// The Write reader over documents built page by page.
#include "conversion/readers/write_file.h"

#include <gtest/gtest.h>

#include "conversion/convert_errors.h"
#include "tests/conversion/conversion_test_support.h"
#include "tests/conversion/document_builders.h"

namespace scandroft::test {
namespace {

std::string Read(const std::string& bytes) {
  TWRIFile doc;
  doc.LoadFromBuffer(bytes);
  EXPECT_EQ(doc.Lines().Count(), 1);
  EXPECT_FALSE(doc.IsPasswordProtected());
  return WideToUtf8(doc.Lines().Get(0));
}

constexpr std::uint8_t kRunningHead = 6, kPicture = 16;

TEST(WriteFile, Paragraphs) {
  const struct {
    const char* Name;
    std::vector<TWriteParagraph> Paragraphs;
    const char* Expected;
  } cases[] = {
      {"plain", {{"First.\r\n"}, {"Second.\r\n"}}, "First.\r\nSecond.\r\n"},
      // Windows-1252 letters are kept.
      {"accents", {{"caf\xE9 \x80 na\xEFve\r\n"}}, "caf\u00E9 \u20AC na\u00EFve\r\n"},
      {"page break", {{"one\x0Ctwo\r\n"}}, "one\ntwo\r\n"},
      {"running head keeps its bytes",
       {{"Head\x0C\xE9\r\n", kRunningHead}, {"Body\r\n"}},
       "Head\x0C\u00E9\r\nBody\r\n"},
      {"picture left out",
       {{"Before\r\n"}, {"\x01\x02PICTUREDATA\xFF\r\n", kPicture}, {"After\r\n"}},
       "Before\r\nAfter\r\n"},
      {"many pages of paragraphs",
       {{"a\r\n"}, {"b\r\n"}, {"c\r\n"}, {"d\r\n"}, {"e\r\n"}, {"f\r\n", kPicture}, {"g\r\n"}},
       "a\r\nb\r\nc\r\nd\r\ne\r\ng\r\n"},
      {"empty", {}, ""},
  };
  for (const auto& c : cases) EXPECT_EQ(Read(BuildWrite(c.Paragraphs)), c.Expected) << c.Name;
}

TEST(WriteFile, WrongFirstPositionOfAPropertyPage) {
  std::string doc = BuildWrite({{"a\r\n"}, {"b\r\n"}});
  const std::size_t paragraphPage = static_cast<std::uint8_t>(doc[18]) * TWRIFile::kPageSize;
  SetU32(doc, paragraphPage, 129);
  EXPECT_EQ(ConversionError([&] { Read(doc); }), "fcFirst wrong");
}

// Pages that run out, or point past the file, end the walk; the text read
// so far stays.
TEST(WriteFile, PagesRunningOut) {
  std::string doc = BuildWrite({{"a\x0C\r\n"}, {"b\x0C\r\n"}});
  std::string cut = doc.substr(0, doc.size() - TWRIFile::kPageSize);
  EXPECT_EQ(Read(cut), "a\x0C\r\nb\x0C\r\n");
  std::string away = doc;
  SetU16(away, 18, 5000);
  EXPECT_EQ(Read(away), "a\x0C\r\nb\x0C\r\n");
  std::string longer = doc;
  SetU32(longer, 14, 1000000);  // text said to go on past the file
  EXPECT_NO_THROW(Read(longer));
  EXPECT_THROW(Read("short"), EConvertDocument);
}

}  // namespace
}  // namespace scandroft::test

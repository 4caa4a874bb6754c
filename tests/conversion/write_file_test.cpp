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

// The header decides what is a Write document: its marks, and a text and
// a paragraph table inside the file. Anything else is some other file.
TEST(WriteFile, HeaderDecidesWhatIsAWriteDocument) {
  const std::string doc = BuildWrite({{"a\x0C\r\n"}, {"b\x0C\r\n"}});
  auto changed = [&doc](std::size_t at, std::uint32_t value, bool wide) {
    std::string bytes = doc;
    if (wide) {
      SetU32(bytes, at, value);
    } else {
      SetU16(bytes, at, value);
    }
    return bytes;
  };
  const struct {
    const char* Name;
    std::string Bytes;
    bool Write;
  } cases[] = {
      {"intact", doc, true},
      {"with OLE objects", changed(0, 0xBE32, false), true},
      {"last page cut off", doc.substr(0, doc.size() - TWRIFile::kPageSize), false},
      {"paragraph table past the end", changed(18, 5000, false), false},
      {"paragraph table inside the text", changed(18, 1, false), false},
      {"text past the end", changed(14, 1000000, true), false},
      {"text shorter than the header", changed(14, 100, true), false},
      {"other mark", changed(0, 0xBE30, false), false},
      {"other tool", changed(4, 0xAB01, false), false},
      {"page count past the end", changed(96, 500, false), false},
      {"plain text", std::string(400, 'x'), false},
      {"short", "short", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(TWRIFile::HasHeader(c.Bytes, c.Bytes.size()), c.Write) << c.Name;
    if (c.Write) {
      EXPECT_EQ(Read(c.Bytes), "a\n\r\nb\n\r\n") << c.Name;
    } else {
      EXPECT_EQ(ConversionError([&] { Read(c.Bytes); }), "The file is not a Write document.")
          << c.Name;
    }
  }
}

}  // namespace
}  // namespace scandroft::test

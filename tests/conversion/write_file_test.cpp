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

namespace scandroft::test {
namespace {

std::string Formatted(const std::string& bytes, TTextFormating kind) {
  TWRIFile doc;
  doc.TextFormating = kind;
  doc.LoadFromBuffer(bytes);
  EXPECT_EQ(doc.Lines().Count(), 1);
  const std::string all = WideToUtf8(doc.Lines().Get(0));
  const TDocumentOutput output(kind);
  const std::string header = WideToUtf8(output.Header(TOutputProperties{}));
  const std::string footer = WideToUtf8(output.Footer());
  EXPECT_EQ(all.substr(0, header.size()), header);
  EXPECT_EQ(all.substr(all.size() - std::min(all.size(), footer.size())), footer);
  return all.substr(header.size(), all.size() - header.size() - footer.size());
}

// Each paragraph in RTF and HTML, its character runs in their font from
// the font table, size, bold, italic, underline and position; a picture
// paragraph gives nothing. Write keeps the font table on the page that
// header offset 28 names; a positive position is a superscript.
TEST(WriteFile, RtfAndHtml) {
  const std::vector<TWriteParagraph> paragraphs = {
      {"Plain bold\r\n"}, {"\x01PIC\r\n", kPicture}, {"x<y>z caf\xE9\x0Cu\r\n"}};
  const std::vector<TWriteCharRun> runs = {
      {6, ""},
      {4, std::string("\x03\x01\x05\x24", 4)},           // bold, font 1, 18 points
      {8, ""},
      {1, std::string("\x06\x01\x00\x18\x00\x00\x06", 7)},  // raised
      {1, ""},
      {1, std::string("\x06\x01\x00\x18\x00\x00\xFA", 7)},  // lowered
      {1, ""},
      {5, std::string("\x04\x01\x02\x18\x01", 5)},       // italic, underlined
      {3, ""},
  };
  const std::vector<TWriteFont> fonts = {{1, "Times New Roman"}, {0x20, "Arial"}};
  const std::string doc = BuildWrite(paragraphs, runs, fonts);
  EXPECT_EQ(Formatted(doc, tfRTF),
            "{\\fonttbl{\\f0\\froman Times New Roman;}{\\f1\\fswiss Arial;}}\r\n"
            "\\pard {\\f0\\fs24 Plain }{\\f1\\fs36\\b bold}\\par\r\n"
            "\\pard {\\f0\\fs24\\super x}{\\f0\\fs24 <}{\\f0\\fs24\\sub y}{\\f0\\fs24 >}"
            "{\\f0\\fs24\\i\\ul z caf}{\\f0\\fs24 \\u233?\\page u}\\par\r\n");
  EXPECT_EQ(Formatted(doc, tfHTML),
            "<p><font face=\"Times New Roman\">Plain </font>"
            "<font face=\"Arial\" size=\"5\"><b>bold</b></font></p>\r\n"
            "<p><font face=\"Times New Roman\"><sup>x</sup></font>"
            "<font face=\"Times New Roman\">&lt;</font>"
            "<font face=\"Times New Roman\"><sub>y</sub></font>"
            "<font face=\"Times New Roman\">&gt;</font>"
            "<font face=\"Times New Roman\"><i><u>z caf</u></i></font>"
            "<font face=\"Times New Roman\">&#233;<br>u</font></p>\r\n");
  // The plain text is as before.
  EXPECT_EQ(Read(doc), "Plain bold\r\nx<y>z caf\u00E9\nu\r\n");

  TWRIFile write;
  write.LoadFromBuffer(doc);
  ASSERT_EQ(write.Fonts().size(), 2u);
  EXPECT_EQ(write.Fonts()[0].Family, 1);
  EXPECT_EQ(write.Fonts()[0].Name, "Times New Roman");
  EXPECT_EQ(write.Fonts()[1].Name, "Arial");
  EXPECT_EQ(write.Header(), doc.substr(0, 94));
  write.Clear();
  EXPECT_TRUE(write.Fonts().empty());
  EXPECT_TRUE(write.Header().empty());
}

// Without a font table the runs name no font; a character page out of
// step is the same error as a paragraph page's.
TEST(WriteFile, RtfWithoutFontTableAndDamagedRuns) {
  std::string doc = BuildWrite({{"one\r\n"}});
  TWRIFile write;
  write.LoadFromBuffer(doc);
  EXPECT_TRUE(write.Fonts().empty());
  EXPECT_EQ(Formatted(doc, tfRTF), "\\pard {\\fs24 one}\\par\r\n");
  EXPECT_EQ(Formatted(doc, tfHTML), "<p>one</p>\r\n");
  SetU32(doc, 128 + TWRIFile::kPageSize, 130);  // the character page
  EXPECT_EQ(ConversionError([&] { Formatted(doc, tfRTF); }), "fcFirst wrong");
}

}  // namespace
}  // namespace scandroft::test

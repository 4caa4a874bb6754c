// Document properties of Word and Excel files: the property sets read,
// their code page, and damaged sets that cost nothing but themselves.
#include "conversion/cfb/summary_information.h"

#include <gtest/gtest.h>

#include "conversion/cfb/compound_file.h"
#include "conversion/readers/word_document.h"
#include "conversion/sheets/excel_file.h"
#include "tests/conversion/document_builders.h"

namespace scandroft::test {
namespace {

struct TProperty {
  std::uint32_t Id;
  // 2 is a 16-bit number, 3 a 32-bit one, 30 a byte string, 31 a UTF-16 string and 64 a 64-bit
  // time.
  std::uint32_t Type;
  std::string Value;  // the bytes after the type
};

// The length counts the closing zero: "Ada" gives 4, then four bytes.
std::string Lpstr(const std::string& text) {
  std::string out;
  PutU32(out, static_cast<std::uint32_t>(text.size() + 1));
  return out + text + '\0';
}

std::string I4(std::uint32_t value) {
  std::string out;
  PutU32(out, value);
  return out;
}

// A property set stream with one section holding the properties.
std::string PropertySet(const std::vector<TProperty>& properties) {
  std::string values;
  std::vector<std::uint32_t> offsets;
  // Offsets count from the section's start: 8 bytes of size and count, then 8 per property. With
  // eight properties the first value lies at 72.
  const std::uint32_t table = 8 + 8 * static_cast<std::uint32_t>(properties.size());
  for (const TProperty& p : properties) {
    // Taken before the type is appended, so the offset points at the type. The padding below keeps
    // the next offset a multiple of 4.
    offsets.push_back(table + static_cast<std::uint32_t>(values.size()));
    PutU32(values, p.Type);
    values += p.Value;
    while (values.size() % 4) values += '\0';
  }
  std::string section;
  PutU32(section, table + static_cast<std::uint32_t>(values.size()));
  PutU32(section, static_cast<std::uint32_t>(properties.size()));
  for (std::size_t i = 0; i < properties.size(); ++i) {
    PutU32(section, properties[i].Id);
    PutU32(section, offsets[i]);
  }
  std::string stream = U16s({0xFFFE, 0, 0, 2}) + std::string(16, '\0');
  PutU32(stream, 1);
  stream += std::string(16, '\x11');  // the section's format id
  // The section starts right after this field: 8 + 16 + 4 + 16 + 4 = 48. The damage test relies on
  // this layout.
  PutU32(stream, 48);
  return stream + section + values;
}

// Property 1 names the code page that turns \xE9 into é. Times count 100 ns steps, low half first:
// 0x8F0D1800 is 2,400,000,000 steps, or 240 seconds. Property 15 is a string on purpose, and its
// length 3 counts characters, not bytes.
const std::string kSummary = PropertySet({
    {1, 2, U16s({1252})},
    {2, 30, Lpstr("Caf\xE9 notes")},
    {4, 30, Lpstr("Ada")},
    {10, 64, I4(0x8F0D1800) + I4(0)},  // 4 minutes of editing
    {12, 64, I4(0xD53E8000) + I4(0x019DB1DE)},  // 1970-01-01 00:00 UTC
    {14, 3, I4(3)},
    {99, 3, I4(1)},  // not one of ours
    {15, 31, I4(3) + std::string("a\0b\0\0\0", 6)},
});

TEST(SummaryInformation, ReadsTheStandardProperties) {
  // The same id means different things in the two streams: 2 is the title in one and the category
  // in the other. The second name is split after \x05 because D is a hex digit and would join the
  // escape.
  TCompoundFile file(BuildCompoundFile({{u"\x05SummaryInformation", kSummary},
                                        {u"\x05" u"DocumentSummaryInformation",
                                         PropertySet({{2, 30, Lpstr("Reports")},
                                                      {15, 30, Lpstr("Example Ltd")},
                                                      {6, 3, I4(12)}})}})
                         .Image);
  TQDISummaryInformation info;
  info.ReadFrom(file);
  EXPECT_EQ(info.Title, u"Caf\u00E9 notes");
  EXPECT_EQ(info.Author, u"Ada");
  EXPECT_EQ(info.EditTime, 4);
  EXPECT_EQ(info.PageCount, 3);
  EXPECT_EQ(info.WordCount, 0);  // a text where a number belongs
  EXPECT_NEAR(info.Created, UnixToDateTime(0), 1e-6);
  EXPECT_EQ(info.Category, u"Reports");
  EXPECT_EQ(info.Company, u"Example Ltd");
  EXPECT_EQ(info.ParagraphCount, 12);
  EXPECT_NE(WideToUtf8(info.Text()).find("Title: Caf\u00E9 notes\nAuthor: Ada\n"), std::string::npos);

  TQDISummaryInformation copy;
  copy.Assign(info);
  EXPECT_EQ(copy.Company, u"Example Ltd");
  copy.Clear();
  EXPECT_TRUE(copy.Title.empty());
  EXPECT_EQ(copy.ParagraphCount, 0);
}

// A damaged set is passed over: the document's text is all there.
TEST(SummaryInformation, DamagedSetsLeaveTheTextAlone) {
  // Byte 44 holds the section's offset, here sent far past the end of the stream.
  std::string offsetOutside = kSummary;
  SetU32(offsetOutside, 44, 100000);
  std::string valueOutside = kSummary;
  // Size, count and the first id take 12 bytes of the section, so its first offset field follows
  // them.
  SetU32(valueOutside, 48 + 12, 50000);  // the first property's offset
  std::string longText = kSummary;
  // The four bytes before the text are its length.
  const std::size_t title = kSummary.find("Caf");
  SetU32(longText, title - 4, 0x7FFFFFFF);
  for (const std::string& damaged : {offsetOutside, valueOutside, longText, std::string(10, 'x')}) {
    const std::string workbook = BuildBiffWorkbook(
        "", {{"S", BiffRecord(0x0203, U16s({0, 0, 0}) + DoubleBytes(5))}});
    TMSExcel excel;
    excel.LoadFromBuffer(BuildCompoundFile({{u"Workbook", workbook},
                                            {u"\x05SummaryInformation", damaged}})
                             .Image);
    // Even where only the code page's offset is bad, the title is expected to be empty, though its
    // own bytes are intact.
    EXPECT_TRUE(excel.SummaryInformation().Title.empty());
    EXPECT_EQ(excel.Sheets().Items(0).Cells.GetCellValue(0, 0), TCellValue(5.0));

    TWordOptions options;
    options.ExtraStreams = {{u"\x05SummaryInformation", damaged}};
    TMSWordDocument word;
    word.LoadFromBuffer(BuildWord97({{u"Still here\r"}}, options));
    EXPECT_TRUE(word.SummaryInformation().Title.empty());
    EXPECT_EQ(word.Lines().Get(1), u"Still here\r\n");
  }
}

}  // namespace
}  // namespace scandroft::test

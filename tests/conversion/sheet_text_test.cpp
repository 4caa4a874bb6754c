// Spreadsheets laid out as text: the sheet blocks, column letters, row
// numbers, cell texts, column headers and the size limit.
#include "conversion/sheets/sheet_text.h"

#include <gtest/gtest.h>

#include "conversion/convert_errors.h"
#include "tests/conversion/conversion_test_support.h"

namespace scandroft::test {
namespace {

// A workbook filled in code.
class TFakeSheets : public TSpreadSheetFile {
 public:
  TFakeSheets() { Clear(); }
  void LoadFromBuffer(std::string) override {}
  void AddSheet(const WideString& caption) { NameSheet(Sheets().Count(), caption); }
  void Put(int sheet, int row, int column, TCellValue value) {
    ReportCell(sheet, row, column, value);
  }
};

std::string Text(const TSpreadSheetFile& sheets, TConvertColumnHeaders& headers) {
  return WideToUtf8(SpreadsheetToText(sheets, headers));
}

TEST(SheetText, TwoSheetsAndTheirHeaders) {
  TFakeSheets book;
  book.AddSheet(u"Data");
  book.AddSheet(u"Sum");
  book.Put(0, 0, 0, std::int32_t{1});
  book.Put(0, 0, 1, u"x");
  book.Put(0, 1, 0, 1234.5);
  book.Put(0, 2, 1, true);
  book.Put(1, 0, 0, u"total");
  TConvertColumnHeaders headers;
  EXPECT_EQ(Text(book, headers),
            "Data\r\n\tA\tB\r\n1\t1\tx\r\n2\t1,234.50\t\r\n3\t\tTrue"
            "\fSum\r\n\tA\r\n1\ttotal");
  // Widths: row numbers 1, column A 9 ("1,234.50" + 1), column B 6.
  const std::vector<std::pair<int, std::u16string>> expected{
      {0, u""}, {2, u"A"}, {12, u"B"}, {19, u"C"}};
  ASSERT_EQ(headers.size(), expected.size());
  for (std::size_t i = 0; i < headers.size(); ++i) {
    EXPECT_EQ(headers[i].Column, expected[i].first) << i;
    EXPECT_EQ(headers[i].Caption, expected[i].second) << i;
    EXPECT_EQ(headers[i].ExtraFlag, i == 0 ? 0 : 1) << i;
  }
}

TEST(SheetText, RowNumbersAlignRight) {
  TFakeSheets book;
  book.Put(0, 11, 0, u"z");
  TConvertColumnHeaders headers;
  const std::string text = Text(book, headers);
  EXPECT_EQ(text.substr(0, 20), "Sheet1\r\n\tA\r\n 1\t\r\n 2\t");
  EXPECT_EQ(text.substr(text.size() - 6), "\r\n12\tz");
}

TEST(SheetText, ColumnLettersAreBijective) {
  const std::pair<std::int64_t, const char16_t*> cases[] = {
      {0, u"A"}, {25, u"Z"}, {26, u"AA"}, {27, u"AB"}, {255, u"IV"}, {701, u"ZZ"}, {702, u"AAA"}};
  for (const auto& [index, letters] : cases) EXPECT_EQ(ColumnLetters(index), letters) << index;
}

TEST(SheetText, CellTexts) {
  const std::pair<TCellValue, const char*> cases[] = {
      {TCellValue(), ""},
      {1234.5, "1,234.50"},
      {-1234567.126, "-1,234,567.13"},
      {0.001, "0.00"},
      {-0.001, "0.00"},
      {1e20, "100,000,000,000,000,000,000.00"},
      {std::int32_t{-42}, "-42"},
      {std::uint32_t{65535}, "65535"},
      {true, "True"},
      {false, "False"},
      {TCellDate{45352}, "2024-03-01"},
      {TCellDate{45352.75}, "2024-03-01 18:00:00"},
      {TCellDate{1}, "1899-12-31"},
      {WideString(u"a\tb\r\nc \u00E4"), "a b  c \u00E4"},
  };
  for (const auto& [value, text] : cases) EXPECT_EQ(WideToUtf8(CellText(value)), text) << text;
}

// One cell far out must not make gigabytes of text: the sheet refuses the
// position, and the layout refuses text beyond its limit.
TEST(SheetText, SizeLimits) {
  TFakeSheets book;
  EXPECT_NE(ConversionError([&] { book.Put(0, 0, 65535, 1.0); }).find("outside the sheet"),
            std::string::npos);
  for (int sheet = 0; sheet < 5; ++sheet) book.Put(sheet, 65535, 255, 1.0);
  TConvertColumnHeaders headers;
  EXPECT_EQ(ConversionError([&] { SpreadsheetToText(book, headers); }),
            "The spreadsheet is too large to be shown as text.");
}

}  // namespace
}  // namespace scandroft::test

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
      {999999999999999872.0, "999,999,999,999,999,872.00"},
      {1e18, "1E+18"},
      {1e20, "1E+20"},
      {-1.5e20, "-1.5E+20"},
      {1e300, "1E+300"},
      {123456789012345678901.0, "1.2345678901234568E+20"},
      {std::int32_t{-42}, "-42"},
      {std::uint32_t{65535}, "65535"},
      {true, "True"},
      {false, "False"},
      {TCellDate{45352}, "2024-03-01"},
      {TCellDate{45352.75}, "2024-03-01 18:00:00"},
      {TCellDate{1}, "1899-12-31"},
      {TCellDate{-1.25}, "1899-12-28 18:00:00"},
      {WideString(u"a\tb\r\nc \u00E4"), "a b  c \u00E4"},
  };
  for (const auto& [value, text] : cases) EXPECT_EQ(WideToUtf8(CellText(value)), text) << text;
}

// Shown decimals round half away from zero on the number's decimal value,
// as Excel, LibreOffice and Gnumeric show it: 0.125 is 0.13 and 1.005
// (a little less in binary) is 1.01; percentages by their own decimals.
TEST(SheetText, RoundingHalfAwayFromZero) {
  const std::pair<TCellValue, const char*> cases[] = {
      {0.125, "0.13"},
      {-0.125, "-0.13"},
      {1.005, "1.01"},
      {2.675, "2.68"},
      {0.005, "0.01"},
      {-0.004999, "0.00"},
      {999.995, "1,000.00"},
      {-9999.995, "-10,000.00"},
      {0.124999, "0.12"},
      {12345678.125, "12,345,678.13"},
      {1e-300, "0.00"},
      {4503599627370495.5, "4,503,599,627,370,495.50"},
      {9007199254740993.0, "9,007,199,254,740,992.00"},
      {TCellPercent{0.125, 0}, "13%"},
      {TCellPercent{0.285, 0}, "29%"},
      {TCellPercent{0.1234, 2}, "12.34%"},
      {TCellPercent{-0.00125, 1}, "-0.1%"},
      {TCellPercent{0.0000049, 3}, "0.000%"},
      {TCellPercent{1.5, 0}, "150%"},
      {TCellPercent{0.99995, 2}, "100.00%"},
  };
  for (const auto& [value, text] : cases) EXPECT_EQ(WideToUtf8(CellText(value)), text) << text;
}

// Serial numbers of the 1900 date system count a 29 February 1900: the
// days before it lie one day later than a plain day count, the day itself
// shows as the writing programs show it, and 1 March 1900 on is as ever.
// Times of day and durations show no date.
TEST(SheetText, DatesAndTimesAsTheirFormatsShowThem) {
  const struct {
    TCellDate Date;
    const char* Text;
  } cases[] = {
      {{0, dsDate, true}, "1899-12-31"},
      {{1, dsDate, true}, "1900-01-01"},
      {{59, dsDate, true}, "1900-02-28"},
      {{59.5, dsDate, true}, "1900-02-28 12:00:00"},
      {{60, dsDate, true}, "1900-02-29"},
      {{60.25, dsDate, true}, "1900-02-29 06:00:00"},
      {{61, dsDate, true}, "1900-03-01"},
      {{45352, dsDate, true}, "2024-03-01"},
      {{-1, dsDate, true}, "1899-12-29"},
      {{37.25 / 24, dsElapsedHours, true}, "37:15:00"},
      {{0.75 / 24, dsElapsedHours, true}, "0:45:00"},
      {{-0.75 / 24, dsElapsedHours, true}, "-0:45:00"},
      {{37.25 / 24, dsElapsedMinutes, true}, "2235:00"},
      {{0.01, dsElapsedSeconds, true}, "864"},
      {{0.75 / 24, dsTime, true}, "00:45:00"},
      {{1.5625, dsTime, true}, "13:30:00"},
      {{0.9999999, dsTime, true}, "00:00:00"},
      {{45352.5, dsTime, false}, "12:00:00"},
  };
  for (const auto& c : cases) EXPECT_EQ(WideToUtf8(CellText(c.Date)), c.Text) << c.Text;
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

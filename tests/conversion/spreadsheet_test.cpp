// The workbook model and the reader base: storing cells, the default
// handlers of the reader events, the range, sheet selection and the record
// error policy.
#include "conversion/sheets/spreadsheet.h"

#include <gtest/gtest.h>

#include "conversion/convert_errors.h"
#include "conversion/sheets/excel_file.h"
#include "tests/conversion/conversion_test_support.h"
#include "tests/conversion/document_builders.h"

namespace scandroft::test {
namespace {

// A reader fed in code: each Put is one cell record, each Announce a sheet.
class TScriptedSheets : public TSpreadSheetFile {
 public:
  TScriptedSheets() { Clear(); }
  void LoadFromBuffer(std::string) override {}
  using TSpreadSheetFile::AnnounceSheet;
  using TSpreadSheetFile::ReportCell;
  using TSpreadSheetFile::ReportColumnWidth;
  using TSpreadSheetFile::ReportDimensions;
  template <typename T>
  void Record(T&& interpret) {
    Guarded(interpret);
  }
};

TEST(SpreadSheetCells, StoresWhereValuesAre) {
  TSpreadSheetCells cells;
  cells.SetCellValue(1, 1, 0, taLeftJustify, TCellValue());
  EXPECT_EQ(cells.RowObjectCount(), 0);
  EXPECT_EQ(cells.RowCount(), 0);
  EXPECT_EQ(cells.ColCount(), 0);

  cells.SetCellValue(5, 3, 17, taCenter, 2.5);
  EXPECT_EQ(cells.RowCount(), 4);
  EXPECT_EQ(cells.ColCount(), 6);
  EXPECT_EQ(cells.RowObjectCount(), 4);
  for (int row = 0; row < 3; ++row) EXPECT_EQ(cells.Cell(0, row), nullptr) << row;
  const TQDICell* cell = cells.Cell(5, 3);
  ASSERT_NE(cell, nullptr);
  EXPECT_EQ(cell->Value, TCellValue(2.5));
  EXPECT_EQ(cell->FormatIndex, 17);
  EXPECT_EQ(cell->Alignment, taCenter);
  // Past a row's end, below the last row, and at an empty position: Null.
  EXPECT_TRUE(IsNull(cells.GetCellValue(9, 3)));
  EXPECT_TRUE(IsNull(cells.GetCellValue(0, 50)));
  EXPECT_TRUE(IsNull(cells.GetCellValue(4, 3)));
  EXPECT_TRUE(IsNull(cells.GetCellValue(-1, 3)));

  TQDICell copy;
  copy.Assign(*cell);
  EXPECT_EQ(copy.Value, TCellValue(2.5));
  EXPECT_EQ(copy.FormatIndex, 17);

  cells.Clear();
  EXPECT_EQ(cells.RowObjectCount(), 0);
  EXPECT_EQ(cells.RowCount(), 0);
  EXPECT_TRUE(IsNull(cells.GetCellValue(5, 3)));
}

TEST(SpreadSheets, SheetMakesWhatIsMissing) {
  TSpreadSheets sheets;
  EXPECT_EQ(&sheets.Sheet(-1), &sheets.Sheet(0));
  EXPECT_EQ(sheets.Count(), 1);
  EXPECT_EQ(sheets.Items(0).Caption, u"Sheet1");
  sheets.Sheet(2);
  ASSERT_EQ(sheets.Count(), 3);
  EXPECT_EQ(sheets.Items(2).Caption, u"Sheet3");
  EXPECT_EQ(sheets.AddSheet(), 3);
  EXPECT_EQ(sheets.Items(3).Caption, u"Sheet4");
}

TEST(SpreadSheetFile, DefaultHandlersFillTheModel) {
  TScriptedSheets book;
  book.AnnounceSheet(u"A", 0);
  book.AnnounceSheet(u"B", 1);
  ASSERT_EQ(book.Sheets().Count(), 2);
  EXPECT_EQ(book.Sheets().Items(0).Caption, u"A");
  EXPECT_EQ(book.Sheets().Items(1).Caption, u"B");

  book.ReportCell(1, 2, 3, WideString(u"x"), 4, taRightJustify);
  TCellValue value;
  book.OnGetCellValue(book, 1, 2, 3, value);
  EXPECT_EQ(value, TCellValue(WideString(u"x")));
  EXPECT_EQ(book.Sheets().Items(1).Cells.Cell(3, 2)->Alignment, taRightJustify);

  // With AutoExtend the used range only sets the dimensions; without it,
  // the counts follow the range.
  book.ReportDimensions(1, 40, 12);
  const TSpreadSheetCells& cells = book.Sheets().Items(1).Cells;
  EXPECT_EQ(cells.DimRows, 40);
  EXPECT_EQ(cells.DimColumns, 12);
  EXPECT_EQ(cells.RowCount(), 3);
  EXPECT_EQ(cells.ColCount(), 4);
  book.Sheets().Sheet(1).Cells.AutoExtend = false;
  book.ReportDimensions(1, 40, 12);
  EXPECT_EQ(cells.RowCount(), 40);
  EXPECT_EQ(cells.ColCount(), 12);

  book.ReportColumnWidth(0, 3, 2560);
  EXPECT_EQ(book.Sheets().Items(0).ColumnWidths, (std::vector<std::int32_t>{0, 0, 0, 2560}));

  book.Clear();
  EXPECT_EQ(book.Sheets().Count(), 0);
}

TEST(SpreadSheetFile, RangeSelectionAndBlanks) {
  TScriptedSheets book;
  book.Range.LastRow = 9;
  book.Range.LastCol = 2;
  book.ReportCell(0, 9, 2, 1.0);
  book.ReportCell(0, 10, 0, 2.0);  // below the range
  book.ReportCell(0, 0, 3, 3.0);   // right of it
  const TSpreadSheetCells& cells = book.Sheets().Items(0).Cells;
  EXPECT_EQ(cells.RowCount(), 10);
  EXPECT_EQ(cells.ColCount(), 3);
  book.ReportDimensions(0, 100, 50);
  EXPECT_EQ(cells.DimColumns, 2);

  // Blank cells reach the handler only with LoadNULLs, and store nothing.
  int calls = 0;
  TScriptedSheets blanks;
  blanks.OnCellValue = [&calls](TCustomSpreadSheetFile&, int, int, int, int, const TCellValue&,
                                TAlignment) { ++calls; };
  blanks.ReportCell(0, 0, 0, TCellValue());
  EXPECT_EQ(calls, 0);
  blanks.LoadNULLs = true;
  blanks.ReportCell(0, 0, 0, TCellValue());
  EXPECT_EQ(calls, 1);

  // A sheet to load: the others are announced as skipped, but still added.
  TScriptedSheets one;
  one.SheetToLoad = 1;
  EXPECT_TRUE(one.AnnounceSheet(u"first", 0));
  EXPECT_FALSE(one.AnnounceSheet(u"second", 1, true));
  EXPECT_EQ(one.Sheets().Count(), 2);
}

TEST(SpreadSheetFile, RecordErrorPolicy) {
  TScriptedSheets book;
  auto failing = [] { throw EConvertDocument("bad record"); };
  EXPECT_THROW(book.Record(failing), EConvertDocument);
  std::vector<std::string> seen;
  book.OnErrorProcess = [&seen](TCustomSpreadSheetFile&, const Exception& error, bool& abort) {
    seen.push_back(error.Message());
    abort = error.Message() != "bad record";
  };
  EXPECT_NO_THROW(book.Record(failing));
  EXPECT_THROW(book.Record([] { throw EConvertDocument("worse"); }), EConvertDocument);
  EXPECT_EQ(seen, (std::vector<std::string>{"bad record", "worse"}));
}

// A host's own handlers see every event of a real workbook; the default
// handlers Clear installs leave them in place.
TEST(SpreadSheetFile, ExcelReportsThroughTheEvents) {
  std::string cells =
      BiffRecord(0x0200, std::string(4, '\0') + std::string("\x05\0\0\0\0\0\x03\0\0\0", 10));
  cells += BiffRecord(0x007D, U16s({1, 2, 3000, 0, 0}) + std::string(2, '\0'));
  cells += BiffRecord(0x0208, U16s({0, 0, 3, 300, 0, 0, 0, 0}));
  cells += BiffRecord(0x0203, U16s({0, 2, 0}) + DoubleBytes(7));
  const std::string book =
      BuildCompoundFile({{u"Workbook", BuildBiffWorkbook("", {{"Only", cells}})}}).Image;

  TMSExcel excel;
  std::vector<std::string> events;
  excel.OnSheet = [&events](TCustomSpreadSheetFile&, const WideString& caption, int index, bool&) {
    events.push_back("sheet " + WideToUtf8(caption) + " " + std::to_string(index));
  };
  excel.OnRowHeight = [&events](TCustomSpreadSheetFile&, int sheet, int row, int height) {
    events.push_back("row " + std::to_string(sheet) + " " + std::to_string(row) + " " +
                     std::to_string(height));
  };
  int records = 0;
  excel.OnRecord = [&records](TCustomSpreadSheetFile&, const TBIFFRecordHeader&, std::string_view) {
    ++records;
  };
  excel.LoadFromBuffer(book);
  EXPECT_EQ(events, (std::vector<std::string>{"sheet Only 0", "row 0 0 300"}));
  EXPECT_GT(records, 5);
  // The cells still went to the model, through the default cell handler.
  ASSERT_EQ(excel.Sheets().Count(), 1);
  EXPECT_EQ(excel.Sheets().Items(0).Cells.GetCellValue(2, 0), TCellValue(7.0));
  EXPECT_EQ(excel.Sheets().Items(0).Cells.DimRows, 5);
  EXPECT_EQ(excel.Sheets().Items(0).Cells.DimColumns, 3);
  EXPECT_EQ(excel.Sheets().Items(0).ColumnWidths, (std::vector<std::int32_t>{0, 3000, 3000}));
}

}  // namespace
}  // namespace scandroft::test

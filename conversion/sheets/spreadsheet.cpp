/*
 * Fills an in-memory workbook from what a spreadsheet reader finds. Both load calls empty the
 * workbook, read the rest of the input into one string and hand it to the reader's LoadFromBuffer.
 * The reader reports back through the Report methods and AnnounceSheet, which raise events; the
 * handlers installed by Clear store the findings in FSheets. Clear therefore has to run before
 * parsing, or findings without a host's handler are lost.
 */
#include "conversion/sheets/spreadsheet.h"

#include <algorithm>

#include "conversion/convert_errors.h"
#include "conversion/readers/document_base.h"
#include "platform/files.h"
#include "platform/streams.h"

namespace scandroft {

namespace {

std::string ReadRest(TStream& stream) {
  const std::int64_t size = stream.Size() - stream.Position();
  // Checked before the string is made, so an oversized input costs no memory; a position past the
  // end gives a negative size and is refused with the same error.
  if (size < 0 || static_cast<std::uint64_t>(size) > TMSWBaseDocument::kMaxDocumentSize)
    throw EConvertDocument("The document is too large to be read.");
  std::string bytes(static_cast<std::size_t>(size), '\0');
  bytes.resize(stream.Read(bytes.data(), bytes.size()));
  return bytes;
}

}  // namespace

// The column must not be negative, as the cast would turn it into a huge index; SetCellValue
// checks this first. Cells are held by pointer, so a returned reference survives later growth of
// the list.
TQDICell& TSpreadSheetCols::Ensure(int column) {
  if (FItems.size() <= static_cast<std::size_t>(column))
    FItems.resize(static_cast<std::size_t>(column) + 1);
  std::unique_ptr<TQDICell>& cell = FItems[static_cast<std::size_t>(column)];
  if (!cell) cell = std::make_unique<TQDICell>();
  return *cell;
}

void TSpreadSheetCells::SetCellValue(int column, int row, std::int32_t formatIndex,
                                     TAlignment alignment, TCellValue value) {
  // A Null does not erase: a value stored earlier at the position stays.
  if (IsNull(value) || column < 0 || row < 0) return;
  // Rows are made without gaps, so a row's position in FRows is its number: row 4 in an empty
  // sheet makes rows 0 to 4.
  while (FRows.size() <= static_cast<std::size_t>(row))
    FRows.push_back(std::make_unique<TSpreadSheetRow>(static_cast<int>(FRows.size())));
  TQDICell& cell = FRows[static_cast<std::size_t>(row)]->Cols.Ensure(column);
  cell.Value = std::move(value);
  cell.Alignment = alignment;
  cell.FormatIndex = formatIndex;
  // A value at column 2, row 4 raises the counts to at least 3 and 5. With AutoExtend off they
  // stay as the dimensions handler set them.
  if (AutoExtend) {
    FColCount = std::max(FColCount, column + 1);
    FRowCount = std::max(FRowCount, row + 1);
  }
}

const TQDICell* TSpreadSheetCells::Cell(int column, int row) const {
  if (row < 0 || static_cast<std::size_t>(row) >= FRows.size()) return nullptr;
  return FRows[static_cast<std::size_t>(row)]->Cols.Items(column);
}

TCellValue TSpreadSheetCells::GetCellValue(int column, int row) const {
  const TQDICell* cell = Cell(column, row);
  return cell ? cell->Value : TCellValue();
}

void TSpreadSheetCells::Clear() {
  while (!FRows.empty()) FRows.pop_back();
  DimColumns = DimRows = FColCount = FRowCount = 0;
}

TSpreadSheet& TSpreadSheets::Sheet(int index) {
  index = std::max(index, 0);
  while (Count() <= index) AddSheet();
  return *FItems[static_cast<std::size_t>(index)];
}

int TSpreadSheets::AddSheet() {
  FItems.push_back(std::make_unique<TSpreadSheet>());
  FItems.back()->Caption = u"Sheet" + Utf8ToWide(std::to_string(Count()));
  return Count() - 1;
}

void TCustomSpreadSheetFile::LoadFromFile(const std::string& fileName) {
  // Checked before Clear, so a missing file leaves the loaded workbook as it was.
  if (!FileExists(fileName)) throw EConvertDocument("REQUIRE: File must exist");
  FileName = fileName;
  Clear();
  TFileStream stream(fileName, fmOpenRead | fmShareDenyWrite);
  LoadFromBuffer(ReadRest(stream));
}

void TCustomSpreadSheetFile::LoadFromStream(TStream& stream) {
  Clear();
  LoadFromBuffer(ReadRest(stream));
}

// Handlers are installed only where none is set, so a host's own one stays, and a default one
// serves later loads too.
void TSpreadSheetFile::Clear() {
  FSheets.Clear();
  FCellsRead = 0;
  if (!OnDimensions) {
    OnDimensions = [this](TCustomSpreadSheetFile&, int sheetNo, int, int lastRow, int,
                          int lastColumn) {
      TSpreadSheetCells& cells = FSheets.Sheet(sheetNo).Cells;
      cells.DimRows = lastRow;
      cells.DimColumns = std::min(lastColumn, Range.LastCol);
      if (!cells.AutoExtend) {
        cells.SetColCount(cells.DimColumns);
        cells.SetRowCount(cells.DimRows);
      }
    };
  }
  if (!OnCellValue) {
    OnCellValue = [this](TCustomSpreadSheetFile&, int sheetNo, int row, int column,
                         int formatIndex, const TCellValue& value, TAlignment alignment) {
      if (column <= Range.LastCol && row <= Range.LastRow)
        FSheets.Sheet(sheetNo).Cells.SetCellValue(column, row, formatIndex, alignment, value);
    };
  }
  if (!OnGetCellValue) {
    OnGetCellValue = [this](TCustomSpreadSheetFile&, int sheetNo, int row, int column,
                            TCellValue& value) {
      value = FSheets.Sheet(sheetNo).Cells.GetCellValue(column, row);
    };
  }
  if (!OnSheet) {
    OnSheet = [this](TCustomSpreadSheetFile&, const WideString& caption, int index, bool& skip) {
      // A skipped sheet is still added below, so the sheets after it keep their numbers: with
      // SheetToLoad 2, sheet 0 gets skip set but still takes place 0.
      if (SheetToLoad > -1) skip = SheetToLoad != index;
      FSheets.Sheet(FSheets.AddSheet()).Caption = caption;
    };
  }
  if (!OnColumnWidth) {
    OnColumnWidth = [this](TCustomSpreadSheetFile&, int sheetNo, int columnNo, int width) {
      if (columnNo < 0) return;
      std::vector<std::int32_t>& widths = FSheets.Sheet(sheetNo).ColumnWidths;
      if (widths.size() <= static_cast<std::size_t>(columnNo))
        widths.resize(static_cast<std::size_t>(columnNo) + 1, 0);
      widths[static_cast<std::size_t>(columnNo)] = width;
    };
  }
}

void TSpreadSheetFile::DoProgress(std::int64_t position, std::int64_t total) {
  if (Progress) Progress(position, total);
  if (OnLoadProgress) OnLoadProgress(*this, position, total);
}

bool TSpreadSheetFile::AnnounceSheet(const WideString& caption, int index, bool skip) {
  if (OnSheet) OnSheet(*this, caption, index, skip);
  return skip;
}

void TSpreadSheetFile::NameSheet(int index, const WideString& caption) {
  if (index < FSheets.Count()) {
    FSheets.Sheet(index).Caption = caption;
    return;
  }
  // With one sheet and index 3, this makes Sheet2 and Sheet3; the default OnSheet handler then
  // appends the named one at 3.
  if (index > 0) FSheets.Sheet(index - 1);
  AnnounceSheet(caption, index);
}

// The checks come before the event because the default handler makes the rows and sheets missing
// below the position. With two sheets present, sheet 257 still passes and 258 raises an error.
void TSpreadSheetFile::ReportCell(int sheet, int row, int column, TCellValue value,
                                  int formatIndex, TAlignment alignment) {
  if (row < 0 || row >= FMaxRows || column < 0 || column >= FMaxColumns)
    throw EConvertDocument(
        "The spreadsheet is damaged: a cell lies outside the sheet (row %d, column %d).",
        {row, column});
  // A sheet number far beyond those announced is damage, not a request for
  // thousands of empty sheets.
  if (sheet > FSheets.Count() + 255)
    throw EConvertDocument("The spreadsheet is damaged: a cell names sheet %d.", {sheet});
  if (IsNull(value) && !LoadNULLs) return;
  if (!IsNull(value)) ++FCellsRead;
  if (OnCellValue) OnCellValue(*this, sheet, row, column, formatIndex, value, alignment);
}

void TSpreadSheetFile::ReportDimensions(int sheet, int lastRow, int lastColumn) {
  if (OnDimensions) OnDimensions(*this, sheet, 0, lastRow, 0, lastColumn);
}

void TSpreadSheetFile::ReportColumnWidth(int sheet, int column, int width) {
  if (OnColumnWidth) OnColumnWidth(*this, sheet, column, width);
}

}  // namespace scandroft

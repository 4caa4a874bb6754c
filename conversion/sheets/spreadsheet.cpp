#include "conversion/sheets/spreadsheet.h"

#include <algorithm>

#include "conversion/convert_errors.h"
#include "platform/files.h"
#include "platform/streams.h"

namespace scandroft {

void TSpreadSheetCells::SetCellValue(int column, int row, TCellValue value) {
  if (IsNull(value) || column < 0 || row < 0) return;
  if (FRows.size() <= static_cast<std::size_t>(row))
    FRows.resize(static_cast<std::size_t>(row) + 1);
  std::vector<TCellValue>& cols = FRows[static_cast<std::size_t>(row)];
  if (cols.size() <= static_cast<std::size_t>(column))
    cols.resize(static_cast<std::size_t>(column) + 1);
  cols[static_cast<std::size_t>(column)] = std::move(value);
  FColCount = std::max(FColCount, column + 1);
  FRowCount = std::max(FRowCount, row + 1);
}

TCellValue TSpreadSheetCells::GetCellValue(int column, int row) const {
  const TCellValue* value = Find(column, row);
  return value ? *value : TCellValue();
}

const TCellValue* TSpreadSheetCells::Find(int column, int row) const {
  if (row < 0 || column < 0 || static_cast<std::size_t>(row) >= FRows.size()) return nullptr;
  const std::vector<TCellValue>& cols = FRows[static_cast<std::size_t>(row)];
  if (static_cast<std::size_t>(column) >= cols.size()) return nullptr;
  const TCellValue& value = cols[static_cast<std::size_t>(column)];
  return IsNull(value) ? nullptr : &value;
}

void TSpreadSheetFile::LoadFromFile(const std::string& fileName) {
  if (!FileExists(fileName)) throw EConvertDocument("REQUIRE: File must exist");
  TFileStream stream(fileName, fmOpenRead | fmShareDenyWrite);
  const std::int64_t size = stream.Size();
  if (size < 0 || static_cast<std::uint64_t>(size) > TMSWBaseDocument::kMaxDocumentSize)
    throw EConvertDocument("The document is too large to be read.");
  std::string bytes(static_cast<std::size_t>(size), '\0');
  bytes.resize(stream.Read(bytes.data(), bytes.size()));
  LoadFromBuffer(std::move(bytes));
}

TSpreadSheet& TSpreadSheetFile::Sheet(int index) {
  index = std::max(index, 0);
  while (SheetCount() <= index) AddSheet(u"Sheet" + Utf8ToWide(std::to_string(SheetCount() + 1)));
  return *FSheets[static_cast<std::size_t>(index)];
}

int TSpreadSheetFile::AddSheet(const WideString& caption) {
  FSheets.push_back(std::make_unique<TSpreadSheet>());
  FSheets.back()->Caption = caption;
  return SheetCount() - 1;
}

void TSpreadSheetFile::SetCell(int sheet, int row, int column, TCellValue value) {
  if (row < 0 || row >= FMaxRows || column < 0 || column >= FMaxColumns)
    throw EConvertDocument(
        "The spreadsheet is damaged: a cell lies outside the sheet (row %d, column %d).",
        {row, column});
  // A sheet number far beyond those announced is damage, not a request for
  // thousands of empty sheets.
  if (sheet > SheetCount() + 255)
    throw EConvertDocument("The spreadsheet is damaged: a cell names sheet %d.", {sheet});
  Sheet(sheet).Cells.SetCellValue(column, row, std::move(value));
}

}  // namespace scandroft

// The in-memory workbook the spreadsheet readers fill and the converter
// lays out as text: sheets of rows of cell values.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "conversion/readers/document_base.h"
#include "platform/strings.h"

namespace scandroft {

// A day count from 30 December 1899; the fraction is the time of day.
struct TCellDate {
  double Days = 0;
  bool operator==(const TCellDate&) const = default;
};

// Null (no value), Integer, Unsigned, Double, Date, Boolean or String.
using TCellValue =
    std::variant<std::monostate, std::int32_t, std::uint32_t, double, TCellDate, bool, WideString>;

inline bool IsNull(const TCellValue& value) { return value.index() == 0; }

class TSpreadSheetCells {
 public:
  // Stores a value; a Null value stores nothing.
  void SetCellValue(int column, int row, TCellValue value);
  // Null for a position that holds nothing.
  TCellValue GetCellValue(int column, int row) const;
  // The value at a position without copying it; null where none is stored.
  const TCellValue* Find(int column, int row) const;
  // One past the highest column and row holding a value.
  int ColCount() const { return FColCount; }
  int RowCount() const { return FRowCount; }

 private:
  std::vector<std::vector<TCellValue>> FRows;
  int FColCount = 0;
  int FRowCount = 0;
};

struct TSpreadSheet {
  WideString Caption;
  TSpreadSheetCells Cells;
};

// The base of the spreadsheet readers: the sheets they fill and the limits
// of their format.
class TSpreadSheetFile {
 public:
  virtual ~TSpreadSheetFile() = default;

  // Raises EConvertDocument "REQUIRE: File must exist" for a missing file.
  void LoadFromFile(const std::string& fileName);
  virtual void LoadFromBuffer(std::string bytes) = 0;
  virtual void Clear() { FSheets.clear(); }

  int SheetCount() const { return static_cast<int>(FSheets.size()); }
  const TSpreadSheet& SheetAt(int index) const { return *FSheets[static_cast<std::size_t>(index)]; }
  // The sheet at index, appending sheets ("Sheet1", "Sheet2", …) until it
  // exists; a negative index is 0.
  TSpreadSheet& Sheet(int index);
  // Appends a sheet named caption; its index.
  int AddSheet(const WideString& caption);

 protected:
  // Stores a cell of a sheet; a row or column beyond the format's limits
  // is a damaged file.
  void SetCell(int sheet, int row, int column, TCellValue value);
  int FMaxRows = 65536;
  int FMaxColumns = 256;

 private:
  std::vector<std::unique_ptr<TSpreadSheet>> FSheets;
};

}  // namespace scandroft

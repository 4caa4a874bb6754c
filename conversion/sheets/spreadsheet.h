// The in-memory workbook the spreadsheet readers fill and the converter
// lays out as text, and the base of those readers. A reader reports what
// it finds through events (a sheet begins, a cell has a value, a column has
// a width); the handlers that Clear installs store it into the model, so a
// host can watch or redirect any of it by setting its own handler first.
#pragma once

#include <climits>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/exceptions.h"
#include "platform/strings.h"

namespace scandroft {

class TStream;

// What a date or time format shows of its number: the date (with the
// time of day when there is one), the time of day alone, or a duration in
// whole hours, minutes or seconds ([h]:mm, [mm]:ss, [ss]).
enum TDateShown : std::uint8_t { dsDate, dsTime, dsElapsedHours, dsElapsedMinutes, dsElapsedSeconds };

// A day count from 30 December 1899; the fraction is the time of day.
struct TCellDate {
  double Days = 0;
  TDateShown Shown = dsDate;
  // Days is a serial number of the 1900 date system, which counts a 29
  // February 1900 that never was: its days before 1 March 1900 lie one
  // day later than the count says.
  bool Serial1900 = false;
  bool operator==(const TCellDate&) const = default;
};

// A number its cell's format shows as a percentage, with Decimals places
// ("12.34%" for 0.1234 with two).
struct TCellPercent {
  double Value = 0;
  std::uint8_t Decimals = 0;
  bool operator==(const TCellPercent&) const = default;
};

// Null (no value), Integer, Unsigned, Double, Date, Percent, Boolean or
// String.
using TCellValue = std::variant<std::monostate, std::int32_t, std::uint32_t, double, TCellDate,
                                TCellPercent, bool, WideString>;

inline bool IsNull(const TCellValue& value) { return value.index() == 0; }

enum TAlignment : std::uint8_t { taLeftJustify = 0, taRightJustify = 1, taCenter = 2 };

class TQDICell {
 public:
  TCellValue Value;
  TAlignment Alignment = taLeftJustify;
  // The reader's format reference (an Excel XF index; -1 for none).
  std::int32_t FormatIndex = -1;

  void Assign(const TQDICell& source) { *this = source; }
};

// The cells of one row by 0-based column; a position may hold no cell.
class TSpreadSheetCols {
 public:
  int Count() const { return static_cast<int>(FItems.size()); }
  // Null outside the list or where no cell was made.
  TQDICell* Items(int column) const {
    return column >= 0 && column < Count() ? FItems[static_cast<std::size_t>(column)].get()
                                           : nullptr;
  }
  // The cell at column, made (and the list extended) where there is none.
  TQDICell& Ensure(int column);

 private:
  std::vector<std::unique_ptr<TQDICell>> FItems;
};

class TSpreadSheetRow {
 public:
  explicit TSpreadSheetRow(int rowIndex) : RowIndex(rowIndex) {}
  std::int32_t RowIndex;
  TSpreadSheetCols Cols;
};

class TSpreadSheetCells {
 public:
  // The used range last reported through OnDimensions.
  std::int32_t DimColumns = 0;
  std::int32_t DimRows = 0;
  // While set, storing a value raises the counts and OnDimensions leaves
  // them alone.
  bool AutoExtend = true;

  // Stores a value with its format and alignment; a Null value stores
  // nothing, a negative position too.
  void SetCellValue(int column, int row, std::int32_t formatIndex, TAlignment alignment,
                    TCellValue value);
  // A copy of the value; Null where none is stored.
  TCellValue GetCellValue(int column, int row) const;
  // The cell at a position; null where none was made.
  const TQDICell* Cell(int column, int row) const;
  // One past the highest column and row holding a value.
  int ColCount() const { return FColCount; }
  int RowCount() const { return FRowCount; }
  void SetColCount(int count) { FColCount = count; }
  void SetRowCount(int count) { FRowCount = count; }
  // Rows made so far: every position up to the highest row used.
  int RowObjectCount() const { return static_cast<int>(FRows.size()); }
  void Clear();

 private:
  std::vector<std::unique_ptr<TSpreadSheetRow>> FRows;
  int FColCount = 0;
  int FRowCount = 0;
};

class TSpreadSheet {
 public:
  TSpreadSheetCells Cells;
  WideString Caption;
  // Widths by 0-based column; unset positions hold 0.
  std::vector<std::int32_t> ColumnWidths;
};

class TSpreadSheets {
 public:
  int Count() const { return static_cast<int>(FItems.size()); }
  const TSpreadSheet& Items(int index) const { return *FItems[static_cast<std::size_t>(index)]; }
  // The sheet at index, appending sheets ("Sheet1", "Sheet2", …) until it
  // exists; a negative index is 0.
  TSpreadSheet& Sheet(int index);
  // Appends a sheet named "Sheet" and its 1-based position; its index.
  int AddSheet();
  void Clear() { FItems.clear(); }

 private:
  std::vector<std::unique_ptr<TSpreadSheet>> FItems;
};

// Limits of what the default cell handler stores; only the last row and
// column limit anything.
class TQDRange {
 public:
  std::int32_t FirstRow = 1;
  std::int32_t LastRow = INT32_MAX;
  std::int32_t FirstCol = 1;
  std::int32_t LastCol = INT32_MAX;

  void Assign(const TQDRange& source) { *this = source; }
};

// A record's type and length, as they stand in the file.
struct TBIFFRecordHeader {
  std::uint16_t RecordType = 0;
  std::uint16_t RecordLength = 0;
};

class TCustomSpreadSheetFile;

using TOnColumnWidth =
    std::function<void(TCustomSpreadSheetFile& sender, int sheetNo, int columnNo, int width)>;
using TOnRowHeight =
    std::function<void(TCustomSpreadSheetFile& sender, int sheetNo, int rowNo, int height)>;
using TOnDimensions = std::function<void(TCustomSpreadSheetFile& sender, int sheetNo, int firstRow,
                                         int lastRow, int firstColumn, int lastColumn)>;
using TOnCellValue =
    std::function<void(TCustomSpreadSheetFile& sender, int sheetNo, int row, int column,
                       int formatIndex, const TCellValue& value, TAlignment alignment)>;
using TOnGetCellValue = std::function<void(TCustomSpreadSheetFile& sender, int sheetNo, int row,
                                           int column, TCellValue& value)>;
using TOnSheet = std::function<void(TCustomSpreadSheetFile& sender, const WideString& caption,
                                    int index, bool& skip)>;
using TOnRecord = std::function<void(TCustomSpreadSheetFile& sender,
                                     const TBIFFRecordHeader& header, std::string_view data)>;
using TErrorParseRecord =
    std::function<void(TCustomSpreadSheetFile& sender, const Exception& error, bool& abort)>;
using TOnLoadProgress =
    std::function<void(TCustomSpreadSheetFile& sender, std::int64_t position, std::int64_t total)>;

class TCustomSpreadSheetFile {
 public:
  TCustomSpreadSheetFile() = default;
  TCustomSpreadSheetFile(const TCustomSpreadSheetFile&) = delete;
  TCustomSpreadSheetFile& operator=(const TCustomSpreadSheetFile&) = delete;
  virtual ~TCustomSpreadSheetFile() = default;

  std::string FileName;
  // Report blank cells too (as Null values).
  bool LoadNULLs = false;
  TOnColumnWidth OnColumnWidth;
  TOnRowHeight OnRowHeight;
  TOnDimensions OnDimensions;
  TOnCellValue OnCellValue;
  TOnGetCellValue OnGetCellValue;
  TOnSheet OnSheet;
  TOnRecord OnRecord;
  TErrorParseRecord OnErrorProcess;
  TQDRange Range;
  // -1: every sheet; else the one sheet whose cells are read.
  std::int32_t SheetToLoad = -1;

  virtual void Clear() = 0;
  // Raises EConvertDocument "REQUIRE: File must exist" for a missing file.
  virtual void LoadFromFile(const std::string& fileName);
  // Reads from the stream's position to its end.
  virtual void LoadFromStream(TStream& stream);
  // Parses a whole file held in memory; every load ends here.
  virtual void LoadFromBuffer(std::string bytes) = 0;

 protected:
  // Runs one record's interpretation under the record error policy: an
  // error ends the load unless OnErrorProcess clears its abort flag.
  template <typename TInterpret>
  void Guarded(TInterpret&& interpret) {
    try {
      interpret();
    } catch (const Exception& error) {
      bool abort = true;
      if (OnErrorProcess) OnErrorProcess(*this, error, abort);
      if (abort) throw;
    }
  }
};

enum TQDIColumnNameKind : std::uint8_t { nkAlphabet, nkFieldName };

class TSpreadSheetFile : public TCustomSpreadSheetFile {
 public:
  TQDIColumnNameKind NameKind = nkAlphabet;
  TOnLoadProgress OnLoadProgress;
  // A plain progress procedure; null unless a host sets it.
  std::function<void(std::int64_t position, std::int64_t total)> Progress;
  // The header of the record being processed.
  TBIFFRecordHeader RecordHeader;

  // Empties the sheets and installs the default handlers of OnDimensions,
  // OnCellValue, OnGetCellValue, OnSheet and OnColumnWidth where none is
  // set. Readers reset their own state after calling it.
  void Clear() override;

  TSpreadSheets& Sheets() { return FSheets; }
  const TSpreadSheets& Sheets() const { return FSheets; }
  // The values reported so far in this load (blank cells not counted).
  std::int64_t CellsRead() const { return FCellsRead; }

 protected:
  void DoProgress(std::int64_t position, std::int64_t total);
  // Announces a sheet through OnSheet; skip as the handler leaves it.
  bool AnnounceSheet(const WideString& caption, int index, bool skip = false);
  // Renames sheet index when it exists; else announces it, the sheets
  // before it made under their default names so it lands at its number.
  void NameSheet(int index, const WideString& caption);
  // Reports a cell through OnCellValue. A row or column beyond the
  // format's limits is a damaged file; Null values go out only with
  // LoadNULLs.
  void ReportCell(int sheet, int row, int column, TCellValue value, int formatIndex = -1,
                  TAlignment alignment = taLeftJustify);
  void ReportDimensions(int sheet, int lastRow, int lastColumn);
  void ReportColumnWidth(int sheet, int column, int width);
  int FMaxRows = 65536;
  int FMaxColumns = 256;

 private:
  TSpreadSheets FSheets;
  std::int64_t FCellsRead = 0;
};

}  // namespace scandroft

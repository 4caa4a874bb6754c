// Excel workbooks of every BIFF generation: BIFF2 to BIFF5 plain streams and
// BIFF5/7 ("Book") and BIFF8 ("Workbook") streams in compound files. Values
// only: formulas give their cached results; number formats tell dates from
// numbers.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "conversion/cfb/summary_information.h"
#include "conversion/sheets/number_format.h"
#include "conversion/sheets/spreadsheet.h"
#include "foundations/unicode/data_format.h"

namespace scandroft {

struct TSheetRecord;

enum TExcelVersion : std::uint8_t {
  evUnknown,
  evExcel2,
  evExcel3,
  evExcel4,
  evExcel5,
  evExcel7,
  evExcel8,
  evExcel9
};

// An RK number: a packed double or integer, possibly divided by 100.
double DecodeRK(std::uint32_t rk);
// The text of an error value ("#DIV/0!", "Unknown error code 99").
WideString ExcelErrorText(std::uint8_t code);
// Days between the 1900 and the 1904 date systems.
inline constexpr double kDate1904Offset = 1462;

class TMSExcel : public TSpreadSheetFile {
 public:
  // Read no macros (nothing sets it; kept for hosts that look).
  bool ParseVBA = false;

  void Clear() override;
  // Raises EConvertDocument; PasswordProtected() tells an encrypted
  // workbook afterwards.
  void LoadFromBuffer(std::string bytes) override;
  TExcelVersion Version() const { return FVersion; }
  bool PasswordProtected() const { return FPasswordProtected; }
  // The sheet being read (-1 before the first).
  int SheetIndex() const { return FSheetIndex; }
  // The workbook's document properties (compound files only).
  const TQDISummaryInformation& SummaryInformation() const { return FSummaryInformation; }
  // Dates count from 1904-01-01 (the file's DATEMODE record).
  bool Date1904() const { return FDate1904; }

 private:
  void ReadWorkbookStream(std::string_view stream);
  void ReadPlainStream(std::string_view stream);
  // False when the record is not one the reader interprets.
  bool Interpret(const TSheetRecord& record, std::string_view stream, std::size_t& next);
  // OnRecord, then Interpret under the record error policy.
  bool Process(const TSheetRecord& record, std::string_view stream, std::size_t& next);
  // A LABEL's text, continued into the CONTINUE records that follow when
  // it is longer than its record (next moves past them).
  WideString ReadLabel(const TSheetRecord& record, std::string_view stream, std::size_t& next);
  void StartSheet(std::size_t bofOffset);
  void ReadSharedStrings(std::string_view stream, const TSheetRecord& record, std::size_t& next);
  WideString ReadString(const TSheetRecord& record, std::size_t at, std::size_t count,
                        bool wideCountOption) const;
  WideString Decode8Bit(std::string_view bytes) const;
  void NumberCell(int row, int column, int xf, double value);
  // What the XF's format shows of a number (a TDateShown), or kNoDate.
  int DateShownBy(int xf) const;
  // Registers a format string and whether it shows a date.
  void SetFormat(std::size_t number, WideString text);
  void Cell(int row, int column, TCellValue value, int xf = -1);
  bool Biff8() const { return FVersion >= evExcel8; }

  TExcelVersion FVersion = evUnknown;
  bool FPasswordProtected = false;
  bool FDate1904 = false;
  TQDISummaryInformation FSummaryInformation;
  // The last DIMENSIONS record's limits and the highest cell seen.
  bool FDimensionsSeen = false;
  int FDimRows = 0, FDimColumns = 0, FHighRow = -1, FHighColumn = -1;
  TVXDataFormat FCodePage = dfWin1252;
  int FSheetIndex = -1;
  bool FSkipping = false;
  std::vector<int> FXFFormats;       // format number of each XF record
  std::vector<WideString> FFormats;  // format strings by number, lower-cased
  static constexpr int kNoDate = -1;
  std::vector<int> FFormatShows;     // by format number: a TDateShown or kNoDate
  std::vector<std::pair<WideString, std::uint32_t>> FBoundSheets;  // name, BOF offset
  std::vector<WideString> FSharedStrings;
};

}  // namespace scandroft

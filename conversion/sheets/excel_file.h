// Excel workbooks of every BIFF generation: BIFF2 to BIFF5 plain streams and
// BIFF5/7 ("Book") and BIFF8 ("Workbook") streams in compound files. Values
// only: formulas give their cached results; number formats tell dates from
// numbers.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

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

class TMSExcel : public TSpreadSheetFile {
 public:
  void Clear() override;
  // Raises EConvertDocument; PasswordProtected() tells an encrypted
  // workbook afterwards.
  void LoadFromBuffer(std::string bytes) override;
  TExcelVersion Version() const { return FVersion; }
  bool PasswordProtected() const { return FPasswordProtected; }

 private:
  void ReadWorkbookStream(std::string_view stream);
  void ReadPlainStream(std::string_view stream);
  // False when the record is not one the reader interprets.
  bool Interpret(const TSheetRecord& record, std::string_view stream, std::size_t& next);
  void StartSheet(std::size_t bofOffset);
  void ReadSharedStrings(std::string_view stream, const TSheetRecord& record, std::size_t& next);
  WideString ReadString(const TSheetRecord& record, std::size_t at, std::size_t count,
                        bool wideCountOption) const;
  WideString Decode8Bit(std::string_view bytes) const;
  void NumberCell(int row, int column, int xf, double value);
  bool IsDateFormat(int xf) const;
  // Registers a format string and whether it shows a date.
  void SetFormat(std::size_t number, WideString text);
  void Cell(int row, int column, TCellValue value);
  bool Biff8() const { return FVersion >= evExcel8; }

  TExcelVersion FVersion = evUnknown;
  bool FPasswordProtected = false;
  TVXDataFormat FCodePage = dfWin1252;
  int FSheetIndex = -1;
  bool FSkipping = false;
  std::vector<int> FXFFormats;       // format number of each XF record
  std::vector<WideString> FFormats;  // format strings by number, lower-cased
  std::vector<bool> FFormatIsDate;   // by format number
  std::vector<std::pair<WideString, std::uint32_t>> FBoundSheets;  // name, BOF offset
  std::vector<WideString> FSharedStrings;
};

}  // namespace scandroft

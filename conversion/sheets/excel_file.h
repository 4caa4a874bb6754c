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
class TCompoundFile;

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
// Whether records of this type hold one or more cells (a damaged one costs
// only its cells).
bool IsExcelCellRecord(std::uint16_t type);

// A defined name of the workbook (NAME record).
struct TXLSName {
  // A built-in name in its English form ("Print_Area").
  WideString Name;
  std::uint16_t Options = 0;  // bit 0 hidden, bit 5 built-in
  int Sheet = 0;              // 1-based sheet it belongs to; 0: the workbook
  std::string Definition;     // the formula's tokens as stored
};

// A font of the workbook (FONT record), in record order.
struct TXLSFont {
  WideString Name;
  int Height = 0;  // in twentieths of a point
  int Weight = 400;
  bool Italic = false, StrikeOut = false;
  std::uint8_t Underline = 0;  // 0 none, 1 single, 2 double, 0x21/0x22 accounting
};

// The formula that a range of cells shares (SHAREDFMLA record).
struct TXLSSharedFormula {
  int FirstRow = 0, LastRow = 0, FirstColumn = 0, LastColumn = 0;
  std::string Formula;  // its tokens as stored
};

class TMSExcel : public TSpreadSheetFile {
 public:
  // List the source of the workbook's VBA macro modules in MacroListing
  // (compound files only); off, no macro is read.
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
  const std::vector<TXLSName>& Names() const { return FNames; }
  const std::vector<TXLSFont>& Fonts() const { return FFonts; }
  const std::vector<TXLSSharedFormula>& SharedFormulas() const { return FSharedFormulas; }
  // With ParseVBA: per module, a framed line "'  Macro(s) from NAME", then
  // its source and an empty line (lines end in CR LF). Damaged macros give
  // one comment line saying so, and cost nothing else.
  const WideString& MacroListing() const { return FMacroListing; }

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
  void ReadName(const TSheetRecord& record);
  void ReadFont(const TSheetRecord& record);
  void ReadSharedFormula(const TSheetRecord& record);
  void ListMacros(const TCompoundFile& file);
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
  std::vector<TXLSName> FNames;
  std::vector<TXLSFont> FFonts;
  std::vector<TXLSSharedFormula> FSharedFormulas;
  WideString FMacroListing;
};

}  // namespace scandroft

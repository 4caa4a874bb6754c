// Lotus 1-2-3 worksheets (WKS, WK1, and the WK3/WK4 records of sheet
// names, labels and numbers) and Quattro Pro notebooks (plain WQ1, WQ2,
// WKQ, WB1/WB2 streams, and compound files with a "_MAIN" stream). Values
// only: formulas give their cached results.
#pragma once

#include <cstdint>
#include <string_view>

#include "conversion/sheets/spreadsheet.h"

namespace scandroft {

struct TSheetRecord;

enum TWKSVersion : std::uint8_t { wvUnknown, wvWKS1, wvWKS2, wvWR1, wv123, wvWKS3, wvWKS4 };
enum TWQVersion : std::uint8_t { qvUnknown, qvWQ1, qvWQ2, qvWKQ, qvWB3 };

// The value of a Lotus packed number record (0x0025).
TCellValue LotusPackedNumber(std::uint32_t packed);

class TLotus123 : public TSpreadSheetFile {
 public:
  // Raises EConvertPassword for a password-protected file and
  // EConvertDocument "File is not a Lotus 1-2-3 file" for one without a
  // known BOF record.
  void LoadFromBuffer(std::string bytes) override;
  TWKSVersion Version() const { return FVersion; }

 private:
  void Interpret(const TSheetRecord& record);
  TWKSVersion FVersion = wvUnknown;
};

class TQuattroPro : public TSpreadSheetFile {
 public:
  // Raises EConvertDocument "File is not a Quattro Pro file" for a stream
  // without a known BOF record.
  void LoadFromBuffer(std::string bytes) override;
  TWQVersion Version() const { return FVersion; }

 private:
  void ReadStream(std::string_view stream);
  void Interpret(const TSheetRecord& record);
  TWQVersion FVersion = qvUnknown;
  int FSheet = 0;
};

}  // namespace scandroft

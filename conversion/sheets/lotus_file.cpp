#include "conversion/sheets/lotus_file.h"

#include <cmath>
#include <cstring>

#include "conversion/cfb/compound_file.h"
#include "conversion/convert_errors.h"
#include "conversion/sheets/sheet_record.h"
#include "foundations/unicode/char_decoding.h"

namespace scandroft {

namespace {

TWKSVersion LotusVersion(std::uint16_t word) {
  switch (word) {
    case 0x0404: return wvWKS1;
    case 0x0405: return wvWKS2;
    case 0x0406: return wvWR1;
    case 0x1000: return wvWKS3;
    case 0x1002:
    case 0x8007: return wvWKS4;
    case 0x1003:
    case 0x1005: return wv123;
    default: throw EConvertDocument("File is not a Lotus 1-2-3 file");
  }
}

TWQVersion QuattroVersion(std::uint16_t word) {
  switch (word) {
    case 0x0101:
    case 0x1001:
    case 0x5120: return qvWQ1;
    case 0x0102:
    case 0x1002:
    case 0x5121: return qvWQ2;
    case 0x0A0B: return qvWKQ;
    case 0x1007: return qvWB3;
    default: throw EConvertDocument("File is not a Quattro Pro file");
  }
}

WideString Text8(std::string_view bytes) { return DecodeText(bytes, SystemDataFormat); }

// A cached formula value that is a NaN stands for a value that is not a
// number (a string, which a record of its own gives next, or an error): it
// shows as 0.
TCellValue FormulaValue(double value) {
  if (std::isnan(value)) return std::uint32_t{0};
  return value;
}

// The value of a cell of the worksheet format as its format byte shows
// it: a percentage, a date or a time of day (the 1900 serial numbers
// 1-2-3 counts), else the number as it is.
TCellValue Formatted(std::uint8_t format, double value) {
  const int kind = (format >> 4) & 7, digits = format & 0x0F;
  if (kind == 3) return TCellPercent{value, static_cast<std::uint8_t>(digits)};
  if (kind != 7) return value;
  switch (digits) {
    case 2:   // day-month-year
    case 3:   // day-month
    case 4:   // month-year
    case 9:   // the long international date
    case 10:  // the short international date
      return TCellDate{value, dsDate, true};
    case 7:   // hours, minutes, seconds with AM/PM
    case 8:   // hours, minutes with AM/PM
    case 11:  // the long international time
    case 12:  // the short international time
      return TCellDate{value, dsTime, true};
    default: return value;
  }
}

// An 80-bit extended float (64-bit mantissa with its integer bit, then
// sign and 15-bit exponent), as the release 3 number records hold it.
double Extended(std::string_view bytes) {
  std::uint64_t mantissa = 0;
  for (int i = 7; i >= 0; --i) mantissa = mantissa << 8 | static_cast<std::uint8_t>(bytes[static_cast<std::size_t>(i)]);
  const unsigned top = static_cast<std::uint8_t>(bytes[8]) | static_cast<std::uint8_t>(bytes[9]) << 8;
  const int exponent = static_cast<int>(top & 0x7FFF);
  const double sign = (top & 0x8000) ? -1 : 1;
  if (exponent == 0x7FFF) return mantissa << 1 ? std::nan("") : sign * HUGE_VAL;
  return sign * std::ldexp(static_cast<double>(mantissa), exponent - 16383 - 63);
}

// A release 3 small number: an integer times two, or (low bit set) an
// integer with one of eight factors or divisors in bits 1 to 3.
TCellValue SmallNumber(std::int16_t packed) {
  if (!(packed & 1)) return static_cast<std::int32_t>(packed >> 1);
  static constexpr int kFactors[8] = {5000, 500, -20, -200, -2000, -20000, -16, -64};
  const int factor = kFactors[(packed >> 1) & 7];
  const int m = packed >> 4;
  if (factor > 0) return static_cast<std::int32_t>(m * factor);
  return static_cast<double>(m) / -factor;
}

}  // namespace

TCellValue LotusPackedNumber(std::uint32_t packed) {
  const int e = packed & 7;
  const int s = ((packed & 0xF7) >> 3) & 7;
  const std::uint32_t m = (packed & ~std::uint32_t{8}) >> 6;
  if (e == 0) return static_cast<std::int32_t>(m);
  double value = m;
  for (int i = 0; i < e; ++i) value = s > 0 ? value / 10 : value * 10;
  return value;
}

void TLotus123::LoadFromBuffer(std::string bytes) {
  Clear();
  FVersion = wvUnknown;
  FMaxRows = 8192;
  try {
    ForEachSheetRecord(bytes, [this] { return CellsRead(); },
                       [this](const TSheetRecord& record) {
                         if (record.Data.empty()) return;
                         RecordHeader = {record.Type, static_cast<std::uint16_t>(record.Data.size())};
                         if (OnRecord) OnRecord(*this, RecordHeader, record.Data);
                         Interpret(record);
                       });
  } catch (const ESheetStreamCut&) {
    if (FVersion == wvUnknown) throw EConvertDocument("File is not a Lotus 1-2-3 file");
    throw;
  }
  if (FVersion == wvUnknown) throw EConvertDocument("File is not a Lotus 1-2-3 file");
}

void TLotus123::Interpret(const TSheetRecord& r) {
  if (r.Type == 0x0000) {
    FVersion = LotusVersion(r.U16(0));
    return;
  }
  if (FVersion == wvUnknown) throw EConvertDocument("File is not a Lotus 1-2-3 file");
  switch (r.Type) {
    // Older cells: format byte, column, row, value; all on sheet 0.
    case 0x000D: {
      const std::int16_t number = static_cast<std::int16_t>(r.U16(5));
      const TCellValue value = Formatted(r.U8(0), number);
      ReportCell(0, r.U16(3), r.U16(1),
                 std::holds_alternative<double>(value) ? TCellValue(std::int32_t{number}) : value,
                 r.U8(0));
      break;
    }
    case 0x000E: ReportCell(0, r.U16(3), r.U16(1), Formatted(r.U8(0), r.F64(5)), r.U8(0)); break;
    case 0x000F:
      r.Need(7);
      ReportCell(0, r.U16(3), r.U16(1), Text8(r.Tail(6, 1)), 0);
      break;
    case 0x0010: {
      const TCellValue value = FormulaValue(r.F64(5));
      ReportCell(0, r.U16(3), r.U16(1),
                 std::holds_alternative<double>(value) ? Formatted(r.U8(0), std::get<double>(value)) : value,
                 r.U8(0));
      break;
    }
    case 0x0033:
      // The text a string formula gave, right after the formula.
      r.Need(6);
      ReportCell(0, r.U16(3), r.U16(1), Text8(r.Tail(5, r.Data.back() == 0 ? 1 : 0)), 0);
      break;
    // Newer cells: row, sheet byte, column byte, value.
    case 0x0014: ReportCell(r.U8(2), r.U16(0), r.U8(3), WideString(u"ERR"), 0); break;
    case 0x0015: ReportCell(r.U8(2), r.U16(0), r.U8(3), WideString(u"NA"), 0); break;
    case 0x0016:
      r.Need(6);
      ReportCell(r.U8(2), r.U16(0), r.U8(3), Text8(r.Tail(5, 1)), 0);
      break;
    case 0x0017:
      r.Need(14);
      ReportCell(r.U8(2), r.U16(0), r.U8(3), Extended(r.Data.substr(4, 10)), 0);
      break;
    case 0x0018:
      ReportCell(r.U8(2), r.U16(0), r.U8(3), SmallNumber(static_cast<std::int16_t>(r.U16(4))), 0);
      break;
    case 0x0019:
      // A formula's cached value; a string formula's text follows in 0x001A.
      r.Need(14);
      ReportCell(r.U8(2), r.U16(0), r.U8(3), FormulaValue(Extended(r.Data.substr(4, 10))), 0);
      break;
    case 0x001A:
      r.Need(4);
      ReportCell(r.U8(2), r.U16(0), r.U8(3), Text8(r.Tail(4, r.Data.back() == 0 ? 1 : 0)), 0);
      break;
    case 0x0027: ReportCell(r.U8(2), r.U16(0), r.U8(3), FormulaValue(r.F64(4)), 0); break;
    case 0x0023:
      r.Need(5);
      NameSheet(r.U8(2), Text8(r.Tail(4, 1)));
      break;
    case 0x0025: ReportCell(r.U8(2), r.U16(0), r.U8(3), LotusPackedNumber(r.U32(4)), 0); break;
    case 0x0028: ReportCell(r.U8(2), r.U16(0), r.U8(3), r.F64(4), 0); break;
    case 0x0006:
      if (r.Data.size() >= 8 && OnDimensions)
        OnDimensions(*this, 0, r.U16(2), r.U16(6), r.U16(0), r.U16(4));
      break;
    case 0x0024:
      if (r.Data.size() >= 4)
        for (int c = r.U8(0); c <= r.U8(1); ++c) ReportColumnWidth(0, c, r.U8(3));
      break;
    case 0x0037: throw EConvertPassword();
    default: break;
  }
}

void TQuattroPro::LoadFromBuffer(std::string bytes) {
  Clear();
  FVersion = qvUnknown;
  FSheet = 0;
  if (!TCompoundFile::HasSignature(bytes)) {
    ReadStream(bytes);
    return;
  }
  TCompoundFile file(std::move(bytes));
  // The last stream whose name holds "_MAIN" is the notebook.
  const TCompoundEntry* notebook = nullptr;
  for (const TCompoundEntry& entry : file.Entries()) {
    WideString upper = entry.Name;
    for (char16_t& c : upper)
      if (c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - 32);
    if (entry.IsStream && upper.find(u"_MAIN") != WideString::npos) notebook = &entry;
  }
  if (!notebook) throw EConvertDocument("File is not a valid Quattro Pro notebook");
  ReadStream(file.OpenStream(notebook->Name)->ReadAll());
}

void TQuattroPro::ReadStream(std::string_view stream) {
  FMaxRows = 65536;
  try {
    ForEachSheetRecord(stream, [this] { return CellsRead(); },
                       [this, &stream](const TSheetRecord& record) {
                         if (record.Data.empty()) return;
                         RecordHeader = {record.Type, static_cast<std::uint16_t>(record.Data.size())};
                         DoProgress(static_cast<std::int64_t>(record.Offset + 4 + record.Data.size()),
                                    static_cast<std::int64_t>(stream.size()));
                         if (OnRecord) OnRecord(*this, RecordHeader, record.Data);
                         Guarded([&] { Interpret(record); });
                       });
  } catch (const ESheetStreamCut&) {
    if (FVersion == qvUnknown) throw EConvertDocument("File is not a Quattro Pro file");
    throw;
  }
  // No known BOF: not a notebook at all, rather than an empty one.
  if (FVersion == qvUnknown) throw EConvertDocument("File is not a Quattro Pro file");
}

void TQuattroPro::Interpret(const TSheetRecord& r) {
  if (r.Type == 0x0000) {
    FVersion = QuattroVersion(r.U16(0));
    if (FVersion == qvWQ1 || FVersion == qvWKQ) FMaxRows = 8192;
    return;
  }
  if (FVersion == qvUnknown) throw EConvertDocument("File is not a Quattro Pro file");
  // WQ1 and WKQ cells are laid out as in the worksheet format: format byte,
  // column and row (16 bits each), value from 5; the later versions hold
  // column and row first, the format byte at 4 and the value from 6.
  const bool old = FVersion == qvWQ1 || FVersion == qvWKQ;
  auto row = [&] { return old ? r.U16(3) : r.U16(2); };
  auto column = [&] { return old ? r.U16(1) : r.U16(0); };
  const std::size_t valueAt = old ? 5 : 6;
  switch (r.Type) {
    case 0x000D:
      ReportCell(FSheet, row(), column(),
                 static_cast<std::int32_t>(static_cast<std::int16_t>(r.U16(valueAt))), 0);
      break;
    case 0x000E: ReportCell(FSheet, row(), column(), r.F64(valueAt), 0); break;
    case 0x0010: ReportCell(FSheet, row(), column(), FormulaValue(r.F64(valueAt)), 0); break;
    case 0x000F:
    case 0x0033: {
      // A label prefix, the text, a closing 0 byte.
      const std::size_t at = FVersion == qvWQ2 ? 8 : valueAt + 1;
      r.Need(at);
      ReportCell(FSheet, row(), column(), Text8(r.Tail(at, r.Data.back() == 0 ? 1 : 0)), 0);
      break;
    }
    case 0x00CA:
      FSheet = r.U8(0);
      if (FSheet >= Sheets().Count())
        NameSheet(FSheet, u"Sheet" + Utf8ToWide(std::to_string(FSheet + 1)));
      break;
    case 0x00CC:
      if (FSheet < Sheets().Count())
        Sheets().Sheet(FSheet).Caption = Text8(r.Tail(0, r.Data.back() == 0 ? 1 : 0));
      break;
    case 0x0006:
      if (r.Data.size() >= 8 && OnDimensions)
        OnDimensions(*this, 0, r.U16(2), r.U16(6), r.U8(0), r.U8(4));
      break;
    case 0x0008:
      if (r.Data.size() >= 4)
        for (int c = r.U8(0); c <= r.U8(1); ++c) ReportColumnWidth(0, c, r.U8(3));
      break;
    default: break;
  }
}

}  // namespace scandroft

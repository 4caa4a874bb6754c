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
// number (a string or an error): it shows as 0.
TCellValue FormulaValue(double value) {
  std::uint64_t bits;
  std::memcpy(&bits, &value, 8);
  if ((bits >> 32) == 0x7FF00000 && (bits & 0xFFFFFFFF) != 0) return std::uint32_t{0};
  return value;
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
    case 0x000D:
      ReportCell(0, r.U16(3), r.U16(1),
                 static_cast<std::int32_t>(static_cast<std::int16_t>(r.U16(5))), 0);
      break;
    case 0x000E: ReportCell(0, r.U16(3), r.U16(1), r.F64(5), 0); break;
    case 0x000F:
      r.Need(7);
      ReportCell(0, r.U16(3), r.U16(1), Text8(r.Tail(6, 1)), 0);
      break;
    case 0x0010: ReportCell(0, r.U16(3), r.U16(1), FormulaValue(r.F64(5)), 0); break;
    // Newer cells: row, sheet byte, column byte, value.
    case 0x0016:
      r.Need(6);
      ReportCell(r.U8(2), r.U16(0), r.U8(3), Text8(r.Tail(5, 1)), 0);
      break;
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

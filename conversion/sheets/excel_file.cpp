/*
 * Turns the bytes of an Excel workbook into reported cells, column widths and tables of fonts,
 * names and formulas. LoadFromBuffer resets the state and picks the path: compound files go
 * through ReadWorkbookStream, other bytes through ReadPlainStream. Both loops cut the stream into
 * records and hand them to Process, which calls Interpret; the position of the following record
 * travels along by reference, so a handler can consume the records that continue its own. Order
 * matters, because the version, code page, formats, XF entries and shared strings are kept in
 * fields as they arrive and decide how later cells are decoded.
 */
#include "conversion/sheets/excel_file.h"

#include <algorithm>
#include <cstring>

#include "conversion/cfb/compound_file.h"
#include "conversion/convert_errors.h"
#include "conversion/readers/vba_project.h"
#include "conversion/sheets/sheet_record.h"
#include "foundations/unicode/char_decoding.h"

namespace scandroft {

namespace {

// Built-in number formats by number (23 to 36 stay empty).
constexpr std::pair<int, const char16_t*> kBuiltInFormats[] = {
    {0, u"General"},
    {1, u"0"},
    {2, u"0.00"},
    {3, u"#,##0"},
    {4, u"#,##0.00"},
    {5, u"($#,##0_);($#,##0)"},
    {6, u"($#,##0_);[Red]($#,##0)"},
    {7, u"($#,##0.00_);($#,##0.00)"},
    {8, u"($#,##0.00_);[Red]($#,##0.00)"},
    {9, u"0%"},
    {10, u"0.00%"},
    {11, u"0.00E+00"},
    {12, u"# ?/?"},
    {13, u"# ?\?/??"},
    {14, u"m/d/yy"},
    {15, u"d-mmm-yy"},
    {16, u"d-mmm"},
    {17, u"mmm-yy"},
    {18, u"h:mm AM/PM"},
    {19, u"h:mm:ss AM/PM"},
    {20, u"h:mm"},
    {21, u"h:mm:ss"},
    {22, u"m/d/yy h:mm"},
    {37, u"(#,##0_);(#,##0)"},
    {38, u"(#,##0_);[Red](#,##0)"},
    {39, u"(#,##0.00_);(#,##0.00)"},
    {40, u"(#,##0.00_);[Red](#,##0.00)"},
    {41, u"_(* #,##0_);_(* (#,##0);_(* \"-\"_);_(@_)"},
    {42, u"_($* #,##0_);_($* (#,##0);_($* \"-\"_);_(@_)"},
    {43, u"_(* #,##0.00_);_(* (#,##0.00);_(* \"-\"??_);_(@_)"},
    {44, u"_($* #,##0.00_);_($* (#,##0.00);_($* \"-\"??_);_(@_)"},
    {45, u"mm:ss"},
    {46, u"[h]:mm:ss"},
    {47, u"mm:ss.0"},
    {48, u"##0.0E+0"},
    {49, u"@"},
};

constexpr std::uint16_t kContinue = 0x003C;
constexpr std::uint16_t kEof = 0x000A;

// Built-in names by the one character that stands for each.
constexpr const char16_t* kBuiltInNames[] = {
    u"Consolidate_Area", u"Auto_Open",  u"Auto_Close",      u"Extract",
    u"Database",         u"Criteria",   u"Print_Area",      u"Print_Titles",
    u"Recorder",         u"Data_Form",  u"Auto_Activate",   u"Auto_Deactivate",
    u"Sheet_Title",      u"_FilterDatabase"};

[[noreturn]] void Damaged(const char* why) {
  throw EConvertDocument("The workbook is damaged: %s.", {why});
}

// Little-endian and without a bounds check: the caller must know that at + 1 lies inside s. The
// casts to unsigned bytes keep values from 0x80 up from being sign-extended into the other half.
std::uint16_t Get16(std::string_view s, std::size_t at) {
  return static_cast<std::uint16_t>(static_cast<std::uint8_t>(s[at]) |
                                    static_cast<std::uint8_t>(s[at + 1]) << 8);
}

// Each byte becomes the code unit of the same value; without the unsigned cast, 0xE9 could turn
// into 0xFFE9 instead of 0x00E9.
WideString Latin1(std::string_view bytes) {
  WideString text(bytes.size(), u'\0');
  for (std::size_t i = 0; i < bytes.size(); ++i) text[i] = static_cast<std::uint8_t>(bytes[i]);
  return text;
}

// Halving the size rounds down, so an odd last byte is dropped.
WideString Utf16(std::string_view bytes) {
  WideString text(bytes.size() / 2, u'\0');
  for (std::size_t i = 0; i < text.size(); ++i) text[i] = Get16(bytes, 2 * i);
  return text;
}

// The shared-string table's bytes: the record and its CONTINUE records.
class TPieces {
 public:
  // Needs at least one piece, since the other methods index the current piece at once. The pieces
  // are views, so the stream they point into must outlive this object.
  explicit TPieces(std::vector<std::string_view> pieces) : FPieces(std::move(pieces)) {}
  bool AtEnd() const { return FPiece + 1 >= FPieces.size() && FPos >= FPieces[FPiece].size(); }
  std::size_t Left() const { return FPieces[FPiece].size() - FPos; }
  void NextPiece() {
    if (FPiece + 1 >= FPieces.size())
      throw EConvertDocument("CONTINUE record is not found in the stream");
    ++FPiece;
    FPos = 0;
  }
  std::uint8_t Byte() {
    while (Left() == 0) NextPiece();
    return static_cast<std::uint8_t>(FPieces[FPiece][FPos++]);
  }
  // Little-endian; because Byte moves to the next piece by itself, a number may lie across two
  // records.
  std::uint32_t Read(int bytes) {
    std::uint32_t value = 0;
    for (int i = 0; i < bytes; ++i) value |= std::uint32_t{Byte()} << (8 * i);
    return value;
  }
  // Stays within the current piece and may return fewer than n bytes. Text must not run over a
  // border unnoticed, because the next piece starts with a width byte that is not part of the
  // text.
  std::string_view Take(std::size_t n) {
    std::string_view part = FPieces[FPiece].substr(FPos, n);
    FPos += part.size();
    return part;
  }
  // Unlike Take, this crosses borders freely. The count has 64 bits because the caller's sum of
  // run bytes and a 32-bit phonetic size can exceed 32 bits.
  void Skip(std::uint64_t n) {
    while (n > 0) {
      while (Left() == 0) NextPiece();
      const std::size_t step = static_cast<std::size_t>(std::min<std::uint64_t>(n, Left()));
      FPos += step;
      n -= step;
    }
  }

 private:
  std::vector<std::string_view> FPieces;
  std::size_t FPiece = 0;
  std::size_t FPos = 0;
};

}  // namespace

// Bit 1 chooses a 30-bit signed integer, otherwise the upper 30 bits are the top of a double whose
// other bits are zero; bit 0 then divides by 100. So 402 (400 + 2) gives 400 / 4 = 100, 403 gives
// 1, and 0x3FF00000 gives 1.0.
double DecodeRK(std::uint32_t rk) {
  double value;
  if (rk & 2) {
    // The flag bits are cleared first, so the division by 4 is exact for negative numbers too.
    value = static_cast<double>(static_cast<std::int32_t>(rk & ~3u) / 4);
  } else {
    const std::uint64_t bits = std::uint64_t{rk & ~3u} << 32;
    std::memcpy(&value, &bits, 8);
  }
  return (rk & 1) ? value / 100 : value;
}

// These are the types for which Interpret reports cells; a cell record added there belongs in this
// list as well.
bool IsExcelCellRecord(std::uint16_t type) {
  switch (type) {
    case 0x0001: case 0x0002: case 0x0003: case 0x0004: case 0x0005: case 0x0006:
    case 0x0206: case 0x0406: case 0x007E: case 0x027E: case 0x00BD: case 0x00BE:
    case 0x00D6: case 0x00FD: case 0x0203: case 0x0204: case 0x0205:
      return true;
    default: return false;
  }
}

WideString ExcelErrorText(std::uint8_t code) {
  switch (code) {
    case 0: return u"#NULL!";
    case 7: return u"#DIV/0!";
    case 15: return u"#VALUE!";
    case 23: return u"#REF!";
    case 29: return u"#NAME?";
    case 36: return u"#NUM!";
    case 42: return u"#N/A";
    default: return u"Unknown error code " + Utf8ToWide(std::to_string(code));
  }
}

void TMSExcel::Clear() {
  TSpreadSheetFile::Clear();
  FVersion = evUnknown;
  FPasswordProtected = false;
  FDate1904 = false;
  FSummaryInformation.Clear();
  FDimensionsSeen = false;
  FDimRows = FDimColumns = 0;
  FHighRow = FHighColumn = -1;
  FCodePage = SystemDataFormat;
  FSheetIndex = -1;
  FSkipping = false;
  FXFFormats.clear();
  FBoundSheets.clear();
  FSharedStrings.clear();
  FNames.clear();
  FFonts.clear();
  FSharedFormulas.clear();
  FMacroListing.clear();
  // Numbers 0 to 49 get a slot, so the gap in the built-in list reads as an empty format that
  // shows no date. Both tables must keep the same length, as SetFormat checks the size of only
  // one.
  FFormats.assign(50, WideString());
  FFormatShows.assign(50, kNoDate);
  for (const auto& [number, format] : kBuiltInFormats) SetFormat(number, format);
}

void TMSExcel::LoadFromBuffer(std::string bytes) {
  Clear();
  if (!TCompoundFile::HasSignature(bytes)) {
    ReadPlainStream(bytes);
    return;
  }
  TCompoundFile file(std::move(bytes));
  FSummaryInformation.ReadFrom(file);
  // "Workbook" wins over "Book".
  std::unique_ptr<TCompoundStream> stream = file.OpenStream(u"Workbook");
  FVersion = evExcel8;
  if (!stream) {
    stream = file.OpenStream(u"Book");
    FVersion = evExcel7;
  }
  if (!stream) throw EConvertDocument("File is not a valid Excel workbook");
  // Biff8() looks at FVersion, so the version has to be settled before the row limit is chosen.
  FMaxRows = Biff8() ? 65536 : 16384;
  ReadWorkbookStream(stream->ReadAll());
  if (ParseVBA) ListMacros(file);
}

void TMSExcel::ListMacros(const TCompoundFile& file) {
  // The leading apostrophe makes the frame lines comments in VBA, so they cannot be taken for
  // module source.
  const WideString rule = u"'" + WideString(35, u'=') + u"\r\n";
  try {
    for (const TVBAModule& module : ReadVBAModules(file, u"_VBA_PROJECT_CUR")) {
      FMacroListing += rule + u"'  Macro(s) from " + module.Name + u"\r\n" + rule + module.Source;
      // The size test comes first because size() - 2 would wrap around for a shorter source. A
      // missing final line break is added here, so that the CR LF after it gives an empty line in
      // either case.
      if (module.Source.size() < 2 || module.Source.compare(module.Source.size() - 2, 2, u"\r\n") != 0)
        FMacroListing += u"\r\n";
      FMacroListing += u"\r\n";
    }
  } catch (const EConvertDocument& e) {
    // Damaged macros cost the listing, not the workbook's cells.
    FMacroListing = u"' " + Utf8ToWide(e.Message()) + u"\r\n";
  }
}

void TMSExcel::ReadWorkbookStream(std::string_view stream) {
  TSheetRecord record;
  // The loop header does not advance pos; that happens at the end of the body, from next.
  for (std::size_t pos = 0; ReadSheetRecord(stream, pos, record, CellsRead());) {
    const std::size_t length = record.Data.size();
    // Starts just past this record's 4-byte header and data. Process may move it further when a
    // label, a string formula or the shared strings take in the records that follow; those records
    // then get no OnRecord call of their own.
    std::size_t next = pos + 4 + length;
    RecordHeader = {record.Type, static_cast<std::uint16_t>(length)};
    DoProgress(static_cast<std::int64_t>(next), static_cast<std::int64_t>(stream.size()));
    // Records above the size limit of their version are passed over uninterpreted. The
    // shared-string table, 0x00FC, is exempt.
    const bool tooLong = length > (Biff8() ? 8224u : 2080u) && record.Type != 0x00FC;
    // The low byte 0x09 is common to the BOF records of the different versions, such as 0x0209 and
    // 0x0809. Four bytes are needed because the kind of substream is read at offset 2.
    if ((record.Type & 0xFF) == 0x09 && record.Data.size() >= 4) {
      // BOF: globals go on, worksheets and macro sheets start a sheet, other
      // sheets (charts, modules) are passed over up to the next BOF.
      const std::uint16_t kind = record.U16(2);
      if (kind == 0x0010 || kind == 0x0040) {
        // The BOF's offset in the stream is the key by which StartSheet finds the sheet's name.
        StartSheet(record.Offset);
      } else if (kind != 0x0005) {
        FSkipping = true;
      }
    } else if (!FSkipping && !tooLong) {
      Process(record, stream, next);
    }
    // The last sheet's end is the workbook's: what follows is not read.
    if (record.Type == kEof && FSheetIndex >= 0 &&
        static_cast<std::size_t>(FSheetIndex) + 1 >= FBoundSheets.size())
      return;
    pos = next;
  }
}

void TMSExcel::ReadPlainStream(std::string_view stream) {
  // The high byte of the BOF type tells the version: 0x0209 gives 2 and so evExcel3, 0x0809 gives
  // 8 and so evExcel5.
  auto versionOf = [](std::uint16_t type) {
    switch (type >> 8) {
      case 0x00: return evExcel2;
      case 0x02: return evExcel3;
      case 0x04: return evExcel4;
      case 0x08: return evExcel5;
      default: throw EConvertDocument("File is not an Excel file");
    }
  };
  if (stream.size() < 4 || (Get16(stream, 0) & 0xFF) != 0x09)
    throw EConvertDocument("File is not an Excel file");
  FVersion = versionOf(Get16(stream, 0));
  FMaxRows = 16384;
  TSheetRecord record;
  for (std::size_t pos = 0; ReadSheetRecord(stream, pos, record, CellsRead());) {
    const std::size_t length = record.Data.size();
    std::size_t next = pos + 4 + length;
    RecordHeader = {record.Type, static_cast<std::uint16_t>(length)};
    DoProgress(static_cast<std::int64_t>(next), static_cast<std::int64_t>(stream.size()));
    // Interpret has no case for a BOF and returns false, which is how a BOF gets to the version
    // update below. A later BOF can thus change the version for the records after it.
    if (length <= 2080 && record.Type != 0x00FC && !Process(record, stream, next) &&
        (record.Type & 0xFF) == 0x09)
      FVersion = versionOf(record.Type);
    pos = next;
  }
  // Without cells FHighRow is still -1 and nothing is reported. The highest indices count from 0,
  // so a last cell at row 9, column 3 gives 10 rows and 4 columns. No sheet is started on this
  // path, so the index is raised from -1 to 0.
  if (FHighRow >= 0 && !(FDimensionsSeen && FDimRows >= FHighRow && FDimColumns >= FHighColumn))
    ReportDimensions(std::max(FSheetIndex, 0), FHighRow + 1, FHighColumn + 1);
}

// OnRecord sees the raw record first, even one that Interpret does not know. If Guarded absorbs an
// error, the result stays false, just as for an unknown type.
bool TMSExcel::Process(const TSheetRecord& record, std::string_view stream, std::size_t& next) {
  if (OnRecord) OnRecord(*this, RecordHeader, record.Data);
  bool interpreted = false;
  Guarded([&] { interpreted = Interpret(record, stream, next); });
  return interpreted;
}

void TMSExcel::StartSheet(std::size_t bofOffset) {
  ++FSheetIndex;
  // Named by the sheet entry that points at this BOF, so a chart sheet
  // listed first does not shift the names.
  WideString name;
  auto entry = std::find_if(FBoundSheets.begin(), FBoundSheets.end(),
                            [&](const auto& e) { return e.second == bofOffset; });
  if (entry != FBoundSheets.end()) {
    name = entry->first;
  } else if (static_cast<std::size_t>(FSheetIndex) < FBoundSheets.size()) {
    // When no entry has this offset, the entry at the same index names the sheet; failing that,
    // the name stays empty.
    name = FBoundSheets[static_cast<std::size_t>(FSheetIndex)].first;
  }
  // The answer of AnnounceSheet decides whether the records up to the next sheet's BOF are
  // interpreted.
  FSkipping = AnnounceSheet(name, FSheetIndex);
}

WideString TMSExcel::Decode8Bit(std::string_view bytes) const {
  // 8-bit text of BIFF8 is compressed UTF-16; before, the code page's.
  return Biff8() ? Latin1(bytes) : DecodeText(bytes, FCodePage);
}

// With biff8Option in a BIFF8 file, at points to an option byte whose bit 0 means two bytes a
// character, and the text follows it: 3 wide characters take 1 + 6 bytes. Otherwise at points to
// the text itself and count is in bytes. Before BIFF8 the flag has no effect, so callers may pass
// true for both layouts.
WideString TMSExcel::ReadString(const TSheetRecord& record, std::size_t at, std::size_t count,
                                bool biff8Option) const {
  if (biff8Option && Biff8()) {
    const bool wide = record.U8(at) & 1;
    record.Need(at + 1 + count * (wide ? 2 : 1));
    const std::string_view bytes = record.Data.substr(at + 1, count * (wide ? 2 : 1));
    return wide ? Utf16(bytes) : Latin1(bytes);
  }
  record.Need(at + count);
  return Decode8Bit(record.Data.substr(at, count));
}

void TMSExcel::SetFormat(std::size_t number, WideString text) {
  // Formats may come with any 16-bit number; the slots skipped in growing stay empty and show no
  // date.
  if (FFormats.size() <= number) {
    FFormats.resize(number + 1);
    FFormatShows.resize(number + 1, kNoDate);
  }
  TDateShown shown;
  // The text must be examined before it is moved into the table below.
  FFormatShows[number] = DateFormatShows(text, shown) ? shown : kNoDate;
  FFormats[number] = std::move(text);
}

// Goes from XF index to format number to what that format shows. If XF 21 holds format 14,
// "m/d/yy", the answer is the entry for 14.
int TMSExcel::DateShownBy(int xf) const {
  if (xf < 0) return kNoDate;
  // An XF index beyond the recorded entries is itself taken as the format number.
  int format = xf;
  if (static_cast<std::size_t>(xf) < FXFFormats.size()) {
    format = FXFFormats[static_cast<std::size_t>(xf)];
    // Covers format 0, General, and the -1 stored for an XF record that gives no format number.
    if (format < 1) return kNoDate;
  }
  return static_cast<std::size_t>(format) < FFormatShows.size()
             ? FFormatShows[static_cast<std::size_t>(format)]
             : kNoDate;
}

// The highest row and column are tracked here, so cells must be reported through this method for
// ReadPlainStream to correct the dimensions.
void TMSExcel::Cell(int row, int column, TCellValue value, int xf) {
  ReportCell(FSheetIndex, row, column, std::move(value), xf);
  FHighRow = std::max(FHighRow, row);
  FHighColumn = std::max(FHighColumn, column);
}

void TMSExcel::NumberCell(int row, int column, int xf, double value) {
  if (const int shown = DateShownBy(xf); shown != kNoDate) {
    // In a 1904 file, day 0 shown as a date becomes 1462, which is 1904-01-01 in the 1900 count; a
    // time or duration keeps its value.
    TCellDate date{value, static_cast<TDateShown>(shown), !FDate1904};
    // A duration counts from zero in either date system.
    if (FDate1904 && date.Shown == dsDate) date.Days += kDate1904Offset;
    Cell(row, column, date, xf);
  } else {
    Cell(row, column, value, xf);
  }
}

WideString TMSExcel::ReadLabel(const TSheetRecord& r, std::string_view stream, std::size_t& next) {
  // This counts characters, not bytes. The text starts at byte 8, or in BIFF8 at byte 9, after the
  // option byte.
  std::size_t count = r.U16(6);
  bool wide = false;
  std::string_view piece;
  if (Biff8()) {
    wide = r.U8(8) & 1;
    piece = r.Tail(9, 0);
  } else {
    piece = r.Tail(8, 0);
  }
  // Older text is decoded whole: a double-byte character may straddle
  // two records.
  std::string bytes8;
  WideString text;
  // A local position is advanced instead of next, so a label that fails halfway leaves next at the
  // record after it and the reading can go on from there.
  std::size_t at = next;
  while (true) {
    // Takes as many whole characters as this piece holds: with 10 wide characters wanted and 12
    // bytes present, 6 are taken and 4 remain for the next CONTINUE.
    const std::size_t take = std::min(count, piece.size() / (wide ? 2 : 1));
    const std::string_view part = piece.substr(0, take * (wide ? 2 : 1));
    if (!Biff8()) {
      bytes8 += part;
    } else {
      text += wide ? Utf16(part) : Latin1(part);
    }
    count -= take;
    // Leaves before looking for a continuation, so a label that fits its record does not touch
    // what follows.
    if (count == 0) break;
    // Checks that a whole header fits, that it is a CONTINUE and that its data fit, in this order,
    // because each test relies on the one before. The inner min keeps the unsigned subtraction
    // from wrapping.
    if (stream.size() - std::min(at, stream.size()) < 4 || Get16(stream, at) != kContinue ||
        Get16(stream, at + 2) > stream.size() - at - 4)
      throw ESheetRecordShort(r.Type, r.Offset);
    piece = stream.substr(at + 4, Get16(stream, at + 2));
    at += 4 + piece.size();
    // In BIFF8 each continuation says its own character width.
    if (Biff8()) {
      if (piece.empty()) throw ESheetRecordShort(r.Type, r.Offset);
      wide = piece[0] & 1;
      piece.remove_prefix(1);
    }
  }
  next = at;
  return Biff8() ? text : Decode8Bit(bytes8);
}

void TMSExcel::ReadSharedStrings(std::string_view stream, const TSheetRecord& record,
                                 std::size_t& next) {
  // The CONTINUE records are gathered first, as views without copying, because a string or a
  // number may run across their borders.
  std::vector<std::string_view> pieces{record.Data};
  std::size_t total = record.Data.size();
  while (stream.size() - next >= 4 && Get16(stream, next) == kContinue) {
    const std::size_t length = Get16(stream, next + 2);
    // A CONTINUE that claims more bytes than the stream has left is not taken, and next stays in
    // front of it.
    if (length > stream.size() - next - 4) break;
    pieces.push_back(stream.substr(next + 4, length));
    total += length;
    next += 4 + length;
  }
  TPieces in(std::move(pieces));
  if (record.Data.size() < 8) Damaged("its shared strings are cut short");
  // The first of the two counts is read only to get past it; the second is the number of strings
  // stored.
  in.Read(4);
  const std::uint32_t unique = in.Read(4);
  // Every string takes at least three bytes.
  FSharedStrings.reserve(std::min<std::size_t>(unique, total / 3));
  // Ends at the count or at the end of the data, whichever comes first, so too high a count does
  // no more than stop early.
  for (std::uint32_t i = 0; i < unique && !in.AtEnd(); ++i) {
    // The length and option bytes of a string are not split between records; fewer than three
    // bytes left are passed over and the string starts in the next piece.
    if (in.Left() < 3) in.NextPiece();
    std::size_t count = in.Read(2);
    std::uint8_t options = in.Byte();
    // Refuses options such as 0x02 or 0x10, which have other bits set but neither the run nor the
    // phonetic bit; 0x05 and 0x08 pass.
    if (options > 1 && !(options & 0x0C)) {
      char hex[3];
      std::snprintf(hex, sizeof hex, "%.2x", options);
      throw EConvertDocument("String in SST (Options byte is 0x%s) cannot be processed.",
                             {std::string(hex)});
    }
    // The sizes of the formatting runs and of the phonetic data stand before the text, while the
    // data themselves follow it, so both are kept until the text is read.
    const std::uint32_t runs = (options & 0x08) ? in.Read(2) : 0;
    const std::uint32_t phonetic = (options & 0x04) ? in.Read(4) : 0;
    WideString text;
    bool wide = options & 1;
    while (count > 0) {
      // Characters are still missing at a border, so the next piece opens with a width byte. One
      // string can therefore be half narrow and half wide.
      if (in.Left() == 0) {
        in.NextPiece();
        wide = in.Byte() & 1;  // each continuation says its own width
        continue;
      }
      const std::size_t take = std::min(count, in.Left() / (wide ? 2 : 1));
      // Happens when wide text has a single byte left in the piece; without this check the loop
      // would never advance.
      if (take == 0) Damaged("a shared string is split inside a character");
      const std::string_view bytes = in.Take(take * (wide ? 2 : 1));
      text += wide ? Utf16(bytes) : Latin1(bytes);
      count -= take;
    }
    // Cells refer to strings by position, so empty ones are stored too.
    FSharedStrings.push_back(std::move(text));
    // A run takes 4 bytes: 2 runs and 10 phonetic bytes skip 18. No width byte is expected when
    // this part crosses a border.
    in.Skip(std::uint64_t{runs} * 4 + phonetic);
  }
}

void TMSExcel::ReadName(const TSheetRecord& r) {
  TXLSName name;
  std::size_t length = 0, formulaSize = 0, at = 0;
  if (FVersion == evExcel2) {
    name.Options = r.U8(0);
    length = r.U8(2);
    formulaSize = r.U8(3);
    at = 4;
  } else {
    name.Options = r.U16(0);
    length = r.U8(3);
    formulaSize = r.U16(4);
    // Type 0x0218 has its name at byte 6; the other layout has it at 14, with the sheet number at
    // 8.
    at = r.Type == 0x0218 ? 6 : 14;
    if (at == 14) name.Sheet = r.U16(8);
  }
  const bool wide = Biff8() && (r.U8(at) & 1);
  // The BIFF8 size includes the option byte: a name of 5 characters takes 11 bytes wide or 6
  // narrow, and 5 in the older versions. The formula starts right after it.
  const std::size_t nameBytes = Biff8() ? 1 + length * (wide ? 2 : 1) : length;
  name.Name = ReadString(r, at, length, true);
  // A built-in name is stored as one character that serves as an index, so 6 becomes Print_Area. A
  // character beyond the table leaves the name as read.
  if (name.Options & 0x0020 && !name.Name.empty() && name.Name[0] < std::size(kBuiltInNames))
    name.Name = kBuiltInNames[name.Name[0]];
  r.Need(at + nameBytes + formulaSize);
  name.Definition = std::string(r.Data.substr(at + nameBytes, formulaSize));
  FNames.push_back(std::move(name));
}

void TMSExcel::ReadFont(const TSheetRecord& r) {
  TXLSFont font;
  font.Height = r.U16(0);
  const std::uint16_t options = r.U16(2);
  font.Italic = options & 0x0002;
  font.StrikeOut = options & 0x0008;
  if (FVersion <= evExcel4) {
    // The older records say bold and underline in their options.
    font.Weight = (options & 0x0001) ? 700 : 400;
    font.Underline = (options & 0x0004) ? 1 : 0;
    // This is where the name's length byte stands; the text follows it directly.
    const std::size_t at = FVersion == evExcel2 ? 4 : 6;
    font.Name = ReadString(r, at + 1, r.U8(at), false);
  } else {
    font.Weight = r.U16(6);
    font.Underline = r.U8(10);
    font.Name = ReadString(r, 15, r.U8(14), true);
  }
  FFonts.push_back(std::move(font));
}

void TMSExcel::ReadSharedFormula(const TSheetRecord& r) {
  // The rows take 16 bits each, the columns only 8. The size of the tokens is at byte 8 and the
  // tokens start at 10.
  TXLSSharedFormula formula{r.U16(0), r.U16(2), r.U8(4), r.U8(5), {}};
  const std::size_t size = r.U16(8);
  r.Need(10 + size);
  formula.Formula = std::string(r.Data.substr(10, size));
  FSharedFormulas.push_back(std::move(formula));
}

bool TMSExcel::Interpret(const TSheetRecord& r, std::string_view stream, std::size_t& next) {
  switch (r.Type) {
    case 0x0001:
      // With LoadNULLs off the blank cell is dropped, yet the record still counts as interpreted.
      if (LoadNULLs) Cell(r.U16(0), r.U16(2), TCellValue(), r.U16(4));
      return true;
    // Types 0x0002 to 0x0005 have their value from byte 7 and are reported without an XF, so their
    // numbers do not become dates.
    case 0x0002: Cell(r.U16(0), r.U16(2), static_cast<std::int32_t>(r.U16(7))); return true;
    case 0x0003: Cell(r.U16(0), r.U16(2), r.F64(7)); return true;
    case 0x0004: Cell(r.U16(0), r.U16(2), ReadString(r, 8, r.U8(7), false)); return true;
    case 0x0005:
      if (r.U8(8) == 0) {
        Cell(r.U16(0), r.U16(2), r.U8(7) != 0);
      } else {
        Cell(r.U16(0), r.U16(2), ExcelErrorText(r.U8(7)));
      }
      return true;
    case 0x0006:
    case 0x0206:
    case 0x0406: {
      if (FVersion == evExcel2) {
        Cell(r.U16(0), r.U16(2), r.F64(7));
        return true;
      }
      const int row = r.U16(0), column = r.U16(2), xf = r.U16(4);
      r.Need(14);
      // Bytes 12 and 13 are the top of the 8-byte result. Both 0xFF mark a result that is not a
      // number, and byte 6 then tells its kind; any other pair means an ordinary double.
      if (r.U8(12) != 0xFF || r.U8(13) != 0xFF) {
        NumberCell(row, column, xf, r.F64(6));
        return true;
      }
      switch (r.U8(6)) {
        case 0: {  // a string, in the STRING record that follows
          std::size_t at = next;
          // Gives 0 when no whole header is left, which matches none of the types tested. Only
          // after a match may after() be called, as it reads the length unchecked.
          auto typeAt = [&](std::size_t p) {
            return p <= stream.size() && stream.size() - p >= 4 ? Get16(stream, p) : 0;
          };
          auto after = [&](std::size_t p) { return p + 4 + Get16(stream, p + 2); };
          const std::size_t shared = at;
          // A shared formula may stand between the formula and its string, so it is stepped over
          // to look for the string behind it.
          if (typeAt(at) == 0x00BC || typeAt(at) == 0x04BC) at = after(at);
          const std::uint16_t type = typeAt(at);
          if ((type == 0x0207 || type == 0x0007) && after(at) <= stream.size()) {
            // The shared formula between the two is read here, once.
            if (at != shared && after(shared) <= stream.size())
              ReadSharedFormula({static_cast<std::uint16_t>(typeAt(shared)), shared,
                                 stream.substr(shared + 4, Get16(stream, shared + 2))});
            TSheetRecord s{type, at, stream.substr(at + 4, Get16(stream, at + 2))};
            if (type == 0x0207) {
              Cell(row, column, ReadString(s, 2, s.U16(0), true));
            } else {
              Cell(row, column, ReadString(s, 1, s.U8(0), false));
            }
            // Moves past the string and a shared formula in between, so the main loop does not
            // read that formula again. Without a string next is unchanged, and the loop reads the
            // shared formula as a record of its own.
            next = after(at);
          }
          return true;
        }
        case 1: Cell(row, column, r.U8(8) == 1); return true;
        case 2: Cell(row, column, ExcelErrorText(r.U8(8))); return true;
        default: return true;
      }
    }
    case 0x0022: FDate1904 = r.U16(0) == 1; return true;
    case 0x0018:
    case 0x0218: ReadName(r); return true;
    case 0x0031:
    case 0x0231: ReadFont(r); return true;
    case 0x00BC:
    case 0x04BC: ReadSharedFormula(r); return true;
    case 0x0024:
      // The last column is included. An int counter is needed, since an 8-bit one could never pass
      // a last column of 255.
      for (int c = r.U8(0); c <= r.U8(1); ++c) ReportColumnWidth(FSheetIndex, c, r.U8(3));
      return true;
    case 0x007D:
      for (int c = r.U16(0), last = std::min<int>(r.U16(2), FMaxColumns - 1); c <= last; ++c)
        ReportColumnWidth(FSheetIndex, c, r.U16(4));
      return true;
    case 0x00BE:
      if (LoadNULLs) {
        // Six bytes are not items: row and first column in front, two bytes at the end. A record
        // of 12 bytes holds 3 cells, with their XFs at 4, 6 and 8.
        const std::size_t items = r.Data.size() >= 6 ? (r.Data.size() - 6) / 2 : 0;
        for (std::size_t i = 0; i < items; ++i)
          Cell(r.U16(0), r.U16(2) + static_cast<int>(i), TCellValue(), r.U16(4 + 2 * i));
      }
      return true;
    case 0x0200: {
      FDimensionsSeen = true;
      // BIFF8 has 32-bit rows here; the clamp keeps the conversion to int from turning negative.
      FDimRows = static_cast<int>(Biff8() ? std::min<std::uint32_t>(r.U32(4), INT32_MAX) : r.U16(2));
      FDimColumns = Biff8() ? r.U16(10) : r.U16(6);
      if (OnDimensions)
        OnDimensions(*this, FSheetIndex, Biff8() ? static_cast<int>(std::min<std::uint32_t>(r.U32(0), INT32_MAX)) : 0,
                     FDimRows, Biff8() ? r.U16(8) : 0, FDimColumns);
      return true;
    }
    case 0x0208:
      if (OnRowHeight) OnRowHeight(*this, FSheetIndex, r.U16(0), r.U16(6));
      return true;
    case 0x002F:
      // Set before the throw, so that PasswordProtected() can tell the reason afterwards.
      FPasswordProtected = true;
      throw EConvertDocument("Could not read the password protected file");
    case 0x0042:  // the code page of 8-bit text before BIFF8
      // 1200 stands for UTF-16, which is no code page for 8-bit text, so the present one is kept.
      if (!Biff8() && r.U16(0) != 1200) FCodePage = DataFormatFromCodePage(r.U16(0));
      return true;
    case 0x0043: FXFFormats.push_back(r.U8(2) & 0x3F); return true;
    // Each XF record must add exactly one entry, as cells refer to them by position; -1 holds the
    // place where no format number is taken.
    case 0x0243: FXFFormats.push_back(-1); return true;
    case 0x0443: FXFFormats.push_back(r.U8(1)); return true;
    case 0x00E0: FXFFormats.push_back(r.U16(2)); return true;
    case 0x041E: {
      const std::size_t number = r.U16(0);
      const WideString text =
          Biff8() ? ReadString(r, 4, r.U16(2), true) : ReadString(r, 3, r.U8(2), false);
      SetFormat(number, text);
      return true;
    }
    case 0x007E:
    case 0x027E: NumberCell(r.U16(0), r.U16(2), r.U16(4), DecodeRK(r.U32(6))); return true;
    case 0x00BD: {
      const int row = r.U16(0), first = r.U16(2);
      // Besides the 6 bytes of frame, each cell takes 2 bytes of XF and 4 of RK number. A record
      // of 18 bytes gives 2 cells, with XFs at 4 and 10 and numbers at 6 and 12.
      const std::size_t pairs = r.Data.size() >= 6 ? (r.Data.size() - 6) / 6 : 0;
      for (std::size_t i = 0; i < pairs; ++i)
        NumberCell(row, first + static_cast<int>(i), r.U16(4 + 6 * i), DecodeRK(r.U32(6 + 6 * i)));
      return true;
    }
    case 0x00FC: ReadSharedStrings(stream, r, next); return true;
    case 0x00FD: {
      // An index beyond the table gives a cell with empty text rather than an error.
      const std::uint32_t index = r.U32(6);
      Cell(r.U16(0), r.U16(2),
           index < FSharedStrings.size() ? FSharedStrings[index] : WideString());
      return true;
    }
    case 0x01C0: FVersion = evExcel9; return true;
    case 0x0203: NumberCell(r.U16(0), r.U16(2), r.U16(4), r.F64(6)); return true;
    case 0x0204:
    case 0x00D6:  // a rich-text label: its runs after the text are passed over
      Cell(r.U16(0), r.U16(2), ReadLabel(r, stream, next), r.U16(4));
      return true;
    case 0x0205:
      // Byte 7 tells an error from a boolean and byte 6 is the value, each one byte earlier than
      // in type 0x0005.
      if (r.U8(7) == 0) {
        Cell(r.U16(0), r.U16(2), r.U8(6) != 0);
      } else {
        Cell(r.U16(0), r.U16(2), ExcelErrorText(r.U8(6)));
      }
      return true;
    case 0x0085: {
      // The position of the sheet's BOF, which StartSheet compares with the BOF it meets; the
      // entries have to come before the sheets.
      const std::uint32_t offset = r.U32(0);
      FBoundSheets.push_back(
          {Biff8() ? ReadString(r, 7, r.U8(6), true) : ReadString(r, 7, r.U8(6), false), offset});
      return true;
    }
    default: return false;
  }
}

}  // namespace scandroft

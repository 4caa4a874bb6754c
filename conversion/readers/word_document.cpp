#include "conversion/readers/word_document.h"

#include <algorithm>
#include <initializer_list>

#include "conversion/cfb/compound_file.h"
#include "conversion/convert_errors.h"
#include "conversion/readers/vba_project.h"
#include "foundations/unicode/char_decoding.h"

namespace scandroft {

namespace {

constexpr std::uint32_t kCompressedBit = 0x40000000;

std::uint16_t U16(std::string_view s, std::size_t at) {
  return static_cast<std::uint16_t>(static_cast<std::uint8_t>(s[at]) |
                                    static_cast<std::uint8_t>(s[at + 1]) << 8);
}
std::uint32_t U32(std::string_view s, std::size_t at) {
  return U16(s, at) | static_cast<std::uint32_t>(U16(s, at + 2)) << 16;
}

[[noreturn]] void Damaged(const char* why) {
  throw EConvertDocument("The Word document is damaged: %s.", {why});
}

bool In(int value, std::initializer_list<int> values) {
  return std::find(values.begin(), values.end(), value) != values.end();
}

// Where the header fields lie.
constexpr std::size_t kFibLanguage = 6, kFibFlags = 10, kFibFlags2 = 11, kFibTextStart = 24,
                      kFibTextEnd = 28;
constexpr std::size_t kFib97Clx = 418, kFib97ClxSize = 422, kFib6Clx = 0x160, kFib6ClxSize = 0x164;
constexpr std::size_t kFib97PapxBins = 258, kFib97PapxBinsSize = 262;
constexpr std::size_t kFib97ChpxBins = 250, kFib97ChpxBinsSize = 254;
constexpr std::size_t kFkpSize = 512;
// The paragraph properties "ends a table row" and, in nested tables, "ends
// a cell" and "ends a row".
constexpr std::uint16_t kSprmPFTtp = 0x2417, kSprmPFInnerTableCell = 0x244B, kSprmPFInnerTtp = 0x244C;
enum : unsigned { kRowEnd = 1, kInnerCellEnd = 2, kInnerRowEnd = 4 };

// The operand size of a property modifier, by its size code; -1 when the
// operand says its own size.
int OperandSize(std::uint16_t sprm) {
  switch (sprm >> 13) {
    case 0:
    case 1: return 1;
    case 2:
    case 4:
    case 5: return 2;
    case 3: return 4;
    case 7: return 3;
    default: return -1;
  }
}

// Calls visit(sprm, operand) for each property modifier of a list, until
// one does not fit.
template <typename TVisit>
void ForEachSprm(std::string_view grpprl, TVisit visit) {
  std::size_t pos = 0;
  while (grpprl.size() - pos >= 2) {
    const std::uint16_t sprm = U16(grpprl, pos);
    pos += 2;
    int size = OperandSize(sprm);
    if (size < 0) {
      if (pos >= grpprl.size()) return;
      // A table definition counts its size in 16 bits; the rest in a byte.
      if (sprm == 0xD608 || sprm == 0xD606) {
        if (grpprl.size() - pos < 2) return;
        size = U16(grpprl, pos) + 1;
      } else {
        size = static_cast<std::uint8_t>(grpprl[pos]) + 1;
      }
    }
    if (static_cast<std::size_t>(size) > grpprl.size() - pos) return;
    visit(sprm, grpprl.substr(pos, static_cast<std::size_t>(size)));
    pos += static_cast<std::size_t>(size);
  }
}

// The table marks of a paragraph's property modifiers (kRowEnd, ...).
unsigned TableMarks(std::string_view grpprl) {
  unsigned marks = 0;
  ForEachSprm(grpprl, [&](std::uint16_t sprm, std::string_view operand) {
    if (operand[0] == 0) return;
    if (sprm == kSprmPFTtp) marks |= kRowEnd;
    if (sprm == kSprmPFInnerTtp) marks |= kRowEnd | kInnerRowEnd;
    if (sprm == kSprmPFInnerTableCell) marks |= kInnerCellEnd;
  });
  return marks;
}

bool InRanges(const std::vector<std::pair<std::uint32_t, std::uint32_t>>& ranges, std::uint32_t fc) {
  auto after = std::upper_bound(ranges.begin(), ranges.end(), std::make_pair(fc, std::uint32_t{0xFFFFFFFF}));
  return after != ranges.begin() && fc < std::prev(after)->second;
}

// Calls visit(fkp) for each formatted-disk page that the bin table named
// by the header fields at atField and sizeField lists; false when the
// table or a page lies outside its stream.
template <typename TVisit>
bool ForEachFkp(std::string_view main, std::string_view table, std::size_t atField,
                std::size_t sizeField, TVisit visit) {
  if (main.size() < sizeField + 4) return false;
  const std::uint32_t at = U32(main, atField), size = U32(main, sizeField);
  if (size < 4 || at > table.size() || size > table.size() - at || (size - 4) % 8 != 0) return false;
  const std::string_view bins = table.substr(at, size);
  const std::size_t count = (size - 4) / 8;
  for (std::size_t i = 0; i < count; ++i) {
    const std::uint64_t page = (U32(bins, 4 * (count + 1) + 4 * i) & 0x3FFFFF) * kFkpSize;
    if (page > main.size() || main.size() - page < kFkpSize) return false;
    if (!visit(main.substr(static_cast<std::size_t>(page), kFkpSize))) return false;
  }
  return true;
}

// The character properties a run's modifiers set directly. Toggles hold 0
// (off), 1 (on), 0x80 (as the style: taken as off) or 0x81 (the style's
// opposite: taken as on).
TCharFormat CharFormat(std::string_view grpprl) {
  TCharFormat format;
  ForEachSprm(grpprl, [&](std::uint16_t sprm, std::string_view operand) {
    const auto byte = static_cast<std::uint8_t>(operand[0]);
    const bool on = byte == 1 || byte == 0x81;
    switch (sprm) {
      case 0x0835: format.Bold = on; break;
      case 0x0836: format.Italic = on; break;
      case 0x0837: format.Strike = on; break;
      case 0x2A3E: format.Underline = byte != 0; break;
      case 0x2A48: format.Position = byte <= 2 ? byte : 0; break;
      case 0x4A43: format.HalfPoints = U16(operand, 0); break;
      default: break;
    }
  });
  return format;
}

}  // namespace

const char* WordSubTextName(TWordSubText which) {
  static const char* const kNames[kWordSubTextCount] = {
      "Footnotes", "Headers", "Annotations", "Endnotes", "Text boxes", "Header text boxes"};
  return kNames[which];
}

TWordVersionKind WordVersionKind(std::uint16_t identifier, std::uint16_t version) {
  if (identifier == 14334) return wvMac5;
  if (version <= 100) return wvWord2;
  if (version == 101) return wvWord6;
  if (version == 103) return wvWord97Beta;
  if (version == 104) return wvWord95;
  return wvWord97;
}

TVXDataFormat WordLanguageFormat(std::uint16_t languageId) {
  const int primary = languageId & 0xFF;
  const int id = languageId;
  if (In(primary, {5, 14, 21, 24, 27, 36})) return dfWin1250;
  if (In(primary, {2, 25, 28, 34, 35, 47}) || In(id, {3098, 2092, 2115})) return dfWin1251;
  if (In(primary, {3, 6, 7, 9, 10, 11, 12, 15, 16, 19, 20, 22, 23, 29, 33, 45, 54, 56, 62, 65}) ||
      In(id, {1050, 2074}))
    return dfWin1252;
  if (primary == 8) return dfWin1253;
  if (primary == 31) return dfWin1254;
  if (In(primary, {37, 38, 39})) return dfWin1257;
  if (primary == 13) return dfWin1255;
  if (primary == 1) return dfWin1256;
  // Double-byte text of the East Asian languages.
  if (primary == 4 && In(id, {1028, 3076})) return dfWin950;
  if (primary == 4 && id == 2052) return dfWin936;
  if (primary == 17) return dfWin932;
  if (primary == 18 && id == 1042) return dfWin949;
  return SystemDataFormat;
}

void TMSWordDocument::Clear() {
  TMSWBaseDocument::Clear();
  FKind = wvWord97;
  FEncrypted = false;
  F8BitFormat = dfWin1252;
  FFields.clear();
  FCharRuns.clear();
  FOutput = TDocumentOutput(TextFormating);
  FSummaryInformation.Clear();
  FRowEnds.clear();
  FInnerCellEnds.clear();
  FInnerRowEnds.clear();
  FRowEndsKnown = false;
  for (TWideStrings& lines : FSubTexts) lines.Clear();
}

void TMSWordDocument::LoadFromBuffer(std::string bytes) {
  Clear();
  if (!TCompoundFile::HasSignature(bytes))
    throw EConvertDocument("File %s is not valid MS Word document", {FFileName});
  TCompoundFile file(std::move(bytes));
  if (OnBeforeExecute) OnBeforeExecute(*this);
  FSummaryInformation.ReadFrom(file);
  Parse(file);
  if (OnAfterExecute) OnAfterExecute(*this);
}

WideString TMSWordDocument::HeaderText() const {
  TOutputProperties properties;
  properties.Title = FSummaryInformation.Title;
  properties.Operator =
      FSummaryInformation.LastAuthor.empty() ? FSummaryInformation.Author : FSummaryInformation.LastAuthor;
  properties.Created = FSummaryInformation.Created;
  return FOutput.Header(properties);
}

void TMSWordDocument::Parse(const TCompoundFile& file) {
  std::unique_ptr<TCompoundStream> mainStream = file.OpenStream(u"WordDocument");
  if (!mainStream) throw EConvertDocument("The compound file holds no Word document.");
  const std::string main = mainStream->ReadAll();
  if (main.size() < 32) Damaged("its header is too short");
  FKind = WordVersionKind(U16(main, 0), U16(main, 2));
  const auto flags = static_cast<std::uint8_t>(main[kFibFlags]);
  const auto flags2 = static_cast<std::uint8_t>(main[kFibFlags2]);
  FEncrypted = flags2 & 0x01;
  if (FEncrypted) return;
  const bool complex = flags & 0x04;
  const std::uint32_t textStart = U32(main, kFibTextStart), textEnd = U32(main, kFibTextEnd);
  const bool word97 = FKind == wvWord97 || FKind == wvWord97Beta;
  // Compressed text of Word 97 and later is Windows-1252; older documents
  // hold their language's code page.
  F8BitFormat = word97 ? dfWin1252 : WordLanguageFormat(U16(main, kFibLanguage));

  std::vector<TPiece> pieces;
  if (word97) {
    if (main.size() < kFib97ClxSize + 4) Damaged("its header is too short");
    const std::uint32_t clx = U32(main, kFib97Clx), clxSize = U32(main, kFib97ClxSize);
    if (clxSize > 0) {
      // The which-table flag names the stream that holds the piece table.
      const char16_t* name = (flags2 & 0x02) ? u"1Table" : u"0Table";
      std::unique_ptr<TCompoundStream> table = file.OpenStream(name);
      if (!table)
        throw EConvertDocument("The Word document is damaged: its stream %s is missing.",
                               {WideToUtf8(name)});
      const std::string tableBytes = table->ReadAll();
      pieces = ReadPieceTable(tableBytes, clx, clxSize);
      ReadRowEnds(main, tableBytes);
      if (TextFormating != tfText) ReadCharRuns(main, tableBytes);
    }
  } else if (FKind != wvWord2 && complex && main.size() >= kFib6ClxSize + 4) {
    const std::uint32_t clx = U32(main, kFib6Clx), clxSize = U32(main, kFib6ClxSize);
    if (clxSize > 0) pieces = ReadPieceTable(main, clx, clxSize);
  }
  if (pieces.empty()) {
    // One run from the first to the last text position: 16 bits a
    // character in Word 97 and later, 8 bits before.
    if (textStart > textEnd || textEnd > main.size())
      throw EConvertDocument("Piece Bounds out of range");
    const std::uint32_t bytes = textEnd - textStart;
    pieces.push_back({word97 ? bytes / 2 : bytes, textStart, !word97});
  }
  FLines.Add(PassText(tkHeader, HeaderText()));
  if (ListMacros) FLines.Add(PassText(tkMacros, MacroListing(file)));
  AddPieces(main, pieces);
  // Fields the document leaves open give what they hold so far.
  WideString rest;
  while (!FFields.empty()) EndField(rest);
  FOutput.CloseFormat(rest);
  FLines.Add(PassText(tkFooter, rest + FOutput.Footer()));
  if (FKind != wvWord2 && FKind != wvMac5) CollectSubTexts(main, pieces);
}

void TMSWordDocument::CollectSubTexts(std::string_view main, const std::vector<TPiece>& pieces) {
  // The character counts of the main text, footnotes, headers, macros,
  // annotations, endnotes, text boxes and header text boxes.
  const bool word97 = FKind == wvWord97 || FKind == wvWord97Beta;
  const std::size_t counts = word97 ? 0x4C : 0x34;
  if (main.size() < counts + 8 * 4) return;
  static constexpr int kStories[] = {-1, wsFootnotes, wsHeaders, -1, wsAnnotations, wsEndnotes,
                                     wsTextBoxes, wsHeaderTextBoxes};
  // Plain text, with fields of their own.
  const TDocumentOutput output = FOutput;
  std::vector<TField> fields = std::move(FFields);
  FOutput = TDocumentOutput(tfText);
  FFields.clear();
  std::uint64_t from = 0;
  for (std::size_t story = 0; story < std::size(kStories); ++story) {
    const std::uint64_t to = from + U32(main, counts + 4 * story);
    if (kStories[story] >= 0 && to > from) {
      WideString text;
      std::uint64_t cp = 0;  // where the piece begins
      for (const TPiece& piece : pieces) {
        const std::uint64_t end = cp + piece.Chars;
        if (end > from && cp < to) {
          const std::uint64_t skip = std::max(from, cp) - cp;
          const std::uint32_t unit = piece.Compressed ? 1 : 2;
          TPiece part{static_cast<std::uint32_t>(std::min(to, end) - cp - skip),
                      static_cast<std::uint32_t>(piece.Offset + skip * unit), piece.Compressed};
          text += Translate(PieceText(main, part), part);
        }
        cp = end;
      }
      while (!FFields.empty()) EndField(text);
      TWideStrings& lines = FSubTexts[kStories[story]];
      for (std::size_t at = 0; at < text.size();) {
        std::size_t end = text.find(u"\r\n", at);
        if (end == WideString::npos) end = text.size();
        if (end > at) lines.Add(text.substr(at, end - at));
        at = end + 2;
      }
    }
    from = to;
  }
  FOutput = output;
  FFields = std::move(fields);
}

WideString TMSWordDocument::MacroListing(const TCompoundFile& file) {
  WideString listing;
  auto addLine = [&](WideStringView line) {
    FOutput.Put(line, listing);
    FOutput.Break(TDocumentOutput::brLine, listing);
  };
  std::vector<TVBAModule> modules;
  try {
    modules = ReadVBAModules(file, u"Macros");
  } catch (const EConvertDocument& e) {
    // Damaged macros cost the listing, not the document's text.
    addLine(u"  " + Utf8ToWide(e.Message()));
    return listing;
  }
  for (const TVBAModule& module : modules) {
    addLine(u"  Macro(s) from " + module.Name);
    WideStringView source = module.Source;
    while (!source.empty()) {
      std::size_t end = source.find_first_of(u"\r\n");
      if (end == WideStringView::npos) end = source.size();
      addLine(source.substr(0, end));
      if (end < source.size() && source[end] == u'\r' && end + 1 < source.size() && source[end + 1] == u'\n') ++end;
      source.remove_prefix(std::min(end + 1, source.size()));
    }
  }
  return listing;
}

void TMSWordDocument::ReadRowEnds(std::string_view main, std::string_view table) {
  // Tables are optional to a reader of text: anything unreadable here
  // leaves the rows to the older rule (two cell marks end a row).
  std::vector<std::pair<std::uint32_t, std::uint32_t>> ends, innerCells, innerRows;
  const bool read = ForEachFkp(main, table, kFib97PapxBins, kFib97PapxBinsSize, [&](std::string_view fkp) {
    const std::size_t runs = static_cast<std::uint8_t>(fkp[kFkpSize - 1]);
    if (4 * (runs + 1) + 13 * runs > kFkpSize - 1) return false;
    for (std::size_t r = 0; r < runs; ++r) {
      const std::size_t papx = 2 * std::size_t{static_cast<std::uint8_t>(fkp[4 * (runs + 1) + 13 * r])};
      if (papx == 0 || papx >= kFkpSize - 1) continue;  // default properties
      std::size_t length = 2 * std::size_t{static_cast<std::uint8_t>(fkp[papx])};
      std::size_t from = papx + 1;
      if (length == 0) {
        length = 2 * std::size_t{static_cast<std::uint8_t>(fkp[papx + 1])};
        from = papx + 2;
      } else {
        --length;
      }
      if (length < 2 || from + length > kFkpSize - 1) continue;
      const unsigned marks = TableMarks(fkp.substr(from + 2, length - 2));  // after the style number
      const std::pair range(U32(fkp, 4 * r), U32(fkp, 4 * r + 4));
      if (marks & kRowEnd) ends.push_back(range);
      if (marks & kInnerRowEnd) innerRows.push_back(range);
      else if (marks & kInnerCellEnd) innerCells.push_back(range);
    }
    return true;
  });
  if (!read) return;
  for (auto* list : {&ends, &innerCells, &innerRows}) std::sort(list->begin(), list->end());
  FRowEnds = std::move(ends);
  FInnerCellEnds = std::move(innerCells);
  FInnerRowEnds = std::move(innerRows);
  FRowEndsKnown = true;
}

void TMSWordDocument::ReadCharRuns(std::string_view main, std::string_view table) {
  // Formatting is optional to the text: anything unreadable leaves it out.
  std::vector<TCharRun> runs;
  const bool read = ForEachFkp(main, table, kFib97ChpxBins, kFib97ChpxBinsSize, [&](std::string_view fkp) {
    const std::size_t crun = static_cast<std::uint8_t>(fkp[kFkpSize - 1]);
    if (4 * (crun + 1) + crun > kFkpSize - 1) return false;
    for (std::size_t r = 0; r < crun; ++r) {
      const std::size_t chpx = 2 * std::size_t{static_cast<std::uint8_t>(fkp[4 * (crun + 1) + r])};
      if (chpx == 0 || chpx >= kFkpSize - 1) continue;  // no direct formatting
      const std::size_t length = static_cast<std::uint8_t>(fkp[chpx]);
      if (chpx + 1 + length > kFkpSize - 1) continue;
      const TCharFormat format = CharFormat(fkp.substr(chpx + 1, length));
      if (format != TCharFormat{}) runs.push_back({U32(fkp, 4 * r), U32(fkp, 4 * r + 4), format});
    }
    return true;
  });
  if (!read) return;
  std::sort(runs.begin(), runs.end(),
            [](const TCharRun& a, const TCharRun& b) { return a.From < b.From; });
  FCharRuns = std::move(runs);
}

bool TMSWordDocument::EndsRow(std::uint32_t fc) const { return InRanges(FRowEnds, fc); }

std::vector<TMSWordDocument::TPiece> TMSWordDocument::ReadPieceTable(std::string_view stream,
                                                                     std::uint32_t at,
                                                                     std::uint32_t size) const {
  if (at > stream.size() || size > stream.size() - at)
    Damaged("its piece table lies outside its stream");
  const std::string_view clx = stream.substr(at, size);
  std::size_t pos = 0;
  while (pos < clx.size() && clx[pos] == 1) {  // property modifiers: passed over
    if (clx.size() - pos < 3) Damaged("its piece table is cut short");
    pos += 3 + U16(clx, pos + 1);
  }
  if (pos >= clx.size() || clx[pos] != 2 || clx.size() - pos < 5)
    Damaged("its piece table has no pieces");
  const std::uint32_t length = U32(clx, pos + 1);
  pos += 5;
  if (length < 4 || length > clx.size() - pos) Damaged("its piece table is cut short");
  const std::size_t count = (length - 4) / 12;
  const std::string_view cps = clx.substr(pos, (count + 1) * 4);
  const std::string_view pcds = clx.substr(pos + (count + 1) * 4, count * 8);
  const bool word97 = FKind == wvWord97 || FKind == wvWord97Beta;
  std::vector<TPiece> pieces;
  pieces.reserve(count);
  for (std::size_t i = 0; i < count; ++i) {
    const std::uint32_t from = U32(cps, 4 * i), to = U32(cps, 4 * i + 4);
    if (to < from) Damaged("its piece table runs backwards");
    std::uint32_t fc = U32(pcds, 8 * i + 2);
    TPiece piece{to - from, fc, !word97};
    if (word97 && (fc & kCompressedBit)) {
      piece.Compressed = true;
      piece.Offset = (fc & ~kCompressedBit) / 2;
    }
    pieces.push_back(piece);
  }
  return pieces;
}

void TMSWordDocument::AddPieces(std::string_view main, const std::vector<TPiece>& pieces) {
  // Pieces do not overlap, so the text cannot hold more characters than the
  // stream holds bytes.
  std::uint64_t total = 0;
  for (const TPiece& piece : pieces) {
    const std::uint64_t bytes = std::uint64_t{piece.Chars} * (piece.Compressed ? 1 : 2);
    if (piece.Offset > main.size() || bytes > main.size() - piece.Offset)
      throw EConvertDocument("Piece Bounds out of range");
    total += piece.Chars;
    if (total > main.size()) Damaged("its pieces overlap");
    const WideString text = PieceText(main, piece);
    if (ConvertSysCharacters) {
      FLines.Add(Translate(text, piece));
    } else {
      WideString line;
      FOutput.Put(text, line);
      FLines.Add(std::move(line));
    }
  }
}

WideString TMSWordDocument::PieceText(std::string_view main, const TPiece& piece) const {
  const std::size_t bytes = std::size_t{piece.Chars} * (piece.Compressed ? 1 : 2);
  const std::string_view raw = main.substr(std::min<std::size_t>(piece.Offset, main.size()), bytes);
  if (piece.Compressed) return DecodeText(raw, F8BitFormat);
  WideString text(raw.size() / 2, u'\0');
  for (std::size_t i = 0; i < text.size(); ++i) text[i] = U16(raw, 2 * i);
  return text;
}

WideString& TMSWordDocument::Target(WideString& line) {
  if (FFields.empty()) return line;
  TField& field = FFields.back();
  return field.ShowingResult ? field.Result : field.Code;
}

void TMSWordDocument::EndField(WideString& line) {
  TField field = std::move(FFields.back());
  FFields.pop_back();
  // A field inside another's code is part of that code; otherwise its
  // result is written where the field stands.
  if (!FFields.empty() && !FFields.back().ShowingResult) {
    FFields.back().Code += field.Result;
    return;
  }
  Target(line) += PassText(FieldKind(field.Code), std::move(field.Result));
}

const TCharFormat& TMSWordDocument::FormatAt(std::uint32_t fc) const {
  static const TCharFormat kPlain;
  auto after = std::upper_bound(FCharRuns.begin(), FCharRuns.end(), fc,
                                [](std::uint32_t at, const TCharRun& run) { return at < run.From; });
  if (after == FCharRuns.begin()) return kPlain;
  const TCharRun& run = *std::prev(after);
  return fc < run.To ? run.Format : kPlain;
}

WideString TMSWordDocument::Translate(WideStringView text, const TPiece& piece) {
  WideString line;
  line.reserve(text.size());
  const std::uint32_t unit = piece.Compressed ? 1 : 2;
  const bool formatted = FOutput.Kind() != tfText;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char16_t c = text[i];
    const std::uint32_t fc = piece.Offset + static_cast<std::uint32_t>(i) * unit;
    // Fields: the code between begin and separator is kept apart (it names
    // the field), the result between separator and end is written; fields
    // nest.
    if (c == 0x13) {
      FFields.emplace_back();
      continue;
    }
    if (c == 0x14) {
      if (!FFields.empty()) FFields.back().ShowingResult = true;
      continue;
    }
    if (c == 0x15) {
      if (!FFields.empty()) EndField(line);
      continue;
    }
    WideString& out = Target(line);
    if (!FFields.empty() && !FFields.back().ShowingResult) {
      out += c;  // a field's code, as it is
      continue;
    }
    if (formatted && c >= 0x20) FOutput.SetFormat(FormatAt(fc), out);
    // Formatting never spans a break: HTML tags then nest in paragraphs.
    auto breakHere = [&](TDocumentOutput::TBreak kind) {
      FOutput.CloseFormat(out);
      FOutput.Break(kind, out);
    };
    switch (c) {
      case 0:
      case 1:
      case 2:
      case 3:
      case 5:
      case 6:
      case 8:
      case 31: break;  // anchors of pictures, notes and objects; optional hyphens
      case 7:
        // A cell mark separates cells; the row's own mark ends the line. A
        // cell mark right before its row's mark adds nothing.
        if (FRowEndsKnown) {
          if (EndsRow(fc)) {
            breakHere(TDocumentOutput::brParagraph);
          } else if (!(i + 1 < text.size() && text[i + 1] == 7 && EndsRow(fc + unit))) {
            breakHere(TDocumentOutput::brCell);
          }
        } else if (i + 1 < text.size() && text[i + 1] == 7) {
          breakHere(TDocumentOutput::brParagraph);
          ++i;
        } else {
          breakHere(TDocumentOutput::brCell);
        }
        break;
      case 11:  // line break
      case 14:  // column break
        breakHere(TDocumentOutput::brLine);
        break;
      case 12:  // page or section break
        breakHere(TDocumentOutput::brPage);
        break;
      case 13:
        // A paragraph's end; in a table inside a cell, also its cells' and
        // rows' ends, which keep the outer row on one line: a cell mark
        // right before its row's mark, and a row's mark right before the
        // outer cell's mark, add nothing.
        if (InRanges(FInnerRowEnds, fc)) {
          if (!(i + 1 < text.size() && text[i + 1] == 7)) breakHere(TDocumentOutput::brCell);
        } else if (InRanges(FInnerCellEnds, fc)) {
          if (!(i + 1 < text.size() && text[i + 1] == 13 && InRanges(FInnerRowEnds, fc + unit)))
            breakHere(TDocumentOutput::brCell);
        } else {
          breakHere(TDocumentOutput::brParagraph);
        }
        break;
      case 30:  // non-breaking hyphen
        FOutput.Put(u'-', out);
        break;
      default: FOutput.Put(c, out);
    }
  }
  return line;
}

}  // namespace scandroft

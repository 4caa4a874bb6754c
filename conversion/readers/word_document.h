// The text of Word documents in compound files: Word 97 and later, and the
// older Word 6/95 layout. Each text piece becomes one line; special
// characters become their plain-text forms and fields show their results.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "conversion/cfb/summary_information.h"
#include "conversion/readers/document_base.h"
#include "foundations/unicode/data_format.h"

namespace scandroft {

class TCompoundFile;

// Version kinds from the header's identifier and version number.
enum TWordVersionKind : std::uint8_t {
  wvWord97Beta = 0,  // version 103: read as Word 97
  wvWord2 = 2,       // 100 and less: one run of 8-bit text
  wvMac5 = 5,        // identifier 14334
  wvWord6 = 6,       // 101
  wvWord95 = 7,      // 104
  wvWord97 = 8,      // every other version above 100
};

TWordVersionKind WordVersionKind(std::uint16_t identifier, std::uint16_t version);

// The stories of a Word document besides its main text.
enum TWordSubText : std::uint8_t {
  wsFootnotes,
  wsHeaders,  // headers and footers
  wsAnnotations,
  wsEndnotes,
  wsTextBoxes,
  wsHeaderTextBoxes,
};
inline constexpr int kWordSubTextCount = 6;

// "Footnotes", "Headers", "Annotations", "Endnotes", "Text boxes",
// "Header text boxes".
const char* WordSubTextName(TWordSubText which);

// The 8-bit text format of a Word 6/95 document's language id (its table of
// languages); SystemDataFormat for a language without one.
TVXDataFormat WordLanguageFormat(std::uint16_t languageId);

class TMSWordDocument : public TMSWBaseDocument {
 public:
  // Translate special characters and fields (on by default); off leaves
  // each piece's characters as they are.
  bool ConvertSysCharacters = true;
  // List the source of the document's macro modules after the header (off
  // by default): per module a line "  Macro(s) from NAME", then its lines.
  bool ListMacros = false;

  void Clear() override;
  // Raises EConvertDocument "File %s is not valid MS Word document" for
  // bytes that are no compound file.
  void LoadFromBuffer(std::string bytes) override;
  bool IsPasswordProtected() const override { return FEncrypted; }
  TWordVersionKind VersionKind() const { return FKind; }
  // The plain text of a story besides the main text, a line per paragraph
  // (empty lines left out); the converter's text holds them after the main
  // text, as the document stores them. Empty for Word 2 documents.
  const TWideStrings& SubText(TWordSubText which) const { return FSubTexts[which]; }
  // The document's properties (title, author, …).
  const TQDWordSummaryInformation& SummaryInformation() const { return FSummaryInformation; }

 private:
  struct TPiece {
    std::uint32_t Chars = 0;
    std::uint32_t Offset = 0;  // in the main stream
    bool Compressed = false;   // 8 bits a character
  };

  struct TField {
    bool ShowingResult = false;  // past its separator
    WideString Code;             // what lies between its begin and separator
    WideString Result;           // its result, in the output's kind
  };
  struct TCharRun {
    std::uint32_t From = 0, To = 0;  // file positions
    TCharFormat Format;
  };

  void Parse(const TCompoundFile& file);
  std::vector<TPiece> ReadPieceTable(std::string_view stream, std::uint32_t at,
                                     std::uint32_t size) const;
  void AddPieces(std::string_view main, const std::vector<TPiece>& pieces);
  // The characters of a piece that lies inside the main stream.
  WideString PieceText(std::string_view main, const TPiece& piece) const;
  // The stories after the main text, by the character counts of the
  // header, each as plain text.
  void CollectSubTexts(std::string_view main, const std::vector<TPiece>& pieces);
  // Reads where table rows end from the paragraph properties; leaves
  // FRowEnds unknown when the document has none that can be read.
  void ReadRowEnds(std::string_view main, std::string_view table);
  // Whether the cell mark at file position fc ends a table row.
  bool EndsRow(std::uint32_t fc) const;
  // The direct character formatting of the document, for RTF and HTML;
  // none when it cannot be read.
  void ReadCharRuns(std::string_view main, std::string_view table);
  const TCharFormat& FormatAt(std::uint32_t fc) const;
  // Where translated text goes: the innermost field's code or result, or
  // the piece's line.
  WideString& Target(WideString& line);
  void EndField(WideString& line);
  WideString HeaderText() const;
  WideString MacroListing(const TCompoundFile& file);
  // Special characters and fields of one piece's text; the piece tells
  // each character's file position, which says where table rows end.
  WideString Translate(WideStringView text, const TPiece& piece);

  TWordVersionKind FKind = wvWord97;
  TQDWordSummaryInformation FSummaryInformation;
  TWideStrings FSubTexts[kWordSubTextCount];
  // File ranges of the paragraphs that end table rows, in file order;
  // FRowEndsKnown is false when the document gives none to read.
  std::vector<std::pair<std::uint32_t, std::uint32_t>> FRowEnds;
  bool FRowEndsKnown = false;
  // Those of the paragraphs that end a cell or a row of a table inside a
  // cell.
  std::vector<std::pair<std::uint32_t, std::uint32_t>> FInnerCellEnds, FInnerRowEnds;
  bool FEncrypted = false;
  TVXDataFormat F8BitFormat = dfWin1252;
  std::vector<TField> FFields;  // open fields, innermost last
  std::vector<TCharRun> FCharRuns;  // by file position
  TDocumentOutput FOutput{tfText};
};

}  // namespace scandroft

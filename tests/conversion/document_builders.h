// Documents built byte by byte from their formats' layouts: compound files,
// Word 97 and Word 6/95 documents, WordPerfect 6 and Write files. Tests
// build what they need; make_document_fixtures writes a set of them.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <map>
#include <string>
#include <vector>

#include "foundations/unicode/data_format.h"
#include "platform/strings.h"

namespace scandroft::test {

// A Word text with paragraphs, a tab, a 2x2 table, a page break and a
// hyperlink field, and the plain text it reads as.
extern const WideString kSampleWordBody;
extern const char* const kSampleWordText;

// Appends little-endian integers.
void PutU16(std::string& out, std::uint32_t value);
void PutU32(std::string& out, std::uint32_t value);
// Little-endian 16-bit values, and the bytes of a double.
std::string U16s(std::initializer_list<std::uint32_t> values);
std::string DoubleBytes(double value);
// Overwrites little-endian integers in place.
void SetU16(std::string& out, std::size_t at, std::uint32_t value);
void SetU32(std::string& out, std::size_t at, std::uint32_t value);

struct TBuiltCompound {
  std::string Image;
  std::uint32_t SectorSize = 0;
  std::map<WideString, std::uint32_t> Start;  // first (mini) sector of each stream
  std::uint32_t FirstFatSector = 0;           // the table itself lies after the data
  std::uint32_t FatSectors = 0;
  std::uint32_t DifatSectors = 0;
  std::uint32_t DirSector = 0;

  // Image offset of a sector, and of a sector's entry in the allocation table.
  std::size_t SectorOffset(std::uint32_t sector) const;
  std::size_t FatEntryOffset(std::uint32_t sector) const;
};

// A compound file with the streams in the root storage, or in storages
// where a name is a path ("Macros/VBA/dir"); small ones (below 4096 bytes)
// in the mini stream. Version 3 or 4.
TBuiltCompound BuildCompoundFile(const std::vector<std::pair<WideString, std::string>>& streams,
                                 int majorVersion = 3);

struct TWordPiece {
  WideString Text;
  bool Compressed = false;  // 8-bit Windows-1252 text
};

struct TWordOptions {
  std::uint16_t Version = 193;  // Word 97 and later
  std::uint16_t Language = 0x0409;
  bool Encrypted = false;
  bool TableOne = true;     // the which-table flag: 1Table, else 0Table
  bool StaleOther = false;  // the other table stream too, naming other text
  int MajorVersion = 3;     // of the compound file
  // The character counts of the stories: main text, footnotes, headers,
  // macros, annotations, endnotes, text boxes, header text boxes.
  std::vector<std::uint32_t> StoryLengths;
  // Further streams of the root storage (document properties, …).
  std::vector<std::pair<WideString, std::string>> ExtraStreams;
};

// A Word 97 document whose text is the pieces in order, each stored apart.
std::string BuildWord97(const std::vector<TWordPiece>& pieces, const TWordOptions& options = {});

// A Word 6 (version 101) or 95 (104) document of 8-bit text in the given
// format; complex: the pieces, each stored apart with the piece table in
// the main stream; else the text as one run.
std::string BuildWord6(const std::vector<WideString>& pieces, TVXDataFormat format,
                       std::uint16_t language, bool complex, std::uint16_t version = 101);

struct TWordPerfectOptions {
  std::uint8_t MajorVersion = 2;  // 0: WordPerfect 5
  std::uint16_t EncryptionKey = 0;
  std::int64_t ClaimedSize = -1;  // the prefix's file size; -1: the real one
};

// A WordPerfect 6 (or 5) document whose document area holds body.
std::string BuildWordPerfect(const std::string& body, const TWordPerfectOptions& options = {});

// One Write paragraph: its bytes (line end included) and what it is.
struct TWriteParagraph {
  std::string Text;
  std::uint8_t Flags = 0;  // paragraph property byte 16: 6 running head, 16 picture
};

// A character run of a Write document: how many characters it covers, and
// its property (the length byte and the bytes it counts).
struct TWriteCharRun {
  std::size_t Length = 0;
  std::string Property;  // empty: default properties
};

// A font of a Write document's font table: family byte and face name.
struct TWriteFont {
  std::uint8_t Family = 0;
  std::string Name;
};

// A Write document with one paragraph run per paragraph, over as many
// property pages as they need; one character run over the whole text
// unless runs are given (at most 20), and a font table when fonts are.
std::string BuildWrite(const std::vector<TWriteParagraph>& paragraphs,
                       const std::vector<TWriteCharRun>& runs = {},
                       const std::vector<TWriteFont>& fonts = {});

// One BIFF record: type, length, data.
std::string BiffRecord(std::uint16_t type, const std::string& data);

struct TBiffSheet {
  std::string Name;             // 8-bit
  std::string Records;          // the sheet's records between its BOF and EOF
  std::uint16_t Kind = 0x0010;  // worksheet; 0x0020 chart
};

// A BIFF8 (or, with version 0x0500, BIFF5/7) workbook stream: the globals
// (BOF, globals, one BOUNDSHEET per sheet pointing at its BOF, EOF), then
// each sheet.
std::string BuildBiffWorkbook(const std::string& globals, const std::vector<TBiffSheet>& sheets,
                              std::uint16_t version = 0x0600);

// A compressed VBA container holding the bytes as they are: one stored
// chunk per 4096 bytes.
std::string StoredVBA(const std::string& data);

struct TVBATestModule {
  std::string Name;
  std::string Source;
};

// The streams of a VBA project in a storage ("Macros" of a Word file,
// "_VBA_PROJECT_CUR" of a workbook): its directory (with a reference to
// pass over) and one stream per module, the source after some bytes of
// cache.
std::vector<std::pair<WideString, std::string>> BuildVBAProject(
    const std::vector<TVBATestModule>& modules, const WideString& storage = u"Macros");

}  // namespace scandroft::test

#include "conversion/document_readers.h"

#include "conversion/convert_errors.h"
#include "conversion/readers/word_document.h"
#include "conversion/readers/wordperfect_file.h"
#include "conversion/readers/write_file.h"
#include "conversion/sheets/excel_file.h"
#include "conversion/sheets/lotus_file.h"
#include "conversion/sheets/sheet_record.h"
#include "conversion/sheets/sheet_text.h"
#include "foundations/editdata/editor_data.h"
#include "platform/streams.h"

namespace scandroft {

namespace {

// Word lines carry their own line breaks; the other readers' lines get one
// each. Empty lines are not written, but still get their line break.
void WriteLines(const TMSWBaseDocument& reader, bool breakAfterLines, TVXEditorData& output) {
  WideString text;
  const TWideStrings& lines = reader.Lines();
  for (int i = 0; i < lines.Count(); ++i) {
    text += lines.Get(i);
    if (breakAfterLines) text += u"\r\n";
  }
  if (!text.empty()) output.InsertTextAt(0, text);
}

bool ReadDocument(TMSWBaseDocument& reader, const std::string& fileName, bool breakAfterLines,
                  TVXEditorData& output) {
  reader.LoadFromFile(fileName);
  if (reader.IsPasswordProtected()) throw EConvertPassword();
  WriteLines(reader, breakAfterLines, output);
  return true;
}

// The file's first page and its size; false when it cannot be read (the
// reader then reports why).
bool ReadHead(const std::string& fileName, std::string& head, std::uint64_t& size) {
  try {
    TFileStream stream(fileName, fmOpenRead | fmShareDenyNone);
    head.resize(TWRIFile::kPageSize);
    head.resize(stream.Read(head.data(), head.size()));
    size = static_cast<std::uint64_t>(stream.Size());
    return true;
  } catch (const EStreamError&) {
    return false;
  }
}

bool StartsWithWordPerfectSignature(const std::string& fileName) {
  try {
    TFileStream stream(fileName, fmOpenRead | fmShareDenyNone);
    char head[4];
    return stream.Read(head, sizeof head) == sizeof head &&
           TWordPerfectFile::HasSignature(std::string_view(head, sizeof head));
  } catch (const EStreamError&) {
    return false;
  }
}

// A spreadsheet laid out as text.
bool WriteSheets(const TSpreadSheetFile& reader, TVXEditorData& output,
                 TConvertColumnHeaders& headers) {
  const WideString text = SpreadsheetToText(reader, headers);
  if (!text.empty()) output.InsertTextAt(0, text);
  return true;
}

bool ReadSheets(TSpreadSheetFile& reader, const std::string& fileName, TVXEditorData& output,
                TConvertColumnHeaders& headers) {
  reader.LoadFromFile(fileName);
  return WriteSheets(reader, output, headers);
}

// The text of a workbook; one that failed to load because it is encrypted
// gives the password error.
bool ReadExcel(const std::string& fileName, TVXEditorData& output, TConvertColumnHeaders& headers,
               TConvertNotices& notices) {
  TMSExcel reader;
  // A cell record too short for its fields costs that cell, not the
  // workbook; any other record too short is damage the rest cannot be
  // trusted after (a wrong length shifts every record behind it).
  reader.OnErrorProcess = [&notices](TCustomSpreadSheetFile&, const Exception& error,
                                     bool& abort) {
    const auto* recordShort = dynamic_cast<const ESheetRecordShort*>(&error);
    if (!recordShort || !IsExcelCellRecord(recordShort->Type)) return;
    abort = false;
    notices.push_back(error.Message() + " Its cell was skipped.");
  };
  try {
    reader.LoadFromFile(fileName);
  } catch (const Exception&) {
    if (reader.PasswordProtected()) throw EConvertPassword();
    throw;
  }
  return WriteSheets(reader, output, headers);
}

}  // namespace

TDocumentReader BuiltInReader(TConverterKind kind) {
  return [kind](const std::string& fileName, TVXEditorData& output,
                TConvertColumnHeaders& headers, TConvertNotices& notices) -> bool {
    switch (kind) {
      case ckWord: {
        // Anything but a compound file is read as it is.
        if (!TScandroftConverter::IsOleFile(fileName)) return false;
        TMSWordDocument reader;
        return ReadDocument(reader, fileName, false, output);
      }
      case ckWordPerfect: {
        // Without the signature this is no WordPerfect 5 or later document
        // (an older one, or plain text): read as it is.
        if (!StartsWithWordPerfectSignature(fileName)) return false;
        TWordPerfectFile reader;
        return ReadDocument(reader, fileName, true, output);
      }
      case ckWrite: {
        // Without the Write header this is some other file (plain text,
        // anything): read as it is, all of it.
        std::string head;
        std::uint64_t size = 0;
        if (ReadHead(fileName, head, size) && !TWRIFile::HasHeader(head, size)) return false;
        TWRIFile reader;
        return ReadDocument(reader, fileName, true, output);
      }
      case ckExcel: return ReadExcel(fileName, output, headers, notices);
      case ckQuattroPro: {
        TQuattroPro reader;
        return ReadSheets(reader, fileName, output, headers);
      }
      case ckLotus: {
        TLotus123 reader;
        return ReadSheets(reader, fileName, output, headers);
      }
      default: throw EConvertDocument("This kind of document cannot be read.");
    }
  };
}

}  // namespace scandroft

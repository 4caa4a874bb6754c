// Arbitrary bytes read as a compound file (every root stream opened and
// read), as a Word document (plain, and RTF or HTML with its macros), a
// compressed VBA stream, a WordPerfect and Write document, and as an Excel,
// Lotus and Quattro Pro spreadsheet laid out as text. Each reader must end
// with a conversion error or succeed: no crash, no read outside the input,
// no hang, no other exception.
#include <cstddef>
#include <cstdint>
#include <string>
#include <type_traits>

#include "conversion/cfb/compound_file.h"
#include "conversion/readers/vba_project.h"
#include "conversion/readers/word_document.h"
#include "conversion/readers/wordperfect_file.h"
#include "conversion/readers/write_file.h"
#include "conversion/sheets/excel_file.h"
#include "conversion/sheets/lotus_file.h"
#include "conversion/sheets/sheet_text.h"
#include "foundations/foundations.h"

using namespace scandroft;

namespace {

void ReadStreams(const std::string& bytes) {
  TCompoundFile file(bytes);
  for (const TCompoundEntry& entry : file.Entries()) {
    if (!entry.IsStream) continue;
    try {
      file.OpenStream(entry.Name)->ReadAll();
    } catch (const EConvertDocument&) {
    }
  }
}

template <typename TReader>
void Load(const std::string& bytes, TTextFormating kind = tfText) {
  try {
    TReader reader;
    reader.TextFormating = kind;
    if constexpr (std::is_same_v<TReader, TMSWordDocument>) reader.ListMacros = kind != tfText;
    reader.LoadFromBuffer(bytes);
    reader.Lines().Text();
  } catch (const EConvertDocument&) {
  }
}

template <typename TReader>
void LoadSheets(const std::string& bytes) {
  try {
    TReader reader;
    reader.LoadFromBuffer(bytes);
    TConvertColumnHeaders headers;
    SpreadsheetToText(reader, headers);
  } catch (const EConvertDocument&) {
  } catch (const EConvertPassword&) {
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool initialised = (InitFoundations(), true);
  (void)initialised;
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  try {
    ReadStreams(bytes);
  } catch (const EConvertDocument&) {
  }
  Load<TMSWordDocument>(bytes);
  // RTF or HTML with the macro listing, by the last byte.
  Load<TMSWordDocument>(bytes, size > 0 && (data[size - 1] & 1) ? tfRTF : tfHTML);
  try {
    DecompressVBA(bytes);
  } catch (const EConvertDocument&) {
  }
  Load<TWordPerfectFile>(bytes);
  Load<TWRIFile>(bytes);
  LoadSheets<TMSExcel>(bytes);
  LoadSheets<TLotus123>(bytes);
  LoadSheets<TQuattroPro>(bytes);
  return 0;
}

// Arbitrary bytes read as a compound file (every root stream opened and
// read), as a Word, WordPerfect and Write document, and as an Excel
// workbook laid out as text. Each reader must end
// with a conversion error or succeed: no crash, no read outside the input,
// no hang, no other exception.
#include <cstddef>
#include <cstdint>
#include <string>

#include "conversion/cfb/compound_file.h"
#include "conversion/readers/word_document.h"
#include "conversion/readers/wordperfect_file.h"
#include "conversion/readers/write_file.h"
#include "conversion/sheets/excel_file.h"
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
void Load(const std::string& bytes) {
  try {
    TReader reader;
    reader.LoadFromBuffer(bytes);
    reader.Lines().Text();
  } catch (const EConvertDocument&) {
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
  Load<TWordPerfectFile>(bytes);
  Load<TWRIFile>(bytes);
  try {
    TMSExcel excel;
    excel.LoadFromBuffer(bytes);
    TConvertColumnHeaders headers;
    SpreadsheetToText(excel, headers);
  } catch (const EConvertDocument&) {
  }
  return 0;
}

#include "conversion/document_readers.h"

#include "conversion/convert_errors.h"

namespace scandroft {

namespace {

const char* UnreadableMessage(TConverterKind kind) {
  switch (kind) {
    case ckWord: return "Word documents cannot be read yet.";
    case ckWordPerfect: return "WordPerfect documents cannot be read yet.";
    case ckWrite: return "Write documents cannot be read yet.";
    case ckExcel: return "Excel workbooks cannot be read yet.";
    case ckQuattroPro: return "Quattro Pro notebooks cannot be read yet.";
    case ckLotus: return "Lotus 1-2-3 worksheets cannot be read yet.";
    default: return "This kind of document cannot be read.";
  }
}

}  // namespace

TDocumentReader BuiltInReader(TConverterKind kind) {
  return [kind](const std::string& fileName, TVXEditorData&, TConvertColumnHeaders&) -> bool {
    if (kind == ckWord && !TScandroftConverter::IsOleFile(fileName)) return false;
    throw EConvertDocument(UnreadableMessage(kind));
  };
}

}  // namespace scandroft

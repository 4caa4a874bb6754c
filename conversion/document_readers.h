// The built-in readers of the converter's document kinds.
#pragma once

#include "conversion/converter.h"

namespace scandroft {

// The reader of a kind from ckWord to ckLotus. Kinds without a reader of
// their own raise EConvertDocument ("Excel workbooks cannot be read yet.");
// a Word file that is no compound file is not a Word document (false).
TDocumentReader BuiltInReader(TConverterKind kind);

}  // namespace scandroft

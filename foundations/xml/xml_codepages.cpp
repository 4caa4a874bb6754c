/*
 * Answers each table lookup with no table and gives Windows-1252 as the default format.
 */
#include "foundations/xml/xml_codepages.h"

namespace scandroft::xmlsource {

const char16_t* SingleByteTable(TVXDataFormat) { return nullptr; }

DoubleByteTables DoubleByteTable(TVXDataFormat) { return {}; }

TVXDataFormat Default8BitFormat() { return dfWin1252; }

}  // namespace scandroft::xmlsource

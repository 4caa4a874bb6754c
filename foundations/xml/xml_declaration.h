// Recognition of the XML declaration and its encoding on the reader's source.
#pragma once

#include "foundations/editdata/data_format.h"
#include "platform/strings.h"

namespace scandroft::xmlsource {

class XmlSource;

// Recognises the declaration at the start of Source, switching its format by
// the byte pattern (UTF-16/32 without a mark, EBCDIC 037) and the encoding
// named; leaves the cursor after the declaration, or after the encoding's
// value with StopAtEncoding. False when there is no declaration. Raises for
// an encoding that is not supported.
bool ReadDeclaration(XmlSource& Source, bool StopAtEncoding);

// The format an encoding name (already lower-cased) selects; sets Keep for
// the Unicode names, which keep the format found from the bytes. False for a
// name that is not supported.
bool FormatOfEncodingName(AnsiStringView Name, TVXDataFormat& Format, bool& Keep);

}  // namespace scandroft::xmlsource

// The "error" element of results files: an ErrorType name in the attribute
// "type" and the message as text.
#pragma once

#include "model/types/enums.h"
#include "platform/strings.h"

namespace scandroft {

class TVXXMLReader;

// Reads the rest of an "error" element whose name the caller has just read;
// raises EVXXMLReader for anything but exactly that shape.
void ReadErrorElement(TVXXMLReader& reader, TErrorType& kind, AnsiString& message);

}  // namespace scandroft

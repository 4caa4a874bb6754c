// Writing a data format's byte order mark.
#pragma once

#include "foundations/unicode/data_format.h"

namespace scandroft {

class TStream;

// Writes the mark bytes of the format (UTF-8, UTF-16 and UTF-32 in either
// byte order) to the stream; nothing for a format without a mark.
void WriteBOM(TStream& stream, TVXDataFormat format);

}  // namespace scandroft

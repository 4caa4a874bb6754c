// The code-page tables the reader decodes with, taken from the text
// foundations' tables.
#pragma once

#include <cstdint>

#include "foundations/editdata/data_format.h"

namespace scandroft::xmlsource {

// 256 code units for a single-byte format; nullptr where bytes are their own
// code points (dfBytes, ISO-8859-1) or no table is loaded.
const char16_t* SingleByteTable(TVXDataFormat Format);

// Double-byte formats: Lead[b] is 255 when b cannot lead, else the row of
// 192 characters (trail bytes 0x40..0xFF) in Rows; Single is the table of
// bytes standing alone (932 only, else nullptr).
struct DoubleByteTables {
  const std::uint8_t* Lead = nullptr;
  const char16_t* Rows = nullptr;
  const char16_t* Single = nullptr;
};
DoubleByteTables DoubleByteTable(TVXDataFormat Format);

// The format of "us-ascii" declarations.
TVXDataFormat Default8BitFormat();

}  // namespace scandroft::xmlsource

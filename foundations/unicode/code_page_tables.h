// Internal: the generated sources of the 8-bit code pages
// (code_page_tables.cpp, written by tools/gen/gen_tables.py).
#pragma once

#include <cstdint>

namespace scandroft::detail {

struct TCodePageSource {
  std::uint8_t Format;             // a TVXDataFormat value
  char16_t Decode[256];            // byte -> code unit
  std::uint32_t Encodable[8];      // bit b: the encoder maps Decode[b] back to b
};

inline constexpr int kCodePageSourceCount = 46;
extern const TCodePageSource kCodePageSources[kCodePageSourceCount];

}  // namespace scandroft::detail

// The embedded table resources ("VXUnicodeProps", "VXUnicodeWin932", ...):
// the run-length blobs in foundations/unicode/data, built into the library.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace scandroft {

struct TUnicodeResource {
  const char* Name;
  const unsigned char* Data;
  std::size_t Size;
};

// The bytes of the named resource; empty when there is none by that name.
std::span<const std::uint8_t> FindUnicodeResource(std::string_view name);

}  // namespace scandroft

// FNV-1a over the bytes of a loaded table, as tools/gen/gen_tables.py prints it.
#pragma once

#include <cstddef>
#include <cstdint>

namespace scandroft::test_support {

template <typename T>
std::uint64_t Fnv1a64(const T* data, std::size_t count) {
  std::uint64_t h = 0xCBF29CE484222325ull;
  for (std::size_t i = 0; i < count; ++i) {
    std::uint64_t v = static_cast<std::uint64_t>(data[i]);
    for (std::size_t b = 0; b < sizeof(T); ++b) {  // little-endian bytes
      h ^= (v >> (8 * b)) & 0xFF;
      h *= 0x100000001B3ull;
    }
  }
  return h;
}

}  // namespace scandroft::test_support

// Byte sources for block tests (memory with read counting and failures).
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <string>

#include "foundations/editdata/block_source.h"

namespace scandroft::test {

class MemorySource : public TVXBlockSource {
 public:
  explicit MemorySource(std::string bytes) : FBytes(std::move(bytes)) {}
  void ReadAt(std::int64_t offset, std::uint8_t* buffer, std::int32_t count) override {
    Reads.fetch_add(1);
    if (Fail.load()) throw EVXSourceRead("injected read error");
    if (offset < 0 || offset + count > static_cast<std::int64_t>(FBytes.size()))
      throw EVXSourceRead("short read");
    std::memcpy(buffer, FBytes.data() + offset, count);
  }
  void Truncate(std::size_t size) { FBytes.resize(size); }
  const std::string& bytes() const { return FBytes; }
  std::atomic<int> Reads{0};
  std::atomic<bool> Fail{false};

 private:
  std::string FBytes;
};

// Bytes 0..n-1 with a pattern that differs between blocks.
inline std::string PatternBytes(std::size_t n, unsigned seed = 7) {
  std::string s(n, '\0');
  std::uint32_t x = seed;
  for (auto& c : s) {
    x = x * 1103515245u + 12345u;
    c = static_cast<char>(x >> 24);
  }
  return s;
}

// Equal byte strings; on a difference, where it starts and the sizes.
inline ::testing::AssertionResult SameBytes(const std::string& actual, const std::string& expected) {
  if (actual == expected) return ::testing::AssertionSuccess();
  std::size_t i = 0;
  while (i < actual.size() && i < expected.size() && actual[i] == expected[i]) ++i;
  return ::testing::AssertionFailure() << "sizes " << actual.size() << " and " << expected.size()
                                       << ", first difference at " << i;
}

}  // namespace scandroft::test

// Byte comparison and Knuth-Morris-Pratt byte searches over any store that
// can hand out its bytes in contiguous runs (an array, a stream window, a
// chain of blocks).
//
// Every operation runs forward when the position lies below the limit and
// backward when it lies at or above it, and never reads across the limit:
// forward the bytes pos .. limit-1, backward the bytes limit .. pos-1.
// Searches return the end of the match away from the position (forward the
// start, backward the end) and leave the position at the other end; -1 when
// nothing is found. Case folding turns the data bytes a-z into A-Z and leaves
// every other byte, and every pattern byte, as it is.
#pragma once

#include <atomic>
#include <cstdint>
#include <span>
#include <vector>

namespace scandroft {

using TBytes = std::vector<std::uint8_t>;
using TByteView = std::span<const std::uint8_t>;

// Contiguous bytes: Data[0 .. Size) are the bytes at data positions
// Position .. Position + Size - 1.
struct TVXByteRun {
  const std::uint8_t* Data = nullptr;
  std::int64_t Position = 0;
  std::int64_t Size = 0;
};

// Where the searches get their bytes from.
class TVXByteRunSource {
 public:
  virtual ~TVXByteRunSource() = default;
  // A run of at least one byte that starts at Pos when Pos < Limit, or ends
  // just before Pos when Pos > Limit; it never reaches past Limit.
  virtual TVXByteRun GetRun(std::int64_t pos, std::int64_t limit) = 0;
};

// A run source over bytes in memory: data position p is Bytes[p].
class TVXMemoryRunSource final : public TVXByteRunSource {
 public:
  explicit TVXMemoryRunSource(TByteView bytes) : FBytes(bytes) {}
  TVXByteRun GetRun(std::int64_t pos, std::int64_t limit) override {
    return pos < limit ? TVXByteRun{FBytes.data() + pos, pos, limit - pos}
                       : TVXByteRun{FBytes.data() + limit, limit, pos - limit};
  }

 private:
  TByteView FBytes;
};

// How a search that ignores case reads a byte: a-z as A-Z, nothing else.
inline std::uint8_t FoldByte(std::uint8_t b) {
  return (b >= 'a' && b <= 'z') ? static_cast<std::uint8_t>(b - 0x20) : b;
}

struct TVXByteSearchOptions {
  bool IgnoreCase = false;
  // Cleared when a search starts and polled while it scans; nullptr: none.
  std::atomic<bool>* AbortRequested = nullptr;
};

// Compares Pattern with the bytes at Pos (forward: Pattern starts there;
// backward: Pattern ends there). MinBytesPerChar scales the distance check
// that rejects a pattern longer than the range before anything is read.
// On success Pos stands at the far end of the compared bytes; on a
// difference, just past the differing byte (forward) or on it (backward).
bool MatchBytesIn(TVXByteRunSource& source, TByteView pattern,
                  std::int64_t& pos, std::int64_t limit, int minBytesPerChar,
                  bool ignoreCase);

// Finds Pattern between Pos and Limit. An empty pattern matches at Pos.
std::int64_t FindBytesIn(TVXByteRunSource& source, TByteView pattern,
                         std::int64_t& pos, std::int64_t limit,
                         const TVXByteSearchOptions& options);

// Finds the first of Patterns to complete in the direction of the search;
// of several completing at the same byte the lowest index wins. Returns its
// index; Pos then stands at the match's end in the direction of the search
// and OtherEnd at its other end (forward the start, backward the end).
// Returns -1 with OtherEnd -1 when none is found.
// An empty pattern in the set matches at once at Pos.
int FindAnyBytesIn(TVXByteRunSource& source,
                   std::span<const TBytes> patterns, std::int64_t& pos,
                   std::int64_t limit, std::int64_t& otherEnd,
                   const TVXByteSearchOptions& options);

}  // namespace scandroft

// Prefilters of the forward byte searches: in contiguous bytes they find the
// first place where a needle (or one of several) stands whole, comparing a
// few of its bytes at many places at once, so the search's automaton only
// sees the bytes of a real match.
//
// Both judge only the places whose needles end before RunEnd: Find returns
// the first of those in [P, End) where a needle stands, or nullptr with
// Judged set to the first place it did not judge (End when it judged them
// all). With Fold a data byte a-z reads as A-Z, as in byte_search.h.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "foundations/editdata/byte_search.h"

namespace scandroft {

// How common each byte value is in everyday files: 0 rarest, 255 most common.
extern const std::uint8_t ByteRanks[256];

// The widest vectors a filter uses; the best this machine has by default.
enum TVXVectorLevel { vlScalar, vlSse, vlAvx2 };
TVXVectorLevel BestVectorLevel();

// One needle: its two rarest bytes, at their offsets, are compared at 16 (32
// with AVX2) places at a time, then the needle whole.
class TVXNeedleFilter {
 public:
  TVXNeedleFilter(TByteView needle, bool fold, TVXVectorLevel level = BestVectorLevel());
  const std::uint8_t* Find(const std::uint8_t* p, const std::uint8_t* end, const std::uint8_t* runEnd,
                           const std::uint8_t*& judged) const;

  // A compared byte: the data byte ORed with Mask must equal Value.
  struct TProbe {
    std::size_t Offset = 0;
    std::uint8_t Value = 0, Mask = 0;
  };

 private:
  bool NeedleAt(const std::uint8_t* p) const;
  TByteView FNeedle;
  bool FFold;
  TProbe FRare, FNext;
  TVXVectorLevel FLevel;
};

// How a data byte reads before it is compared with a needle's byte, such as
// the characters of a code page, folded or not: Reading[b] for data byte b.
using TVXByteReading = std::array<std::uint8_t, 256>;

// A few needles: the first bytes of a place pick, by their low and high four
// bits, the buckets of needles that may start there (two 16-entry tables
// per byte, one bit per bucket); a place where all agree on a bucket is
// compared with that bucket's needles. Byte shuffles (SSSE3, or AVX2) judge
// 16 or 32 places at a time; without them, table look-ups one place at a
// time.
class TVXPackedFilter {
 public:
  static constexpr std::size_t kMaxNeedles = 64;
  // Whether the filter can serve these needles.
  static bool Usable(std::span<const TBytes> needles);
  TVXPackedFilter(std::span<const TBytes> needles, bool fold, TVXVectorLevel level = BestVectorLevel());
  // Needle i stands where each data byte, read through *readings[i], is the
  // needle's byte. The readings, like the needles, must outlive the filter.
  TVXPackedFilter(std::span<const TBytes> needles, std::span<const TVXByteReading* const> readings,
                  TVXVectorLevel level = BestVectorLevel());
  const std::uint8_t* Find(const std::uint8_t* p, const std::uint8_t* end, const std::uint8_t* runEnd,
                           const std::uint8_t*& judged) const;
  // Find, with the index of the needle that stands at the place found.
  const std::uint8_t* Find(const std::uint8_t* p, const std::uint8_t* end, const std::uint8_t* runEnd,
                           const std::uint8_t*& judged, std::size_t& needle) const;

  static constexpr int kBuckets = 8, kBytes = 3;

 private:
  void Build();
  // The data bytes that read as byte b of needle i set bucket bit `bit` at k.
  void Mark(std::size_t i, std::uint8_t b, int k, std::uint8_t bit);
  // The needle of the bucket that stands at p (bytes readable up to
  // limit); -1 when none.
  int BucketAt(unsigned bucket, const std::uint8_t* p, const std::uint8_t* limit) const;
  // Whether needle i stands at p, byte by byte.
  bool NeedleAt(std::size_t i, const std::uint8_t* p, std::size_t from) const;
  // A needle's first bytes (up to 16) as two 8-byte words compared at once:
  // a data word ORed with Mask must equal Value, in the bytes Keep holds for
  // a needle shorter than 8; the second word lies at Second (0: none).
  // Usable when each byte is read from one data byte, or from the two cases
  // of a letter.
  struct TWords {
    std::uint64_t Value[2]{}, Mask[2]{}, Keep = 0;
    std::uint8_t Second = 0;
    bool Usable = false;
  };
  void PrepareWords(std::size_t i);
  std::span<const TBytes> FNeedles;
  bool FFold;
  std::span<const TVXByteReading* const> FReadings;  // empty: bytes as they are, or folded
  std::size_t FMaxLength = 0;
  int FLength = 0;  // first bytes compared by the tables
  std::array<std::array<std::uint8_t, 16>, kBytes> FLow{}, FHigh{};
  // Needle indices bucket by bucket: bucket g holds FOrder[FBucketStart[g]
  // .. FBucketStart[g + 1]), in fixed arrays: building allocates nothing.
  std::array<std::uint8_t, kMaxNeedles> FOrder{};
  std::array<std::uint8_t, kBuckets + 1> FBucketStart{};
  std::array<TWords, kMaxNeedles> FWords{};
  TVXVectorLevel FLevel;
};

}  // namespace scandroft

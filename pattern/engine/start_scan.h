// Byte fast paths of the matcher's start scans.  Where the data hands out
// its stored bytes (GetByteSpan) and the format is ASCII-compatible, the
// scan for the next possible match start skips over bytes instead of
// reading characters one virtual call at a time.  Each path leaves the
// cursor exactly where the character scan would have left it; where it
// cannot tell, it stops and the character scan goes on.
#pragma once

#include <array>
#include <bitset>
#include <cstdint>
#include <vector>

#include "foundations/editdata/editor_data.h"
#include "platform/strings.h"

namespace scandroft {

class TPatternToken;
struct TStartPair;

// The test a single-character token makes of one character (what
// TPatternMatcher::MatchOne does for it after reading the character).
bool SingleCharAccepts(const TPatternToken& T, WideChar C);

// Bytes that stand for one whole character which the scan's test rejects,
// built once per test and data format.
class TByteSkipTable {
 public:
  // Rebuilds the table when the key or the format changed; false when the
  // format cannot be skipped over by bytes.  Test: bool(WideChar).
  // With Pairs, a byte the test accepts is skipped too when it and the byte
  // after it are two whole characters that no pair accepts; with Triples,
  // when it and the two bytes after it are whole characters that begin none
  // of the triples.
  template <class Test>
  bool Prepare(const void* Key, TVXDataFormat Format, Test&& Accepts,
               const std::vector<TStartPair>* Pairs = nullptr,
               const std::vector<WideString>* Triples = nullptr) {
    if (Key == FKey && Format == FFormat) return FUsable;
    FKey = Key;
    FFormat = Format;
    FUsable = false;
    if (!DecodeBytes()) return false;
    for (int B = 0; B < 256; ++B) FSkip[B] = FChars[B] <= 0xFFFF && !Accepts(static_cast<WideChar>(FChars[B]));
    PreparePairs(Pairs);
    PrepareTriples(Triples);
    FUsable = true;
    return true;
  }
  void Reset() { FKey = nullptr; }

  // Moves Pos over skippable bytes, stopping before Bound; Pos must be on a
  // character start.  True when it moved (Pos is resynchronised then).
  bool Skip(TVXEditorData& Data, TVXDataCursor& Pos, std::int64_t Bound) const;

 private:
  // FChars: the character each byte is when it starts a character on its
  // own, or 0x10000 (never skipped).
  bool DecodeBytes();
  void PreparePairs(const std::vector<TStartPair>* Pairs);
  bool PairFits(std::uint8_t A, std::uint8_t B) const { return FPairs[(A << 8) | B]; }
  void PrepareTriples(const std::vector<WideString>* Triples);
  // A hash of three bytes: a set bit lets them through (a few others too).
  static std::uint32_t TripleHash(std::uint8_t A, std::uint8_t B, std::uint8_t C) {
    return ((std::uint32_t(A) << 16 | std::uint32_t(B) << 8 | C) * 2654435761u) >> 16;
  }
  // Whether the three bytes at B are whole characters that begin no triple.
  bool TripleExcluded(const std::uint8_t* B) const {
    return FChars[B[2]] <= 0xFFFF && !FTriples[TripleHash(B[0], B[1], B[2])];
  }

  const void* FKey = nullptr;
  TVXDataFormat FFormat = dfBytes;
  bool FUsable = false;
  std::array<std::uint32_t, 256> FChars{};
  std::array<bool, 256> FSkip{};
  bool FHasPairs = false;
  std::bitset<65536> FPairs;  // first byte << 8 | second byte
  bool FHasTriples = false;
  std::bitset<65536> FTriples;  // by TripleHash
};

// Whether the two code units fit one of the pairs.
bool StartPairFits(const std::vector<TStartPair>& Pairs, WideChar First, WideChar Second);

// The first occurrence of Text (folded to lower case when IgnoreCase) that
// starts at or after Pos and ends by EndLimit, searched over stored bytes.
// False when the byte path does not apply (Pos unchanged); otherwise Found
// tells whether there was one, and Pos is at its start when there was.
bool FindTextStart(TVXEditorData& Data, const WideString& Text, bool IgnoreCase, TVXDataCursor& Pos,
                   std::int64_t EndLimit, bool& Found);

}  // namespace scandroft

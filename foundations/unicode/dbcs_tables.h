// The double-byte Windows code pages 932 (Shift-JIS), 936 (GBK), 949
// (Unified Hangul) and 950 (Big5), in both directions.
//
// Each filled from its resource ("VXUnicodeWin932" .. "VXUnicodeWin950")
// when first asked for, by whichever thread asks first; read-only
// afterwards and shared by all threads.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "foundations/unicode/data_format.h"
#include "platform/strings.h"

namespace scandroft {

inline constexpr int kDBCSTrailCount = 192;  // trail bytes 0x40 .. 0xFF
inline constexpr int kMaxDBCSRows = 126;     // lead bytes 0x81 .. 0xFE
inline constexpr std::uint8_t kNotALeadByte = 255;
inline constexpr std::uint16_t kNoDBCSCode = 0xFFFF;

// Byte pairs (and, for 932, single bytes) to UTF-16.
struct TDBCSToUnicode {
  // For a byte that can start a pair, the index of its row (0, 1, 2 .. in
  // increasing byte order); kNotALeadByte for every other byte.
  std::uint8_t LeadTable[256];
  // The character of each single byte; a byte with no character holds its
  // own value. Code page 932 has a real table; the others hold identity.
  WideChar SingleByteTable[256];
  // The character of (lead, 0x40 + i); an entry below U+0100 that equals its
  // trail byte marks a pair that is not a character.
  WideChar Rows[kMaxDBCSRows][kDBCSTrailCount];
  int RowCount;

  bool IsLeadByte(std::uint8_t b) const { return LeadTable[b] != kNotALeadByte; }

  // The character of a lead byte and the byte after it. A trail below 0x40
  // gives the lead byte itself (the pair is still two bytes long).
  WideChar PairChar(std::uint8_t lead, std::uint8_t trail) const {
    if (trail < 0x40) return lead;
    return Rows[LeadTable[lead]][trail - 0x40];
  }

  // The character of a byte that stands alone: 0x80 is the euro sign in all
  // four code pages.
  WideChar SingleChar(std::uint8_t b) const {
    return b == 0x80 ? WideChar(0x20AC) : SingleByteTable[b];
  }
};

// UTF-16 to bytes: for each code unit the byte (below 0x100) or the pair
// (lead * 256 + trail) that encodes it; kNoDBCSCode when there is none.
using TUnicodeToDBCS = std::array<std::uint16_t, 0x10000>;

constexpr bool IsDBCSFormat(int format) { return format >= dfWin932 && format <= dfWin950; }

// The tables of a double-byte format (dfWin932, dfWin949, dfWin936, dfWin950);
// any other format is a programming error and throws std::invalid_argument.
const TDBCSToUnicode& DBCSToUnicode(TVXDataFormat format);
const TUnicodeToDBCS& UnicodeToDBCS(TVXDataFormat format);

// The loader of one resource: single-byte table (932 only), lead table,
// then per lead byte the first and last trail byte and the characters
// between. The first pair in byte order that decodes to a character is the
// one that encodes it. A truncated or inconsistent blob stops the loader
// without reading or writing out of bounds.
void LoadDBCSTables(std::span<const std::uint8_t> blob, bool hasSingleByteTable,
                    TDBCSToUnicode& toUnicode, TUnicodeToDBCS& toDBCS);

}  // namespace scandroft

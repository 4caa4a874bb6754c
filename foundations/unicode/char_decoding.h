// Decoding one character at a byte position, forward and backward, in every
// data format, and the recognition of byte order marks. Every editor data
// variant that holds bytes decodes through this; the variants differ only in
// how they fetch a byte, which they pass in as a callable
// `std::uint8_t At(std::int64_t Pos)` (only called for 0 <= Pos < Size).
//
// Characters come out as UTF-16 code units. A well-formed four-byte UTF-8
// sequence at p yields a surrogate pair: reading forward from p gives the high
// surrogate and stops at p + 2, reading on from p + 2 gives the low surrogate
// and stops at p + 4; backward likewise. So p + 2 is the one position inside a
// byte sequence that reading can stand on, and every other reader (searches,
// text extraction) sees the pair as two code units with no change to cursors.
// The three-bytes-per-surrogate form decodes to the same pair by the
// three-byte rule. UTF-32 likewise: a unit above U+FFFF reads as a pair
// with a stop two bytes into the unit.
//
// Malformed or truncated input never reads outside 0 .. Size - 1: a missing
// byte counts as 0. Reading at or past Size (or at or before 0 backward) reads
// nothing, returns 0 and steps one byte, so loops always end.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "foundations/unicode/data_format.h"

namespace scandroft {

enum class TVXDecodeKind : std::uint8_t {
  Latin1,   // the byte is the code unit (dfBytes, ISO-8859-1, undefined values)
  Table8,   // one of the 8-bit code-page tables
  UTF8,
  UTF16LE,
  UTF16BE,
  UTF32LE,
  UTF32BE,
  Dbcs,     // the double-byte code pages 932, 936, 949, 950
};

inline constexpr bool IsContinuationByte(std::uint8_t B) {
  return B >= 0x80 && B <= 0xBF;
}

struct TVXCharDecoder {
  TVXDecodeKind Kind = TVXDecodeKind::Latin1;
  // Table8: 256 code units by byte. Dbcs: the single-byte table (932) or
  // nullptr.
  const char16_t* Table = nullptr;
  // Dbcs: 256 row numbers by byte, 255 where the byte cannot lead.
  const std::uint8_t* Lead = nullptr;
  // Dbcs: 192 code units per row for the trail bytes 0x40 .. 0xFF.
  const char16_t* Rows = nullptr;

  int FixedWidth() const {
    switch (Kind) {
      case TVXDecodeKind::UTF8:
      case TVXDecodeKind::Dbcs: return 0;
      case TVXDecodeKind::UTF16LE:
      case TVXDecodeKind::UTF16BE: return 2;
      case TVXDecodeKind::UTF32LE:
      case TVXDecodeKind::UTF32BE: return 4;
      default: return 1;
    }
  }

  bool CanLead(std::uint8_t B) const { return Lead[B] != 255; }

  // A byte that does not pair with its neighbour.
  char16_t DbcsSingle(std::uint8_t B) const {
    if (B == 0x80) return 0x20AC;
    return Table ? Table[B] : B;
  }
  char16_t DbcsPair(std::uint8_t L, std::uint8_t T) const {
    return T < 0x40 ? char16_t(L) : Rows[192 * Lead[L] + (T - 0x40)];
  }

  // The code point of a well-formed four-byte UTF-8 sequence at P (one that
  // needs four bytes), else 0.
  template <class At>
  static std::uint32_t FourByteAt(At&& at, std::int64_t P, std::int64_t Size) {
    if (P < 0 || P + 3 >= Size) return 0;
    const std::uint8_t B = at(P);
    if (B < 0xF0 || B > 0xF4) return 0;
    const std::uint8_t C1 = at(P + 1), C2 = at(P + 2), C3 = at(P + 3);
    if (!IsContinuationByte(C1) || !IsContinuationByte(C2) || !IsContinuationByte(C3))
      return 0;
    const std::uint32_t Cp = (std::uint32_t(B & 0x07) << 18) | (std::uint32_t(C1 & 0x3F) << 12) |
                             (std::uint32_t(C2 & 0x3F) << 6) | (C3 & 0x3F);
    return (Cp >= 0x10000 && Cp <= 0x10FFFF) ? Cp : 0;
  }
  // The code point of the UTF-32 unit at P when it lies outside the Basic
  // Multilingual Plane (U+10000 .. U+10FFFF), else 0.
  template <class At>
  std::uint32_t SupplementaryUnitAt(At&& at, std::int64_t P, std::int64_t Size) const {
    if (P < 0 || P + 3 >= Size) return 0;
    const std::uint32_t B0 = at(P), B1 = at(P + 1), B2 = at(P + 2), B3 = at(P + 3);
    const std::uint32_t Cp = Kind == TVXDecodeKind::UTF32LE
                                 ? B0 | (B1 << 8) | (B2 << 16) | (B3 << 24)
                                 : B3 | (B2 << 8) | (B1 << 16) | (B0 << 24);
    return (Cp >= 0x10000 && Cp <= 0x10FFFF) ? Cp : 0;
  }
  static char16_t HighSurrogate(std::uint32_t Cp) {
    return char16_t(0xD800 + ((Cp - 0x10000) >> 10));
  }
  static char16_t LowSurrogate(std::uint32_t Cp) {
    return char16_t(0xDC00 + ((Cp - 0x10000) & 0x3FF));
  }

  // Decodes the character at Pos and moves Pos past it.
  template <class At>
  char16_t Next(At&& at, std::int64_t& Pos, std::int64_t Size) const {
    if (Pos < 0 || Pos >= Size) {
      ++Pos;
      return 0;
    }
    const std::uint8_t B = at(Pos);
    // A byte of the unit, 0 when it lies past the end.
    auto Byte = [&](std::int64_t P) -> std::uint32_t { return P < Size ? at(P) : 0; };
    switch (Kind) {
      case TVXDecodeKind::Latin1:
        ++Pos;
        return B;
      case TVXDecodeKind::Table8:
        ++Pos;
        return Table[B];
      case TVXDecodeKind::UTF16LE: {
        const char16_t C = char16_t(B | (Byte(Pos + 1) << 8));
        Pos = Pos + 2 < Size ? Pos + 2 : Size;
        return C;
      }
      case TVXDecodeKind::UTF16BE: {
        const char16_t C = char16_t((B << 8) | Byte(Pos + 1));
        Pos = Pos + 2 < Size ? Pos + 2 : Size;
        return C;
      }
      case TVXDecodeKind::UTF32LE:
      case TVXDecodeKind::UTF32BE: {
        if (Pos % 4 == 2) {
          // Between the two halves of a surrogate pair?
          if (const std::uint32_t Cp = SupplementaryUnitAt(at, Pos - 2, Size)) {
            Pos += 2;
            return LowSurrogate(Cp);
          }
        } else if (const std::uint32_t Cp = SupplementaryUnitAt(at, Pos, Size)) {
          Pos += 2;
          return HighSurrogate(Cp);
        }
        const char16_t C = Kind == TVXDecodeKind::UTF32LE
                               ? char16_t(B | (Byte(Pos + 1) << 8))
                               : char16_t((Byte(Pos + 2) << 8) | Byte(Pos + 3));
        Pos = Pos + 4 < Size ? Pos + 4 : Size;
        return C;
      }
      case TVXDecodeKind::UTF8:
        return NextUtf8(at, B, Pos, Size);
      case TVXDecodeKind::Dbcs:
        if (CanLead(B) && Pos + 1 < Size) {
          const std::uint8_t T = at(Pos + 1);
          Pos += 2;
          return DbcsPair(B, T);
        }
        ++Pos;
        return DbcsSingle(B);
    }
    ++Pos;
    return B;
  }

  // Moves Pos back over the character that ends there and returns it.
  template <class At>
  char16_t Previous(At&& at, std::int64_t& Pos, std::int64_t Size) const {
    if (Pos <= 0 || Pos > Size) {
      --Pos;
      return 0;
    }
    const std::uint8_t B = at(Pos - 1);
    auto Byte = [&](std::int64_t P) -> std::uint32_t { return P >= 0 ? at(P) : 0; };
    switch (Kind) {
      case TVXDecodeKind::Latin1:
        --Pos;
        return B;
      case TVXDecodeKind::Table8:
        --Pos;
        return Table[B];
      case TVXDecodeKind::UTF16LE: {
        const char16_t C = char16_t((B << 8) | Byte(Pos - 2));
        Pos = Pos - 2 > 0 ? Pos - 2 : 0;
        return C;
      }
      case TVXDecodeKind::UTF16BE: {
        const char16_t C = char16_t(B | (Byte(Pos - 2) << 8));
        Pos = Pos - 2 > 0 ? Pos - 2 : 0;
        return C;
      }
      case TVXDecodeKind::UTF32LE:
      case TVXDecodeKind::UTF32BE: {
        if (Pos % 4 == 2) {
          if (const std::uint32_t Cp = SupplementaryUnitAt(at, Pos - 2, Size)) {
            Pos -= 2;
            return HighSurrogate(Cp);
          }
        } else if (const std::uint32_t Cp = SupplementaryUnitAt(at, Pos - 4, Size)) {
          Pos -= 2;
          return LowSurrogate(Cp);
        }
        const char16_t C = Kind == TVXDecodeKind::UTF32LE
                               ? char16_t((Byte(Pos - 3) << 8) | Byte(Pos - 4))
                               : char16_t(B | (Byte(Pos - 2) << 8));
        Pos = Pos - 4 > 0 ? Pos - 4 : 0;
        return C;
      }
      case TVXDecodeKind::UTF8:
        return PreviousUtf8(at, B, Pos, Size);
      case TVXDecodeKind::Dbcs:
        return PreviousDbcs(at, B, Pos);
    }
    --Pos;
    return B;
  }

  // Clamps Pos to 0 .. Size and moves it off the inside of a character: to
  // the character's end with Forward, else to its start.
  template <class At>
  std::int64_t Align(At&& at, std::int64_t Pos, std::int64_t Size, bool Forward) const {
    if (Pos <= 0 || Size <= 0) return 0;
    if (Pos >= Size) return Size;
    const int W = FixedWidth();
    if (W > 0) {
      const std::int64_t R = Pos % W;
      if (R == 0) return Pos;
      const std::int64_t P = Forward ? Pos + W - R : Pos - R;
      return P < Size ? P : Size;
    }
    if (Kind == TVXDecodeKind::UTF8) {
      if (!IsContinuationByte(at(Pos))) return Pos;
      if (Forward) {
        while (Pos < Size && IsContinuationByte(at(Pos))) ++Pos;
      } else {
        while (Pos > 0 && IsContinuationByte(at(Pos))) --Pos;
      }
      return Pos;
    }
    // Double-byte: the parity of the run of lead-capable bytes before Pos
    // tells whether Pos is the second byte of a pair.
    std::int64_t T = Pos - 1;
    while (T >= 0 && CanLead(at(T))) --T;
    if ((Pos - T - 1) % 2 == 1) return Forward ? Pos + 1 : Pos - 1;
    return Pos;
  }

 private:
  template <class At>
  static char16_t NextUtf8(At&& at, std::uint8_t B, std::int64_t& Pos, std::int64_t Size) {
    // A continuation byte is consumed; anything else counts as 0 and stays.
    auto Cont = [&](std::int64_t& P) -> std::uint32_t {
      const std::uint8_t C = at(P);
      if (!IsContinuationByte(C)) return 0;
      ++P;
      return C & 0x3F;
    };
    if (B < 0x80) {
      ++Pos;
      return B;
    }
    if (B <= 0xBF) {
      // Between the two halves of a surrogate pair?
      if (const std::uint32_t Cp = FourByteAt(at, Pos - 2, Size)) {
        Pos += 2;
        return LowSurrogate(Cp);
      }
    } else if (B <= 0xDF) {
      if (Pos + 1 < Size) {
        std::int64_t P = Pos + 1;
        const std::uint32_t C = Cont(P);
        Pos = P;
        return char16_t(((B & 0x1F) << 6) | C);
      }
    } else if (B <= 0xEF) {
      if (Pos + 2 < Size) {
        std::int64_t P = Pos + 1;
        const std::uint32_t C1 = Cont(P);
        const std::uint32_t C2 = Cont(P);
        Pos = P;
        return char16_t(((B & 0x0F) << 12) | (C1 << 6) | C2);
      }
    } else if (B <= 0xF7) {
      if (Pos + 3 < Size) {
        if (const std::uint32_t Cp = FourByteAt(at, Pos, Size)) {
          Pos += 2;
          return HighSurrogate(Cp);
        }
        std::int64_t P = Pos + 1;
        const std::uint32_t C1 = Cont(P);
        const std::uint32_t C2 = Cont(P);
        Cont(P);
        Pos = P;
        return char16_t(((B & 0x0F) << 12) | (C1 << 6) | C2);
      }
    }
    ++Pos;
    return B;
  }

  template <class At>
  static char16_t PreviousUtf8(At&& at, std::uint8_t B, std::int64_t& Pos, std::int64_t Size) {
    const std::int64_t P = Pos;
    if (!IsContinuationByte(B) || P - 1 == 0) {
      Pos = P - 1;
      return B;
    }
    // Between the two halves of a surrogate pair?
    if (const std::uint32_t Cp = FourByteAt(at, P - 2, Size)) {
      Pos = P - 2;
      return HighSurrogate(Cp);
    }
    const std::uint8_t C = at(P - 2);
    if (!IsContinuationByte(C)) {
      if (C >= 0xC0 && C <= 0xDF) {
        Pos = P - 2;
        return char16_t(((C & 0x1F) << 6) | (B & 0x3F));
      }
      Pos = P - 1;
      return B;
    }
    if (P - 2 == 0) {
      Pos = P - 1;
      return B;
    }
    const std::uint8_t D = at(P - 3);
    if (IsContinuationByte(D) && P - 3 > 0) {
      if (const std::uint32_t Cp = FourByteAt(at, P - 4, Size)) {
        Pos = P - 2;
        return LowSurrogate(Cp);
      }
      const std::uint8_t E = at(P - 4);
      if (E >= 0xF0 && E <= 0xF7) {
        Pos = P - 4;
        return char16_t(((D & 0x0F) << 12) | ((C & 0x3F) << 6) | (B & 0x3F));
      }
      Pos = P - 1;
      return B;
    }
    if (D >= 0xE0 && D <= 0xEF) {
      Pos = P - 3;
      return char16_t(((D & 0x0F) << 12) | ((C & 0x3F) << 6) | (B & 0x3F));
    }
    Pos = P - 1;
    return B;
  }

  template <class At>
  char16_t PreviousDbcs(At&& at, std::uint8_t B, std::int64_t& Pos) const {
    const std::int64_t P = Pos;
    if (P - 1 > 0) {
      const std::uint8_t C = at(P - 2);
      if (CanLead(C)) {
        std::int64_t I = P - 3;
        while (I >= 0 && CanLead(at(I))) --I;
        if ((P - 2 - I) % 2 == 1) {
          Pos = P - 2;
          return DbcsPair(C, B);
        }
      }
    }
    Pos = P - 1;
    return DbcsSingle(B);
  }
};

// The decoder of a data format, with its tables. Formats without a meaning
// (values the enumeration leaves undefined) decode every byte as itself.
TVXCharDecoder CharDecoderFor(TVXDataFormat Format);
// The same, from a table made once for all 256 values: safe to call from any
// thread.
const TVXCharDecoder& CharDecoderOf(TVXDataFormat Format);

// A byte order mark at the start of a source. N is the number of bytes the
// source has; Bytes holds its first min(N, 4).
struct TVXByteOrderMark {
  TVXDataFormat Format = dfBytes;
  int Length = 0;  // 0: no mark
};
TVXByteOrderMark RecogniseByteOrderMark(const std::uint8_t* Bytes, std::int64_t N);

// The characters of a whole byte string in a format, read forward as
// editor data reads them (a character cut off at the end reads its missing
// bytes as 0).
std::u16string DecodeText(std::string_view Bytes, TVXDataFormat Format);

}  // namespace scandroft

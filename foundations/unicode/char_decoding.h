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
// three-byte rule when a high and a low half stand in a row. Over-long forms
// (C0, C1, E0 below A0, F0 below 90) and a lone encoded surrogate are
// invalid: their lead reads as an invalid byte does, on its own, and so does
// each byte after it; so no byte sequence but a character's shortest one
// reads as that character. So does a lead without all its continuation
// bytes, and F5 .. FF. An invalid byte reads as the code unit of its value.
// UTF-32 likewise: a unit above U+FFFF reads as a pair with a stop two bytes
// into the unit.
//
// Malformed or truncated input never reads outside 0 .. Size - 1: a missing
// byte of a fixed-width unit counts as 0. Reading at or past Size (or at or before 0 backward) reads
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

inline constexpr bool IsContinuationByte(std::uint8_t b) {
  return b >= 0x80 && b <= 0xBF;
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

  bool CanLead(std::uint8_t b) const { return Lead[b] != 255; }

  // A byte that does not pair with its neighbour.
  char16_t DbcsSingle(std::uint8_t b) const {
    if (b == 0x80) return 0x20AC;
    return Table ? Table[b] : b;
  }
  // A row entry equal to the trail byte marks a pair that is no character:
  // it reads as U+FFFD, so that its trail byte is never taken for the
  // ASCII character it happens to be ("@" in 950's C7 40).
  char16_t DbcsPair(std::uint8_t l, std::uint8_t t) const {
    if (t < 0x40) return char16_t(l);
    const char16_t c = Rows[192 * Lead[l] + (t - 0x40)];
    return c == t ? char16_t(0xFFFD) : c;
  }

  // The code point of a well-formed four-byte UTF-8 sequence at P (one that
  // needs four bytes), else 0.
  template <class At>
  static std::uint32_t FourByteAt(At&& at, std::int64_t p, std::int64_t size) {
    if (p < 0 || p + 3 >= size) return 0;
    const std::uint8_t b = at(p);
    if (b < 0xF0 || b > 0xF4) return 0;
    const std::uint8_t c1 = at(p + 1), c2 = at(p + 2), c3 = at(p + 3);
    if (!IsContinuationByte(c1) || !IsContinuationByte(c2) || !IsContinuationByte(c3))
      return 0;
    const std::uint32_t cp = (std::uint32_t(b & 0x07) << 18) | (std::uint32_t(c1 & 0x3F) << 12) |
                             (std::uint32_t(c2 & 0x3F) << 6) | (c3 & 0x3F);
    return (cp >= 0x10000 && cp <= 0x10FFFF) ? cp : 0;
  }
  // The code point of the UTF-32 unit at P when it lies outside the Basic
  // Multilingual Plane (U+10000 .. U+10FFFF), else 0.
  template <class At>
  std::uint32_t SupplementaryUnitAt(At&& at, std::int64_t p, std::int64_t size) const {
    if (p < 0 || p + 3 >= size) return 0;
    const std::uint32_t b0 = at(p), b1 = at(p + 1), b2 = at(p + 2), b3 = at(p + 3);
    const std::uint32_t cp = Kind == TVXDecodeKind::UTF32LE
                                 ? b0 | (b1 << 8) | (b2 << 16) | (b3 << 24)
                                 : b3 | (b2 << 8) | (b1 << 16) | (b0 << 24);
    return (cp >= 0x10000 && cp <= 0x10FFFF) ? cp : 0;
  }
  // 1 when the three bytes at P encode a high surrogate (ED A0..AF xx), 2
  // for a low one (ED B0..BF xx), else 0.
  template <class At>
  static int EncodedSurrogateAt(At&& at, std::int64_t p, std::int64_t size) {
    if (p < 0 || p + 2 >= size || at(p) != 0xED) return 0;
    const std::uint8_t c1 = at(p + 1);
    if (c1 < 0xA0 || c1 > 0xBF || !IsContinuationByte(at(p + 2))) return 0;
    return c1 < 0xB0 ? 1 : 2;
  }
  // An encoded surrogate at P with its other half beside it.
  template <class At>
  static bool PairedSurrogateAt(At&& at, std::int64_t p, std::int64_t size) {
    switch (EncodedSurrogateAt(at, p, size)) {
      case 1: return EncodedSurrogateAt(at, p + 3, size) == 2;
      case 2: return EncodedSurrogateAt(at, p - 3, size) == 1;
      default: return false;
    }
  }
  // Whether lead byte B (C0 .. F7) and the byte after it, C, begin a form
  // that is never valid: over-long, or a surrogate without its other half.
  template <class At>
  static bool InvalidLeadAt(At&& at, std::uint8_t b, std::uint8_t c, std::int64_t p, std::int64_t size) {
    switch (b) {
      case 0xC0:
      case 0xC1: return true;
      case 0xE0: return c < 0xA0 || c > 0xBF;
      case 0xF0: return c < 0x90 || c > 0xBF;
      case 0xED: return c >= 0xA0 && c <= 0xBF && !PairedSurrogateAt(at, p, size);
      default: return false;
    }
  }

  static char16_t HighSurrogate(std::uint32_t cp) {
    return char16_t(0xD800 + ((cp - 0x10000) >> 10));
  }
  static char16_t LowSurrogate(std::uint32_t cp) {
    return char16_t(0xDC00 + ((cp - 0x10000) & 0x3FF));
  }

  // Decodes the character at Pos and moves Pos past it.
  template <class At>
  char16_t Next(At&& at, std::int64_t& pos, std::int64_t size) const {
    if (pos < 0 || pos >= size) {
      ++pos;
      return 0;
    }
    const std::uint8_t b = at(pos);
    // A byte of the unit, 0 when it lies past the end.
    auto byte = [&](std::int64_t p) -> std::uint32_t { return p < size ? at(p) : 0; };
    switch (Kind) {
      case TVXDecodeKind::Latin1:
        ++pos;
        return b;
      case TVXDecodeKind::Table8:
        ++pos;
        return Table[b];
      case TVXDecodeKind::UTF16LE: {
        const char16_t c = char16_t(b | (byte(pos + 1) << 8));
        pos = pos + 2 < size ? pos + 2 : size;
        return c;
      }
      case TVXDecodeKind::UTF16BE: {
        const char16_t c = char16_t((b << 8) | byte(pos + 1));
        pos = pos + 2 < size ? pos + 2 : size;
        return c;
      }
      case TVXDecodeKind::UTF32LE:
      case TVXDecodeKind::UTF32BE: {
        if (pos % 4 == 2) {
          // Between the two halves of a surrogate pair?
          if (const std::uint32_t cp = SupplementaryUnitAt(at, pos - 2, size)) {
            pos += 2;
            return LowSurrogate(cp);
          }
        } else if (const std::uint32_t cp = SupplementaryUnitAt(at, pos, size)) {
          pos += 2;
          return HighSurrogate(cp);
        }
        const char16_t c = Kind == TVXDecodeKind::UTF32LE
                               ? char16_t(b | (byte(pos + 1) << 8))
                               : char16_t((byte(pos + 2) << 8) | byte(pos + 3));
        pos = pos + 4 < size ? pos + 4 : size;
        return c;
      }
      case TVXDecodeKind::UTF8:
        return NextUtf8(at, b, pos, size);
      case TVXDecodeKind::Dbcs:
        if (CanLead(b) && pos + 1 < size) {
          const std::uint8_t t = at(pos + 1);
          pos += 2;
          return DbcsPair(b, t);
        }
        ++pos;
        return DbcsSingle(b);
    }
    ++pos;
    return b;
  }

  // Moves Pos back over the character that ends there and returns it.
  template <class At>
  char16_t Previous(At&& at, std::int64_t& pos, std::int64_t size) const {
    if (pos <= 0 || pos > size) {
      --pos;
      return 0;
    }
    const std::uint8_t b = at(pos - 1);
    auto byte = [&](std::int64_t p) -> std::uint32_t { return p >= 0 ? at(p) : 0; };
    switch (Kind) {
      case TVXDecodeKind::Latin1:
        --pos;
        return b;
      case TVXDecodeKind::Table8:
        --pos;
        return Table[b];
      case TVXDecodeKind::UTF16LE: {
        const char16_t c = char16_t((b << 8) | byte(pos - 2));
        pos = pos - 2 > 0 ? pos - 2 : 0;
        return c;
      }
      case TVXDecodeKind::UTF16BE: {
        const char16_t c = char16_t(b | (byte(pos - 2) << 8));
        pos = pos - 2 > 0 ? pos - 2 : 0;
        return c;
      }
      case TVXDecodeKind::UTF32LE:
      case TVXDecodeKind::UTF32BE: {
        if (pos % 4 == 2) {
          if (const std::uint32_t cp = SupplementaryUnitAt(at, pos - 2, size)) {
            pos -= 2;
            return HighSurrogate(cp);
          }
        } else if (const std::uint32_t cp = SupplementaryUnitAt(at, pos - 4, size)) {
          pos -= 2;
          return LowSurrogate(cp);
        }
        const char16_t c = Kind == TVXDecodeKind::UTF32LE
                               ? char16_t((byte(pos - 3) << 8) | byte(pos - 4))
                               : char16_t(b | (byte(pos - 2) << 8));
        pos = pos - 4 > 0 ? pos - 4 : 0;
        return c;
      }
      case TVXDecodeKind::UTF8:
        return PreviousUtf8(at, b, pos, size);
      case TVXDecodeKind::Dbcs:
        return PreviousDbcs(at, b, pos);
    }
    --pos;
    return b;
  }

  // Clamps Pos to 0 .. Size and moves it off the inside of a character: to
  // the character's end with Forward, else to its start.
  template <class At>
  std::int64_t Align(At&& at, std::int64_t pos, std::int64_t size, bool forward) const {
    if (pos <= 0 || size <= 0) return 0;
    if (pos >= size) return size;
    const int w = FixedWidth();
    if (w > 0) {
      const std::int64_t r = pos % w;
      if (r == 0) return pos;
      const std::int64_t p = forward ? pos + w - r : pos - r;
      return p < size ? p : size;
    }
    if (Kind == TVXDecodeKind::UTF8) {
      if (!IsContinuationByte(at(pos))) return pos;
      if (forward) {
        while (pos < size && IsContinuationByte(at(pos))) ++pos;
      } else {
        while (pos > 0 && IsContinuationByte(at(pos))) --pos;
      }
      return pos;
    }
    // Double-byte: the parity of the run of lead-capable bytes before Pos
    // tells whether Pos is the second byte of a pair.
    std::int64_t t = pos - 1;
    while (t >= 0 && CanLead(at(t))) --t;
    if ((pos - t - 1) % 2 == 1) return forward ? pos + 1 : pos - 1;
    return pos;
  }

 private:
  // A lead byte reads as a character only with all its continuation bytes
  // in place; otherwise it reads on its own, as every invalid byte does, so
  // an invalid sequence neither swallows the bytes after it nor invents a
  // character (Latin-1 text read as UTF-8 keeps its letters).
  template <class At>
  static char16_t NextUtf8(At&& at, std::uint8_t b, std::int64_t& pos, std::int64_t size) {
    if (b < 0x80) {
      ++pos;
      return b;
    }
    if (b <= 0xBF) {
      // Between the two halves of a surrogate pair?
      if (const std::uint32_t cp = FourByteAt(at, pos - 2, size)) {
        pos += 2;
        return LowSurrogate(cp);
      }
    } else if (b <= 0xDF) {
      if (b >= 0xC2 && pos + 1 < size) {
        const std::uint8_t c = at(pos + 1);
        if (IsContinuationByte(c)) {
          pos += 2;
          return char16_t(((b & 0x1F) << 6) | (c & 0x3F));
        }
      }
    } else if (b <= 0xEF) {
      if (pos + 2 < size) {
        const std::uint8_t c1 = at(pos + 1), c2 = at(pos + 2);
        if (IsContinuationByte(c1) && IsContinuationByte(c2) && !InvalidLeadAt(at, b, c1, pos, size)) {
          pos += 3;
          return char16_t(((b & 0x0F) << 12) | ((c1 & 0x3F) << 6) | (c2 & 0x3F));
        }
      }
    } else if (const std::uint32_t cp = FourByteAt(at, pos, size)) {
      pos += 2;
      return HighSurrogate(cp);
    }
    ++pos;
    return b;
  }

  template <class At>
  static char16_t PreviousUtf8(At&& at, std::uint8_t b, std::int64_t& pos, std::int64_t size) {
    const std::int64_t p = pos;
    if (!IsContinuationByte(b) || p - 1 == 0) {
      pos = p - 1;
      return b;
    }
    // Between the two halves of a surrogate pair?
    if (const std::uint32_t cp = FourByteAt(at, p - 2, size)) {
      pos = p - 2;
      return HighSurrogate(cp);
    }
    const std::uint8_t c = at(p - 2);
    if (!IsContinuationByte(c)) {
      if (c >= 0xC2 && c <= 0xDF) {
        pos = p - 2;
        return char16_t(((c & 0x1F) << 6) | (b & 0x3F));
      }
      pos = p - 1;
      return b;
    }
    if (p - 2 == 0) {
      pos = p - 1;
      return b;
    }
    const std::uint8_t d = at(p - 3);
    if (IsContinuationByte(d)) {
      if (p - 3 > 0) {
        if (const std::uint32_t cp = FourByteAt(at, p - 4, size)) {
          pos = p - 2;
          return LowSurrogate(cp);
        }
      }
    } else if (d >= 0xE0 && d <= 0xEF && !InvalidLeadAt(at, d, c, p - 3, size)) {
      pos = p - 3;
      return char16_t(((d & 0x0F) << 12) | ((c & 0x3F) << 6) | (b & 0x3F));
    }
    pos = p - 1;
    return b;
  }

  template <class At>
  char16_t PreviousDbcs(At&& at, std::uint8_t b, std::int64_t& pos) const {
    const std::int64_t p = pos;
    if (p - 1 > 0) {
      const std::uint8_t c = at(p - 2);
      if (CanLead(c)) {
        std::int64_t i = p - 3;
        while (i >= 0 && CanLead(at(i))) --i;
        if ((p - 2 - i) % 2 == 1) {
          pos = p - 2;
          return DbcsPair(c, b);
        }
      }
    }
    pos = p - 1;
    return DbcsSingle(b);
  }
};

// The decoder of a data format, with its tables. Formats without a meaning
// (values the enumeration leaves undefined) decode every byte as itself.
TVXCharDecoder CharDecoderFor(TVXDataFormat format);
// The same, from a table made once for all 256 values: safe to call from any
// thread.
const TVXCharDecoder& CharDecoderOf(TVXDataFormat format);

// A byte order mark at the start of a source. N is the number of bytes the
// source has; Bytes holds its first min(N, 4).
struct TVXByteOrderMark {
  TVXDataFormat Format = dfBytes;
  int Length = 0;  // 0: no mark
};
TVXByteOrderMark RecogniseByteOrderMark(const std::uint8_t* bytes, std::int64_t n);

// The characters of a whole byte string in a format, read forward as
// editor data reads them (a fixed-width unit cut off at the end reads its
// missing bytes as 0).
std::u16string DecodeText(std::string_view bytes, TVXDataFormat format);
// The characters that start from `from` up to `to` (clamped to the bytes)
// into text, each read with the whole string to draw on: a character that
// starts before `to` is read whole, as editor data over the bytes reads it.
void DecodeTextRange(std::string_view bytes, TVXDataFormat format, std::int64_t from, std::int64_t to,
                     std::u16string& text);

}  // namespace scandroft

/*
 * Converts between UTF-8 and UTF-16 so that malformed input survives the trip. SequenceAt decides
 * whether a valid sequence starts at a byte and how long it is, and DecodeAt relies on that length
 * without checking again. Utf8ToWide maps each byte it cannot decode to a lone low surrogate,
 * which WideToUtf8 turns back into that byte. The validity checks use the same SequenceAt, so they
 * agree with the decoder on what is well formed.
 */
#include "platform/strings.h"

namespace scandroft {

namespace {

inline bool IsContinuation(unsigned char c) { return (c & 0xC0) == 0x80; }

// Length of the valid sequence at s[i] (0 when invalid); with allowSurrogates
// the three-byte forms of U+D800..U+DFFF count as valid too.
std::size_t SequenceAt(AnsiStringView s, std::size_t i, bool allowSurrogates) {
  // i may equal the size, which gives 0 here, but must not exceed it or the subtraction wraps.
  const std::size_t n = s.size() - i;
  const auto b = [&](std::size_t k) { return static_cast<unsigned char>(s[i + k]); };
  if (n == 0) return 0;
  unsigned char c = b(0);
  if (c < 0x80) return 1;
  // 80..BF are continuation bytes, and C0 and C1 could only start overlong forms of ASCII.
  if (c < 0xC2) return 0;
  if (c < 0xE0) return n >= 2 && IsContinuation(b(1)) ? 2 : 0;
  if (c < 0xF0) {
    if (n < 3 || !IsContinuation(b(1)) || !IsContinuation(b(2))) return 0;
    if (c == 0xE0 && b(1) < 0xA0) return 0;            // overlong
    // ED A0 80 is where U+D800 begins, so a second byte of A0 or more encodes a surrogate.
    if (c == 0xED && b(1) >= 0xA0 && !allowSurrogates) return 0;
    return 3;
  }
  if (c < 0xF5) {
    if (n < 4 || !IsContinuation(b(1)) || !IsContinuation(b(2)) || !IsContinuation(b(3)))
      return 0;
    if (c == 0xF0 && b(1) < 0x90) return 0;            // overlong
    if (c == 0xF4 && b(1) >= 0x90) return 0;           // beyond U+10FFFF
    return 4;
  }
  return 0;
}

// len must come from SequenceAt for the same position. F0 9F 98 80 yields 0x1F000 | 0x600 =
// U+1F600.
char32_t DecodeAt(AnsiStringView s, std::size_t i, std::size_t len) {
  const auto b = [&](std::size_t k) { return static_cast<unsigned char>(s[i + k]); };
  switch (len) {
    case 1: return b(0);
    case 2: return (char32_t(b(0) & 0x1F) << 6) | (b(1) & 0x3F);
    case 3: return (char32_t(b(0) & 0x0F) << 12) | (char32_t(b(1) & 0x3F) << 6) | (b(2) & 0x3F);
    default:
      return (char32_t(b(0) & 0x07) << 18) | (char32_t(b(1) & 0x3F) << 12) |
             (char32_t(b(2) & 0x3F) << 6) | (b(3) & 0x3F);
  }
}

// Does not reject surrogates: one passed alone comes out in three bytes, as WideToUtf8 needs.
void Append(AnsiString& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

}  // namespace

std::size_t Utf8SequenceLength(AnsiStringView bytes) { return SequenceAt(bytes, 0, false); }

// Steps from sequence to sequence; an empty view is valid.
bool IsValidUtf8(AnsiStringView bytes) {
  for (std::size_t i = 0; i < bytes.size();) {
    std::size_t len = SequenceAt(bytes, i, false);
    if (len == 0) return false;
    i += len;
  }
  return true;
}

WideString Utf8ToWide(AnsiStringView s, Utf8Surrogates surrogates) {
  WideString out;
  // Enough for any input, since no byte produces more than one UTF-16 unit.
  out.reserve(s.size());
  const bool pairs = surrogates == Utf8Surrogates::AcceptPairs;
  for (std::size_t i = 0; i < s.size();) {
    // Paths and messages are mostly ASCII: a run of it is copied at once.
    std::size_t ascii = i;
    while (ascii < s.size() && static_cast<unsigned char>(s[ascii]) < 0x80) ++ascii;
    if (ascii > i) {
      const std::size_t at = out.size();
      out.resize(at + (ascii - i));
      for (std::size_t k = i; k < ascii; ++k) out[at + (k - i)] = static_cast<unsigned char>(s[k]);
      i = ascii;
      continue;
    }
    std::size_t len = SequenceAt(s, i, pairs);
    if (len == 3 && static_cast<unsigned char>(s[i]) == 0xED &&
        static_cast<unsigned char>(s[i + 1]) >= 0xA0) {
      // An encoded surrogate: only a high one followed by an encoded low one
      // is taken; anything else falls through to the invalid-byte path.
      char32_t hi = DecodeAt(s, i, 3);
      // Assume invalid until a low half is found. A lone ED A0 BD then becomes DCED, DCA0, DCBD,
      // one byte per round.
      len = 0;
      if (hi < 0xDC00 && SequenceAt(s, i + 3, true) == 3) {
        char32_t lo = DecodeAt(s, i + 3, 3);
        if (lo >= 0xDC00 && lo <= 0xDFFF) {
          // ED A0 BD ED B8 80 decodes to D83D and DE00, the pair for U+1F600, and uses up six
          // bytes.
          out += static_cast<WideChar>(hi);
          out += static_cast<WideChar>(lo);
          i += 6;
          continue;
        }
      }
    }
    if (len == 0) {
      // ASCII was taken above, so the byte is at least 0x80 and the result lies in U+DC80..U+DCFF.
      out += static_cast<WideChar>(0xDC00 + static_cast<unsigned char>(s[i]));
      ++i;
      continue;
    }
    char32_t c = DecodeAt(s, i, len);
    if (c >= 0x10000) {
      // U+1F600 leaves 0xF600: the top ten bits give D83D, the low ten DE00.
      c -= 0x10000;
      out += static_cast<WideChar>(0xD800 + (c >> 10));
      out += static_cast<WideChar>(0xDC00 + (c & 0x3FF));
    } else {
      out += static_cast<WideChar>(c);
    }
    i += len;
  }
  return out;
}

AnsiString WideToUtf8(WideStringView s) {
  AnsiString out;
  out.reserve(s.size() + s.size() / 2);
  for (std::size_t i = 0; i < s.size(); ++i) {
    char32_t c = s[i];
    // Pairs must be tested before single bytes: D83D DC80 is U+1F480, and its second half must not
    // be written as byte 80.
    if (c >= 0xD800 && c < 0xDC00 && i + 1 < s.size() && s[i + 1] >= 0xDC00 && s[i + 1] <= 0xDFFF) {
      c = 0x10000 + ((c - 0xD800) << 10) + (s[i + 1] - 0xDC00);
      ++i;
    } else if (c >= 0xDC80 && c <= 0xDCFF) {
      out += static_cast<char>(c - 0xDC00);
      continue;
    }
    Append(out, c);
  }
  return out;
}

}  // namespace scandroft

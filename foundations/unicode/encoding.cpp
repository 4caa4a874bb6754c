/*
 * Turns UTF-16 text into the bytes of one data format. The TVXCharEncoder constructor checks the
 * format and picks its fill limit and, for code pages, the table or function to use. Encode
 * computes the Unicode forms and ISO-8859-1 directly and looks up the rest, while EncodePair
 * handles a surrogate pair and falls back on Encode for formats without a joint form. EncodeText
 * drives both over a string. The encoder keeps no state between calls, so its caller must
 * recognise the pairs.
 */
#include "foundations/unicode/encoding.h"

#include <bit>

#include "foundations/unicode/conversion_flag.h"
#include "platform/exceptions.h"

namespace scandroft {

namespace {

std::uint8_t Lost() {
  // Nothing here clears the flag, so one loss stays recorded while later characters encode
  // normally. Relaxed order covers the flag alone and publishes no other data.
  ConversionLostCharacters.store(true, std::memory_order_relaxed);
  return 0x3F;
}

}  // namespace

bool IsCharacterFormat(int format) {
  return format == dfUTF8 || (format >= dfUTF32LE && format <= dfEBCDIC875) ||
         format == dfEBCDIC1026 || IsDBCSFormat(format);
}

TVXCharEncoder::TVXCharEncoder(TVXDataFormat format) : FFormat(format) {
  if (!IsCharacterFormat(format))
    throw EConvertError("Cannot encode text in data format %d", {int(format)});
  // The limit is 65,537 less the longest form of one code unit. In UTF-32 a block of 65,532 bytes
  // still takes four more and ends at exactly 65,536.
  switch (format) {
    case dfUTF8: FFillLimit = 65534; break;
    case dfUTF32LE:
    case dfUTF32BE: FFillLimit = 65533; break;
    case dfUTF16LE:
    case dfUTF16BE: FFillLimit = 65535; break;
    default:
      if (IsDBCSFormat(format)) {
        FFillLimit = 65535;
        FDBCS = &UnicodeToDBCS(format);
      } else {
        FFillLimit = 65536;
        FCodePage = CodePageEncoder(format);  // nullptr for ISO-8859-1
      }
  }
}

int TVXCharEncoder::Encode(char16_t c, std::uint8_t* out) const {
  switch (FFormat) {
    case dfUTF8:
      if (c < 0x80) {
        out[0] = std::uint8_t(c);
        return 1;
      }
      if (c < 0x800) {
        out[0] = std::uint8_t(0xC0 | (c >> 6));
        out[1] = std::uint8_t(0x80 | (c & 0x3F));
        return 2;
      }
      // U+20AC gives E2 82 AC. Lone surrogates also take this path.
      out[0] = std::uint8_t(0xE0 | (c >> 12));
      out[1] = std::uint8_t(0x80 | ((c & 0xFC0) >> 6));
      out[2] = std::uint8_t(0x80 | (c & 0x3F));
      return 3;
    case dfUTF32LE:
      out[0] = std::uint8_t(c & 0xFF);
      out[1] = std::uint8_t(c >> 8);
      out[2] = out[3] = 0;
      return 4;
    case dfUTF32BE:
      out[0] = out[1] = 0;
      out[2] = std::uint8_t(c >> 8);
      out[3] = std::uint8_t(c & 0xFF);
      return 4;
    case dfUTF16LE:
      out[0] = std::uint8_t(c & 0xFF);
      out[1] = std::uint8_t(c >> 8);
      return 2;
    case dfUTF16BE:
      out[0] = std::uint8_t(c >> 8);
      out[1] = std::uint8_t(c & 0xFF);
      return 2;
    case dfISO8859_1:
      out[0] = c <= 0xFF ? std::uint8_t(c) : Lost();
      return 1;
    default:
      break;
  }
  // FDBCS must be tested first: FCodePage stays null for the double-byte formats.
  if (FDBCS) {
    const std::uint16_t v = (*FDBCS)[c];
    if (v == kNoDBCSCode) {
      out[0] = Lost();
      return 1;
    }
    if (v > 0xFF) {
      out[0] = std::uint8_t(v >> 8);
      out[1] = std::uint8_t(v & 0xFF);
      return 2;
    }
    out[0] = std::uint8_t(v);
    return 1;
  }
  out[0] = FCodePage(c);
  return 1;
}

AnsiString EncodeText(WideStringView text, TVXDataFormat format) {
  if (text.empty()) return {};
  if constexpr (std::endian::native == std::endian::little) {
    // UTF-16 LE is the string's own layout: a copy, not a walk per unit
    // (generated million-line texts are written this way).
    if (format == dfUTF16LE || format == dfBytes)
      return AnsiString(reinterpret_cast<const char*>(text.data()), text.size() * 2);
  }
  // The encoder rejects dfBytes, so it is replaced by the format with the same bytes.
  const TVXCharEncoder encoder(format == dfBytes ? dfUTF16LE : format);
  AnsiString bytes;
  bytes.reserve(text.size());
  std::uint8_t out[2 * kMaxEncodedChar];
  for (std::size_t i = 0; i < text.size(); ++i) {
    int n;
    // The bound is tested before the next unit is read, so a high surrogate at the end goes to
    // Encode alone.
    if (IsHighSurrogate(text[i]) && i + 1 < text.size() && IsLowSurrogate(text[i + 1])) {
      n = encoder.EncodePair(text[i], text[i + 1], out);
      ++i;
    } else {
      n = encoder.Encode(text[i], out);
    }
    bytes.append(reinterpret_cast<const char*>(out), static_cast<std::size_t>(n));
  }
  return bytes;
}

int TVXCharEncoder::EncodePair(char16_t high, char16_t low, std::uint8_t* out) const {
  // Needs a true high and low surrogate, unchecked here: D83D DE00 gives 0x10000 + 0xF400 + 0x200
  // = U+1F600.
  const std::uint32_t cp = 0x10000 + ((std::uint32_t(high) - 0xD800) << 10) + (low - 0xDC00);
  if (FFormat == dfUTF32LE || FFormat == dfUTF32BE) {
    for (int i = 0; i < 4; ++i) {
      const std::uint8_t b = std::uint8_t(cp >> (8 * i));
      out[FFormat == dfUTF32LE ? i : 3 - i] = b;
    }
    return 4;
  }
  if (FFormat != dfUTF8) {
    // In ISO-8859-1 both halves are lost, so one pair becomes two 0x3F bytes.
    const int n = Encode(high, out);
    return n + Encode(low, out + n);
  }
  out[0] = std::uint8_t(0xF0 | (cp >> 18));
  out[1] = std::uint8_t(0x80 | ((cp >> 12) & 0x3F));
  out[2] = std::uint8_t(0x80 | ((cp >> 6) & 0x3F));
  out[3] = std::uint8_t(0x80 | (cp & 0x3F));
  return 4;
}

}  // namespace scandroft

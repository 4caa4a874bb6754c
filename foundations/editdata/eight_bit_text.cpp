/*
 * Walks UTF-8 data one character at a time, copying single bytes untouched and re-encoding longer
 * sequences, and stops at the first character the target format would lose.
 */
#include "foundations/editdata/eight_bit_text.h"

#include "foundations/unicode/char_decoding.h"
#include "foundations/unicode/conversion_flag.h"
#include "foundations/unicode/encoding.h"

namespace scandroft {

TVXDataFormat EightBitTextFormat() { return SystemDataFormat != dfUTF8 ? SystemDataFormat : dfISO8859_1; }

bool RewriteAsEightBitText(const AnsiString& bytes, TVXDataFormat format, AnsiString& out,
                           std::vector<TEightBitRewrite>& rewrites, char32_t& lost) {
  const TVXCharDecoder& decoder = CharDecoderOf(dfUTF8);
  const auto size = static_cast<std::int64_t>(bytes.size());
  auto at = [&](std::int64_t p) { return static_cast<std::uint8_t>(bytes[static_cast<std::size_t>(p)]); };
  out.clear();
  out.reserve(bytes.size());
  rewrites.clear();
  // EncodeText reports loss only through this shared flag, so the caller's value is kept here and
  // put back on both ways out.
  const bool lostBefore = ConversionLostCharacters;
  for (std::int64_t p = 0; p < size;) {
    std::int64_t q = p;
    WideString units(1, decoder.Next(at, q, size));
    // A character above U+FFFF arrives as two units; q moves past the second only if it is a low
    // surrogate, so an unpaired high one is encoded alone.
    if (IsHighSurrogate(units[0]) && q < size) {
      std::int64_t r = q;
      const WideChar low = decoder.Next(at, r, size);
      if (IsLowSurrogate(low)) units += low, q = r;
    }
    if (q - p == 1) {
      // ASCII, or a byte of the file's own that reads as itself.
      out += bytes[static_cast<std::size_t>(p)];
    } else {
      ConversionLostCharacters = false;
      const AnsiString encoded = EncodeText(units, format);
      if (ConversionLostCharacters) {
        ConversionLostCharacters = lostBefore;
        // D83D DE00 gives 0x10000 + 0xF400 + 0x200 = U+1F600.
        lost = units.size() == 2 ? 0x10000 + ((char32_t(units[0]) - 0xD800) << 10) + (units[1] - 0xDC00)
                                 : char32_t(units[0]);
        return false;
      }
      // Position counts in the input, unshifted by earlier rewrites: a two-byte character at 3
      // that becomes one byte is {3, 2, 1}.
      rewrites.push_back({p, q - p, static_cast<std::int64_t>(encoded.size())});
      out += encoded;
    }
    p = q;
  }
  ConversionLostCharacters = lostBefore;
  return true;
}

}  // namespace scandroft

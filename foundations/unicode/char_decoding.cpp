/*
 * Picks the decoder for a data format, runs it over a byte range, and detects a leading byte order
 * mark. CharDecoderFor builds decoders that point into shared code-page tables; CharDecoderOf
 * keeps them in static storage, where DecodeTextRange fetches one per call. Mark detection uses no
 * decoder and leaves skipping the mark to the caller.
 */
#include "foundations/unicode/char_decoding.h"

#include <algorithm>
#include <array>
#include <mutex>

#include "foundations/unicode/code_pages.h"
#include "foundations/unicode/dbcs_tables.h"

namespace scandroft {

TVXCharDecoder CharDecoderFor(TVXDataFormat format) {
  TVXCharDecoder d;
  switch (format) {
    case dfUTF8: d.Kind = TVXDecodeKind::UTF8; break;
    case dfUTF16LE: d.Kind = TVXDecodeKind::UTF16LE; break;
    case dfUTF16BE: d.Kind = TVXDecodeKind::UTF16BE; break;
    case dfUTF32LE: d.Kind = TVXDecodeKind::UTF32LE; break;
    case dfUTF32BE: d.Kind = TVXDecodeKind::UTF32BE; break;
    case dfWin932:
    case dfWin936:
    case dfWin949:
    case dfWin950: {
      const TDBCSToUnicode& t = DBCSToUnicode(format);
      d.Kind = TVXDecodeKind::Dbcs;
      d.Lead = t.LeadTable;
      // Flattened so that DbcsPair can index it as 192 * row + (trail - 0x40).
      d.Rows = &t.Rows[0][0];
      d.Table = t.SingleByteTable;
      break;
    }
    default:
      // The 8-bit code pages; ISO-8859-1, dfBytes and undefined values have
      // no table and read each byte as itself.
      if (const WideChar* table = CodePageToUnicode(format)) {
        d.Kind = TVXDecodeKind::Table8;
        d.Table = table;
      }
      break;
  }
  return d;
}

const TVXCharDecoder& CharDecoderOf(TVXDataFormat format) {
  // A double-byte decoder is made (and its code page loaded) when first
  // asked for: most runs never meet one.
  if (IsDBCSFormat(format)) {
    constexpr int kCount = dfWin950 - dfWin932 + 1;
    static std::once_flag made[kCount];
    static TVXCharDecoder decoders[kCount];
    const int i = format - dfWin932;
    // Concurrent first callers wait here until the slot is filled; if building throws, a later
    // call tries again.
    std::call_once(made[i], [format, i] { decoders[i] = CharDecoderFor(format); });
    return decoders[i];
  }
  static const auto kDecoders = [] {
    std::array<TVXCharDecoder, 256> all;
    // Double-byte slots keep the default decoder, which is never returned because the branch above
    // handles those formats.
    for (int v = 0; v < 256; ++v)
      if (!IsDBCSFormat(v)) all[v] = CharDecoderFor(static_cast<TVXDataFormat>(v));
    return all;
  }();
  return kDecoders[format];
}

std::u16string DecodeText(std::string_view bytes, TVXDataFormat format) {
  std::u16string text;
  text.reserve(bytes.size());
  DecodeTextRange(bytes, format, 0, static_cast<std::int64_t>(bytes.size()), text);
  return text;
}

void DecodeTextRange(std::string_view bytes, TVXDataFormat format, std::int64_t from, std::int64_t to,
                     std::u16string& text) {
  text.clear();
  const TVXCharDecoder& decoder = CharDecoderOf(format);
  const auto size = static_cast<std::int64_t>(bytes.size());
  auto at = [&](std::int64_t p) { return static_cast<std::uint8_t>(bytes[static_cast<std::size_t>(p)]); };
  const std::int64_t end = std::clamp<std::int64_t>(to, 0, size);
  // Next is bounded by size, not end: E2 82 AC with to = 1 still gives U+20AC, while from = 1
  // gives 0x82 and 0xAC separately.
  for (std::int64_t pos = std::clamp<std::int64_t>(from, 0, size); pos < end;)
    text.push_back(decoder.Next(at, pos, size));
}

TVXByteOrderMark RecogniseByteOrderMark(const std::uint8_t* b, std::int64_t n) {
  if (n >= 3 && b[0] == 0xEF && b[1] == 0xBB && b[2] == 0xBF) return {dfUTF8, 3};
  if (n >= 2 && b[0] == 0xFF && b[1] == 0xFE) {
    // The UTF-32LE mark begins with the UTF-16LE one, so the longer is tried first; FF FE 41 00
    // yields dfUTF16LE, length 2.
    if (n >= 4 && b[2] == 0 && b[3] == 0) return {dfUTF32LE, 4};
    return {dfUTF16LE, 2};
  }
  if (n >= 2 && b[0] == 0xFE && b[1] == 0xFF) return {dfUTF16BE, 2};
  if (n >= 4 && b[0] == 0 && b[1] == 0 && b[2] == 0xFE && b[3] == 0xFF) return {dfUTF32BE, 4};
  return {};
}

}  // namespace scandroft

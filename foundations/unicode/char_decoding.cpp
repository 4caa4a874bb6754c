#include "foundations/unicode/char_decoding.h"

#include <array>

#include "foundations/unicode/code_pages.h"
#include "foundations/unicode/dbcs_tables.h"

namespace scandroft {

TVXCharDecoder CharDecoderFor(TVXDataFormat Format) {
  TVXCharDecoder D;
  switch (Format) {
    case dfUTF8: D.Kind = TVXDecodeKind::UTF8; break;
    case dfUTF16LE: D.Kind = TVXDecodeKind::UTF16LE; break;
    case dfUTF16BE: D.Kind = TVXDecodeKind::UTF16BE; break;
    case dfUTF32LE: D.Kind = TVXDecodeKind::UTF32LE; break;
    case dfUTF32BE: D.Kind = TVXDecodeKind::UTF32BE; break;
    case dfWin932:
    case dfWin936:
    case dfWin949:
    case dfWin950: {
      const TDBCSToUnicode& T = DBCSToUnicode(Format);
      D.Kind = TVXDecodeKind::Dbcs;
      D.Lead = T.LeadTable;
      D.Rows = &T.Rows[0][0];
      D.Table = T.SingleByteTable;
      break;
    }
    default:
      // The 8-bit code pages; ISO-8859-1, dfBytes and undefined values have
      // no table and read each byte as itself.
      if (const WideChar* Table = CodePageToUnicode(Format)) {
        D.Kind = TVXDecodeKind::Table8;
        D.Table = Table;
      }
      break;
  }
  return D;
}

const TVXCharDecoder& CharDecoderOf(TVXDataFormat Format) {
  // The tables' addresses are fixed before they are filled, so the
  // decoders can be made at any time.
  static const auto kDecoders = [] {
    std::array<TVXCharDecoder, 256> All;
    for (int V = 0; V < 256; ++V) All[V] = CharDecoderFor(static_cast<TVXDataFormat>(V));
    return All;
  }();
  return kDecoders[Format];
}

std::u16string DecodeText(std::string_view Bytes, TVXDataFormat Format) {
  const TVXCharDecoder& Decoder = CharDecoderOf(Format);
  const auto Size = static_cast<std::int64_t>(Bytes.size());
  auto At = [&](std::int64_t P) { return static_cast<std::uint8_t>(Bytes[static_cast<std::size_t>(P)]); };
  std::u16string Text;
  Text.reserve(Bytes.size());
  for (std::int64_t Pos = 0; Pos < Size;) Text.push_back(Decoder.Next(At, Pos, Size));
  return Text;
}

TVXByteOrderMark RecogniseByteOrderMark(const std::uint8_t* B, std::int64_t N) {
  if (N >= 3 && B[0] == 0xEF && B[1] == 0xBB && B[2] == 0xBF) return {dfUTF8, 3};
  if (N >= 2 && B[0] == 0xFF && B[1] == 0xFE) {
    if (N >= 4 && B[2] == 0 && B[3] == 0) return {dfUTF32LE, 4};
    return {dfUTF16LE, 2};
  }
  if (N >= 2 && B[0] == 0xFE && B[1] == 0xFF) return {dfUTF16BE, 2};
  if (N >= 4 && B[0] == 0 && B[1] == 0 && B[2] == 0xFE && B[3] == 0xFF) return {dfUTF32BE, 4};
  return {};
}

}  // namespace scandroft

// Binary matches and contexts as hexadecimal lines: 16 bytes a line, the
// bytes as characters beside them, each piece of bytes in its own style.
#include "editor_controls/hex/editor_hex.h"
#include "ui/results/results_text_support.h"
#include "ui/results/scandroft_data.h"

namespace scandroft {

void TScandroftData::HexAppend(const AnsiString& bytes, std::int32_t style, TRunObject object,
                               bool indent) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    FHexSegments[FHexSegmentCount++] = THexSegment{FHexCount, style, object, indent};
    const std::size_t take = std::min<std::size_t>(16 - FHexCount, bytes.size() - done);
    for (std::size_t k = 0; k < take; ++k)
      FHexBytes[FHexCount++] = static_cast<std::uint8_t>(bytes[done + k]);
    done += take;
    if (FHexCount == 16) {
      HexFlush();
      // The piece goes on in the next line, indented as it asks.
      if (done < bytes.size()) FHexPendingIndent = indent;
    }
  }
}

void TScandroftData::HexFlush() {
  if (FHexCount == 0) {
    FHexSegmentCount = 0;
    FHexPendingIndent = false;
    return;
  }
  static constexpr char kDigits[] = "0123456789ABCDEF";
  if (FHexPendingIndent) AppendPiece(Blanks(10), rtsPlain);
  FHexPendingIndent = false;
  WideString digits;
  for (int k = 0; k < FHexCount; ++k) {
    if (k > 0) digits += k == 8 ? u"  " : u" ";
    digits += static_cast<WideChar>(kDigits[FHexBytes[k] >> 4]);
    digits += static_cast<WideChar>(kDigits[FHexBytes[k] & 15]);
  }
  const int missing = 16 - FHexCount;
  digits += Blanks(static_cast<std::size_t>(3 * missing + (FHexCount <= 8 ? 1 : 0) + 3));
  AppendPiece(digits, rtsPlain);
  for (int s = 0; s < FHexSegmentCount; ++s) {
    const THexSegment& segment = FHexSegments[s];
    const int stop = s + 1 < FHexSegmentCount ? FHexSegments[s + 1].First : FHexCount;
    WideString chars;
    for (int k = segment.First; k < stop; ++k) chars += TVXEditorHex::ByteChar(FHexBytes[k]);
    AppendPiece(chars, segment.Style, segment.Object);
  }
  AppendLineBreak();
  FHexCount = 0;
  FHexSegmentCount = 0;
}

}  // namespace scandroft

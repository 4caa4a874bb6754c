/*
 * Makes the text forms that clips and the clipboard share: bytes as lines of hexadecimal digits,
 * and a web page's address cut out of a copied HTML block.
 */
#include "editor_model/clipboard/clip_text.h"

namespace scandroft {

AnsiString HexText(AnsiStringView bytes, AnsiStringView lineBreak) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  AnsiString text;
  if (bytes.empty()) return text;
  // 33 bytes need 66 digits and two breaks, as (33 - 1) / 16 is 2. Empty input has already
  // returned, or size() - 1 would wrap round.
  text.reserve(bytes.size() * 2 + (bytes.size() - 1) / 16 * lineBreak.size());
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (i != 0 && i % 16 == 0) text += lineBreak;
    const auto b = static_cast<unsigned char>(bytes[i]);
    text += kDigits[b >> 4];
    text += kDigits[b & 15];
  }
  return text;
}

AnsiString HTMLSourceURL(AnsiStringView block) {
  static constexpr AnsiStringView kStart = "StartHTML:", kSource = "SourceURL:";
  const std::size_t start = block.find(kStart);
  if (start == AnsiStringView::npos) return {};
  std::size_t p = start + kStart.size();
  std::size_t headerLength = 0;
  for (; p < block.size() && block[p] >= '0' && block[p] <= '9'; ++p) {
    headerLength = headerLength * 10 + static_cast<std::size_t>(block[p] - '0');
    // Clamping at each digit keeps a long number from wrapping; a clamped value stays at the block
    // size through further digits.
    if (headerLength > block.size()) headerLength = block.size();  // no overflow
  }
  const AnsiStringView header = block.substr(0, headerLength);
  const std::size_t source = header.find(kSource);
  if (source == AnsiStringView::npos) return {};
  std::size_t end = source + kSource.size();
  while (end < header.size() && static_cast<unsigned char>(header[end]) >= 32 &&
         static_cast<unsigned char>(header[end]) <= 127)
    ++end;
  return AnsiString(header.substr(source + kSource.size(), end - source - kSource.size()));
}

}  // namespace scandroft

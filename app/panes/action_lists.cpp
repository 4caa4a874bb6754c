/*
 * Builds the captions of list lines: text is cut by code points, bytes by count, and ListLineText
 * puts the one-based number before the label, or before that caption when the label is empty.
 */
#include "app/panes/action_lists.h"

namespace scandroft {

namespace {

constexpr std::size_t kShownCharacters = 20;
constexpr std::size_t kShownBytes = 10;

}  // namespace

std::string SearchItemDisplayText(const std::string& utf8) {
  std::size_t characters = 0;
  for (std::size_t i = 0; i < utf8.size(); ++i) {
    // A character begins at every byte that is not a continuation byte.
    if ((static_cast<unsigned char>(utf8[i]) & 0xC0) == 0x80) continue;
    // Tested before counting, so exactly 20 characters come back whole; the first byte of a 21st
    // cuts the text just before it.
    if (characters == kShownCharacters) return utf8.substr(0, i) + "...";
    ++characters;
  }
  return utf8;
}

std::string SearchItemDisplayText(WideStringView text) {
  return SearchItemDisplayText(WideToUtf8(text));
}

std::string BinaryItemDisplayText(const AnsiString& bytes) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string text;
  const std::size_t n = std::min(bytes.size(), kShownBytes);
  for (std::size_t i = 0; i < n; ++i) {
    const auto b = static_cast<unsigned char>(bytes[i]);
    text += kDigits[b >> 4];
    text += kDigits[b & 15];
  }
  // Bytes 0A FF give "0AFF"; eleven bytes give twenty digits and "...".
  if (bytes.size() > kShownBytes) text += "...";
  return text;
}

std::string ListLineText(int index, const std::string& label, const std::string& displayText) {
  return std::to_string(index + 1) + ": " + (label.empty() ? displayText : label);
}

}  // namespace scandroft

/*
 * Turns styled text into plain UTF-8 with visible marks, going through the runs in order and
 * copying any text that no run covers unmarked.
 */
#include "ui/results/marked_text.h"

#include "editor_controls/syntax/syntax_data.h"
#include "ui/results/scandroft_data_base.h"

namespace scandroft {

namespace {

std::string Lines(WideStringView text) {
  std::string out = WideToUtf8(text);
  std::string clean;
  clean.reserve(out.size());
  for (std::size_t i = 0; i < out.size(); ++i) {
    // Drops the first half of a "\r\n" pair; a lone "\r" becomes "\n" below. Working on UTF-8
    // bytes is fine, as these two values never occur inside a longer sequence.
    if (out[i] == '\r' && i + 1 < out.size() && out[i + 1] == '\n') continue;
    clean += out[i] == '\r' ? '\n' : out[i];
  }
  return clean;
}

}  // namespace

std::string MarkedText(TScandroftDataBase& data) {
  WideString all;
  data.GetAllText(all);
  std::string out;
  const int count = data.RunCount();
  std::size_t covered = 0;
  for (int i = 0; i < count; ++i) {
    // Run starts are byte offsets, and a character unit has two bytes: offset 6 is index 3.
    const std::size_t start = static_cast<std::size_t>(data.RunStart(i) / 2);
    const std::size_t stop =
        i + 1 < count ? static_cast<std::size_t>(data.RunStart(i + 1) / 2) : all.size();
    if (start > covered) out += Lines(WideStringView(all).substr(covered, start - covered));
    WideStringView piece = WideStringView(all).substr(start, stop - start);
    covered = stop;
    const std::int32_t style = data.RunStyle(i);
    if (style == 0) {
      out += Lines(piece);
      continue;
    }
    // Line breaks at both ends are kept out of the mark: "\r\nab\r\n" in style 3 gives a line
    // break, «3:ab», and a line break. A piece of line breaks only leaves an empty mark after
    // them.
    std::size_t lead = 0;
    while (lead < piece.size() && (piece[lead] == u'\r' || piece[lead] == u'\n')) ++lead;
    std::size_t body = piece.size();
    while (body > lead && (piece[body - 1] == u'\r' || piece[body - 1] == u'\n')) --body;
    out += Lines(piece.substr(0, lead));
    out += "\xC2\xAB" + std::to_string(style) + ":" + Lines(piece.substr(lead, body - lead)) +
           "\xC2\xBB";
    out += Lines(piece.substr(body));
  }
  if (covered < all.size()) out += Lines(WideStringView(all).substr(covered));
  return out;
}

}  // namespace scandroft

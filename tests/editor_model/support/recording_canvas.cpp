/*
 * Writes drawing calls as lines of text, appended in call order to the list FOut points to. The
 * two helpers give rectangles and text one fixed spelling, so that logs can be compared as
 * strings.
 */
#include "tests/editor_model/support/recording_canvas.h"

#include <cstdio>

#include "editor_model/code_units.h"

namespace scandroft::test {

std::string RectText(const TRect& rect) {
  return std::to_string(rect.Left) + "," + std::to_string(rect.Top) + "-" +
         std::to_string(rect.Right) + "," + std::to_string(rect.Bottom);
}

std::string QuoteText(WideStringView text) {
  std::string out = "\"";
  for (WideChar ch : text) {
    if (ch == u'"' || ch == u'\\') {
      out += '\\';
      out += static_cast<char>(ch);
    } else if (ch >= 0x20 && ch < 0x7F) {
      out += static_cast<char>(ch);
    } else if (ch >= 0xA0 && !IsSurrogate(ch)) {
      out += WideToUtf8(WideStringView(&ch, 1));
    } else {
      // A 16-bit unit needs seven bytes: backslash, u, four digits and the terminator.
      char buffer[8];
      std::snprintf(buffer, sizeof buffer, "\\u%04X", static_cast<unsigned>(ch));
      out += buffer;
    }
  }
  return out + "\"";
}

void TRecordingCanvas::FillRect(const TRect& rect, TRgb color) {
  FOut->push_back("fill " + RectText(rect) + " " + RgbToHex(color));
}

void TRecordingCanvas::DrawText(TPoint origin, const TRect& clip, WideStringView text,
                                TFontStyles style, TRgb fg, TRgb bg,
                                std::span<const int> advances) {
  std::string line = "text " + std::to_string(origin.X) + "," + std::to_string(origin.Y) + " " +
                     QuoteText(text) + " " + RgbToHex(fg) + "/" + RgbToHex(bg) + " adv ";
  // Stops at the shorter of the two, so a missing advance shows as a short list instead of being
  // read past the end.
  for (std::size_t i = 0; i < text.size() && i < advances.size(); ++i) {
    if (i) line += ",";
    line += std::to_string(advances[i]);
  }
  line += " clip " + RectText(clip);
  if (style & fsBold) line += " bold";
  if (style & fsItalic) line += " italic";
  if (style & fsUnderline) line += " underline";
  if (style & fsStrikeOut) line += " strikeout";
  FOut->push_back(line);
}

void TRecordingCanvas::DrawIcon(TPoint topLeft, TIconId icon) {
  const char* name = icon == TIconId::MiddleScrollAnchor ? "anchor" : "?";
  FOut->push_back("icon " + std::to_string(topLeft.X) + "," + std::to_string(topLeft.Y) + " " +
                  name);
}

std::string TRecordingCanvas::Log() const {
  std::string log;
  // With a shared sink this includes the lines others wrote there, and Clear removes those too.
  for (const std::string& line : *FOut) log += line + "\n";
  return log;
}

}  // namespace scandroft::test

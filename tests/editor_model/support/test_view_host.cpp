/*
 * Stands in for the window around an editor view during tests. Requests from the view become short
 * text entries in Log, in call order, so a test can compare the exchange as one string through
 * LogText. Answers come from fields the test sets, and SetFocus and UseFont change such fields as
 * well.
 */
#include "tests/editor_model/support/test_view_host.h"

#include "tests/editor_model/support/recording_canvas.h"

namespace scandroft::test {

TTableSystemColors::TTableSystemColors() {
  FColors[scWindow] = Rgb(0xFFFFFF);
  FColors[scWindowText] = Rgb(0x000000);
  FColors[scHighlight] = Rgb(0x3399FF);
  FColors[scHighlightText] = Rgb(0xFFFFFF);
  FColors[scBtnFace] = Rgb(0xF0F0F0);
  FColors[scBtnText] = Rgb(0x000000);
  FColors[scGrayText] = Rgb(0x6D6D6D);
}

TRgb TTableSystemColors::SystemColor(int index) const {
  auto it = FColors.find(index);
  // An index without an entry yields a value-initialised colour; find, unlike operator[], works on
  // a const map and adds nothing.
  return it != FColors.end() ? it->second : TRgb{};
}

std::string TTestViewHost::LogText() const {
  std::string text;
  for (const std::string& line : Log) text += line + "\n";
  return text;
}

void TTestViewHost::Invalidate(const TRect& rect) { Log.push_back("invalidate " + RectText(rect)); }

void TTestViewHost::SetScrollInfo(int bar, const TScrollInfo& info) {
  Log.push_back(std::string("scroll ") + (bar == sbVertical ? "v " : "h ") +
                std::to_string(info.Min) + "," + std::to_string(info.Max) + " page " +
                std::to_string(info.Page) + " pos " + std::to_string(info.Pos));
}

void TTestViewHost::SetCursor(TCursorKind cursor) {
  Log.push_back("cursor " + std::to_string(static_cast<int>(cursor)));
}

void TTestViewHost::SetImeCursorRect(const TRect& rect) {
  Log.push_back("ime " + (rect.IsEmpty() ? std::string("none") : RectText(rect)));
}

void TTestViewHost::SetMouseCapture(bool capture) {
  Log.push_back(capture ? "capture on" : "capture off");
}

void TTestViewHost::SetFocus() {
  Log.push_back("focus");
  // HasFocus answers true from here until a test clears the field.
  Focus = true;
}

bool TTestViewHost::PopupMenu(TPoint clientPoint) {
  // A refused menu leaves no log entry.
  if (!HasMenu) return false;
  Log.push_back("menu " + std::to_string(clientPoint.X) + "," + std::to_string(clientPoint.Y));
  return true;
}

std::unique_ptr<IFontMetrics> TTestViewHost::UseFont(const TFontSpec& font) {
  Log.push_back("font " + font.Name + " " + std::to_string(font.Size));
  auto metrics = std::make_unique<TFixedMetrics>(Metrics.WithKey(font.Name, font.Size));
  // This raw pointer is valid only while the caller keeps the returned object, and the next call
  // overwrites it.
  LastMetrics = metrics.get();
  return metrics;
}

}  // namespace scandroft::test

// The message dialog's layout. S is the spacing: the one margin and gap.
// The picture and message make a block at the top; gauge, edit box and
// choices stack below it; the buttons form a centred row at the bottom.
#include <algorithm>

#include "ui/messenger/messenger.h"

namespace scandroft {

namespace {

// Joins the lines with LF and trims only the ends of the whole text; breaks inside it stay. Lines
// of blanks alone give an empty string.
std::string TrimmedText(const std::vector<std::string>& lines) {
  std::string text;
  for (std::size_t i = 0; i < lines.size(); ++i) text += (i ? "\n" : "") + lines[i];
  const char* blanks = " \t\r\n";
  const std::size_t first = text.find_first_not_of(blanks);
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

}  // namespace

TMessengerLayout ArrangeMessenger(const TMessenger& m, const TMessengerMetrics& metrics) {
  const int s = m.Spacing;
  TMessengerLayout out;

  out.ImageVisible = m.BitmapType >= 1 && m.BitmapType <= 5 && metrics.Image.Width > 0 &&
                     metrics.Image.Height > 0;
  const int textLeft = out.ImageVisible ? metrics.Image.Width + 2 * s : s;

  int textWidth = 0;
  for (const std::string& line : m.Lines) textWidth = std::max(textWidth, metrics.TextWidth(line));
  // The message may take at most six tenths of the screen, 768 of 1280 pixels, and wraps beyond
  // that. Buttons and choices can still widen the dialog past this limit below.
  int w = std::min(textWidth + textLeft + s, metrics.Screen.Width * 6 / 10);

  int visible = 0;
  for (const TMessengerButton& b : m.Buttons) visible += b.Visible ? 1 : 0;
  // Three buttons 100 wide with a spacing of 12 need 3 * 100 + 2 * 12 = 324, and 348 with both
  // margins.
  const int rowWidth = visible > 0 ? m.ButtonLayout.Width * visible + (visible - 1) * s : 0;
  if (visible > 0) w = std::max(w, rowWidth + 2 * s);
  for (const std::string& choice : m.Choices) w = std::max(w, metrics.TextWidth(choice) + 4 * s);

  const int labelWidth = w - textLeft - s;
  const int imageHeight = out.ImageVisible ? metrics.Image.Height : 0;
  int block = imageHeight;
  if (!m.Lines.empty()) {
    out.LabelText = TrimmedText(m.Lines);
    const int labelHeight = metrics.LabelHeight(out.LabelText, labelWidth);
    block = std::max(labelHeight, imageHeight);
    // The lower of picture and message is centred against the taller. A label 20 high beside a
    // picture of 32 starts at 6 + 12 = 18.
    const int top = (block - labelHeight) / 2 + s;
    out.Label = {textLeft, top, textLeft + labelWidth, top + labelHeight};
  }
  if (out.ImageVisible) {
    const int top = (block - imageHeight) / 2 + s;
    out.Image = TRect::Bounds({s, top}, metrics.Image);
  }

  // y stays one spacing short of the bottom edge of what is placed, so the next control starts at
  // y + 2 * s. With s = 12 and a block of 32 ending at 44, a gauge starts at 56; each control must
  // add its height plus s to keep this.
  int y = block;
  if (m.Gauge.Visible) {
    w = std::max(w, 4 * m.Gauge.Height + 2 * s);
    out.GaugeVisible = true;
    out.Gauge = {s, y + 2 * s, w - s, y + 2 * s + m.Gauge.Height};
    y += s + m.Gauge.Height;
  }
  if (m.Edit.Visible) {
    out.EditVisible = true;
    out.EditBox = {s, y + 2 * s, w - s, y + 2 * s + metrics.EditHeight};
    y += s + metrics.EditHeight;
  }
  if (!m.Choices.empty()) {
    for (std::size_t i = 0; i < m.Choices.size(); ++i) {
      out.Choices.push_back({s, y + 2 * s, w - s, y + 2 * s + metrics.ChoiceHeight});
      // Choices stack without gaps; the single s after the loop restores the distance for what
      // follows.
      y += metrics.ChoiceHeight;
    }
    y += s;
    if (m.ChoiceIndex < 0 || m.ChoiceIndex >= static_cast<int>(m.Choices.size()))
      throw EMessenger("TMessengerForm.ChoiceIndex out of bounds");
  }

  int left = visible > 0 ? (w - rowWidth) / 2 : s;
  const int enter = m.EnterButton();
  for (int i = 0; i < static_cast<int>(m.Buttons.size()); ++i) {
    if (!m.Buttons[i].Visible) continue;
    // Taken before the push, so it is the position among visible buttons. If only buttons 0 and 2
    // show and 2 is the default, FocusButton is 1 and ButtonIndex[1] is 2.
    if (i == enter) out.FocusButton = static_cast<int>(out.Buttons.size());
    out.Buttons.push_back(TRect::Bounds({left, y + 2 * s}, {m.ButtonLayout.Width, m.ButtonLayout.Height}));
    out.ButtonIndex.push_back(i);
    left += m.ButtonLayout.Width + s;
  }
  out.FocusEdit = out.EditVisible;
  if (out.FocusEdit) out.FocusButton = -1;

  // The last control ends at y + s, so without buttons one more margin closes the dialog; with
  // them the row starts at y + 2 * s and adds its height and a margin.
  out.Client = {w, visible > 0 ? y + m.ButtonLayout.Height + 3 * s : y + 2 * s};
  const int outerWidth = out.Client.Width + metrics.Frame.Width;
  const int outerHeight = out.Client.Height + metrics.Frame.Height;
  // Centring uses the outer size, frame included, because Position is the window's corner and not
  // the client area's.
  out.Position.X = m.Left >= 0 ? m.Left : (metrics.Screen.Width - outerWidth) / 2;
  out.Position.Y = m.Top >= 0 ? m.Top : (metrics.Screen.Height - outerHeight) / 2;
  return out;
}

}  // namespace scandroft

/*
 * Sets up a view and a text model on a test host and drives them as a window would. Keys, mouse
 * and painting go through the view, while loading, states and command lines act directly on the
 * model and its data.
 */
#include "tests/editor_model/support/screen_rig.h"

namespace scandroft::test {

TScreenRig::TScreenRig(TSize client) {
  Host.Size = client;
  View = std::make_unique<TVXEditorView>(Host);
  View->Resized(client.Width, client.Height);
  Model = std::make_unique<TTestEditorText>(View.get());
  // Set before the view gets the model, so attaching already happens under this threshold.
  Model->BackgroundScanThreshold = kNeverInBackground;
  View->SetModel(Model.get());
}

TScreenRig::~TScreenRig() {
  // The model was built with the view's pointer, so the view lets go of it first and is destroyed
  // last.
  View->SetModel(nullptr);
  Model.reset();
  View.reset();
}

void TScreenRig::Load(WideStringView text, TVXDataFormat format) {
  LoadText(*Model, Data, text, format);
}

void TScreenRig::SetState(WideStringView state, TVXDataFormat format) {
  SetTextState(*Model, Data, state, format);
}

std::string TScreenRig::State() { return TextState(*Model, *Data); }

void TScreenRig::Run(const std::string& commandLine) { RunCommandLine(*Model, commandLine); }

bool TScreenRig::Keys(std::string_view keys) {
  bool consumed = false;
  while (!keys.empty()) {
    std::size_t space = keys.find(' ');
    std::string_view name = keys.substr(0, space);
    // Without a further space the rest is the last key. Doubled spaces give empty names, which are
    // skipped. An unknown name throws after the keys before it were sent.
    keys.remove_prefix(space == std::string_view::npos ? keys.size() : space + 1);
    if (name.empty()) continue;
    TShortCut shortCut = TextToShortCut(name);
    if (shortCut == scNone) throw std::invalid_argument("unknown key " + std::string(name));
    consumed = View->KeyDown(KeyOf(shortCut), ShiftOf(shortCut));
  }
  return consumed;
}

TPoint TScreenRig::Cell(int column, int line) {
  // Cell(3, 2) is (4 + 24 + 1, 2 + 32 + 8) = (29, 42), halfway down the line.
  return {kLeft + column * kCharWidth + 1, kTop + line * kLineHeight + kLineHeight / 2};
}

void TScreenRig::Click(TPoint p, TShift shift) {
  Press(p, shift);
  // The double-click mark belongs to the press only.
  Release(p, shift & ~ssDouble);
}

void TScreenRig::Press(TPoint p, TShift shift, TMouseButton button) {
  View->MouseDown(button, shift, p.X, p.Y);
}

void TScreenRig::Move(TPoint p, TShift shift) { View->MouseMove(shift, p.X, p.Y); }

void TScreenRig::Release(TPoint p, TShift shift, TMouseButton button) {
  View->MouseUp(button, shift, p.X, p.Y);
}

void TScreenRig::Wait(int ms) { Host.ManualTimers().Advance(ms); }

std::string TScreenRig::Paint(const TRect& rect) {
  // Drops lines left from earlier drawing, so the log holds this paint alone.
  Canvas.Clear();
  View->Paint(rect, Canvas);
  std::string log = Canvas.Log();
  Canvas.Clear();
  return log;
}

WideString NumberedLines(int count) {
  WideString text;
  // The last line ends with a break too; a count of 0 gives an empty text.
  for (int i = 0; i < count; ++i) text += Utf8ToWide("line " + std::to_string(i) + "\n");
  return text;
}

}  // namespace scandroft::test

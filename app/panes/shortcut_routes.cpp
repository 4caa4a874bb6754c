#include "app/panes/shortcut_routes.h"

namespace scandroft {

namespace {

using P = TPaneKind;

struct TRow {
  int Key;
  bool Ctrl, Shift;
  P Pane;
  const char* Command;
};

// Without Alt; a row's modifiers must match exactly.
constexpr TRow kRows[] = {
    {'N', true, false, P::FileSelector, "ActionClear"},
    {'N', true, false, P::Action, "ActionClear"},
    {'N', true, false, P::Library, "ActionNew"},
    {'N', true, false, P::Results, "ActionClear"},
    {'N', true, false, P::Editor, "ActionNew"},
    {'O', true, false, P::FileSelector, "ActionOpen"},
    {'O', true, false, P::Action, "ActionOpen"},
    {'O', true, false, P::Library, "ActionOpen"},
    {'O', true, false, P::Results, "ActionOpen"},
    {'O', true, false, P::Editor, "ActionOpen"},
    {'O', true, false, P::Undo, "ActionSelect"},
    {'S', true, false, P::FileSelector, "ActionSave"},
    {'S', true, false, P::Action, "ActionSave"},
    {'S', true, false, P::Library, "ActionSave"},
    {'S', true, false, P::Results, "ActionSave"},
    {'S', true, false, P::Editor, "ActionSave"},
    {'S', true, true, P::Results, "ActionExport"},
    {'S', true, true, P::Editor, "ActionSaveAs"},
    {'E', true, false, P::FileSelector, "ActionEditor"},
    {'E', true, false, P::Results, "ActionEditor"},
    {'E', true, true, P::FileSelector, "ActionQuillon"},
    {'E', true, true, P::Results, "ActionQuillon"},
    {'P', true, false, P::Results, "ActionPrint"},
    {'P', true, false, P::Editor, "ActionPrint"},
    {kKeyF11, false, false, P::Results, "ActionWordWrap"},
    {kKeyF11, false, false, P::Editor, "ActionWordWrap"},
    {kKeyF11, false, true, P::Editor, "ActionNumberLines"},
    {kKeyF11, true, true, P::Editor, "ActionAutoIndent"},
};

bool IsPaneKey(const TKeyStroke& key) {
  if (key.Key == kKeyF11) return true;
  if (!key.Ctrl) return false;
  return key.Key == 'E' || key.Key == 'N' || key.Key == 'O' || key.Key == 'P' || key.Key == 'S';
}

TShortCutRoute Window(const char* command) {
  return {true, TShortCutRoute::Window, command};
}

}  // namespace

TShortCutRoute RouteShortCut(TPaneKind pane, const TKeyStroke& key, bool running) {
  const bool plain = !key.Ctrl && !key.Shift && !key.Alt;
  // The keys every window of this kind answers, wherever the focus is.
  if (plain && key.Key == kKeyF1) return Window("ActionHelpContents");
  if (plain && key.Key == kKeyF5) return Window("ActionPreview");
  if (plain && key.Key == kKeyF9) return Window("ActionExecute");
  if (!key.Ctrl && key.Shift && !key.Alt && key.Key == kKeyF9) return Window("ActionQuickExecute");
  if (plain && key.Key == kKeyEscape && running) return Window("ActionAbort");
  if (!IsPaneKey(key)) return {};
  if (key.Ctrl && key.Shift && !key.Alt && key.Key == 'N') return Window("ActionNewInstance");
  TShortCutRoute route;
  route.Handled = true;
  if (key.Alt) return route;
  for (const TRow& row : kRows)
    if (row.Key == key.Key && row.Ctrl == key.Ctrl && row.Shift == key.Shift && row.Pane == pane) {
      route.Target = TShortCutRoute::Pane;
      route.Command = row.Command;
      break;
    }
  return route;
}

bool IsEditBoxKey(const TKeyStroke& key) {
  if (!key.Ctrl || key.Shift || key.Alt) return false;
  return key.Key == 'V' || key.Key == 'A' || key.Key == 'C' || key.Key == 'X' || key.Key == 'Z';
}

}  // namespace scandroft

/*
 * Finds the command for a key stroke in two constant tables: the window keys first, then the rows
 * of the pane that has the focus. Nothing is run here; the caller gets the command's name and
 * whether to keep the key from the rest of the window. The same tables are handed out as spans, so
 * a list made from them matches the routing.
 */
#include "app/panes/shortcut_routes.h"

namespace scandroft {

namespace {

using P = TPaneKind;

constexpr TKeyStroke Ctrl(int key) { return {key, true, false, false}; }
constexpr TKeyStroke CtrlShift(int key) { return {key, true, true, false}; }
constexpr TKeyStroke Plain(int key) { return {key, false, false, false}; }
constexpr TKeyStroke Shift(int key) { return {key, false, true, false}; }

// Without Alt; a row's modifiers must match exactly.
constexpr TPaneShortCut kRows[] = {
    {Ctrl('N'), P::FileSelector, "ActionClear"},
    {Ctrl('N'), P::Action, "ActionClear"},
    {Ctrl('N'), P::Library, "ActionNew"},
    {Ctrl('N'), P::Results, "ActionClear"},
    {Ctrl('N'), P::Editor, "ActionNew"},
    {Ctrl('O'), P::FileSelector, "ActionOpen"},
    {Ctrl('O'), P::Action, "ActionOpen"},
    {Ctrl('O'), P::Library, "ActionOpen"},
    {Ctrl('O'), P::Results, "ActionOpen"},
    {Ctrl('O'), P::Editor, "ActionOpen"},
    {Ctrl('O'), P::Undo, "ActionSelect"},
    {Ctrl('S'), P::FileSelector, "ActionSave"},
    {Ctrl('S'), P::Action, "ActionSave"},
    {Ctrl('S'), P::Library, "ActionSave"},
    {Ctrl('S'), P::Results, "ActionSave"},
    {Ctrl('S'), P::Editor, "ActionSave"},
    {CtrlShift('S'), P::Results, "ActionExport"},
    {CtrlShift('S'), P::Editor, "ActionSaveAs"},
    {Ctrl('E'), P::FileSelector, "ActionEditor"},
    {Ctrl('E'), P::Results, "ActionEditor"},
    {CtrlShift('E'), P::FileSelector, "ActionQuillon"},
    {CtrlShift('E'), P::Results, "ActionQuillon"},
    {Ctrl('P'), P::Results, "ActionPrint"},
    {Ctrl('P'), P::Editor, "ActionPrint"},
    {Plain(kKeyF11), P::Results, "ActionWordWrap"},
    {Plain(kKeyF11), P::Editor, "ActionWordWrap"},
    {Shift(kKeyF11), P::Editor, "ActionNumberLines"},
    {CtrlShift(kKeyF11), P::Editor, "ActionAutoIndent"},
};

// Esc first: it is a window key only while an action runs.
constexpr TWindowShortCut kWindowKeys[] = {
    {Plain(kKeyEscape), "ActionAbort"},      {Plain(kKeyF1), "ActionHelpContents"},
    {Plain(kKeyF5), "ActionPreview"},        {Plain(kKeyF9), "ActionExecute"},
    {Shift(kKeyF9), "ActionQuickExecute"},   {CtrlShift('N'), "ActionNewInstance"},
};

// All modifiers count, since Ctrl+S and Ctrl+Shift+S lead to different commands.
bool Same(const TKeyStroke& a, const TKeyStroke& b) {
  return a.Key == b.Key && a.Ctrl == b.Ctrl && a.Shift == b.Shift && a.Alt == b.Alt;
}

bool IsPaneKey(const TKeyStroke& key) {
  // F11 is claimed with whatever modifiers it has, so Ctrl+F11 is kept from the menus although no
  // row lists it.
  if (key.Key == kKeyF11) return true;
  if (!key.Ctrl) return false;
  return key.Key == 'E' || key.Key == 'N' || key.Key == 'O' || key.Key == 'P' || key.Key == 'S';
}

}  // namespace

std::span<const TPaneShortCut> PaneShortCuts() { return kRows; }
std::span<const TWindowShortCut> WindowShortCuts() { return kWindowKeys; }

std::string KeyStrokeText(const TKeyStroke& key) {
  std::string text = std::string(key.Ctrl ? "Ctrl+" : "") + (key.Shift ? "Shift+" : "") +
                     (key.Alt ? "Alt+" : "");
  if (key.Key == kKeyEscape) return text + "Esc";
  // The codes are 0x100 plus the key's number: 0x10B gives 11 and the text "F11".
  if (key.Key > 0x100 && key.Key < kKeyEscape) return text + "F" + std::to_string(key.Key - 0x100);
  return text + static_cast<char>(key.Key);
}

TShortCutRoute RouteShortCut(TPaneKind pane, const TKeyStroke& key, bool running) {
  // The keys every window of this kind answers, wherever the focus is.
  for (const TWindowShortCut& k : kWindowKeys)
    if (Same(k.Key, key) && (k.Key.Key != kKeyEscape || running))
      return {true, TShortCutRoute::Window, k.Command};
  // Esc without a run ends here unhandled, and the focused control may use it.
  if (!IsPaneKey(key)) return {};
  TShortCutRoute route;
  route.Handled = true;
  // Handled without a command: no row carries Alt, so Ctrl+Alt+S is swallowed.
  if (key.Alt) return route;
  // Key and pane must both match: Ctrl+N is ActionClear in the results but ActionNew in the
  // library. With no match, as for Ctrl+P in the library, the key is still handled and Command
  // stays null.
  for (const TPaneShortCut& row : kRows)
    if (Same(row.Key, key) && row.Pane == pane) {
      route.Target = TShortCutRoute::Pane;
      route.Command = row.Command;
      break;
    }
  return route;
}

// The letters must agree with kEditBoxKeys. None of them is a pane key, so keeping them takes no
// command from a pane.
bool IsEditBoxKey(const TKeyStroke& key) {
  if (!key.Ctrl || key.Shift || key.Alt) return false;
  return key.Key == 'V' || key.Key == 'A' || key.Key == 'C' || key.Key == 'X' || key.Key == 'Z';
}

}  // namespace scandroft

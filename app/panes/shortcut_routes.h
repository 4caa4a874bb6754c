// Which command a key runs in the main window, by the pane that holds the
// focus: the keys the window routes itself (so that no two panes' commands
// compete for one key), and the few that act anywhere.
#pragma once

#include <span>
#include <string>

namespace scandroft {

// The panes in the order of the window's dock panels; None: the focus is
// outside every pane (or in none of them).
enum class TPaneKind { FileSelector, Action, Library, Results, Editor, Undo, Assistant, None };

// A key stroke: Key is an upper-case letter or one of the function keys.
enum : int { kKeyF1 = 0x101, kKeyF5 = 0x105, kKeyF9 = 0x109, kKeyF11 = 0x10B, kKeyEscape = 0x11B };
struct TKeyStroke {
  int Key = 0;
  bool Ctrl = false;
  bool Shift = false;
  bool Alt = false;
};

struct TShortCutRoute {
  enum TTarget { None, Window, Pane };
  // The window keeps the key from everyone else (menus, toolbars, the
  // focused control), also when no command answers it.
  bool Handled = false;
  TTarget Target = None;
  // The command's object name: of the window, or of the focused pane.
  const char* Command = nullptr;
};

// The keys routed by pane: Ctrl with E, N, O, P or S, and F11 with any
// modifiers. running: an action runs (Esc then stops it).
TShortCutRoute RouteShortCut(TPaneKind pane, const TKeyStroke& key, bool running);

// The tables RouteShortCut answers from, which the help's keyboard page
// lists. A pane key acts in its pane only; a window key wherever the focus
// is (Esc only while an action runs).
struct TPaneShortCut {
  TKeyStroke Key;
  TPaneKind Pane;
  const char* Command;
};
struct TWindowShortCut {
  TKeyStroke Key;
  const char* Command;
};
std::span<const TPaneShortCut> PaneShortCuts();
std::span<const TWindowShortCut> WindowShortCuts();
// "Ctrl+Shift+S", "F11", "Esc": the key as the help writes it.
std::string KeyStrokeText(const TKeyStroke& key);

// The focused control keeps these itself: Ctrl alone with V, A, C, X, Z in
// an edit box or a combo box (paste, select all, copy, cut, undo).
bool IsEditBoxKey(const TKeyStroke& key);
// The letters of those keys.
inline constexpr char kEditBoxKeys[] = "VACXZ";

}  // namespace scandroft

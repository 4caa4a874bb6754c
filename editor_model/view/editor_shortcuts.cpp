/*
 * Keeps one key combination per editor command in a table and finds the command of a pressed one
 * by linear search, with a single table shared through EditorShortCuts().
 */
#include "editor_model/view/editor_shortcuts.h"

namespace scandroft {

namespace {

constexpr TShortCut Ctrl(char letter) { return scCtrl | KeyOfLetter(letter); }
constexpr TShortCut CtrlShift(char letter) { return scCtrl | scShift | KeyOfLetter(letter); }
constexpr TShortCut CtrlAlt(TKey key) { return scCtrl | scAlt | key; }

}  // namespace

// The position decides the command: CommandOf casts the index to TEditorShortCutCommand, so both
// orders must match.
TVXEditorShortCuts::TVXEditorShortCuts()
    : FKeys{Ctrl('Z'),          Ctrl('R'),         Ctrl('X'),         CtrlShift('X'),
            Ctrl('C'),          CtrlShift('C'),    Ctrl('V'),         CtrlShift('V'),
            Ctrl('A'),          Ctrl('Y'),         CtrlShift('Y'),    CtrlShift('B'),
            CtrlShift('E'),     CtrlShift('D'),    Ctrl('D'),         Ctrl('M'),
            CtrlAlt('B'),       CtrlAlt('E'),      scShift | (vkF1 + 4),
            CtrlAlt(vkDown),    CtrlAlt(vkUp)} {}

TEditorShortCutCommand TVXEditorShortCuts::CommandOf(TShortCut shortCut) const {
  // Keeps an empty shortcut from matching an entry that holds scNone.
  if (shortCut == scNone) return escNone;
  for (std::size_t i = 0; i < kCount; ++i)
    if (FKeys[i] == shortCut) return static_cast<TEditorShortCutCommand>(i);
  return escNone;
}

TVXEditorShortCuts& EditorShortCuts() {
  static TVXEditorShortCuts shortCuts;
  return shortCuts;
}

}  // namespace scandroft

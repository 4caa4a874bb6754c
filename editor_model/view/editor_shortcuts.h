// The editor's own shortcuts (TVXEditorShortCuts): one key per command,
// shared by every editor view. A program may change a key or clear it at
// start-up, before any view takes keys; the views read it on the main
// thread only.
#pragma once

#include <array>
#include <cstddef>

#include "editor_model/view/keys.h"

namespace scandroft {

enum TEditorShortCutCommand : std::uint8_t {
  escUndo, escRedo, escCut, escCutAppend, escCopy, escCopyAppend, escPaste, escPasteSwap,
  escSelectAll, escDeleteLine, escDuplicateLine, escBeginSelection, escEndSelection,
  escExpandSelection, escDuplicateSelection, escMoveSelection, escGoToSelectionStart,
  escGoToSelectionEnd, escGoToPrevEditPos, escInstantSearchForward, escInstantSearchBackward,
  escNone,  // no command: not a shortcut of the editor
};

class TVXEditorShortCuts {
 public:
  static constexpr std::size_t kCount = escNone;

  // The default keys.
  TVXEditorShortCuts();

  TShortCut ShortCutOf(TEditorShortCutCommand command) const { return FKeys[command]; }
  // scNone clears the command's key.
  void SetShortCut(TEditorShortCutCommand command, TShortCut shortCut) {
    FKeys[command] = shortCut;
  }
  // The command of shortCut; escNone when no command has it.
  TEditorShortCutCommand CommandOf(TShortCut shortCut) const;

 private:
  std::array<TShortCut, kCount> FKeys;
};

// The one table every editor view uses.
TVXEditorShortCuts& EditorShortCuts();

}  // namespace scandroft

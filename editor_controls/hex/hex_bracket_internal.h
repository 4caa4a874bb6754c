// The undo bracket of one hexadecimal command, as a scope. Internal to the
// hexadecimal model's files.
#pragma once

#include <exception>
#include <memory>

#include "editor_controls/hex/editor_hex.h"
#include "editor_model/text/text_edit_undo.h"

namespace scandroft {

// Opens the bracket with item when undo can be recorded and none is open (a
// command run by another adds its changes to the outer step), and closes
// what it opened on every way out, so a failed edit stays undoable.
class TVXEditorHex::TBracket {
 public:
  TBracket(TVXEditorHex& model, std::unique_ptr<TVXEditorUndoEdit> item)
      : FModel(model), FOpen(model.CanAddUndo() && !model.EditUndoItem()) {
    if (FOpen) FModel.BeginSelectionUndo(std::move(item));
  }
  ~TBracket() noexcept(false) {
    if (!FOpen) return;
    if (std::uncaught_exceptions() > FErrors) {
      try {
        FModel.EndSelectionUndo();
      } catch (...) {
      }
    } else {
      FModel.EndSelectionUndo();
    }
  }
  TBracket(const TBracket&) = delete;
  TBracket& operator=(const TBracket&) = delete;
  bool Opened() const { return FOpen; }

 private:
  TVXEditorHex& FModel;
  bool FOpen;
  int FErrors = std::uncaught_exceptions();
};

}  // namespace scandroft

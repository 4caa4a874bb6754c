// The undo batch of one command, as a scope. Internal to editor_model.
#pragma once

#include <exception>
#include <memory>

#include "editor_model/text/editor_text.h"
#include "editor_model/text/text_edit_undo.h"

namespace scandroft {

// Opens a batch with item when undo can be recorded and no batch is open
// (a command run inside another one adds its changes to that one's step),
// and closes what it opened on every way out: a failed edit still leaves
// its changes undoable.
class TBatchScope {
 public:
  TBatchScope(TVXEditorText& model, std::unique_ptr<TVXEditorUndoEdit> item)
      : FModel(model), FOpen(model.CanAddUndo() && !model.UndoBatch()) {
    if (FOpen) FModel.BeginUndoBatch(std::move(item));
  }
  ~TBatchScope() noexcept(false) {
    if (!FOpen) return;
    if (std::uncaught_exceptions() > FErrors) {
      try {
        FModel.EndUndoBatch();
      } catch (...) {
      }
    } else {
      FModel.EndUndoBatch();
    }
  }
  TBatchScope(const TBatchScope&) = delete;
  TBatchScope& operator=(const TBatchScope&) = delete;
  bool Opened() const { return FOpen; }

 private:
  TVXEditorText& FModel;
  bool FOpen;
  int FErrors = std::uncaught_exceptions();
};

}  // namespace scandroft

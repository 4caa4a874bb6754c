// Scopes for a model's view update and undo suspension that close on every
// way out. Internal to the editor models.
#pragma once

#include <exception>

#include "editor_model/viewable_editor.h"

namespace scandroft {

// BeginUpdate ... EndUpdate (or EndUpdateNoRedraw). When an error passes,
// the update is closed without redrawing and the error goes on.
class TUpdateScope {
 public:
  explicit TUpdateScope(TVXViewableEditor& model, bool redraw = true)
      : FModel(model), FRedraw(redraw), FErrors(std::uncaught_exceptions()) {
    FModel.BeginUpdate();
  }
  ~TUpdateScope() noexcept(false) {
    if (std::uncaught_exceptions() > FErrors) {
      try {
        FModel.EndUpdateNoRedraw();
      } catch (...) {
      }
    } else if (FRedraw) {
      FModel.EndUpdate();
    } else {
      FModel.EndUpdateNoRedraw();
    }
  }
  TUpdateScope(const TUpdateScope&) = delete;
  TUpdateScope& operator=(const TUpdateScope&) = delete;

 private:
  TVXViewableEditor& FModel;
  bool FRedraw;
  int FErrors;
};

class TUndoDisabled {
 public:
  explicit TUndoDisabled(TVXViewableEditor& model) : FModel(model) { FModel.DisableUndo(); }
  ~TUndoDisabled() { FModel.EnableUndo(); }
  TUndoDisabled(const TUndoDisabled&) = delete;
  TUndoDisabled& operator=(const TUndoDisabled&) = delete;

 private:
  TVXViewableEditor& FModel;
};

}  // namespace scandroft

// Scopes for a model's view update, command level and undo suspension that
// close on every way out. Internal to the editor models.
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

// BeginCommand(modifying) ... EndCommand(changed, keepStructure), closed on
// every way out. While an error passes, one of the follow-up is dropped.
class TCommandScope {
 public:
  TCommandScope(TVXViewableEditor& model, bool changed, bool keepStructure, bool modifying = true)
      : FModel(model),
        FChanged(changed),
        FKeepStructure(keepStructure),
        FErrors(std::uncaught_exceptions()) {
    FModel.BeginCommand(modifying);
  }
  ~TCommandScope() noexcept(false) {
    if (std::uncaught_exceptions() > FErrors) {
      try {
        FModel.EndCommand(FChanged, FKeepStructure);
      } catch (...) {
      }
    } else {
      FModel.EndCommand(FChanged, FKeepStructure);
    }
  }
  TCommandScope(const TCommandScope&) = delete;
  TCommandScope& operator=(const TCommandScope&) = delete;

 private:
  TVXViewableEditor& FModel;
  bool FChanged;
  bool FKeepStructure;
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

#include "model/undo/undo_control.h"

#include "platform/exceptions.h"

namespace scandroft {

namespace {

TUndoControl* BackupControl = nullptr;
TUndoControl* TargetControl = nullptr;

TUndoControl& Created(TUndoControl* control) {
  if (!control) throw EInvalidOperation("The undo file controls are made by InitModel()");
  return *control;
}

}  // namespace

void CreateUndoControls() {
  // Never freed: threads of the undo manager may use them up to exit.
  if (!BackupControl) BackupControl = new TUndoControl();
  if (!TargetControl) TargetControl = new TUndoControl();
}

TUndoControl& UndoBackupControl() { return Created(BackupControl); }
TUndoControl& UndoTargetControl() { return Created(TargetControl); }

}  // namespace scandroft

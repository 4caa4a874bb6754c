// The two process-wide file controls through which the undo manager reaches
// recorded backup and target files. The main program only keeps them.
#pragma once

#include "model/target/file_control.h"

namespace scandroft {

// Paths, folders and archives of one recorded file at a time; the undo
// manager adds its operations.
class TUndoControl : public TFileControl {};

// Made once by InitModel(); they live until the process ends.
void CreateUndoControls();
TUndoControl& UndoBackupControl();
TUndoControl& UndoTargetControl();

}  // namespace scandroft

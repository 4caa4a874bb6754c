// Undo records for the undo benches: a replace of "colour" by "color" and
// the entry of a file replaced with its ".bak" beside it, as found on disk.
#pragma once

#include <memory>
#include <string>

#include "model/action/action.h"
#include "model/selection/file_selection.h"
#include "model/undo/undo_action.h"
#include "platform/files.h"

namespace scandroft::bench {

inline std::unique_ptr<TUndoAction> ReplaceRecord() {
  TScandroftFileSelection selection;
  TScandroftAction action;
  action.ActionType = atReplace;
  action.SearchText = u"colour";
  action.Replacement = u"color";
  return std::make_unique<TUndoAction>(&selection, &action);
}

// The file at path and its backup path + ".bak", both as they stand.
inline TUndoFileRecord BakFileRecord(const std::string& path) {
  TUndoFileRecord file;
  file.TargetFile = path;
  file.TargetAge = FileAge(path);
  file.TargetSize = FileSize(path);
  file.BackupNeeded = true;
  file.BackupFile = path + ".bak";
  file.BackupAge = FileAge(file.BackupFile);
  file.BackupSize = FileSize(file.BackupFile);
  return file;
}

}  // namespace scandroft::bench

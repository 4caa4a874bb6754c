/*
 * Converts undo statuses to and from their stored names through two tables, one for files and one
 * for actions.
 */
#include "model/undo/undo_status.h"

namespace scandroft {

namespace {

// A name's position is its enum value, so both must keep the same order: "backupmodified" stands
// at 5, as usfBackupModified does. A new status needs its name at the matching place.
constexpr std::string_view kUndoStatusFile[] = {
    "ok",             "backupdrive",    "targetdrive",   "nobackupcreated", "backupdeleted",
    "backupmodified", "targetmodified", "targetdeleted", "undone"};
constexpr std::string_view kUndoStatusAction[] = {"fully", "partially", "no",
                                                  "nodrive", "alldeleted", "allundone"};

}  // namespace

// Constant initialization makes these ready before any dynamic initializer runs.
constinit const TEnumNames UndoStatusFileNames{"UndoStatusFile", 0, kUndoStatusFile};
constinit const TEnumNames UndoStatusActionNames{"UndoStatusAction", 0, kUndoStatusAction};

UndoStatusFile StrToUndoStatusFile(AnsiStringView name) {
  return static_cast<UndoStatusFile>(ReadStoredName(name, UndoStatusFileNames));
}

UndoStatusAction StrToUndoStatusAction(AnsiStringView name) {
  return static_cast<UndoStatusAction>(ReadStoredName(name, UndoStatusActionNames));
}

std::string_view StoredName(UndoStatusFile value) { return UndoStatusFileNames.Name(value); }
std::string_view StoredName(UndoStatusAction value) { return UndoStatusActionNames.Name(value); }

}  // namespace scandroft

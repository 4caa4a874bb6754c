// Undo statuses of recorded files and actions, with their stored names.
#pragma once

#include <cstdint>
#include <string_view>

#include "model/types/enums.h"
#include "platform/strings.h"

namespace scandroft {

// Whether one recorded file can still be undone.
enum UndoStatusFile : std::uint8_t {
  usfOk = 0, usfBackupDrive = 1, usfTargetDrive = 2, usfNoBackupCreated = 3,
  usfBackupDeleted = 4, usfBackupModified = 5, usfTargetModified = 6, usfTargetDeleted = 7,
  usfUndone = 8,
};

// Whether a recorded action can still be undone.
enum UndoStatusAction : std::uint8_t {
  usaFully = 0, usaPartially = 1, usaNo = 2, usaNoDrive = 3, usaAllDeleted = 4, usaAllUndone = 5,
};

extern const TEnumNames UndoStatusFileNames, UndoStatusActionNames;

// Exact names; anything else raises EVXXMLReader naming the type.
UndoStatusFile StrToUndoStatusFile(AnsiStringView name);
UndoStatusAction StrToUndoStatusAction(AnsiStringView name);
std::string_view StoredName(UndoStatusFile value);
std::string_view StoredName(UndoStatusAction value);

}  // namespace scandroft

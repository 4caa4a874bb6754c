// The check an action passes before it runs or goes to the library: the
// first problem found, worded for the assistant with links to the control
// that needs attention, and the list item to select when an empty one is
// at fault.
#pragma once

#include <functional>
#include <optional>
#include <string>

namespace scandroft {

class TScandroftAction;

struct TActionCheckFault {
  std::string Title;
  std::string Message;  // HTML; links "Action.<control>"
  // The list whose item is at fault (0 main, 1 extra processing, 2
  // sectioning) and the item's index; -1 when no item is at fault.
  int SelectPart = -1;
  int SelectItem = -1;
};

// Whether a folder exists (the root of an absolute location).
using TFolderProbe = std::function<bool(const std::string& folder)>;

// targetKind, backupKind: the location kinds the pane's boxes edit (see
// TargetLocationKind). A location passes when its root exists: "/" for an
// absolute path; a relative one has none and is invalid. A target made of
// placeholders passes as it is.
std::optional<TActionCheckFault> CheckAction(const TScandroftAction& action, int targetKind,
                                             int backupKind, const TFolderProbe& folderExists);

// The root of a location as the check sees it: "/" for an absolute path,
// empty for a relative one.
std::string LocationRoot(const std::string& location);

}  // namespace scandroft

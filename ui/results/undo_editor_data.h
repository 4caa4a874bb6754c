// The text of one undo action: its description, then what it did to each
// file, where the backup is and why a file can no longer be put back. File
// names are pieces whose object is their TUndoFile.
#pragma once

#include "ui/results/scandroft_data_base.h"

namespace scandroft {

class TUndoAction;

// Styles of the undo action text.
enum TUndoTextStyle : std::int32_t {
  utsPlain = 0, utsSource = 1, utsTarget = 2, utsBackup = 3, utsError = 4, utsWarning = 5,
};

class TUndoEditorData : public TScandroftDataBase {
 public:
  // Rebuilds the text for action; a wipe or an undo under way shows only
  // the description and a note (a wipe first).
  void WriteAction(const TUndoAction& action, bool beingWiped, bool beingUndone);
};

}  // namespace scandroft

// The undo pane's rules that need no window: the words of the undo states,
// which commands a selection allows, and which row a refill selects.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace scandroft {

// The word of an action's undo state in the list ("fully", ...).
const char* UndoStateWord(int status);
// What the list shows: the word, marked while the manager has not checked
// the state against the disk yet ("fully, not checked yet").
std::string UndoStateText(int status, bool unchecked);

// What the pane knows when it decides its commands.
struct TUndoPaneState {
  // A client exists and no request is outstanding.
  bool Connected = false;
  bool Selected = false;
  // The selected action's undo state and whether it holds an action.
  int SelectedStatus = 0;
  bool SelectedHasAction = false;
  int HistoryCount = 0;
};

struct TUndoCommands {
  bool Undo = false, Use = false, Select = false, Clean = false, Delete = false, Wipe = false;
};

TUndoCommands UndoCommandsEnabled(const TUndoPaneState& state);

// After a refill over ids (newest first): the row that showed the
// remembered id at the remembered index keeps the selection; else the
// first row; -1 for an empty list.
int UndoRowToSelect(int rememberedIndex, std::int32_t rememberedId,
                    const std::vector<std::int32_t>& ids);

// Whether two names reach one file: the same device and inode when both
// exist, else the same absolute path with "." and ".." resolved.
bool SameFileName(const std::string& a, const std::string& b);

}  // namespace scandroft

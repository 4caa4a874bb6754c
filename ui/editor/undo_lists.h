// The entries of the toolbar's undo and redo drop-down lists, and undoing
// or redoing down to a clicked entry, over any undo store.
#pragma once

#include <string>
#include <vector>

namespace scandroft {

class TUndoBase;

// One entry of a list: Tag is the step's index in its list (-1 for the
// disabled entry of an empty list).
struct TUndoListEntry {
  int Tag = -1;
  std::string Caption;
  std::string Hint;
  bool Enabled = true;
};

// At most this many entries, the newest step first.
inline constexpr int kUndoListLength = 16;

// The undo steps from the newest down, or one disabled "&Undo <nothing>"
// entry with the no-undo hint.
std::vector<TUndoListEntry> UndoListEntries(const TUndoBase& undo);
std::vector<TUndoListEntry> RedoListEntries(const TUndoBase& undo);

// Undoes (redoes) the step with index tag and every later one, the newest
// first.
void UndoTo(TUndoBase& undo, int tag);
void RedoTo(TUndoBase& undo, int tag);

}  // namespace scandroft

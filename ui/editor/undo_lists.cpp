/*
 * Turns the steps of an undo store into entries for a drop-down list, and undoes or redoes down to
 * a chosen one. Entries builds both lists, given the captions and hints for either direction. An
 * entry's Tag is the step's index in the store's list, which UndoTo and RedoTo take as their
 * target, so a list must be built afresh once the store has changed.
 */
#include "ui/editor/undo_lists.h"

#include <algorithm>

#include "editor_model/undo.h"
#include "platform/format.h"

namespace scandroft {

namespace {

template <class Caption, class Hint>
std::vector<TUndoListEntry> Entries(const std::vector<std::unique_ptr<TUndoItem>>& steps,
                                    const std::string& emptyCaption,
                                    const std::string& emptyHint, Caption caption, Hint hint) {
  std::vector<TUndoListEntry> entries;
  const int count = static_cast<int>(steps.size());
  if (count == 0) {
    entries.push_back({-1, emptyCaption, emptyHint, false});
    return entries;
  }
  // Twenty steps give the indices 19 down to 4, sixteen entries; three steps give 2, 1 and 0.
  for (int i = count - 1; i >= std::max(count - kUndoListLength, 0); --i) {
    const TUndoItem& step = *steps[static_cast<std::size_t>(i)];
    entries.push_back({i, caption(step), hint(step), true});
  }
  return entries;
}

}  // namespace

std::vector<TUndoListEntry> UndoListEntries(const TUndoBase& undo) {
  return Entries(
      undo.UndoList(), Format(undo.UndoCaption, undo.Nothing), undo.HintNoUndo,
      [&](const TUndoItem& step) { return undo.GetUndoLongCaption(step); },
      [&](const TUndoItem& step) { return undo.GetUndoHint(step); });
}

std::vector<TUndoListEntry> RedoListEntries(const TUndoBase& undo) {
  return Entries(
      undo.RedoList(), Format(undo.RedoCaption, undo.Nothing), undo.HintNoRedo,
      [&](const TUndoItem& step) { return undo.GetRedoLongCaption(step); },
      [&](const TUndoItem& step) { return undo.GetRedoHint(step); });
}

// A step that stays in its list (an undo handler that adds one back) ends
// the walk rather than looping.
void UndoTo(TUndoBase& undo, int tag) {
  // With five steps and tag 2, the count falls from 5 to 2 and the step at index 2 is the last one
  // undone. The test against 0 ends the loop for a negative tag once the list is empty.
  for (int count = undo.UndoCount(); count > tag && count > 0; count = undo.UndoCount()) {
    undo.Undo();
    if (undo.UndoCount() >= count) break;
  }
}

void RedoTo(TUndoBase& undo, int tag) {
  for (int count = undo.RedoCount(); count > tag && count > 0; count = undo.RedoCount()) {
    undo.Redo();
    if (undo.RedoCount() >= count) break;
  }
}

}  // namespace scandroft

/*
 * Pure decisions for the undo list, from values the caller passes in; only SameFileName looks at
 * the disk.
 */
#include "app/panes/undo_rules.h"

#include <sys/stat.h>

#include <filesystem>

#include "model/undo/undo_status.h"

namespace scandroft {

const char* UndoStateWord(int status) {
  static const char* const kWords[] = {"fully", "partially", "no", "drive unavailable",
                                       "already deleted", "already undone"};
  // The words are indexed by the status value, so their order matters; a status outside 0 to 5
  // gives an empty text, which UndoStateText leaves unmarked.
  return status >= 0 && status < 6 ? kWords[status] : "";
}

std::string UndoStateText(int status, bool unchecked) {
  std::string text = UndoStateWord(status);
  if (unchecked && !text.empty()) text += ", not checked yet";
  return text;
}

TUndoCommands UndoCommandsEnabled(const TUndoPaneState& state) {
  const bool undoable = state.Selected && (state.SelectedStatus == usaFully ||
                                           state.SelectedStatus == usaPartially);
  TUndoCommands commands;
  commands.Undo = state.Connected && undoable;
  commands.Use = state.Selected && state.SelectedHasAction;
  commands.Select = state.Connected;
  commands.Clean = state.Connected && state.HistoryCount > 0;
  commands.Delete = state.Connected && state.Selected;
  commands.Wipe = state.Connected && undoable;
  return commands;
}

int UndoRowToSelect(int rememberedIndex, std::int32_t rememberedId,
                    const std::vector<std::int32_t>& ids) {
  if (ids.empty()) return -1;
  // Index and id must both agree. With ids {9, 7}, index 1 and id 7 keep row 1; once the list is
  // {10, 9, 7}, row 1 holds 9 and row 0 is selected.
  if (rememberedId > 0 && rememberedIndex >= 0 &&
      rememberedIndex < static_cast<int>(ids.size()) && ids[rememberedIndex] == rememberedId)
    return rememberedIndex;
  return 0;
}

bool SameFileName(const std::string& a, const std::string& b) {
  struct stat sa {}, sb {};
  // stat follows symbolic links, so a link and its target count as one file, as do two hard links.
  if (stat(a.c_str(), &sa) == 0 && stat(b.c_str(), &sb) == 0)
    return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
  std::error_code error;
  // Accepts a path whose last parts do not exist yet; if it fails, the names are compared as
  // written.
  const auto ca = std::filesystem::weakly_canonical(a, error);
  if (error) return a == b;
  const auto cb = std::filesystem::weakly_canonical(b, error);
  if (error) return a == b;
  return ca == cb;
}

}  // namespace scandroft

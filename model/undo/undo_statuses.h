// The statuses of some actions of a history, as the undo manager sends a
// client what its checks changed (code cdStatuses) instead of the whole
// history: one line per action, "ID STATUS UNCHECKED FILES\n", STATUS the
// action's stored status name, UNCHECKED 0 or 1, FILES one digit per file
// (its UndoStatusFile), in the action's order.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace scandroft {

class TScandroftUndo;

// The lines of the actions with those ids; ids the history lacks are left out.
std::string UndoStatusesText(const TScandroftUndo& history, const std::vector<std::int32_t>& ids);

// Takes the statuses into the actions they name. A line for an action the
// history lacks (not heard of yet) or whose files differ in number is
// skipped; an action whose files were left out takes its own status alone. Returns the actions changed; -1 (and nothing changed) when the
// text is not such lines.
int ApplyUndoStatusesText(TScandroftUndo& history, std::string_view text);

}  // namespace scandroft

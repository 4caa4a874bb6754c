// Shared pieces of the undo tests: histories built from files and text.
#pragma once

#include <memory>
#include <string>

#include "model/undo/undo_action.h"
#include "model/undo/undo_history.h"

namespace scandroft::undotest {

// A history read from a whole undo file; the name only names it in messages.
std::unique_ptr<TScandroftUndo> HistoryFrom(const std::string& xml,
                                            const std::string& fileName = "/h/test.mxu");
// The whole undo file of a history.
std::string Saved(const TScandroftUndo& history);
// An undo file whose "undofile" holds Body.
std::string UndoFile(const std::string& body);

// A file record with a backup, dated and sized from Seed.
TUndoFileRecord FileRecord(const std::string& target, int seed);
// An action of a run (with a selection and a replace action) of two files.
std::unique_ptr<TUndoAction> RunAction(const std::string& folder, int seed);

}  // namespace scandroft::undotest

// An undo history file with the records added since it was last written
// whole. Adding an action to a large history must cost what the action
// holds, so an added action is appended to a journal beside the history,
// ".NAME.journal", and synced; the history itself is rewritten (and the
// journal removed) only by a whole save, which also folds the journal in.
//
// Besides whole records, the journal notes the files an undo put back as it
// goes (lines "undone ID INDEX..."), the actions deleted ("deleted ID..."),
// which readers of older versions skip, and the state of an action after an
// undo or a wipe: a whole record of an action the history holds already,
// read in its place (older readers keep the action as it was).
//
// The journal names the history file it continues (device, inode, size and
// modification time): a journal left by a save killed after its rename
// continues an older file and is ignored. A record cut short by a kill is
// ignored too, so the history reads as it was before that record or after.
// The history file itself stays a complete undo file of the stored format;
// a reader that knows nothing of journals reads the actions saved whole.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "model/undo/undo_history.h"

namespace scandroft {

class TMemoryStream;
class TUndoAction;

// The journal that continues the history file fileName.
std::string UndoJournalName(const std::string& fileName);

// Reads the history file and the actions its journal added (newest first,
// as if saved whole). Raises what CreateFromStream raises, and stream
// errors for a file that cannot be opened.
std::unique_ptr<TScandroftUndo> LoadUndoHistoryFile(const std::string& fileName,
                                                    const TUndoHistoryFactory& factory = {});

// The highest action id of the history file and its journal, read from the
// file's head alone (0 when the file does not exist).
std::int32_t ReadUndoHistoryMaxId(const std::string& fileName);

// Writes bytes (a whole undo file) as the history file, atomically, then
// removes the journal it folds in.
void WriteUndoHistoryFile(const std::string& fileName, const TMemoryStream& bytes);

// Appends the action (its id given) to the journal of fileName and syncs
// it. A history file that does not exist yet is written whole instead,
// holding that action. Raises EWriteError (or another stream error).
void AppendUndoAction(const std::string& fileName, const TUndoAction& action);

// Notes in the journal of fileName that an undo of the action put these
// files (indexes into its file list) back, so that a history read after
// the undo was killed says what was undone (the files "undone", the action
// "allundone" or "partially") instead of what it said before. Does nothing
// when the history file does not exist. Raises as AppendUndoAction.
void AppendUndoneFiles(const std::string& fileName, std::int32_t actionId,
                       const std::vector<int>& fileIndexes);

// Appends the action as it is now (its id given) to the journal of
// fileName, to be read in the place of the action of that id. False (and
// nothing written) when the history file does not exist. Raises as
// AppendUndoAction.
bool AppendChangedAction(const std::string& fileName, const TUndoAction& action);
// Notes in the journal of fileName that the actions of those ids are gone
// from the history. False when the history file does not exist. Raises as
// AppendUndoAction.
bool AppendDeletedActions(const std::string& fileName, const std::vector<std::int32_t>& ids);

// The journal's size in bytes (0 without one): how much a whole save would
// fold in.
std::int64_t UndoJournalSize(const std::string& fileName);

}  // namespace scandroft

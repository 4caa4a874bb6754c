// What the undo manager does with the recorded files of a history: tells
// from the disk whether each can still be put back (the status rules),
// puts them back, and deletes their backups.
//
// Callers hold the history's lock. Files and actions whose status is final
// (a file nobackupcreated, backupdeleted or undone; an action no,
// alldeleted or allundone) are never checked again.
#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace scandroft {

class TUndoAction;
class TUndoFile;
class TManagedUndoDrives;

bool IsFinalFileStatus(int status);
bool IsFinalActionStatus(int status);

// Checks the backup (when one is needed), then the target: drive not
// available, missing, changed (size, or the date: a backup's off by 3
// seconds or more when the record keeps whole seconds, else by a
// millisecond; a target's outside its recorded second) or ok; a file found
// is entered in its drive's tree (and so watched).
// Without drives every drive counts as available and nothing is entered.
void UpdateStatus(TUndoFile& file, TManagedUndoDrives* drives);

// Re-checks the action's files that are not current and sums them up into
// the action's status. False when the deadline passed first: the action
// then keeps its status and stays to be checked, and the next call goes on
// with the files not yet done. *changed tells whether any status moved, or
// an Unchecked action became checked.
bool UpdateStatus(TUndoAction& action, TManagedUndoDrives* drives,
                  std::chrono::steady_clock::time_point deadline, bool* changed = nullptr);

// The disk changed at one of the file's paths: it and its action are to be
// checked again. Any thread; the status thread skips final statuses.
void MarkForRecheck(TUndoFile& file);

// Puts one file back: its backup over the target; a file the action made
// is deleted; a moved file goes back to its source (refused when something
// else stands there) and then the backup of a target that existed before
// returns. A target changed since the run (other size or date than the
// record's, other bytes than the backup's) is first kept beside as
// "NAME.~undo~" (numbered when taken), in KeptFile. A file already undone
// is left alone. A backup that is gone gives backupdeleted, unless the file
// is as it was before the run (a run killed before it got to the file); one
// that is not the recorded one (another size or date: a later run's) is
// not used and gives backupmodified, the target left as it is.
// notes gets a line for each file kept aside or not restored. Raises
// EScandroftUndo when the file could not be put back; its status then
// stays as it was.
void Restore(TUndoFile& file, std::vector<std::string>* notes = nullptr);
// Deletes the file's backup; the file becomes backupdeleted. A backup that
// is not the recorded one (another size or date) stays: the file becomes
// backupmodified and notes gets a line naming it.
void DeleteBackup(TUndoFile& file, std::vector<std::string>* notes = nullptr);

// Restore for each file (the last first), going on past a file that fails.
// allundone when every one came back; files without a backup leave the
// action in the status they make (no, partially). Returns the notes of
// Restore. When a file failed the action keeps its status to be checked
// again, and EScandroftUndo names what failed, the notes after it.
// undone (when set) hears the index of each file put back, as it happens;
// beforeEachFile (when set) hears how many files were done before each one.
std::vector<std::string> Undo(TUndoAction& action,
                              const std::function<void(int fileIndex)>& undone = {},
                              const std::function<void(int done)>& beforeEachFile = {});
// DeleteBackup for each file; the action becomes no. Returns the notes of
// DeleteBackup; a failure raises EScandroftUndo as Undo does.
std::vector<std::string> DeleteBackups(TUndoAction& action,
                                       const std::function<void(int done)>& beforeEachFile = {});

}  // namespace scandroft

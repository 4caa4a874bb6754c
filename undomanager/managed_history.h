// A history as the undo manager keeps it: the plain history with the lock
// that its users take, and the thread that keeps its statuses current;
// loading, saving and the changes a client asks for.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "model/undo/undo_history.h"

namespace scandroft {

class TMemoryStream;
class TStream;
class TUndoHistoryStatusThread;

class TManagedUndoHistory : public TScandroftUndo {
 public:
  TManagedUndoHistory();
  // Stops the status thread before anything of the history goes.
  ~TManagedUndoHistory() override;

  // Reads a history file with its journal; raises EFOpenError (or another
  // stream error), EScandroftUndo or EVXXMLReader. Every status is to be
  // checked again.
  static std::unique_ptr<TManagedUndoHistory> CreateFromFile(const std::string& fileName);
  // A history of which only the highest id was read: it takes records
  // (kept in its journal and here) until a client wants the whole of it.
  static std::unique_ptr<TManagedUndoHistory> CreateForRecords(const std::string& fileName);

  // The file's actions are all here (not so after CreateForRecords).
  bool Loaded() const { return FLoaded; }
  // Reads the whole history from its file (and journal), in place of the
  // records taken meanwhile, which the journal holds. Under the lock.
  void Load(const std::string& fileName);
  bool HasStatusThread() const { return FStatusThread != nullptr; }

  // Taken around every change and every reading of statuses; re-entrant.
  std::recursive_mutex& Lock() { return FLock; }

  // Adopts the thread that keeps the statuses current.
  void SetStatusThread(std::unique_ptr<TUndoHistoryStatusThread> thread);

 private:
  std::recursive_mutex FLock;
  std::unique_ptr<TUndoHistoryStatusThread> FStatusThread;
  bool FLoaded = true;
};

// Takes the first action of a whole undo file and adds it as the newest,
// with the next id. Its files whose status is not final are left to be
// checked (and so watched) like those of a loaded history. Raises the
// reader's errors, and EScandroftUndo for a file without actions.
TUndoAction& AddActionFromStream(TScandroftUndo& history, TStream& stream);
// The same for an action already read.
TUndoAction& AddReceivedAction(TScandroftUndo& history, std::unique_ptr<TUndoAction> action);

// Takes the records that killed runs left beside the history file into the
// history and its file, each as the newest action, so what they changed
// can be undone; true when one was taken. A record that cannot be saved
// stays for the next time. Under the history's lock.
bool TakeKilledRuns(TManagedUndoHistory& history, const std::string& fileName);

// Removes the actions that can no longer be undone (no, alldeleted,
// allundone), as their statuses stand; true when one went.
bool PurgeFinalActions(TScandroftUndo& history);

// The index of the action with that id, or -1.
int FindActionIndex(const TScandroftUndo& history, std::int32_t id);

// The history as a whole undo file; forClient marks the statuses not
// checked yet (never so in a file), withoutFiles leaves the runs' file
// lists out (an answer, never a file).
std::unique_ptr<TMemoryStream> HistoryToStream(const TScandroftUndo& history,
                                               bool forClient = false, bool withoutFiles = false);
// Whether some action's status was not checked yet since it was read.
bool AnyUnchecked(const TScandroftUndo& history);
// Whether every action's status is current (none left to be checked).
bool StatusesSettled(const TScandroftUndo& history);

// Writes those bytes as the history file fileName: its folder is made, the
// file replaced atomically (the old one stays whole until the new one is in
// place) and its journal folded in. Raises EScandroftUndo with the user's
// texts.
void SaveHistoryFile(const TMemoryStream& bytes, const std::string& fileName);
// Keeps an action just added to history in the file fileName: appended to
// its journal, or the whole history saved when the journal has grown to
// half the file's size (and 1 MiB). Raises EScandroftUndo as the save does.
void SaveAddedAction(TManagedUndoHistory& history, const TUndoAction& action,
                     const std::string& fileName);

// Keeps what a command changed in the file fileName: the actions of the
// ids changed as they are now and the ids deleted, appended to its journal
// (a whole save would cost what the whole history holds); the whole
// history saved when the file does not exist, or folded in when the
// journal has grown to half the file's size (and 1 MiB). Under the lock of
// the history, which is loaded. Raises EScandroftUndo as the save does.
void SaveChangedActions(TManagedUndoHistory& history, const std::vector<std::int32_t>& changed,
                        const std::vector<std::int32_t>& deleted, const std::string& fileName);

// The name a history file is known by: absolute, its folder with links
// resolved as far as it exists. Two names of one file give the same text.
std::string CanonicalHistoryName(const std::string& fileName);

// Removes what saves of fileName that were killed midway left beside it
// (".NAME.XXXXXXXXXX.tmp", untouched for ten minutes); the history itself
// is never among them.
void RemoveStaleSaveTemps(const std::string& fileName);

}  // namespace scandroft

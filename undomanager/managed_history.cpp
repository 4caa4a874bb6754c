/*
 * Reads undo histories into memory, merges new records into them and writes changes back, either
 * appended to the journal or as a whole new file. Records come in through AddReceivedAction, which
 * marks open statuses as stale for the status thread. SaveAddedAction and SaveChangedActions
 * prefer the append and rewrite the file once the journal has grown large. None of these functions
 * takes the history's lock; callers hold it. A history made by CreateForRecords holds only part of
 * its actions until Load, and must not be saved whole before that.
 */
#include "undomanager/managed_history.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdlib>

#include "model/undo/undo_action.h"
#include "model/undo/undo_journal.h"
#include "model/undo/undo_run_record.h"
#include "platform/datetime.h"
#include "platform/exceptions.h"
#include "platform/files.h"
#include "platform/streams.h"
#include "undomanager/status_thread.h"

namespace scandroft {

namespace {

// Nothing that happens to the files later can change these statuses, so they are not checked
// again. For actions, the overload below also decides what PurgeFinalActions removes.
bool IsFinal(UndoStatusFile status) {
  return status == usfNoBackupCreated || status == usfBackupDeleted || status == usfUndone;
}

bool IsFinal(UndoStatusAction status) {
  return status == usaNo || status == usaAllDeleted || status == usaAllUndone;
}

// Every status read from the file is as recorded until the status thread
// has been through its action.
void MarkUnchecked(TScandroftUndo& history) {
  for (int i = 0; i < history.Count(); ++i) {
    TUndoAction& action = history.Actions(i);
    action.Unchecked = !action.StatusValid && !IsFinal(action.Status);
  }
}

}  // namespace

TManagedUndoHistory::TManagedUndoHistory() = default;

TManagedUndoHistory::~TManagedUndoHistory() { FStatusThread.reset(); }

void TManagedUndoHistory::SetStatusThread(std::unique_ptr<TUndoHistoryStatusThread> thread) {
  FStatusThread = std::move(thread);
}

std::unique_ptr<TManagedUndoHistory> TManagedUndoHistory::CreateFromFile(
    const std::string& fileName) {
  std::unique_ptr<TScandroftUndo> read = LoadUndoHistoryFile(
      fileName, [] { return std::make_unique<TManagedUndoHistory>(); });
  // The downcast holds only because the factory passed above creates a TManagedUndoHistory.
  auto history =
      std::unique_ptr<TManagedUndoHistory>(static_cast<TManagedUndoHistory*>(read.release()));
  MarkUnchecked(*history);
  return history;
}

std::unique_ptr<TManagedUndoHistory> TManagedUndoHistory::CreateForRecords(
    const std::string& fileName) {
  auto history = std::make_unique<TManagedUndoHistory>();
  // New records are numbered after the highest id in the file, so they cannot clash with actions
  // not read yet: with 41 here, the next one gets 42.
  history->MaxActionId = ReadUndoHistoryMaxId(fileName);
  history->FLoaded = false;
  return history;
}

void TManagedUndoHistory::Load(const std::string& fileName) {
  if (FLoaded) return;
  // Without a file the records already in memory stay and count as the whole history. If reading
  // throws, FLoaded stays false and a later call tries again.
  if (FileExists(fileName)) {
    std::unique_ptr<TScandroftUndo> read = LoadUndoHistoryFile(fileName);
    MarkUnchecked(*read);
    TakeContent(*read);
  }
  FLoaded = true;
}


TUndoAction& AddActionFromStream(TScandroftUndo& history, TStream& stream) {
  std::unique_ptr<TScandroftUndo> received = TScandroftUndo::CreateFromStream("", stream);
  if (received->Count() == 0) throw EScandroftUndo("The undo record holds no action.");
  return AddReceivedAction(history, received->ExtractAction(0));
}

TUndoAction& AddReceivedAction(TScandroftUndo& history, std::unique_ptr<TUndoAction> received) {
  TUndoAction& action = history.AddAction(std::move(received));
  // The record says how the files stood when they were written; what
  // happened to them since is for the status thread to find, which also
  // puts them under watch.
  if (!IsFinal(action.Status)) {
    bool open = false;
    for (int i = 0; i < action.FileCount(); ++i) {
      TUndoFile& file = action.Files(i);
      // Final files keep their status. With one of three files undone, the other two are marked
      // and the action becomes stale; with all three final, the action's status is left as it
      // came.
      if (IsFinal(file.Status)) continue;
      file.StatusValid = false;
      open = true;
    }
    if (open) action.StatusValid = false;
  }
  return action;
}

bool PurgeFinalActions(TScandroftUndo& history) {
  bool removed = false;
  // Runs backwards, so that removing an action does not shift the ones still to be visited.
  for (int i = history.Count() - 1; i >= 0; --i) {
    if (!IsFinal(history.Actions(i).Status)) continue;
    history.ExtractAction(i);
    removed = true;
  }
  return removed;
}

int FindActionIndex(const TScandroftUndo& history, std::int32_t id) {
  for (int i = history.Count() - 1; i >= 0; --i)
    if (history.Actions(i).Id == id) return i;
  return -1;
}

std::unique_ptr<TMemoryStream> HistoryToStream(const TScandroftUndo& history, bool forClient,
                                               bool withoutFiles) {
  auto stream = std::make_unique<TMemoryStream>();
  history.SaveToStream(*stream, forClient, withoutFiles);
  return stream;
}

bool AnyUnchecked(const TScandroftUndo& history) {
  for (int i = 0; i < history.Count(); ++i)
    if (history.Actions(i).Unchecked) return true;
  return false;
}

// Not the opposite of AnyUnchecked: AddReceivedAction clears StatusValid but leaves Unchecked
// alone, so a new record can make both return false. An empty history counts as settled.
bool StatusesSettled(const TScandroftUndo& history) {
  for (int i = 0; i < history.Count(); ++i)
    if (!history.Actions(i).StatusValid) return false;
  return true;
}

namespace {

// Makes the history's folder, runs write, and words any failure for the
// user.
template <class Write>
void WriteHistory(const std::string& fileName, Write write) {
  // Done outside the try, so that a folder error keeps its own text instead of being wrapped in
  // the save message.
  const std::string folder = ExtractFilePath(fileName);
  if (!folder.empty() && !ForceDirectories(folder))
    throw EScandroftUndo("Unable to create the folder path \"%s\" for saving the undo history.",
                         {folder});
  try {
    write();
  } catch (const Exception& e) {
    throw EScandroftUndo(
        Format("Unable to save the undo history into the file \"%s\".", {fileName}) + "\r\n\r\n" +
        e.Message());
  }
}

}  // namespace

void SaveHistoryFile(const TMemoryStream& bytes, const std::string& fileName) {
  WriteHistory(fileName, [&] { WriteUndoHistoryFile(fileName, bytes); });
}

void SaveAddedAction(TManagedUndoHistory& history, const TUndoAction& action,
                     const std::string& fileName) {
  const std::int64_t journal = UndoJournalSize(fileName);
  // A history that is not loaded is always appended to, since a whole save would drop the actions
  // still only in the file. Otherwise both limits must be passed: beside a 6 MiB file, a 2 MiB
  // journal is appended to and a 4 MiB one is folded in.
  if (history.Loaded() && journal > (1 << 20) && journal > FileSize(fileName) / 2) {
    SaveHistoryFile(*HistoryToStream(history), fileName);
    return;
  }
  WriteHistory(fileName, [&] { AppendUndoAction(fileName, action); });
}

void SaveChangedActions(TManagedUndoHistory& history, const std::vector<std::int32_t>& changed,
                        const std::vector<std::int32_t>& deleted, const std::string& fileName) {
  bool appended = false;
  WriteHistory(fileName, [&] {
    // Called even when nothing was deleted, because its answer tells whether the journal can be
    // used at all. After the first false no more is appended, and the whole history is saved
    // below. Ids no longer in the history are skipped.
    appended = AppendDeletedActions(fileName, deleted);
    for (std::int32_t id : changed)
      if (const TUndoAction* action = history.FindAction(id); appended && action)
        appended = AppendChangedAction(fileName, *action);
  });
  if (!appended) {
    SaveHistoryFile(*HistoryToStream(history), fileName);
    return;
  }
  const std::int64_t journal = UndoJournalSize(fileName);
  if (journal <= (1 << 20) || journal <= FileSize(fileName) / 2) return;
  try {
    // Unlike the save above, this one may fail without harm, since the changes are already in the
    // journal.
    SaveHistoryFile(*HistoryToStream(history), fileName);
  } catch (const EScandroftUndo&) {
    // The journal keeps it all: the next change folds it in.
  }
}

bool TakeKilledRuns(TManagedUndoHistory& history, const std::string& fileName) {
  bool taken = false;
  try {
    TakeRunRecords(fileName, [&](std::unique_ptr<TUndoAction> action) {
      TUndoAction& added = AddReceivedAction(history, std::move(action));
      // Unlike a record sent now, a killed run's record may be old.
      added.Unchecked = !added.StatusValid;
      try {
        SaveAddedAction(history, added, fileName);
      } catch (...) {
        // Takes the action out again so that memory and file agree; otherwise the next opening
        // would add the same record twice. Rethrowing ends the pass, but records taken before it
        // still count in the result.
        history.ExtractAction(FindActionIndex(history, added.Id));
        throw;
      }
      taken = true;
    });
  } catch (const Exception&) {
    // Left on disk; the next opening tries again.
  }
  return taken;
}

void RemoveStaleSaveTemps(const std::string& fileName) {
  std::string name = ExtractFileName(fileName);
  if (name.empty()) return;
  if (name.size() > 200) name.resize(200);  // as the temporary name was cut
  const std::string prefix = "." + name + ".", suffix = ".tmp";
  constexpr std::size_t kRandomPart = 10;
  // A TDateTime counts days, so this is ten minutes. A younger file may belong to a save still
  // running.
  const TDateTime staleBefore = Now() - 10.0 / (24 * 60);
  std::vector<TFileInfo> entries;
  try {
    entries = ListDirectory(ExtractFilePath(fileName));
  } catch (const Exception&) {
    return;  // a folder we cannot list keeps its leftovers
  }
  for (const TFileInfo& entry : entries) {
    const std::string& n = entry.Name;
    // For "undo.xml" the prefix ".undo.xml." has 10 characters, so only names of 10 + 10 + 4 = 24
    // match. Testing the length first also keeps the suffix position below from going negative.
    if (entry.IsDirectory || entry.IsSymlink || n.size() != prefix.size() + kRandomPart + suffix.size() ||
        n.compare(0, prefix.size(), prefix) != 0 ||
        n.compare(n.size() - suffix.size(), suffix.size(), suffix) != 0)
      continue;
    const std::string random = n.substr(prefix.size(), kRandomPart);
    if (!std::all_of(random.begin(), random.end(), [](unsigned char c) { return std::isalnum(c); }))
      continue;
    if (entry.ModTime < staleBefore) DeleteFile(ExtractFilePath(fileName) + n);
  }
}

std::string CanonicalHistoryName(const std::string& fileName) {
  std::string path = ExpandFileName(fileName);
  // Resolve the longest part of the folder that exists; the rest is kept
  // as written (it is made when the history is first saved).
  std::string rest = "/" + ExtractFileName(path);
  std::string folder = ExcludeTrailingPathDelimiter(ExtractFilePath(path));
  // Each round moves one missing folder into rest. If "/home/u/link" leads to "/data" and has no
  // folder "new", then "/home/u/link/new/undo.xml" fails once, rest becomes "/new/undo.xml", and
  // the result is "/data/new/undo.xml".
  while (!folder.empty() && folder != "/") {
    char resolved[PATH_MAX];
    if (realpath(KernelPath(folder).c_str(), resolved)) {
      std::string base = resolved;
      // rest already starts with a slash, so a folder that resolves to the root would otherwise
      // give "//undo.xml".
      if (base == "/") base.clear();
      return base + rest;
    }
    rest = "/" + ExtractFileName(folder) + rest;
    folder = ExcludeTrailingPathDelimiter(ExtractFilePath(folder));
  }
  return rest;
}

}  // namespace scandroft

// The undo record of a run, kept on disk as the run goes, so that a run
// killed halfway leaves a record of the files it changed.
//
// A run that writes files keeps ".HISTORY.run~<random>" beside its undo
// history: the action first, then the files as they are written. A batch
// of files replaced together is recorded before any of them is put in
// place (and synced), so the record never lacks a changed file; the undo
// of a file the run did not reach finds the target as it was and only
// drops the backup's name. The file stays locked (flock) while its run
// lives. Once the run's whole record is in the history its owner removes
// the file; the one a killed run left is taken into the history the next
// time the history is opened (TakeRunRecords).
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace scandroft {

class TUndoAction;
struct TUndoFileRecord;

class TUndoRunRecord {
 public:
  // Creates the record beside historyFile, holding header's action (its
  // files are not written). Raises EFCreateError / EWriteError.
  TUndoRunRecord(const std::string& historyFile, const TUndoAction& header);
  // Lets the file go, kept: a record not handed over is taken in later.
  ~TUndoRunRecord();
  TUndoRunRecord(const TUndoRunRecord&) = delete;
  TUndoRunRecord& operator=(const TUndoRunRecord&) = delete;

  // Appends files; with sync, they are on disk before it returns. Raises
  // EWriteError. Pending files are about to get their backups (named in
  // the records): one that the record does not list again was not changed,
  // and a backup the run linked to it is removed when the record is taken in.
  // A target added again replaces its earlier record (its backup moved
  // into its archive, say).
  void Add(const std::vector<TUndoFileRecord>& files, bool sync, bool pending = false);
  // The targets were put back as they were before the run: their records
  // no longer count.
  void Drop(const std::vector<std::string>& targets, bool sync);
  // The run's record went into the history: the file goes.
  void Remove();
  const std::string& FileName() const { return FFileName; }

 private:
  void Write(const std::vector<TUndoFileRecord>& files, bool sync, char kind);

  std::string FFileName;
  int FHandle = -1;
};

// The records that killed runs left beside historyFile, each as one action
// (id 0, files in the order written). add takes each and must have it kept
// when it returns; then its file is removed. A record that cannot be read
// is left alone; one of a run still going is skipped.
void TakeRunRecords(const std::string& historyFile,
                    const std::function<void(std::unique_ptr<TUndoAction>)>& add);

}  // namespace scandroft

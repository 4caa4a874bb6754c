// The run as a whole: the count pass, the processing pass over folders and
// archives, the run-wide finish, and the calls into the main thread.
#include <cerrno>
#include <exception>
#include <set>

#include "engine/matching/scandroft_matcher.h"
#include "engine/run/data_format_cache.h"
#include "engine/run/scandroft_core.h"
#include "engine/run/scandroft_thread.h"
#include "engine/run/temp_output.h"
#include "foundations/editdata/buffered_data.h"
#include "foundations/editdata/offset_corrector.h"
#include "model/action/action.h"
#include "model/archive/archive_list.h"
#include "model/archive/listed_zip.h"
#include "model/results/results.h"
#include "model/selection/file_selection.h"
#include "model/selection/fs_archive.h"
#include "model/selection/fs_drive.h"
#include "model/selection/fs_network.h"
#include "model/target/backup_control.h"
#include "model/target/target_control.h"
#include "model/types/exceptions.h"
#include "platform/exceptions.h"
#include "platform/files.h"
#include "platform/format.h"
#include "platform/network_paths.h"
#include "platform/streams.h"
#include "platform/walk_folder.h"

namespace scandroft {

namespace {

constexpr const char* kAbortedBeforeWrite = "The run was aborted before the archive was written";

}  // namespace

TScandroftThread::TScandroftThread(TScandroftCore& core, TExecutionMode mode)
    : Mode(mode), Core(core), A(*core.Action) {}

// The members Execute uses die with this object: wait here, not in ~TThread.
TScandroftThread::~TScandroftThread() { WaitFor(); }

bool TScandroftThread::Aborting() const { return Core.Aborting.load(std::memory_order_relaxed); }

void TScandroftThread::Execute() {
  // An abort also stops an archive being written: what it would have
  // written is left out.
  TArchiveWriteCancel cancelWrites(Core.Aborting);
  try {
    try {
      TScandroftFileSelection& selection = *Core.FileSelection;
      selection.UpdateTimeSpan();
      // Without a progress bar to fill, or a file that is never opened, a
      // file's size and date come from its opening, not from a look-up
      // per listed entry.
      selection.SetRunDetailsWanted(Core.OnProgressPosition || !Core.HasSearch);
      FDataFormats = std::make_unique<TDataFormatCache>(Core.GetPrefs());
      const std::size_t items = Core.HasSearch ? std::size_t(Core.MainMatcher->ItemCount) : 0;
      FFileItems.assign(items, false);
      FSectionItems.assign(items, false);
      CountPass();
      if (!Aborting()) {
        FOutputIndex = 0;
        PrepareSingleTarget();
        selection.ClearResults();
        selection.SetHasResults(true);
        SyncProgressPosition();
        ProcessingPass();
        PlacePending();
        FinishRun();
      }
    } catch (const EScandroftOverallException& e) {
      Core.Results->SetError(e.ErrorType, e.Message());
    } catch (const Exception& e) {
      Core.Results->SetError(etException, e.Message());
    } catch (const std::exception& e) {
      Core.Results->SetError(etException, e.what());
    }
    // Outputs finished before an error or an abort still go in place.
    try {
      PlacePending();
    } catch (const Exception& e) {
      if (Core.Results->ErrorType() == etNone) Core.Results->SetError(etException, e.Message());
      DropPending();
    } catch (...) {
      DropPending();
    }
    // A folder left by an abort or an error never counted its results:
    // the tree's counts follow what the results hold.
    if (Core.FileSelection->HasResults()) Core.FileSelection->CountResults();
    // Nothing temporary outlives the run, whatever ended it.
    CloseOutput();
    DeleteTempFiles();
    ReleaseControls();
    PlaceArchiveMembers();
    // Partial results say so, and where the walk stopped.
    if (Aborting()) Core.Results->SetAborted(LastDoneName);
  } catch (...) {
    // Recording the error failed (no memory): the finish still runs.
  }
  SyncFinish();
}

void TScandroftThread::CountPass() {
  TScandroftFileSelection& selection = *Core.FileSelection;
  TScanEvents events;
  events.Progress = [this](const std::string& path, bool& abort) {
    if (Aborting()) {
      abort = true;
      return;
    }
    CurrentName = path;
    SyncProgressGlob();
  };
  // What could not be listed becomes a record of its own, so a run never
  // looks complete while it skipped something.
  events.Error = [this](const std::string& path, const std::string& message) {
    // Folders are listed, archives opened.
    FScanErrors.push_back({path, message, DirectoryExists(path) ? etFileOpen : etZipOpen});
  };
  // A member whose name could lead out of its folder is never extracted.
  events.Refused = [this](const std::string& path, const std::string& message) {
    FScanErrors.push_back({path, message, etUnzip});
  };
  auto count = [&](TFSFolder& root) {
    if (Aborting()) return false;
    if (root.HasMarks() && !root.Unmarked()) {
      root.Scan(smRun, events);
      root.UpdateIncluded(false, true);
    }
    TotalBytes += root.IncludedSize();
    return true;
  };
  for (int i = 0; i < selection.DriveCount(); ++i)
    if (!count(*selection.Drives(i))) return;
  count(*selection.Network());
}

void TScandroftThread::ProcessingPass() {
  TScandroftFileSelection& selection = *Core.FileSelection;
  for (const TScanError& error : FScanErrors) {
    TResultsFile* record = Core.Results->AddFile(nullptr);
    record->SetFileName(error.Path);
    record->SetError(error.Type, error.Message);
  }
  for (int i = 0; i < selection.DriveCount(); ++i) {
    if (Aborting()) return;
    TFSFolder& root = *selection.Drives(i);
    if (root.HasIncluded()) ProcessFolder(root, nullptr, nullptr);
  }
  if (Aborting()) return;
  if (selection.Network()->HasIncluded()) ProcessFolder(*selection.Network(), nullptr, nullptr);
}

namespace {

// Finds item again at or after index i in list (processing may have put
// entries in front of it); i stays when it is gone.
template <class List, class Item>
int RefindForward(const List& list, int count, int i, const Item* item) {
  for (int j = i; j < count; ++j)
    if (list(j) == item) return j;
  return i;
}

}  // namespace

std::shared_ptr<TWalkFolder> TScandroftThread::HoldFolder(TFSFolder& folder,
                                                          const std::shared_ptr<TWalkFolder>& parent,
                                                          bool& refused) {
  refused = false;
  int error = 0;
  std::shared_ptr<TWalkFolder> held;
  // Below what the user named, a folder swapped for a link since it was
  // listed is not entered: its files would be written wherever it points.
  if (parent && !folder.IsLink() && !folder.HasMarks()) {
    held = TWalkFolder::OpenBelow(*parent, folder.Name(), error);
  } else {
    std::string here;
    if (!TryToOsPath(folder.GetPath(true), here)) return nullptr;
    held = TWalkFolder::OpenPath(here, error);
  }
  if (held) return held;
  refused = true;
  const std::string shown = folder.GetPath(false);
  TResultsFile* record = Core.Results->AddFile(nullptr);
  record->SetFileName(shown);
  record->SetError(etFileOpen, error == ELOOP || error == ENOTDIR
                                   ? "\"" + shown + "\" is a symbolic link"
                                   : Format("Cannot open folder \"%s\". %s", {shown, SysErrorMessage(error)}));
  return nullptr;
}

void TScandroftThread::ProcessFolder(TFSFolder& folder, TFSArchive* archive, TListedVCLZip* zip,
                                     const std::shared_ptr<TWalkFolder>& parent) {
  // The files' paths grow from it.
  const std::string path = folder.GetPath(true);
  std::shared_ptr<TWalkFolder> held;
  if (!archive) {
    bool refused;
    held = HoldFolder(folder, parent, refused);
    if (refused) return;
  }
  if (Core.TargetControl) {
    TFSFolder* maskFolder = folder.GetMaskFolder(false);
    if (!maskFolder || maskFolder == &folder) {
      // Backup names of queued files depend on the searched folder.
      PlacePending();
      Core.TargetControl->SetSearchFolder(path);
      if (Core.BackupControl) Core.BackupControl->SetSearchFolder(path);
    }
  }
  // Nodes made during the run (targets, backups) are never included, so a
  // target written into the searched folder is not searched again.
  for (int i = 0; i < folder.FileCount(); ++i) {
    if (Aborting()) return;
    TFSFile* file = folder.Files(i);
    if (!file->Included()) continue;
    FFolderHandle = held;
    ProcessFile(*file, path, archive, zip);
    FFolderHandle.reset();
    i = RefindForward([&](int j) { return folder.Files(j); }, folder.FileCount(), i, file);
  }
  for (int i = 0; i < folder.ArchiveCount(); ++i) {
    if (Aborting()) return;
    TFSArchive* child = folder.Archives(i);
    if (!child->HasIncluded()) continue;
    ProcessArchive(*child, held ? held->Handle() : -1);
    i = RefindForward([&](int j) { return folder.Archives(j); }, folder.ArchiveCount(), i, child);
  }
  for (int i = 0; i < folder.FolderCount(); ++i) {
    if (Aborting()) return;
    TFSFolder* child = folder.Folders(i);
    if (!child->HasIncluded()) continue;
    ProcessFolder(*child, archive, zip, held);
    i = RefindForward([&](int j) { return folder.Folders(j); }, folder.FolderCount(), i, child);
  }
  folder.CountResults(false);
}

void TScandroftThread::ProcessArchive(TFSArchive& archive, int folderHandle) {
  TScandroftFileSelection& selection = *Core.FileSelection;
  if (!selection.IncludesArchive(archive)) {
    if (!Core.HasSearch) HandleArchiveAsFile(archive);
    return;
  }
  TListedVCLZip* zip = nullptr;
  try {
    // Read and written in the folder the walk holds, not by its path.
    zip = ArchiveList().OpenArchive(archive.GetPath(false), false, folderHandle);
    if (!zip) throw Exception("The archive does not exist");
  } catch (const Exception& e) {
    TResultsFile* record = Core.Results->AddArchiveFile(&archive);
    record->SetError(etZipOpen, e.Message());
    return;
  }
  try {
    ProcessFolder(archive, &archive, zip);
  } catch (...) {
    ArchiveList().ReleaseArchive(zip, false);
    throw;
  }
  // Members deleted from it are written now, not after the run claimed
  // success.
  const std::string path = archive.GetPath(false);
  try {
    ArchiveList().ReleaseArchive(zip, zip->Changed());
  } catch (const Exception& e) {
    if (!Aborting()) {
      if (Core.Results->ErrorType() == etNone) Core.Results->SetError(etTargetFail, e.Message());
      return;
    }
    // Stopped: the deletions are left out, not written at the program's end.
    try {
      ArchiveList().DiscardChanges(path);
    } catch (const Exception&) {
      // Its parent keeps its changes.
    }
    if (A.TargetType != ttDelete) return;
    for (int i = 0; i < Core.Results->FileCount(); ++i) {
      TResultsFile& record = *Core.Results->Files(i);
      if (record.ErrorType() == etNone && record.Matched() && record.FileName().rfind(path + "::", 0) == 0)
        record.SetError(etTargetFail, kAbortedBeforeWrite);
    }
  }
}

void TScandroftThread::HandleArchiveAsFile(TFSArchive& archive) {
  TResultsFile* record = Core.Results->AddArchiveFile(&archive);
  Core.Results->CountFile(record);
  FResultsFile = record;
  if (Mode != emPreview) FindFileOperation(nullptr, &archive, archive.GetPath(false));
  FResultsFile = nullptr;
}

void TScandroftThread::FinishRun() {
  TScandroftResults& results = *Core.Results;
  if (A.ActionType == atCollect && A.GroupMatches && A.GroupFiles) {
    results.GroupUniqueMatches(A.CaseSensitive, false);
    results.DropRareUniqueMatches(A.CollectMinimum);
  }
  if (Aborting()) return;
  FinishSingleTarget();
  if (results.ErrorType() == etNone && Core.FileSelection->SearchResults() &&
      results.MatchedFileCount() == 0)
    results.SetError(etWarnNoResults, "");
}

// Archives written in the run are committed before the run ends, so a run
// never claims success for changes still pending.
void TScandroftThread::ReleaseControls() {
  auto release = [&](TFileControl* control) {
    if (!control) return;
    try {
      control->ReleaseCurrentArchive();
    } catch (const Exception& e) {
      if (Core.Results->ErrorType() == etNone) Core.Results->SetError(etTargetFail, e.Message());
    }
    for (const std::string& message : control->ArchiveErrors())
      if (Core.Results->ErrorType() == etNone) Core.Results->SetError(etTargetFail, message);
  };
  release(Core.BackupControl.get());
  release(Core.TargetControl.get());
  // Staged backups now in their archives, or their files put back.
  std::vector<TFailedArchive> failures;
  if (Core.BackupControl)
    for (const auto& failed : Core.BackupControl->FailedArchives()) failures.push_back({failed.Path, failed.Message});
  FinishStagedBackups(failures);
  // What else a failed backup archive holds backs up no change that was
  // made: it is not written later either.
  for (const TFailedArchive& failed : failures) {
    try {
      ArchiveList().DiscardChanges(failed.Path);
    } catch (const Exception&) {
      // The parent of a nested archive keeps its own changes.
    }
  }
  // Copies whose archive could not be written were not made: their files
  // say so and leave the record, and the changes are not written later.
  // A backup archive's wait for another try: they hold the only old copies.
  if (Core.TargetControl)
    for (const auto& failed : Core.TargetControl->FailedArchives())
      UnmakeArchiveTargets(failed.Path, Aborting() ? kAbortedBeforeWrite : failed.Message);
}

void TScandroftThread::UnmakeArchiveTargets(const std::string& archive, const std::string& message) {
  std::set<std::string> unwritten;
  try {
    for (std::string& name : ArchiveList().DiscardChanges(archive)) unwritten.insert(archive + "::" + name);
  } catch (const Exception&) {
    // The parent of a nested archive keeps its own changes for later.
  }
  // Members written before (a move commits each) stay the run's.
  std::erase_if(FPendingMembers, [&](const TPendingMember& member) {
    if (member.Backup || !unwritten.count(member.Path)) return false;
    if (member.Record) {
      member.Record->SetError(etTargetFail, message);
      member.Record->ResetTargets();
    }
    return true;
  });
  if (!Core.UndoRecord) return;
  TUndoAction& record = *Core.UndoRecord;
  for (int i = record.FileCount() - 1; i >= 0; --i)
    if (unwritten.count(record.Files(i).TargetFile)) record.RemoveFile(i);
  if (record.FileCount() == 0) Core.UndoRecord.reset();
}

void TScandroftThread::ReportResults() {
  if (!Core.OnProgressResults) return;
  const bool due = Core.ForceResults.exchange(false) ||
                   (Core.AutoUpdate &&
                    std::chrono::steady_clock::now() - LastResultsTick > std::chrono::milliseconds(1000));
  if (!due) return;
  // The files waiting in a batch are put in place first: what the panes
  // show of a file (its target, its backup) never changes after it.
  if (!FPending.empty()) PlacePending();
  SyncProgressResults();
}

// ---- calls into the main thread --------------------------------------------

void TScandroftThread::SyncProgressGlob() {
  if (Core.OnProgressGlob) Synchronize([this] { Core.OnProgressGlob(CurrentName); });
}

void TScandroftThread::SyncProgressPosition() {
  if (Core.OnProgressPosition) Synchronize([this] { Core.OnProgressPosition(TotalBytes); });
}

void TScandroftThread::SyncProgressSearch() {
  if (Core.OnProgressSearch) Synchronize([this] { Core.OnProgressSearch(CurrentName, DoneBytes + FileBytes); });
}

bool TScandroftThread::SyncConfirmActionWrite(const std::string& fileName) {
  if (!Core.OnConfirmActionWrite) return true;
  try {
    Synchronize([&] { Core.OnConfirmActionWrite(fileName); });
  } catch (const EAbort&) {
    return false;
  }
  return true;
}

void TScandroftThread::SyncProgressResults() {
  LastResultsTick = std::chrono::steady_clock::now();
  Synchronize([this] { Core.OnProgressResults(); });
}

void TScandroftThread::SyncFinish() {
  Synchronize([this] { Core.DoFinish(); });
}

}  // namespace scandroft

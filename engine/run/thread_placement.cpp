// Replacing files in batches. A file replaced in place costs a flush of its
// new content before the rename, and flushing one file after another makes
// the run wait for the disk once per file. So the outputs of a replace on
// disk are closed with their writeback started and queued; a batch flushes
// them side by side (their waits for the device overlap), then checks,
// backs up and replaces each file in order, with the backups' folders
// synced before the first rename and the targets' folders once after the
// last. Every rename still follows its own file's flush, so a crash leaves
// each file old, or new with its backup.
#include <sys/stat.h>

#include <set>

#include "engine/run/concurrent_io.h"
#include "engine/run/scandroft_core.h"
#include "engine/run/scandroft_thread.h"
#include "engine/run/temp_output.h"
#include "model/action/action.h"
#include "model/results/results.h"
#include "model/selection/fs_item.h"
#include "model/target/backup_control.h"
#include "model/target/target_control.h"
#include "platform/exceptions.h"
#include "platform/files.h"
#include "platform/walk_folder.h"
#include "ui/prefs/prefs.h"

namespace scandroft {

namespace {

// A batch is placed when it holds this many files or bytes.
constexpr std::size_t kBatchFiles = 64;
constexpr std::int64_t kBatchBytes = 64 << 20;

// The message of what step raised, or nothing: steps run on helper threads
// and their failures are reported per file afterwards.
template <class Step>
std::string ErrorOf(Step&& step) {
  try {
    step();
  } catch (const Exception& e) {
    return e.Message();
  } catch (const std::exception& e) {
    return e.what();
  }
  return {};
}

}  // namespace

bool TScandroftThread::PlacementDeferrable() const {
  return Mode != emPreview && A.ActionType == atReplace && A.TargetType == ttSame && FSourceKnown &&
         !FCurrentZip && !FSingleTarget && Core.TargetControl && !Core.TargetControl->InArchive();
}

void TScandroftThread::CloseDeferredOutput() {
  TTempOutput& output = *FOutput;
  output.StartWriteback();
  // Mode and date now, so that the batch's flush is the file's last.
  ::fchmod(output.Handle(), FSourceMode & 07777);
  if (Core.GetPrefs().PreserveFileDate && FFileNode) FileSetDate(output.FileName(), FFileNode->FileDate());
  FClosedOutput = std::move(FOutput);
}

void TScandroftThread::DeferPlacement() {
  TPendingPlacement p;
  p.Record = FResultsFile;
  p.Node = FFileNode;
  p.Folder = FFolderHandle;
  p.Source = CurrentName;
  p.Target = FTargetName;
  p.Temp = Core.TargetControl->TakeTempName(FOutputIndex);
  p.Output = std::move(FClosedOutput);
  p.Binary = FBinary;
  p.SourceSize = FSourceSize;
  p.SourceMTimeNs = FSourceMTimeNs;
  p.SourceInode = FSourceInode;
  FPendingBytes += FSourceSize;
  FPending.push_back(std::move(p));
  FOutputIndex = 0;
  // The file's own work is done; the next file starts afresh.
  if (FPending.size() >= kBatchFiles || FPendingBytes >= kBatchBytes) PlacePending();
}

void TScandroftThread::RestorePending(const TPendingPlacement& p) {
  FResultsFile = p.Record;
  FFileNode = p.Node;
  FTargetName = p.Target;
  FBinary = p.Binary;
  FSourceKnown = true;
  FSourceSize = p.SourceSize;
  FSourceMTimeNs = p.SourceMTimeNs;
  FSourceInode = p.SourceInode;
  FBackupName = p.BackupName;
  FBackupStaged = p.BackupStaged;
  FBackupNeeded = p.BackupNeeded;
  FBackupMadeNow = p.BackupMadeNow;
  FBackupSize = p.BackupSize;
  FBackupDate = p.BackupDate;
  FFolderHandle = p.Folder;
  std::string target;
  Core.TargetControl->PrepareTarget(p.Source, target);
  if (p.Folder) Core.TargetControl->UseHeldFolder(p.Folder->HeldPath());
}

void TScandroftThread::PlacePending() {
  if (FPending.empty()) return;
  // After an abort their backups would never reach their archive, and the
  // files would be put back at once: they are left as they are.
  if (Aborting() && Core.BackupControl && Core.BackupControl->BackupsInArchive()) {
    DropPending("The run was aborted before the backup archive was written; the file was left as it was");
    return;
  }
  // Also after an abort: these files were done before it, and a run that
  // placed each file at once would have replaced them.
  RunConcurrently(FPending.size(), [this](std::size_t i) {
    TPendingPlacement& p = FPending[i];
    p.Error = ErrorOf([&] { p.Output->Flush(); });
  });
  RecordBackupsAhead();
  std::set<std::string> backupFolders;
  for (TPendingPlacement& p : FPending) {
    if (!CheckAndBackUp(p) || !FBackupMadeNow) continue;
    // A backup bound for an archive waits in its staged file meanwhile,
    // whose folder was synced as it was made.
    if (FBackupStaged.Empty() && FBackupName.find("::") == std::string::npos)
      backupFolders.insert(ExtractFilePath(FBackupName));
  }
  // No target is replaced before every backup of the batch is on disk.
  for (const std::string& folder : backupFolders) SyncFolder(folder);
  RecordPendingAhead();
  RenamePending();
  std::set<std::string> targetFolders;
  TTargetControl& target = *Core.TargetControl;
  for (TPendingPlacement& p : FPending) {
    if (!p.Ready) continue;
    RestorePending(p);
    if (p.Placed) {
      targetFolders.insert(ExtractFilePath(p.Replaced));
      RecordTargetUndo("");
    } else {
      target.FlushedTargetFailed(p.Temp, p.Error);
      FResultsFile->SetError(etTargetFail, target.ErrorMessage());
      FResultsFile->ResetTargets();
      DropBackupMadeNow();
    }
    // Put in place, or deleted with the failure.
    p.Temp.clear();
  }
  for (const std::string& folder : targetFolders) SyncFolder(folder);
  FRecordedAhead = false;
  FPending.clear();
  FPendingBytes = 0;
  FResultsFile = nullptr;
  FFileNode = nullptr;
  FFolderHandle.reset();
  FSourceKnown = false;
}

// The batch's files go to the run's record, synced, before the first
// rename: a kill during the renames leaves none changed without its record.
// Each records the new content's size and date, which its target takes.
void TScandroftThread::RecordPendingAhead() {
  std::vector<TUndoFileRecord> files;
  for (const TPendingPlacement& p : FPending) {
    if (!p.Ready) continue;
    TUndoFileRecord record;
    record.TargetFile = p.Target;
    record.BackupFile = p.BackupStaged.Empty() ? p.BackupName : p.BackupStaged.Path;
    record.BackupAge = p.BackupDate;
    record.BackupSize = p.BackupSize;
    record.BackupNeeded = p.BackupNeeded;
    record.Hexadecimal = p.Binary;
    TFileInfo info;
    if (GetFileInfo(p.Output->FileName(), info)) {
      record.TargetSize = info.Size;
      record.TargetAge = info.ModTime;
    }
    files.push_back(std::move(record));
  }
  WriteRunRecord(files, true);
  FRecordedAhead = !Core.UndoHistoryFile.empty();
}

bool TScandroftThread::CheckAndBackUp(TPendingPlacement& p) {
  RestorePending(p);
  std::string message = p.Error;
  if (!message.empty() || !SourceUnchanged(message)) {
    FResultsFile->SetError(etTargetFail, message);
    FResultsFile->ResetTargets();
  } else if (MakeBackup()) {
    p.Ready = true;
    p.BackupName = FBackupName;
    p.BackupStaged = FBackupStaged;
    p.BackupNeeded = FBackupNeeded;
    p.BackupMadeNow = FBackupMadeNow;
    p.BackupSize = FBackupSize;
    p.BackupDate = FBackupDate;
    return true;
  }
  DiscardTemp(p.Temp);
  p.Temp.clear();
  return false;
}

void TScandroftThread::RenamePending() {
  // Renaming over a file frees the old one, which waits for the device;
  // renames side by side share those waits. Two names of one file (a link
  // and its target) are renamed in order instead.
  std::set<std::uint64_t> files;
  bool shared = false;
  for (const TPendingPlacement& p : FPending)
    if (p.Ready) shared = shared || !files.insert(p.SourceInode).second;
  auto rename = [this](std::size_t i) {
    TPendingPlacement& p = FPending[i];
    if (!p.Ready) return;
    p.Error = ErrorOf([&] {
      const std::string target = p.Folder ? p.Folder->HeldPath() + ExtractFileName(p.Target) : p.Target;
      p.Replaced = MoveFlushedFileReplacing(p.Output->Handle(), p.Temp, target);
      p.Placed = true;
    });
  };
  if (shared) {
    for (std::size_t i = 0; i < FPending.size(); ++i) rename(i);
  } else {
    RunConcurrently(FPending.size(), rename);
  }
}

void TScandroftThread::DropPending(const std::string& why) {
  for (TPendingPlacement& p : FPending) {
    // A backup staged for a file left as it was goes once written.
    if (!p.BackupStaged.Empty() && !p.Placed) FStagedBackups.push_back({nullptr, {}, p.BackupName, p.BackupStaged});
    // An empty name: the file was dealt with before the drop.
    if (p.Temp.empty()) continue;
    DiscardTemp(p.Temp);
    if (!p.Record) continue;
    p.Record->ResetTargets();
    if (!why.empty()) p.Record->SetError(etBackupFail, why);
  }
  FPending.clear();
  FPendingBytes = 0;
}

}  // namespace scandroft

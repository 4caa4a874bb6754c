// Putting outputs in place: per-file targets of replace and collect actions,
// the file operations of find actions, the single target of the run,
// backups before a target is overwritten, and the undo record of every
// written target. The original is never lost: a backup is a link or a copy
// made before the new content is renamed over the target, and a failure
// after it removes that backup and leaves the target as it was.
#include <sys/stat.h>

#include <algorithm>
#include <map>
#include <set>
#include <string_view>
#include <utility>

#include "engine/run/scandroft_core.h"
#include "engine/run/scandroft_thread.h"
#include "engine/run/temp_output.h"
#include "foundations/editdata/buffered_data.h"
#include "model/action/action.h"
#include "model/archive/archive_list.h"
#include "model/archive/listed_zip.h"
#include "model/results/results.h"
#include "model/selection/file_selection.h"
#include "model/selection/fs_archive.h"
#include "model/target/archive_copy.h"
#include "model/target/backup_control.h"
#include "model/target/target_control.h"
#include "model/undo/undo_action.h"
#include "model/undo/undo_run_record.h"
#include "platform/exceptions.h"
#include "platform/files.h"
#include "platform/streams.h"
#include "platform/trash.h"
#include "ui/prefs/prefs.h"

namespace scandroft {

namespace {

// Size and date of a file on disk; 0 and 0 for a member or a missing file.
void ReadBack(const std::string& path, std::int64_t& size, TDateTime& date) {
  TFileInfo info;
  if (path.find("::") == std::string::npos && GetFileInfo(path, info)) {
    size = info.Size;
    date = info.ModTime;
  } else {
    size = 0;
    date = 0;
  }
}

// A member's size and date as its archive will hold them once committed.
// A killed run's record is all the undo has: recorded as unknown, every
// member it made would count as changed since and be kept aside.
void ReadStoredMember(TTargetControl& target, std::int64_t& size, TDateTime& date) {
  TListedVCLZip* zip = target.InArchive() ? target.Archive() : nullptr;
  if (!zip) return;
  const int index = zip->FindEntry(target.ItemName());
  if (index < 0) return;
  size = static_cast<std::int64_t>(zip->UncompressedSize(index));
  date = zip->DateTime(index);
}

// Backup types whose name is fixed by the target: a second target of the
// same name in one run would replace the first one's backup.
bool FixedBackupName(TBackupType type) {
  return type == btSingleBak || type == btSingleTilde || type == btSame;
}

}  // namespace

TFSFile* TScandroftThread::NodeFor(const std::string& path) {
  if (FFileNode && path == FFileNode->GetPath(false)) return FFileNode;
  // Placing a member would list its archive while the run still writes
  // into it.
  if (path.find("::") != std::string::npos) return nullptr;
  try {
    return dynamic_cast<TFSFile*>(Core.FileSelection->FindItem(path, false, true, false));
  } catch (const Exception&) {
    return nullptr;
  }
}

// The backups a batch is about to make, where their names are fixed, go to
// the run's record first: a kill among them leaves none unknown.
void TScandroftThread::RecordBackupsAhead() {
  if (Core.UndoHistoryFile.empty() || !Core.BackupControl || !FixedBackupName(Core.BackupControl->BackupType()))
    return;
  std::vector<TUndoFileRecord> files;
  for (TPendingPlacement& p : FPending) {
    if (!p.Error.empty()) continue;
    RestorePending(p);
    if (!Core.TargetControl->FileExists()) continue;
    TUndoFileRecord record;
    record.TargetFile = p.Target;
    record.BackupNeeded = true;
    Core.BackupControl->MakeBackupName(*Core.TargetControl, record.BackupFile);
    if (record.BackupFile.find("::") == std::string::npos) files.push_back(std::move(record));
  }
  WriteRunRecord(files, true, true);
}

// A kill between the rename and the record would leave the file moved and
// the one it replaced kept as a backup with nothing to undo them by; the
// record taken in later tells from the disk whether the move happened.
void TScandroftThread::RecordMoveAhead(const std::string& source, bool backupMade, std::string& predicted) {
  if (Core.UndoHistoryFile.empty() || FTargetName.find("::") != std::string::npos) return;
  TTargetControl& target = *Core.TargetControl;
  TUndoFileRecord record;
  record.SourceFile = source;
  record.TargetFile = FTargetName;
  record.BackupNeeded = target.FileExists();
  if (backupMade) {
    record.BackupFile = FBackupStaged.Empty() ? FBackupName : FBackupStaged.Path;
  } else if (record.BackupNeeded && Core.BackupControl && FixedBackupName(Core.BackupControl->BackupType())) {
    Core.BackupControl->MakeBackupName(target, record.BackupFile);
    predicted = record.BackupFile;
  }
  if (record.BackupNeeded) ReadBack(FTargetName, record.BackupSize, record.BackupAge);
  // A move keeps the file's size and date.
  ReadBack(source, record.TargetSize, record.TargetAge);
  WriteRunRecord({record}, false, true);
}

bool TScandroftThread::TargetFree() {
  const std::string* source = FPlaced.SourceOf(FTargetName);
  if (!source) return true;
  FResultsFile->SetError(etTargetFail,
                         JoinMessage(Format("Unable to create target file \"%s\"", {FTargetName}),
                                     Format("This run already put \"%s\" there", {*source})));
  if (A.ActionType == atReplace) FResultsFile->ResetTargets();
  return false;
}

void TScandroftThread::KeepArchiveBeforeWrite() {
  TTargetControl& target = *Core.TargetControl;
  if (!Core.BackupControl || !target.InArchive()) return;
  const std::string archive = DiskArchiveOf(target.ArchivePath());
  if (FArchiveCopies.count(archive)) return;
  std::string& copy = FArchiveCopies[archive];
  TFileInfo info;
  if (!GetFileInfo(archive, info) || info.IsDirectory || info.IsSpecial) return;
  // The folder the archive is written in, where it holds one already.
  const TListedVCLZip* zip = target.Archive();
  const int folder = zip && zip->ZipName() == archive ? zip->FolderHandle() : -1;
  try {
    copy = KeepArchiveCopy(folder, archive);
  } catch (const Exception&) {
    // Its members still have their own backups: an undo restores them one by one.
    copy.clear();
  }
}

bool TScandroftThread::MakeBackup() {
  TTargetControl& target = *Core.TargetControl;
  KeepArchiveBeforeWrite();
  FBackupNeeded = target.FileExists();
  FBackupName.clear();
  FBackupStaged = TFileAt();
  FBackupMadeNow = false;
  if (!FBackupNeeded || !Core.BackupControl) return true;
  TBackupControl& backup = *Core.BackupControl;
  std::string message;
  bool ok = true;
  if (FixedBackupName(backup.BackupType())) {
    std::string name;
    backup.MakeBackupName(target, name);
    if (FBackupsMade.count(name)) {
      ok = false;
      message = "Backup file \"" + name + "\" was already made for another file in this run";
    }
  }
  if (ok) {
    ok = backup.MakeBackup(target, true, FBackupName);
    if (!ok) message = backup.ErrorMessage();
  }
  if (!ok) {
    FBackupName.clear();
    if (FResultsFile) {
      FResultsFile->SetError(etBackupFail, message);
      if (A.ActionType == atReplace) FResultsFile->ResetTargets();
    } else {
      Core.Results->SetError(etBackupFail, message);
    }
    return false;
  }
  FBackupsMade.insert(FBackupName);
  FBackupMadeNow = true;
  FBackupStaged = backup.TakeStagedFile();
  ReadBack(FBackupName, FBackupSize, FBackupDate);
  // A member keeps the file's date in 2-second steps: the record keeps the
  // file's own, which an undo gives back.
  if (FBackupName.find("::") != std::string::npos && !target.InArchive())
    ReadBack(target.FullPath(), FBackupSize, FBackupDate);
  if (TFSFile* node = NodeFor(FBackupName)) {
    if (FResultsFile) FResultsFile->SetBackupFile(node);
    else Core.Results->SetBackupFile(node);
  } else if (FBackupName.find("::") != std::string::npos) {
    FPendingMembers.push_back({FResultsFile, FBackupName, true});
  }
  return true;
}

// A backup made for a change that then failed is no longer a backup of
// anything: it goes, so the target alone is as it was.
void TScandroftThread::DropBackupMadeNow() {
  if (!FBackupMadeNow) return;
  const std::size_t split = FBackupName.rfind("::");
  if (split == std::string::npos) {
    scandroft::DeleteFile(FBackupName);
  } else {
    // A member may already be written: it is deleted and the archive
    // written again; the member is no longer placed after the run.
    bool removed = false;
    try {
      TListedVCLZip* zip = ArchiveList().OpenArchive(FBackupName.substr(0, split), false);
      if (!zip) throw Exception("The archive does not exist");
      std::string message;
      const bool deleted = DeleteFromArchive(FBackupName.substr(split + 2), *zip, message);
      ArchiveList().ReleaseArchive(zip, true);
      if (!deleted) throw Exception(message);
      removed = true;
    } catch (const Exception& e) {
      // The failure stays the file's error; the member left is named.
      auto tell = [&](auto& record) {
        record.SetError(record.ErrorType(),
                        record.ErrorMessage() + " (the backup \"" + FBackupName + "\" stays: " + e.Message() + ")");
      };
      FResultsFile ? tell(*FResultsFile) : tell(*Core.Results);
    }
    std::erase_if(FPendingMembers, [&](const TPendingMember& m) { return m.Backup && m.Path == FBackupName; });
    // Out of its archive, the staged copy is no one's; still in it, it
    // goes once the archive is written.
    if (!FBackupStaged.Empty()) {
      if (removed) DeleteFileAt(FBackupStaged);
      else FStagedBackups.push_back({nullptr, {}, FBackupName, FBackupStaged});
    }
  }
  FBackupStaged = TFileAt();
  FBackupsMade.erase(FBackupName);
  FBackupMadeNow = false;
  FBackupName.clear();
}

void TScandroftThread::RecordTargetUndo(const std::string& sourceFile) {
  // A file replaced in place is its own target: no other names it.
  if (A.TargetType != ttSame && A.TargetType != ttSingle)
    FPlaced.Add(FTargetName, FFileNode ? FFileNode->GetPath(false) : CurrentName);
  ReadBack(FTargetName, FTargetSize, FTargetDate);
  if (FTargetName.find("::") != std::string::npos) ReadStoredMember(*Core.TargetControl, FTargetSize, FTargetDate);
  if (TFSFile* node = NodeFor(FTargetName)) {
    if (FResultsFile) FResultsFile->SetTargetFile(node);
    else Core.Results->SetTargetFile(node);
  } else if (FTargetName.find("::") != std::string::npos) {
    FPendingMembers.push_back({FResultsFile, FTargetName, false});
  }
  RecordUndo(sourceFile);
}

namespace {

// Sizes and dates of archive members as their archives hold them. Each
// archive is opened and indexed once: opening it per member read its whole
// directory again for every member, which made a run's record of thousands
// of members in one archive take seconds per thousand.
class TMemberReader {
 public:
  TMemberReader() = default;
  TMemberReader(const TMemberReader&) = delete;
  TMemberReader& operator=(const TMemberReader&) = delete;
  ~TMemberReader() {
    for (auto& [path, archive] : FArchives) {
      if (!archive.Zip) continue;
      try {
        ArchiveList().ReleaseArchive(archive.Zip, false);
      } catch (const Exception&) {
        // Nothing was written into it here: whatever fails is someone else's.
      }
    }
  }

  // false when the archive or the member cannot be read.
  bool Read(const std::string& path, std::int64_t& size, TDateTime& date) {
    const std::size_t split = path.rfind("::");
    if (split == std::string::npos) return false;
    TArchive& archive = Open(path.substr(0, split));
    if (!archive.Zip) return false;
    try {
      const std::string_view name = std::string_view(path).substr(split + 2);
      // The exact name, the last of equals as the archive's own lookup
      // finds; its lookup again for a name that differs only in case.
      const auto exact = archive.Index.find(name);
      const int index = exact != archive.Index.end() ? exact->second : archive.Zip->FindEntry(name);
      if (index < 0) return false;
      size = static_cast<std::int64_t>(archive.Zip->UncompressedSize(index));
      date = archive.Zip->DateTime(index);
      return true;
    } catch (const Exception&) {
      return false;
    }
  }

 private:
  struct TArchive {
    TListedVCLZip* Zip = nullptr;
    std::map<std::string, int, std::less<>> Index;
  };

  TArchive& Open(const std::string& archivePath) {
    auto known = FArchives.find(archivePath);
    if (known != FArchives.end()) return known->second;
    TArchive& archive = FArchives[archivePath];
    try {
      archive.Zip = ArchiveList().OpenArchive(archivePath, false);
      if (archive.Zip) {
        const int count = archive.Zip->Count();
        for (int i = 0; i < count; ++i) archive.Index[archive.Zip->FullName(i)] = i;
      }
    } catch (const Exception&) {
      // A damaged archive is read no more; its members keep what they had.
      archive.Index.clear();
      TListedVCLZip* zip = std::exchange(archive.Zip, nullptr);
      try {
        if (zip) ArchiveList().ReleaseArchive(zip, false);
      } catch (const Exception&) {
        // Nothing was written into it here.
      }
    }
    return archive;
  }

  std::map<std::string, TArchive, std::less<>> FArchives;
};

}  // namespace

// Members written in the run are read back once their archives are
// committed: the undo record gets their sizes and dates, the results their
// nodes. Before that, listing an archive still being written is unsafe.
void TScandroftThread::PlaceArchiveMembers() {
  KeepArchiveCopiesUsed();
  if (Core.UndoRecord) {
    TMemberReader members;
    for (int i = 0; i < Core.UndoRecord->FileCount(); ++i) {
      TUndoFile& file = Core.UndoRecord->Files(i);
      if (file.TargetFile.find("::") != std::string::npos)
        members.Read(file.TargetFile, file.TargetSize, file.TargetAge);
      if (file.BackupFile.find("::") != std::string::npos && file.BackupAge == 0)
        members.Read(file.BackupFile, file.BackupSize, file.BackupAge);
    }
  }
  // Each archive is listed once: a lookup of a member through the tree
  // lists its archive again, and a run's hundreds of backups in one
  // archive would each read the archive's whole directory.
  std::map<std::string, TFSArchive*, std::less<>> archives;
  auto find = [&](const std::string& path) -> TFSItem* {
    const std::size_t separator = path.find("::");
    if (separator == std::string::npos) return Core.FileSelection->FindItem(path, false, true, false);
    const std::string_view archivePath = std::string_view(path).substr(0, separator);
    auto known = archives.find(archivePath);
    if (known == archives.end()) {
      auto* archive = dynamic_cast<TFSArchive*>(Core.FileSelection->FindItem(archivePath, false, true, false));
      if (archive && archive->Exists()) archive->Scan(smDisplay);
      known = archives.emplace(std::string(archivePath), archive).first;
    }
    if (!known->second) return nullptr;
    return known->second->FindOrCreateChild(std::string_view(path).substr(separator + 2), false, true, false);
  };
  for (const TPendingMember& member : FPendingMembers) {
    TFSFile* node = nullptr;
    try {
      node = dynamic_cast<TFSFile*>(find(member.Path));
    } catch (const Exception&) {
      node = nullptr;
    }
    if (!node) continue;
    if (member.Backup) member.Record ? member.Record->SetBackupFile(node) : Core.Results->SetBackupFile(node);
    else member.Record ? member.Record->SetTargetFile(node) : Core.Results->SetTargetFile(node);
  }
  FPendingMembers.clear();
}

// Each archive copy a record names gets the archive's size and time as
// the run left it; a copy no record names is of no use and goes.
void TScandroftThread::KeepArchiveCopiesUsed() {
  std::set<std::string> used;
  for (int i = 0; Core.UndoRecord && i < Core.UndoRecord->FileCount(); ++i) {
    TUndoFile& file = Core.UndoRecord->Files(i);
    if (file.ArchiveCopy.empty()) continue;
    used.insert(file.ArchiveCopy);
    struct stat st;
    if (stat(KernelPath(DiskArchiveOf(file.TargetFile)).c_str(), &st) != 0) continue;
    file.ArchiveSize = st.st_size;
    file.ArchiveTime = {st.st_mtim.tv_sec, st.st_mtim.tv_nsec};
  }
  for (const auto& [archive, copy] : FArchiveCopies)
    if (!copy.empty() && !used.count(copy)) scandroft::DeleteFile(copy);
  FArchiveCopies.clear();
}

void TScandroftThread::RecordUndo(const std::string& sourceFile) {
  if (!Core.UndoRecord) {
    Core.UndoRecord = std::make_unique<TUndoAction>(Core.FileSelection.get(), Core.Action.get());
    if (Core.RunStart > 0) Core.UndoRecord->Date = Core.RunStart;
  }
  TUndoFileRecord record;
  record.SourceFile = sourceFile;
  record.TargetFile = FTargetName;
  record.BackupFile = FBackupName;
  record.TargetAge = FTargetDate;
  record.BackupAge = FBackupDate;
  record.TargetSize = FTargetSize;
  record.BackupSize = FBackupSize;
  record.BackupNeeded = FBackupNeeded;
  record.Hexadecimal = FBinary;
  if (FTargetName.find("::") != std::string::npos) {
    const auto copy = FArchiveCopies.find(DiskArchiveOf(FTargetName));
    if (copy != FArchiveCopies.end()) record.ArchiveCopy = copy->second;
  }
  Core.UndoRecord->AddFile(record);
  if (!FBackupStaged.Empty()) {
    FStagedBackups.push_back({FResultsFile, FTargetName, FBackupName, FBackupStaged});
    // Until its archive is written, the original is in the staged file.
    record.BackupFile = FBackupStaged.Path;
    FBackupStaged = TFileAt();
  }
  if (!FRecordedAhead) WriteRunRecord({record}, false);
}

void TScandroftThread::WriteRunRecord(const std::vector<TUndoFileRecord>& files, bool sync, bool pending) {
  if (Core.UndoHistoryFile.empty() || FRunRecordFailed || files.empty()) return;
  try {
    if (!Core.RunRecord) {
      TUndoAction header(Core.FileSelection.get(), Core.Action.get());
      if (Core.RunStart > 0) header.Date = Core.RunStart;
      Core.RunRecord = std::make_unique<TUndoRunRecord>(Core.UndoHistoryFile, header);
    }
    Core.RunRecord->Add(files, sync, pending);
  } catch (const Exception&) {
    // Only a kill needs it; the record handed over at the end stays whole.
    FRunRecordFailed = true;
  }
}

void TScandroftThread::WriteFileTarget() {
  TTargetControl& target = *Core.TargetControl;
  if (FLostCharacters) {
    DeleteTempFiles();
    FResultsFile->SetError(etTargetFail, "\"" + (FFileNode ? FFileNode->GetPath(false) : FTargetName) +
                                             "\" cannot hold a character of the replacement in its encoding, " +
                                             DataFormatDescription(TextFormat(FInputFormat)) + "; it is left unchanged");
    FResultsFile->ResetTargets();
    return;
  }
  if (Mode == emPreview || FOutputAborted) {
    DeleteTempFiles();
    return;
  }
  const std::string source = FFileNode ? FFileNode->GetPath(false) : std::string();
  if (FOutputIndex == 0) {
    DeleteTempFiles();
    if (A.TargetType != ttCopyAll) return;
    // Copying a file onto itself would do nothing but its backup.
    if (SameFile(source, FTargetName)) return;
    if (!TargetFree() || !MakeBackup()) return;
    RecordStagedAhead(source);
    if (target.CopyToTarget()) RecordTargetUndo("");
    else {
      FResultsFile->SetError(etTargetFail, target.ErrorMessage());
      DropBackupMadeNow();
    }
    return;
  }
  if (FClosedOutput) {
    DeferPlacement();
    return;
  }
  std::string message;
  if (SameFile(source, FTargetName) && !SourceUnchanged(message)) {
    DeleteTempFiles();
    FResultsFile->SetError(etTargetFail, message);
    if (A.ActionType == atReplace) FResultsFile->ResetTargets();
    return;
  }
  if ((A.TargetType != ttSame && !TargetFree()) || !MakeBackup()) {
    DeleteTempFiles();
    return;
  }
  const TDateTime date = Core.GetPrefs().PreserveFileDate && FFileNode ? FFileNode->FileDate() : 0;
  RecordStagedAhead(date > 0 ? std::string() : FOutputIndex == 2 ? target.TempName2() : target.TempName());
  if (target.SaveTarget(FOutputIndex, date)) {
    RecordTargetUndo("");
  } else {
    FResultsFile->SetError(etTargetFail, target.ErrorMessage());
    if (A.ActionType == atReplace) FResultsFile->ResetTargets();
    DropBackupMadeNow();
  }
  FOutputIndex = 0;
}

void TScandroftThread::FindFileOperation(TFSFile* file, TFSArchive* archive, const std::string& path) {
  (void)file;
  (void)archive;
  switch (A.TargetType) {
    case ttCopyModified:
    case ttCopyAll:
    case ttMove: {
      TTargetControl& target = *Core.TargetControl;
      target.PrepareTarget(path, FTargetName);
      if (SameFile(path, FTargetName)) return;
      if (!TargetFree()) return;
      const bool move = A.TargetType == ttMove;
      std::string predicted;
      if (move) RecordMoveAhead(path, false, predicted);
      if (!MakeBackup()) return;
      if (move && FBackupMadeNow && FBackupName != predicted) RecordMoveAhead(path, true, predicted);
      if (!move) RecordStagedAhead(path);
      if (move ? target.MoveToTarget() : target.CopyToTarget()) {
        // A move is undone by moving the file back: its source is kept.
        RecordTargetUndo(move ? path : std::string());
      } else {
        FResultsFile->SetError(etTargetFail, target.ErrorMessage());
        DropBackupMadeNow();
      }
      return;
    }
    case ttSingle: {
      if (!FSingleTarget) return;
      const TVXDataFormat format = A.TargetEncoding != dfBytes ? A.TargetEncoding : dfUTF8;
      auto text = TVXEditorDataBuffered::CreateFromText(Utf8ToWide(path), format);
      if (FInputFormat == dfBytes) FInputFormat = format;
      WriteCollected(*text);
      return;
    }
    case ttDelete: {
      std::string message;
      const bool done = FCurrentZip && file ? DeleteFromArchive(file->GetRelativePath(FCurrentArchive, false),
                                                                 *FCurrentZip, message)
                                            : DeleteFile(path, message);
      if (!done) FResultsFile->SetError(etTargetFail, message);
      return;
    }
    default: return;
  }
}

bool TScandroftThread::DeleteFile(const std::string& path, std::string& message) {
  // The trash when asked; where it refuses, the file is deleted outright.
  if (Core.GetPrefs().UseRecycleBin && MoveToTrash(path)) return true;
  if (scandroft::DeleteFile(path)) return true;
  message = "Unable to delete \"" + path + "\": " + SysErrorMessage(errno);
  return false;
}

bool TScandroftThread::DeleteFromArchive(const std::string& member, TListedVCLZip& zip, std::string& message) {
  const int index = zip.FindEntry(member);
  if (index < 0) {
    message = "\"" + member + "\" is not in the archive";
    return false;
  }
  for (int i = 0; i < zip.Count(); ++i) zip.Select(i, i == index);
  if (zip.DeleteSelectedEntries() != 1) {
    message = zip.LastError();
    return false;
  }
  return true;
}

void TScandroftThread::PrepareSingleTarget() {
  FSingleTarget = false;
  if (Mode == emPreview || A.TargetType != ttSingle || !Core.TargetControl) return;
  if (A.ActionType != atCollect && A.ActionType != atFind) return;
  TTargetControl& target = *Core.TargetControl;
  target.PrepareTarget("", FTargetName);
  FTempCount = 1;
  FSingleTarget = true;
}

void TScandroftThread::FinishSingleTarget() {
  if (!FSingleTarget) return;
  TScandroftResults& results = *Core.Results;
  if (A.ActionType == atCollect && A.UsesGroupMatches()) WriteCollectedUnique(true);
  if (FOutputIndex == 0 || FOutputAborted) {
    DeleteTempFiles();
    return;
  }
  CloseOutput();
  FOutputPosition = 0;
  if (!MakeBackup()) {
    DeleteTempFiles();
    return;
  }
  RecordStagedAhead(FOutputIndex == 2 ? Core.TargetControl->TempName2() : Core.TargetControl->TempName());
  if (Core.TargetControl->SaveTarget(FOutputIndex, 0)) {
    RecordTargetUndo("");
  } else {
    results.SetError(etTargetFail, Core.TargetControl->ErrorMessage());
    DropBackupMadeNow();
  }
  FOutputIndex = 0;
}

void TScandroftThread::WriteCollectedUnique(bool wholeRun) {
  std::vector<TResultsUniqueMatch*> texts;
  if (wholeRun) {
    TScandroftResults& results = *Core.Results;
    for (int i = 0; i < results.UniqueMatchCount(); ++i) texts.push_back(results.UniqueMatches(i));
  } else {
    for (int i = 0; i < FResultsFile->UniqueMatchCount(); ++i) texts.push_back(FResultsFile->UniqueMatches(i));
  }
  if (texts.empty()) return;
  switch (A.CollectSort) {
    case rsmAlphaInc:
      std::stable_sort(texts.begin(), texts.end(), [](auto* a, auto* b) { return a->Text() < b->Text(); });
      break;
    case rsmAlphaDec:
      std::stable_sort(texts.begin(), texts.end(), [](auto* a, auto* b) { return b->Text() < a->Text(); });
      break;
    case rsmTotalInc:
      std::stable_sort(texts.begin(), texts.end(), [](auto* a, auto* b) { return a->Count() < b->Count(); });
      break;
    case rsmTotalDec:
      std::stable_sort(texts.begin(), texts.end(), [](auto* a, auto* b) { return b->Count() < a->Count(); });
      break;
    default: break;  // none: in the order the texts are kept
  }
  if (!FOutput && !NextOutputFile()) return;
  PrepareDelimiter();
  TVXDataFormat format = A.TargetEncoding != dfBytes ? A.TargetEncoding : FInputFormat;
  if (IsHexSearchType(A.SearchType)) format = dfBytes;
  if (format == dfBytes && !IsHexSearchType(A.SearchType)) format = dfUTF8;
  auto data = TVXEditorDataBuffered::CreateFromBytes("", format);
  for (std::size_t i = 0; i < texts.size(); ++i) {
    if (i > 0 && FDelimiterData) {
      TVXDataCursor from(0);
      FDelimiterData->LocateCursor(from);
      data->AppendRange(*FDelimiterData, from, FDelimiterData->Size);
    }
    texts[i]->SetCollectOffsets(*data);
  }
  WriteOutput(*data);
}

}  // namespace scandroft

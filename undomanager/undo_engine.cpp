#include "undomanager/undo_engine.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "model/types/enums.h"
#include "model/undo/undo_action.h"
#include "model/undo/undo_control.h"
#include "model/target/archive_copy.h"
#include "model/undo/undo_history.h"
#include "platform/exceptions.h"
#include "platform/files.h"
#include "platform/format.h"
#include "platform/streams.h"
#include "undomanager/file_access.h"
#include "undomanager/undo_drives.h"

namespace scandroft {

namespace {

// Holds both controls for one step and lets go of their archives after it.
class TControlsStep {
 public:
  TControlsStep() : FGuard(UndoControlsLock()) {}
  ~TControlsStep() {
    try {
      ReleaseUndoControls();
    } catch (const Exception&) {
      // Every change was committed when made; nothing is pending here.
    }
  }

 private:
  std::lock_guard<std::mutex> FGuard;
};

enum TCheck { ckOk, ckDrive, ckMissing, ckModified };

// Whether the recorded whole seconds between the two dates are under 3.
bool SameAge(TDateTime recorded, TDateTime found) {
  const double seconds = std::fabs(recorded - found) * 86400.0;
  return std::trunc(seconds + 1e-6) < 3;
}

// Whether a backup's found date is the recorded one. A record to the
// microsecond (what runs write) names one file: another date is another
// file, such as the backup a later run made under the same name. A record
// to the whole second (older histories) keeps the 3-second rule.
bool SameBackupAge(TDateTime recorded, TDateTime found) {
  const double seconds = recorded * 86400.0;
  if (std::fabs(seconds - std::round(seconds)) < 1e-4) return SameAge(recorded, found);
  return std::fabs(found - recorded) * 86400.0 < 1e-3;
}

// Whether a target's found date is the recorded one: the record keeps whole
// seconds of the date the run read back from the same file system, so any
// later change shows (an undo keeps such a file aside).
bool SameSecond(TDateTime recorded, TDateTime found) {
  const double seconds = (found - recorded) * 86400.0;
  return seconds > -0.002 && seconds < 1.0;
}

TCheck CheckPath(const std::string& path, TDateTime age, std::int64_t size, TUndoControl& control,
                 TManagedUndoDrives* drives, TManagedUndoDrive*& drive, bool target) {
  drive = drives ? &drives->DriveOf(path) : nullptr;
  if (drive && !drive->Available()) return ckDrive;
  TDateTime foundAge = 0;
  std::int64_t foundSize = 0;
  {
    TControlsStep step;
    if (!Locate(control, path)) return ckMissing;
    LocatedInfo(control, foundAge, foundSize);
  }
  const bool sameAge = target ? SameSecond(age, foundAge) : SameBackupAge(age, foundAge);
  return sameAge && size == foundSize ? ckOk : ckModified;
}

bool IsMove(const TUndoFile& file) {
  return file.Action && !file.Action->IsEditorSave() && !file.SourceFile.empty() &&
         file.SourceFile != file.TargetFile;
}

// Whether the located target still is what the run left: its size, and its
// date within the second the record keeps.
bool AsLeftByRun(TUndoControl& target, const TUndoFile& file) {
  TDateTime date = 0;
  std::int64_t size = 0;
  LocatedInfo(target, date, size);
  return size == file.TargetSize && SameSecond(file.TargetAge, date);
}

// Whether the located target is the file as it was before the run (the
// backup's size and date): a run killed before it put this file in place.
bool AsBeforeRun(TUndoControl& target, const TUndoFile& file) {
  TDateTime date = 0;
  std::int64_t size = 0;
  LocatedInfo(target, date, size);
  return size == file.BackupSize && std::fabs(date - file.BackupAge) * 86400.0 < 1.0;
}

void Note(std::vector<std::string>* notes, std::string text) {
  if (notes) notes->push_back(std::move(text));
}

// Whether the located backup still is the one the record names. A history
// whose statuses are not checked yet may call a backup fine that a later
// run has replaced: undo and wipe look again before they use or delete it.
bool BackupAsRecorded(TUndoControl& backup, const TUndoFile& file) {
  TDateTime date = 0;
  std::int64_t size = 0;
  LocatedInfo(backup, date, size);
  return size == file.BackupSize && SameBackupAge(file.BackupAge, date);
}

// Keeps a target changed since the run under a name of its own first.
void KeepIfChanged(TUndoFile& file, TUndoControl& target, TUndoControl* backup,
                   std::vector<std::string>* notes) {
  if (AsLeftByRun(target, file) || (backup && SameContent(target, *backup))) return;
  file.KeptFile = KeepAside(target);
  Note(notes, Format("The file \"%s\" was changed after the action; it is kept as \"%s\".",
                     {file.TargetFile, file.KeptFile}));
}

void RestoreBackup(TUndoFile& file, std::vector<std::string>* notes) {
  std::string emptied;
  {
    TControlsStep step;
    TUndoControl& backup = UndoBackupControl();
    TUndoControl& target = UndoTargetControl();
    const bool targetThere = Locate(target, file.TargetFile);
    if (file.BackupFile.empty() || !Locate(backup, file.BackupFile)) {
      // Nothing to put back; that is fine only while the file is as before.
      if (targetThere && !file.BackupFile.empty() && AsBeforeRun(target, file) &&
          !AsLeftByRun(target, file)) {
        file.Status = usfUndone;
        return;
      }
      file.Status = usfBackupDeleted;
      Note(notes, file.BackupFile.empty()
                      ? Format("The file \"%s\" was not restored: no backup of it was made.",
                               {file.TargetFile})
                      : Format("The file \"%s\" was not restored: its backup \"%s\" is gone.",
                               {file.TargetFile, file.BackupFile}));
      return;
    }
    if (!BackupAsRecorded(backup, file)) {
      file.Status = usfBackupModified;
      Note(notes, Format("The file \"%s\" was not restored: its backup \"%s\" was changed after "
                         "the action (a later run may have made it); both are left as they are.",
                         {file.TargetFile, file.BackupFile}));
      return;
    }
    if (targetThere && SameDiskFile(target, backup)) {
      // The run never put its file in place: only the backup's name goes.
      DeleteLocated(backup);
      file.Status = usfUndone;
      return;
    }
    if (targetThere) KeepIfChanged(file, target, &backup, notes);
    RestoreLocated(backup, target, file.BackupAge);
    if (backup.InArchive()) emptied = backup.ArchivePath();
  }
  file.Status = usfUndone;
  if (!emptied.empty() && file.Action) RemoveEmptiedArchive(emptied, file.Action->Date);
}

// The moved file back to its source, then the target that was replaced.
void RestoreMove(TUndoFile& file, std::vector<std::string>* notes) {
  std::string emptied;
  {
    TControlsStep step;
    TUndoControl& moved = UndoTargetControl();
    TUndoControl& source = UndoBackupControl();
    const bool movedThere = Locate(moved, file.TargetFile);
    const bool sourceThere = Locate(source, file.SourceFile);
    if (movedThere && sourceThere)
      throw EScandroftUndo("Unable to move \"%s\" back to \"%s\": another file stands there.",
                           {file.TargetFile, file.SourceFile});
    if (!movedThere && !sourceThere)
      throw EScandroftUndo("Unable to move \"%s\" back to \"%s\": the file is gone.",
                           {file.TargetFile, file.SourceFile});
    // A source already back (an undo that stopped half-way) is not moved again.
    if (movedThere) {
      TDateTime date = 0;
      std::int64_t size = 0;
      LocatedInfo(moved, date, size);
      RestoreLocated(moved, source, date);
      if (moved.InArchive()) emptied = moved.ArchivePath();
    }
  }
  if (!emptied.empty() && file.Action) RemoveEmptiedArchive(emptied, file.Action->Date);
  if (file.BackupNeeded) {
    RestoreBackup(file, notes);
    // The moved file itself is back whatever became of the old target's backup.
  }
  file.Status = usfUndone;
}

// ---- archives kept whole before the run wrote into them

struct TArchiveCopy {
  std::string Archive;  // the archive's disk file
  std::string Copy;
  std::int64_t Size = 0;  // as the run left the archive; 0 when not known
  TFileTime Time;
  std::vector<int> Files;  // the action's members of it
  bool Restored = false;
};

bool Inside(const std::string& path, const std::string& archive) {
  return path.size() > archive.size() + 2 && path.compare(0, archive.size(), archive) == 0 &&
         path.compare(archive.size(), 2, "::") == 0;
}

std::vector<TArchiveCopy> ArchiveCopies(const TUndoAction& action) {
  std::vector<TArchiveCopy> copies;
  std::map<std::string, std::size_t> at;
  for (int i = 0; i < action.FileCount(); ++i) {
    const TUndoFile& file = action.Files(i);
    if (file.ArchiveCopy.empty()) continue;
    const auto [known, added] = at.emplace(file.ArchiveCopy, copies.size());
    if (added) copies.push_back({DiskArchiveOf(file.TargetFile), file.ArchiveCopy, 0, {}, {}, false});
    TArchiveCopy& copy = copies[known->second];
    copy.Files.push_back(i);
    if (file.ArchiveSize > 0) {
      copy.Size = file.ArchiveSize;
      copy.Time = file.ArchiveTime;
    }
  }
  return copies;
}

// Whether the copy can take the archive's place without taking anything
// else: every file of the action that names the archive (as target,
// source or backup) is a member it changed in place, not yet undone.
bool OnlyItsMembers(const TUndoAction& action, const TArchiveCopy& copy) {
  for (int i = 0; i < action.FileCount(); ++i) {
    const TUndoFile& file = action.Files(i);
    if (!Inside(file.TargetFile, copy.Archive) && !Inside(file.SourceFile, copy.Archive) &&
        !Inside(file.BackupFile, copy.Archive))
      continue;
    if (!Inside(file.TargetFile, copy.Archive) || file.ArchiveCopy != copy.Copy || IsMove(file) ||
        file.Status == usfUndone)
      return false;
  }
  return true;
}

// A member put back with its archive: its backup elsewhere is used up, as
// a restore from it would use it.
void DropOutsideBackup(TUndoFile& file, const std::string& archive) {
  file.UnlinkBackupDrive();
  file.UnlinkTargetDrive();
  if (!file.BackupFile.empty() && !Inside(file.BackupFile, archive)) {
    TControlsStep step;
    TUndoControl& backup = UndoBackupControl();
    if (Locate(backup, file.BackupFile) && BackupAsRecorded(backup, file)) DeleteLocated(backup);
  }
  file.Status = usfUndone;
  file.StatusValid = true;
}

// Puts back each archive the run left as it was after it, copy over the
// archive; the others are restored member by member, and notes say why.
std::vector<TArchiveCopy> RestoreArchiveCopies(TUndoAction& action, const std::function<void(int)>& undone,
                                               std::vector<std::string>* notes) {
  std::vector<TArchiveCopy> copies = ArchiveCopies(action);
  for (TArchiveCopy& copy : copies) {
    if (!OnlyItsMembers(action, copy)) continue;
    struct stat archive, kept;
    bool asLeft = false;
    {
      TControlsStep step;
      // Read and renamed in the archive's folder, opened once: a link at
      // either name is never followed.
      TArchiveCopyAt at;
      if (!OpenArchiveCopy(copy.Archive, copy.Copy, at) ||
          fstatat(at.Folder.Fd(), at.CopyName.c_str(), &kept, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(kept.st_mode)) {
        Note(notes, Format("The archive \"%s\" is restored member by member: its copy from before the action, "
                           "\"%s\", is gone.",
                           {copy.Archive, copy.Copy}));
        continue;
      }
      if (fstatat(at.Folder.Fd(), at.ArchiveName.c_str(), &archive, AT_SYMLINK_NOFOLLOW) != 0 || copy.Size <= 0)
        continue;
      // The same file: the run never wrote the archive.
      if (archive.st_dev == kept.st_dev && archive.st_ino == kept.st_ino) continue;
      asLeft = S_ISREG(archive.st_mode) && archive.st_size == copy.Size &&
               archive.st_mtim.tv_sec == copy.Time.Seconds && archive.st_mtim.tv_nsec == copy.Time.Nanoseconds;
      if (asLeft) {
        ReleaseUndoControls();
        if (renameat(at.Folder.Fd(), at.CopyName.c_str(), at.Folder.Fd(), at.ArchiveName.c_str()) != 0) {
          Note(notes, Format("The archive \"%s\" could not be put back whole (%s); its files are restored one "
                             "by one.",
                             {copy.Archive, SysErrorMessage(errno)}));
          continue;
        }
        fsync(at.Folder.Fd());
      }
    }
    if (!asLeft) {
      Note(notes, Format("The archive \"%s\" was changed after the action; its files are restored one by one, "
                         "not its own bytes.",
                         {copy.Archive}));
      continue;
    }
    copy.Restored = true;
    for (int index : copy.Files) {
      DropOutsideBackup(action.Files(index), copy.Archive);
      if (undone) undone(index);
    }
  }
  return copies;
}

// A copy not put back is of no use once its members are all back, or once
// the backups go.
void DropArchiveCopies(const TUndoAction& action, const std::vector<TArchiveCopy>& copies, bool wipe) {
  for (const TArchiveCopy& copy : copies) {
    if (copy.Restored) continue;
    bool allBack = true;
    for (int index : copy.Files) allBack = allBack && action.Files(index).Status == usfUndone;
    struct stat kept;
    TArchiveCopyAt at;
    if ((wipe || allBack) && OpenArchiveCopy(copy.Archive, copy.Copy, at) &&
        fstatat(at.Folder.Fd(), at.CopyName.c_str(), &kept, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(kept.st_mode))
      unlinkat(at.Folder.Fd(), at.CopyName.c_str(), 0);
  }
}

// A run killed between naming a new content and putting it in place leaves
// a hidden temp beside the target; its maker is gone, so the undo of that
// run clears it, once per folder.
void SweepStaleTemps(TUndoAction& action) {
  std::set<std::string> folders;
  for (int i = 0; i < action.FileCount(); ++i) {
    const TUndoFile& file = action.Files(i);
    if (file.Status != usfUndone) continue;
    for (const std::string* path : {&file.TargetFile, &file.SourceFile})
      if (!path->empty() && SplitArchivePath(*path) == 0) folders.insert(ExtractFilePath(*path));
  }
  for (const std::string& folder : folders) RemoveStaleTemps(folder);
}

}  // namespace

bool IsFinalFileStatus(int status) {
  return status == usfNoBackupCreated || status == usfBackupDeleted || status == usfUndone;
}

bool IsFinalActionStatus(int status) {
  return status == usaNo || status == usaAllDeleted || status == usaAllUndone;
}

void UpdateStatus(TUndoFile& file, TManagedUndoDrives* drives) {
  file.StatusValid = true;
  if (IsFinalFileStatus(file.Status)) return;
  TManagedUndoDrive* drive = nullptr;
  UndoStatusFile status = usfOk;
  if (file.BackupNeeded) {
    switch (CheckPath(file.BackupFile, file.BackupAge, file.BackupSize, UndoBackupControl(),
                      drives, drive, false)) {
      case ckDrive: status = usfBackupDrive; break;
      case ckMissing: status = usfBackupDeleted; break;
      case ckModified: status = usfBackupModified; break;
      case ckOk: break;
    }
    if (status != usfBackupDrive && status != usfBackupDeleted && drive) {
      if (file.BackupDrive() != drive) file.LinkBackupDrive(drive);
      drive->Watch(file.BackupFile);
    }
  }
  if (status == usfOk) {
    switch (CheckPath(file.TargetFile, file.TargetAge, file.TargetSize, UndoTargetControl(),
                      drives, drive, true)) {
      case ckDrive: status = usfTargetDrive; break;
      case ckMissing: status = usfTargetDeleted; break;
      case ckModified: status = usfTargetModified; break;
      case ckOk: break;
    }
    if (status != usfTargetDrive && drive) {
      // A missing target is watched too: its folder tells when it returns.
      if (file.TargetDrive() != drive) file.LinkTargetDrive(drive);
      drive->Watch(file.TargetFile);
    }
  }
  file.Status = status;
}

bool UpdateStatus(TUndoAction& action, TManagedUndoDrives* drives,
                  std::chrono::steady_clock::time_point deadline, bool* changed) {
  if (action.StatusValid) return true;
  action.StatusValid = true;
  if (IsFinalActionStatus(action.Status)) {
    action.Unchecked = false;
    return true;
  }
  int undoable = 0, gone = 0;
  bool drivesAvailable = true;
  for (int i = action.FileCount() - 1; i >= 0; --i) {
    TUndoFile& file = action.Files(i);
    if (!file.StatusValid) {
      const UndoStatusFile before = file.Status;
      UpdateStatus(file, drives);
      if (changed && file.Status != before) *changed = true;
      if (std::chrono::steady_clock::now() > deadline) {
        action.StatusValid = false;
        return false;
      }
    }
    switch (file.Status) {
      case usfBackupDrive:
      case usfTargetDrive: drivesAvailable = false; break;
      case usfOk:
      case usfTargetModified: ++undoable; break;
      case usfTargetDeleted:
        if (!file.BackupNeeded) ++gone;
        break;
      default: break;
    }
  }
  // Clients show a status as unchecked until they hear otherwise.
  if (action.Unchecked && changed) *changed = true;
  action.Unchecked = false;
  UndoStatusAction status;
  if (!drivesAvailable) status = usaNoDrive;
  else if (gone == action.FileCount()) status = usaAllDeleted;
  else if (undoable == 0) status = usaNo;
  else if (undoable + gone == action.FileCount()) status = usaFully;
  else status = usaPartially;
  if (changed && status != action.Status) *changed = true;
  action.Status = status;
  return true;
}

void MarkForRecheck(TUndoFile& file) {
  file.StatusValid = false;
  if (file.Action) file.Action->StatusValid = false;
}

void Restore(TUndoFile& file, std::vector<std::string>* notes) {
  if (file.Status == usfUndone) return;
  file.UnlinkBackupDrive();
  file.UnlinkTargetDrive();
  if (IsMove(file)) {
    RestoreMove(file, notes);
  } else if (file.BackupNeeded) {
    RestoreBackup(file, notes);
  } else {
    // The action made this file: it goes, unless it was changed since; an
    // archive the action made goes with its last member.
    std::string emptied;
    {
      TControlsStep step;
      TUndoControl& target = UndoTargetControl();
      if (Locate(target, file.TargetFile)) {
        KeepIfChanged(file, target, nullptr, notes);
        DeleteLocated(target);
        if (target.InArchive()) emptied = target.ArchivePath();
      }
    }
    file.Status = usfUndone;
    if (!emptied.empty() && file.Action) RemoveEmptiedArchive(emptied, file.Action->Date);
  }
  file.StatusValid = true;
}

void DeleteBackup(TUndoFile& file, std::vector<std::string>* notes) {
  file.UnlinkBackupDrive();
  file.UnlinkTargetDrive();
  UndoStatusFile status = usfBackupDeleted;
  {
    TControlsStep step;
    TUndoControl& backup = UndoBackupControl();
    if (!file.BackupFile.empty() && Locate(backup, file.BackupFile)) {
      if (BackupAsRecorded(backup, file)) {
        DeleteLocated(backup);
      } else {
        status = usfBackupModified;
        Note(notes, Format("The backup \"%s\" was not deleted: it was changed after the action (a "
                           "later run may have made it).",
                           {file.BackupFile}));
      }
    }
  }
  file.Status = status;
  file.StatusValid = true;
}

namespace {

// Runs step for each file, the last first, past failures; their texts.
template <typename Step>
std::vector<std::string> ForEachFile(TUndoAction& action, Step step,
                                     const std::function<void(int done)>& before) {
  std::vector<std::string> failures;
  for (int i = action.FileCount() - 1; i >= 0; --i) {
    TUndoFile& file = action.Files(i);
    if (before) before(action.FileCount() - 1 - i);
    try {
      step(file, i);
    } catch (const std::exception& e) {
      failures.push_back(e.what());
      file.StatusValid = false;
    }
  }
  return failures;
}

[[noreturn]] void RaiseFailures(const std::vector<std::string>& failures) {
  std::string text;
  for (const std::string& failure : failures) text += (text.empty() ? "" : "\r\n") + failure;
  throw EScandroftUndo(text);
}

}  // namespace

std::vector<std::string> Undo(TUndoAction& action, const std::function<void(int fileIndex)>& undone,
                              const std::function<void(int done)>& beforeEachFile) {
  std::vector<std::string> notes;
  // Restored members leave their archive with one write of it at the end.
  TArchiveDeleteBatch batch;
  const std::vector<TArchiveCopy> copies = RestoreArchiveCopies(action, undone, &notes);
  std::vector<std::string> failures = ForEachFile(
      action,
      [&](TUndoFile& file, int index) {
        const bool before = file.Status == usfUndone;
        Restore(file, &notes);
        if (undone && !before && file.Status == usfUndone) undone(index);
      },
      beforeEachFile);
  const std::vector<std::string> unwritten = batch.Finish(action.Date);
  failures.insert(failures.end(), unwritten.begin(), unwritten.end());
  DropArchiveCopies(action, copies, false);
  SweepStaleTemps(action);
  if (!failures.empty()) {
    action.StatusValid = false;
    failures.insert(failures.end(), notes.begin(), notes.end());
    RaiseFailures(failures);
  }
  bool allBack = true;
  for (int i = 0; i < action.FileCount(); ++i) allBack = allBack && action.Files(i).Status == usfUndone;
  if (allBack) {
    action.Status = usaAllUndone;
    action.StatusValid = true;
  } else {
    // Files without their backup stay as they are: the action says so.
    action.StatusValid = false;
    UpdateStatus(action, nullptr, std::chrono::steady_clock::time_point::max());
  }
  return notes;
}

std::vector<std::string> DeleteBackups(TUndoAction& action,
                                       const std::function<void(int done)>& beforeEachFile) {
  std::vector<std::string> notes;
  TArchiveDeleteBatch batch;
  std::vector<std::string> failures = ForEachFile(
      action, [&](TUndoFile& file, int) { DeleteBackup(file, &notes); }, beforeEachFile);
  const std::vector<std::string> unwritten = batch.Finish(-1);
  failures.insert(failures.end(), unwritten.begin(), unwritten.end());
  DropArchiveCopies(action, ArchiveCopies(action), true);
  if (failures.empty()) {
    action.Status = usaNo;
    action.StatusValid = true;
    return notes;
  }
  action.StatusValid = false;
  failures.insert(failures.end(), notes.begin(), notes.end());
  RaiseFailures(failures);
}

}  // namespace scandroft

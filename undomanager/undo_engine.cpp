#include "undomanager/undo_engine.h"

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "model/undo/undo_action.h"
#include "model/undo/undo_control.h"
#include "model/undo/undo_history.h"
#include "platform/exceptions.h"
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

TCheck CheckPath(const std::string& path, TDateTime age, std::int64_t size, TUndoControl& control,
                 TManagedUndoDrives* drives, TManagedUndoDrive*& drive) {
  drive = drives ? &drives->DriveOf(path) : nullptr;
  if (drive && !drive->Available()) return ckDrive;
  TDateTime foundAge = 0;
  std::int64_t foundSize = 0;
  {
    TControlsStep step;
    if (!Locate(control, path)) return ckMissing;
    LocatedInfo(control, foundAge, foundSize);
  }
  return SameAge(age, foundAge) && size == foundSize ? ckOk : ckModified;
}

bool IsMove(const TUndoFile& file) {
  return file.Action && !file.Action->IsEditorSave() && !file.SourceFile.empty() &&
         file.SourceFile != file.TargetFile;
}

void RestoreBackup(TUndoFile& file) {
  TControlsStep step;
  TUndoControl& backup = UndoBackupControl();
  TUndoControl& target = UndoTargetControl();
  if (file.BackupFile.empty() || !Locate(backup, file.BackupFile)) {
    file.Status = usfBackupDeleted;
    return;
  }
  Locate(target, file.TargetFile);
  RestoreLocated(backup, target, file.BackupAge);
  file.Status = usfUndone;
}

// The moved file back to its source, then the target that was replaced.
void RestoreMove(TUndoFile& file) {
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
    }
  }
  if (file.BackupNeeded) {
    RestoreBackup(file);
    // The moved file itself is back whatever became of the old target's backup.
  }
  file.Status = usfUndone;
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
                      drives, drive)) {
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
                      drives, drive)) {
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
  if (IsFinalActionStatus(action.Status)) return true;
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

void Restore(TUndoFile& file) {
  if (file.Status == usfUndone) return;
  file.UnlinkBackupDrive();
  file.UnlinkTargetDrive();
  if (IsMove(file)) {
    RestoreMove(file);
  } else if (file.BackupNeeded) {
    RestoreBackup(file);
  } else {
    // The action made this file.
    TControlsStep step;
    TUndoControl& target = UndoTargetControl();
    if (Locate(target, file.TargetFile)) DeleteLocated(target);
    file.Status = usfUndone;
  }
  file.StatusValid = true;
}

void DeleteBackup(TUndoFile& file) {
  file.UnlinkBackupDrive();
  file.UnlinkTargetDrive();
  {
    TControlsStep step;
    TUndoControl& backup = UndoBackupControl();
    if (!file.BackupFile.empty() && Locate(backup, file.BackupFile)) DeleteLocated(backup);
  }
  file.Status = usfBackupDeleted;
  file.StatusValid = true;
}

namespace {

// Runs step for each file, the last first, past failures; their texts.
template <typename Step>
std::vector<std::string> ForEachFile(TUndoAction& action, Step step) {
  std::vector<std::string> failures;
  for (int i = action.FileCount() - 1; i >= 0; --i) {
    TUndoFile& file = action.Files(i);
    try {
      step(file);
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

void Undo(TUndoAction& action) {
  const std::vector<std::string> failures = ForEachFile(action, Restore);
  if (failures.empty()) {
    action.Status = usaAllUndone;
    action.StatusValid = true;
    return;
  }
  action.StatusValid = false;
  RaiseFailures(failures);
}

void DeleteBackups(TUndoAction& action) {
  const std::vector<std::string> failures = ForEachFile(action, DeleteBackup);
  if (failures.empty()) {
    action.Status = usaNo;
    action.StatusValid = true;
    return;
  }
  action.StatusValid = false;
  RaiseFailures(failures);
}

}  // namespace scandroft

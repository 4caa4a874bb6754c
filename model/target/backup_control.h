// Backup copies of target files, made before a target is overwritten.
//
// MakeBackupName works out where the copy of a target control's current
// file goes, by the action's BackupType (how it is named) and BackupDest
// (beside the file, one folder, a folder tree, an archive or a numbered
// archive); MakeBackup makes it, for files on disk and archive members
// alike, with the original's date.
//
// A disk backup is a hard link to the target (a copy where links cannot
// be made), so the target stays in place until its new content replaces
// it by rename. A file's backup stored in an archive is staged: linked (or
// copied) beside the archive at once and written into it with the run's
// other members when the run lets go of the archive: one write per run,
// and the staged file keeps the old content whatever happens to the target
// meanwhile, and after a failed write too. The caller takes it over
// (TakeStagedFile) and removes it once the archive is written; one not
// taken is removed when the control ends, unless its archive could not be
// written. A member's backup in another archive is written at once. A
// backup whose path is the target's own is refused: it would leave no old
// copy.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "model/target/file_control.h"
#include "model/types/enums.h"

namespace scandroft {

class TTargetControl;

class TBackupControl : public TFileControl {
 public:
  TBackupControl(TBackupType backupType, TBackupDest backupDest, const std::string& backupLocation);

  // The searched folder (with its trailing "/") the next targets' sources
  // lie in.
  void SetSearchFolder(const std::string& folder);
  // The backup path for target's current file, in name.
  void MakeBackupName(TTargetControl& target, std::string& name);
  // Copies target's current file to its backup, in name. False, with
  // ErrorMessage(), when it cannot be made; the target is untouched then.
  // The target is never moved away, whatever move says: it keeps its place
  // until its new content is renamed over it.
  bool MakeBackup(TTargetControl& target, bool move, std::string& name);
  // The file the last backup made waits in until its archive is written,
  // or empty when it was written otherwise; the caller's from now on.
  TFileAt TakeStagedFile();
  ~TBackupControl() override;

  // Whether backups go into archives (staged until those are written).
  bool BackupsInArchive() const;
  TBackupType BackupType() const { return FBackupType; }
  TBackupDest BackupDest() const { return FBackupDest; }

 private:
  // "history": the next free "<name>.~n~" in the "__history" folder.
  void HistoryName(TTargetControl& target);
  // The target's folder ("::" as "/") below the base folder of the run.
  std::string RelativeTargetFolder(TTargetControl& target) const;
  std::string NameFor(const std::string& entryFolder, const std::string& fileName);
  // "placeholders": the location expanded for the target; a relative path
  // lies in the target's folder, and a folder gets the target's name.
  std::string PlaceholderBackupPath(TTargetControl& target);
  bool SamePlaceAsTarget(TTargetControl& target);
  bool BackupOnDisk(TTargetControl& target);
  bool BackupFromArchive(TTargetControl& target);
  bool Fail(const std::string& text, const std::string& reason);
  bool FolderFailure();

  TBackupType FBackupType;
  TBackupDest FBackupDest;
  std::string FBackupLocation;
  std::string FSearchFolder;
  bool FSearchFolderSet = false;
  std::string FBackupFolder;
  std::string FBackupArchivePath;
  // A name that climbs out of the backup folder or archive was made.
  bool FUnsafe = false;
  // Staged backups not taken over: the archive each waits for, and its file.
  std::vector<std::pair<std::string, TFileAt>> FStaged;
  bool FStagedNow = false;  // the last backup made is FStaged's last
};

}  // namespace scandroft

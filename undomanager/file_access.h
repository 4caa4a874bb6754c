// Reaching recorded backup and target files through the two process-wide
// undo controls: a file on disk or a member of an archive (nested archives
// through the archive list).
//
// The controls are cursors shared by every thread of the manager: whoever
// uses them holds UndoControlsLock() for the whole step (locate, then read,
// delete or restore) and lets go of any archive before releasing it, so
// that the next step sees the archive as it is on disk then.
#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "platform/datetime.h"

namespace scandroft {

class TUndoControl;

// Guards UndoBackupControl() and UndoTargetControl(). Taken inside a
// history's lock and never around a drive's lock.
std::mutex& UndoControlsLock();

// Positions control on path; true when the file exists there (a member is
// looked up exactly, then ignoring case). An archive that cannot be opened
// gives false.
bool Locate(TUndoControl& control, const std::string& path);
// The located file's date and size (0 and 0 when it cannot be read).
void LocatedInfo(TUndoControl& control, TDateTime& date, std::int64_t& size);
// Deletes the located file (not into the trash); an archive member is
// removed and the archive written (while a TArchiveDeleteBatch lives on
// this thread: written when the batch ends). Raises EScandroftUndo when it
// stays.
void DeleteLocated(TUndoControl& control);
// Puts the file located by source in the place of target's path (which need
// not exist), dated date, then deletes source. The new content is complete
// in place before the old one goes, and source goes only after that; any
// failure raises EScandroftUndo and leaves both as they were.
void RestoreLocated(TUndoControl& source, TUndoControl& target, TDateTime date);
// Whether a and b located two names of one file on disk.
bool SameDiskFile(TUndoControl& a, TUndoControl& b);
// Whether the files located by a and b hold the same bytes.
bool SameContent(TUndoControl& a, TUndoControl& b);
// Keeps the located file's content under the first free name of
// "NAME.~undo~", "NAME.~undo~2", ... beside it (a member: in its archive)
// and returns that name; the located file itself stays. Raises
// EScandroftUndo when no copy could be made.
std::string KeepAside(TUndoControl& control);
// Lets go of the archives the two controls hold.
void ReleaseUndoControls();
// Deletes the archive file when it holds no member any longer and was
// made at or after since (its birth time); an archive that existed before,
// or whose birth the file system does not tell, stays.
void RemoveEmptiedArchive(const std::string& archivePath, TDateTime since);

class TListedVCLZip;

// While one lives on a thread, the archive members that thread deletes
// leave their archives at Finish, with one write per archive: an undo of
// thousands of members from one archive rewrites it once, not once per
// member. Until then the archive on disk keeps them, so a stop half-way
// loses nothing. Create and finish it outside UndoControlsLock().
class TArchiveDeleteBatch {
 public:
  TArchiveDeleteBatch();
  // Finishes when Finish was not called; errors are lost then.
  ~TArchiveDeleteBatch();
  TArchiveDeleteBatch(const TArchiveDeleteBatch&) = delete;
  TArchiveDeleteBatch& operator=(const TArchiveDeleteBatch&) = delete;

  // Writes every archive once, then removes those left empty that were made
  // at or after since, as RemoveEmptiedArchive does. Returns what could not
  // be written.
  std::vector<std::string> Finish(TDateTime since);

  // Holds archivePath open until Finish; the open archive.
  TListedVCLZip* Hold(const std::string& archivePath);

 private:
  TArchiveDeleteBatch* FOuter;
  std::map<std::string, TListedVCLZip*> FHeld;
  bool FFinished = false;
};

}  // namespace scandroft

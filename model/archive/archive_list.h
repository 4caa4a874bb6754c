// The process's open archives, shared and counted.
//
// A path names an archive on disk ("/d/a.zip") or, after "::", a member
// archive inside another ("/d/a.zip::inner/b.zip", nesting allowed). Every
// holder of the same path shares one open archive, so what one holder
// changes the others see. A nested archive is extracted to a temporary
// file once per opening and keeps its parent open; when it is released for
// the last time it is written back into its parent, only when it changed.
//
// Pending changes are never dropped: they are committed when an archive's
// count reaches 0, at once when ReleaseArchive is asked to commit, and by
// ReleaseAll at the orderly end of a program.
//
// One re-entrant lock guards the list, the counts and every libzip call of
// the process; a holder may hold it (Lock()) across several calls.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/threads.h"

namespace scandroft {

class TListedVCLZip;

class TArchiveList {
 public:
  TArchiveList();
  // Releases what is still open, as ReleaseAll does.
  ~TArchiveList();
  TArchiveList(const TArchiveList&) = delete;
  TArchiveList& operator=(const TArchiveList&) = delete;

  // The open archive for path with one more reference, opened when needed.
  // Without create: nullptr when the archive, or a nested member archive,
  // does not exist. With create: a missing archive on disk is started (its
  // folders made), a missing member archive is started empty; it is written
  // when released with entries, and left out when released empty; an
  // archive on disk is then written only as a file of its own name (a
  // symbolic link there, or as root another user's file, is refused), even
  // one opened before to be read. Raises
  // EZipError for an archive that cannot be read (damaged, no archive, a
  // nested member that cannot be extracted) and for a path nested more than
  // 16 archives deep. With homeFolder (path's folder, held open by the
  // caller) an archive opened now is read and written in that folder,
  // whatever path's folder names meanwhile.
  TListedVCLZip* OpenArchive(const std::string& path, bool create, int homeFolder = -1);

  // Gives back one reference; false when archive is not open (nothing
  // happens then). With commit, pending changes are written at once, nested
  // archives into their parents up to the disk. At the last reference the
  // archive is closed: written back (nested, when changed), or deleted when
  // it was created and has no entries; its parent is then released too.
  // Raises EZipError when writing fails; the archive then stays in the list,
  // unreferenced, with its changes, until it is opened and released again or
  // ReleaseAll runs.
  bool ReleaseArchive(TListedVCLZip* archive, bool commit);

  // Drops the changes of the archive at path whose write failed when it
  // was released (unreferenced, still listed): its pending members and
  // their files go, nothing is written, and a nested archive gives its
  // parent back. For changes whose originals stand elsewhere (copies), so
  // that a run that reports them as not made leaves none to be written
  // later. Returns the names of the members stored since the archive was
  // last written, which are not in it (none when no such archive waits).
  // Raises EZipError as ReleaseArchive does for the parent.
  std::vector<std::string> DiscardChanges(const std::string& path);

  // Commits and closes every archive still open, innermost first (the end
  // of a program). Returns the messages of what could not be written.
  std::vector<std::string> ReleaseAll();

  // Open archives, released or not.
  int Count();
  TCriticalSection& Lock() { return FLock; }

 private:
  int IndexOf(const TListedVCLZip* archive) const;
  // Takes the disk archive holding archive over for writing.
  void OwnChain(TListedVCLZip* archive);
  TListedVCLZip* OpenNested(const std::string& path, int split, bool create);
  TListedVCLZip* Add(std::unique_ptr<TListedVCLZip> archive);
  // Closes an archive whose count reached 0.
  void CloseArchive(TListedVCLZip* archive);
  // Writes a nested archive's pending changes into its parent (and so on up).
  void CommitChain(TListedVCLZip* archive);
  void WriteBack(TListedVCLZip* archive);

  TCriticalSection FLock;
  std::vector<std::unique_ptr<TListedVCLZip>> FItems;  // in the order opened
};

// The one list of the process, made by InitModel(). Raises
// EInvalidOperation before that.
TArchiveList& ArchiveList();
// Makes the list (InitModel calls it; later calls do nothing).
void CreateArchiveList();

}  // namespace scandroft

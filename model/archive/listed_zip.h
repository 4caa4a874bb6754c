// One open zip archive, over libzip.
//
// Entries are numbered 0 .. Count()-1 in the archive's order; deleting
// entries closes the gap, added entries go to the end. Names are UTF-8
// (names stored in code page 437 are converted), sizes 64-bit.
//
// libzip writes nothing before the archive is closed. This class hides
// that: a store copies its bytes at once (the caller may delete its source
// right away), a changed member reads back its new content, and pending
// data is committed (written and the archive reopened) once it passes
// PendingLimit(). Commit() writes at once; nothing is ever discarded. An
// existing archive emptied by deletes stays, as an empty archive; only a
// new archive that never got an entry is never written.
//
// Every method holds the lock given to the constructor (the archive list's,
// which guards every libzip call of the process).
#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/datetime.h"
#include "platform/exceptions.h"
#include "platform/file_time.h"
#include "platform/nofollow_folders.h"

struct zip;
struct zip_source;

namespace scandroft {

class TCriticalSection;
class TStream;

// A zip archive that cannot be opened (damaged, no zip archive, unreadable)
// or whose changes cannot be written.
class EZipError : public Exception {
 public:
  using Exception::Exception;
};

// While one lives, a write of an archive made on the calling thread stops
// once flag is set, as a write that failed ("Operation cancelled"): the
// archive file stays as it was and the changes stay pending, for the
// caller to discard. A run's abort ends its archive writes this way.
class TArchiveWriteCancel {
 public:
  explicit TArchiveWriteCancel(const std::atomic<bool>& flag);
  ~TArchiveWriteCancel();
  TArchiveWriteCancel(const TArchiveWriteCancel&) = delete;
  TArchiveWriteCancel& operator=(const TArchiveWriteCancel&) = delete;

 private:
  const std::atomic<bool>* FPrevious;
};

class TListedVCLZip {
 public:
  // Opens the archive file zipName and reads its directory. With create, a
  // missing file starts a new, empty archive (and so does an empty file).
  // With homeFolder (an open folder, duplicated here) the archive is the
  // file of zipName's name in it, read and written there whatever
  // zipName's folder names meanwhile (a link at that name is followed as
  // without it). Raises EZipError.
  TListedVCLZip(TCriticalSection& lock, std::string zipName, bool create, int homeFolder = -1);
  // Commits what is still pending (errors are lost here: call Close first).
  ~TListedVCLZip();
  TListedVCLZip(const TListedVCLZip&) = delete;
  TListedVCLZip& operator=(const TListedVCLZip&) = delete;

  // The archive's file: the path opened, or for a nested archive the
  // temporary file that holds its copy.
  const std::string& ZipName() const { return FZipName; }
  // Its folder, held open since its name was taken for writing or since it
  // was opened in a home folder; -1 for an archive only read by path (or a
  // nested one's temporary file).
  int FolderHandle() const { return FFolder.Fd() >= 0 ? FFolder.Fd() : FHome.Fd(); }

  int Count();
  // The member's path inside the archive, "/" between folders; a folder
  // entry ends with "/".
  std::string FullName(int index);
  TDateTime DateTime(int index);
  // The member's time in the archive's own unit: 100 ns from the NTFS
  // field, whole seconds from the extended timestamp, else the DOS time's
  // two seconds. False when it has none yet (stored since the last commit
  // without a date). Exact copies of a time go through this, never through
  // a TDateTime.
  bool ModifiedTime(int index, TFileTime& time);
  std::uint64_t UncompressedSize(int index);
  // The last entry with exactly this name, else the last one equal to it
  // ignoring case; -1 when there is none.
  int FindEntry(std::string_view name);

  // Writes the member's content to dest; 1 when done, 0 when it cannot be
  // extracted (encrypted, damaged, an unknown method, its data shared with
  // another entry, more data than its header declares, past the extract
  // limits when bounded), with LastError(). Bytes written before a failure
  // stay in dest.
  int UnZipToStream(TStream& dest, int index, bool bounded = false);
  int UnZipToStream(TStream& dest, std::string_view name, bool bounded = false);

  // Stores the whole of source (from its start) as the member name,
  // replacing the entry FindEntry(name) finds (which keeps its stored
  // name), deflated at level 9. 1 when stored; 0 for a name that is not a
  // safe member path, or when libzip refuses, with LastError().
  int ZipFromStream(TStream& source, std::string_view name);
  // The same for a temporary file that the archive takes over: it is read
  // at the commit and deleted then (no copy in memory). On 0 the file
  // stays the caller's.
  int ZipFromTempFile(const std::string& fileName, std::string_view name);
  // The same for a file that stays the caller's: read at the commit and
  // never deleted here, so that it still holds the content when the
  // archive cannot be written or its changes are discarded. The caller
  // keeps it until the archive is written.
  int ZipFromKeptFile(const std::string& fileName, std::string_view name);
  // The same for a file in a folder held open: read through that handle,
  // which the archive holds until the commit.
  int ZipFromKeptFile(const TFileAt& file, std::string_view name);

  void Select(int index, bool selected = true);
  // Deletes the selected entries; their number.
  int DeleteSelectedEntries();
  bool SetDateTime(int index, TDateTime value);
  // The exact form: nanoseconds are kept to the NTFS field's 100 ns.
  bool SetModifiedTime(int index, const TFileTime& time);
  // The member's permission bits as a Unix system stored them; -1 when it
  // holds none.
  int Mode(int index);
  // Stores mode's permission bits as the member's (a Unix regular file).
  bool SetMode(int index, int mode);

  // Something was stored, deleted or re-dated since the archive was opened
  // or since ClearChanged().
  bool Changed() const { return FChanged; }
  void ClearChanged() { FChanged = false; }
  // Writes pending changes now and reopens the archive. Raises EZipError;
  // the changes then stay pending.
  void Commit();
  // Commits and closes; afterwards the object holds nothing.
  void Close();

  const std::string& LastError() const { return FLastError; }
  // The members stored since the last commit, not yet written.
  std::vector<std::string> UnwrittenNames();

  // What one member may inflate to when extracted bounded (a search's
  // temporary copy: a zip bomb must not fill the disk with it): at most
  // maxBytes (2 GiB), and past ratioFreeBytes (64 MiB) less than maxRatio
  // (500) times its compressed size.
  static void SetExtractLimits(std::uint64_t maxBytes, std::uint64_t maxRatio,
                               std::uint64_t ratioFreeBytes = 64ull << 20);

  // Bytes of stored data held in memory before a commit happens by itself.
  static void SetPendingLimit(std::uint64_t bytes);
  static std::uint64_t PendingLimit();

  // Kept by the archive list.
  const std::string& Path() const { return FPath; }
  bool Created() const { return FCreated; }
  int RefCount() const { return FRefCount; }
  TListedVCLZip* ParentArchive() const { return FParentArchive; }
  const std::string& EntryName() const { return FEntryName; }

 private:
  friend class TArchiveList;

  struct TEntry {
    std::uint64_t Index;  // libzip's
    std::string Name;
    bool Selected = false;
    bool Overlapping = false;  // its data are another entry's too
  };
  // Data stored since the last commit, so that it reads back.
  struct TPending {
    std::unique_ptr<std::string> Bytes;  // libzip reads this buffer at the commit
    std::string FileName;                // or this file,
    bool Owned = true;                   // deleted afterwards when ours
    std::shared_ptr<const TFolderHandle> Folder;  // the folder FileName is reached through
  };

  // What a member may come to when extracted.
  struct TExtractBounds {
    std::string Name, Archive;
    std::uint64_t Declared = UINT64_MAX, Compressed = UINT64_MAX;
    std::uint64_t Limit = UINT64_MAX, Ratio = UINT64_MAX, RatioFree = UINT64_MAX;
    // Why bytes of output are too many; empty when they are not.
    std::string Check(std::uint64_t bytes) const;
  };
  TExtractBounds Bounds(const TEntry& entry, bool bounded);

  void Open();
  // What reads the archive file: its name in the folder held, else FOpenName.
  std::string ReadName() const;
  // Takes the archive's name for writing (FOwn): its folder held, a link or
  // (as root) another user's file there refused.
  void ClaimName();
  // Opens the regular file of its name in homeFolder, kept as FHome; false
  // (nothing opened) when a symbolic link stands there.
  bool OpenInHome(int homeFolder);
  // A read-only opening taken over as a target or backup archive, checked
  // as a new one would be; raises EZipError when its name cannot be.
  void OwnForWriting();
  void CheckIndex(int index) const;
  int Store(TPending pending, std::string_view name);
  void DropPending(std::uint64_t zipIndex);
  void DropAllPending();
  // Closes without writing anything (a new archive that stays empty).
  void Discard();
  [[noreturn]] void RaiseZipError(const std::string& what);

  TCriticalSection& FLock;
  std::string FZipName;
  std::string FOpenName;  // what libzip opens: links followed, so a link stays a link
  zip* FZip = nullptr;
  zip_source* FSource = nullptr;  // FZip's archive file
  std::vector<TEntry> FEntries;
  std::map<std::uint64_t, TPending> FPending;
  std::uint64_t FPendingBytes = 0;
  bool FOnDisk = false;  // a file holds the archive (else nothing is written yet)
  bool FOwn = false;     // a target or backup archive: no link followed, private when new
  TFolderHandle FFolder;  // its folder, for one that is FOwn
  TFolderHandle FHome;    // the folder it was opened in, when given one
  std::string FBaseName;  // its name there
  bool FNew = false;     // no file stood at its name when opened
  bool FDirty = false;   // changes not yet written
  bool FChanged = false;
  std::string FLastError;

  bool FCreated = false;
  int FRefCount = 0;
  std::string FPath;
  TListedVCLZip* FParentArchive = nullptr;
  std::string FEntryName;
};

}  // namespace scandroft

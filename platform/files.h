// File-system helpers. Paths are UTF-8 (or any bytes) with "/" separators.
//
// Queries (FileExists, GetFileInfo, ...) answer false or -1 when a file
// cannot be examined; operations that change the disk either return false
// (the short Delete/Rename/Create forms, errno set) or raise EOSError /
// EFCreateError / EWriteError naming the file (copying and replacing).
//
// Replacing a file's content never loses it: the new content goes to an
// exclusive temporary file in the target's folder, is flushed to disk, gets
// the old file's mode bits and then takes the target's place by rename(2).
// The original is never deleted or moved away first, so a crash or a failed
// write leaves either the old file or the new one, whole. A symbolic link
// is written through: the file it names gets the content, the link stays.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/datetime.h"

namespace scandroft {

class TStream;

// ---- names --------------------------------------------------------------

inline constexpr char PathDelim = '/';

// "/a/b.txt": ExtractFilePath "/a/", ExtractFileDir "/a", ExtractFileName
// "b.txt", ExtractFileExt ".txt". A leading dot does not start an
// extension: ".bashrc" has none, ".bashrc.old" has ".old".
std::string ExtractFilePath(const std::string& path);
std::string ExtractFileDir(const std::string& path);
std::string ExtractFileName(const std::string& path);
std::string ExtractFileExt(const std::string& path);
// Replaces the extension (adds one when there is none); ext includes its dot.
std::string ChangeFileExt(const std::string& path, const std::string& ext);
std::string IncludeTrailingPathDelimiter(const std::string& path);
// Removes one trailing "/", except from the root "/".
std::string ExcludeTrailingPathDelimiter(const std::string& path);
// An absolute path: relative ones are taken from the current folder; "."
// and ".." segments and repeated "/" are resolved by the text alone (links
// are not followed), so the result never starts with "//".
std::string ExpandFileName(const std::string& path);
std::string GetCurrentDir();

// ---- queries --------------------------------------------------------------

// What an entry of a folder is. Attributes other than IsSymlink describe
// what a symbolic link points to; a link that points nowhere has IsSymlink
// and IsBrokenLink, nothing else.
struct TFileInfo {
  std::string Name;       // the entry's name (no folder)
  std::int64_t Size = 0;
  TDateTime ModTime = 0;  // modification time, local
  mode_t Mode = 0;        // type and permission bits (st_mode)
  bool IsDirectory = false;
  bool IsSymlink = false;
  bool IsBrokenLink = false;
  // A FIFO, socket or device: never opened for reading its content.
  bool IsSpecial = false;
  // The process may open it for reading (a folder: list it). Asking costs
  // a system call per entry: a TDirectoryReader told not to check leaves it
  // false.
  bool Readable = false;
};

// Fills info for path (Name = its last segment); false when it does not exist.
bool GetFileInfo(const std::string& path, TFileInfo& info);
// True for any existing entry that is not a folder (links followed).
bool FileExists(const std::string& path);
bool DirectoryExists(const std::string& path);
// The size of a file, -1 when it cannot be examined.
std::int64_t FileSize(const std::string& path);
// True when the file exists but may not be written by this process.
bool FileIsReadOnly(const std::string& path);
// True when both paths name one file (same device and inode, links
// followed): catches another spelling, a symbolic or a hard link.
bool SameFile(const std::string& a, const std::string& b);
// Free bytes for this user on the file system holding path, -1 on error.
std::int64_t DiskFree(const std::string& path);

// Reads a folder entry by entry ("." and ".." left out, no order).
class TDirectoryReader {
 public:
  TDirectoryReader() = default;
  ~TDirectoryReader();
  TDirectoryReader(const TDirectoryReader&) = delete;
  TDirectoryReader& operator=(const TDirectoryReader&) = delete;
  // False (errno set) when the folder cannot be read.
  bool Open(const std::string& folder);
  // The next entry; false at the end or on an error (then Error() != 0).
  bool Next(TFileInfo& info);
  // Whether Next fills TFileInfo::Readable (on by default).
  void SetCheckReadable(bool value) { FCheckReadable = value; }
  int Error() const { return FError; }
  void Close();

 private:
  void* FDir = nullptr;  // DIR*
  int FError = 0;
  bool FCheckReadable = true;
};

// What ReadDirectory found: the entries it could examine ("." and ".."
// left out, no order) and why it stopped early, if it did.
struct TDirectoryListing {
  std::vector<TFileInfo> Entries;
  bool Opened = false;     // false: the folder could not be read at all
  bool Cancelled = false;  // keepGoing said stop: Entries is empty
  int Error = 0;           // errno of a failed open or read
};

// Reads a folder whole. Examining an entry costs a system call, so a big
// folder's entries are examined on a few threads at once. keepGoing, when
// given, is called on the calling thread every few thousand entries; false
// stops the listing (Cancelled, nothing returned).
TDirectoryListing ReadDirectory(const std::string& folder, bool checkReadable = true,
                                const std::function<bool()>& keepGoing = {});

struct TReadDirectoryOptions {
  bool CheckReadable = true;
  // A folder that the listing itself says is one (not a link) is taken as
  // it is, without examining it: its Mode holds the type only, its ModTime
  // is 0 and it is not Readable. For a walk that needs no more of folders.
  bool FoldersByType = false;
  std::function<bool()> KeepGoing;
};
TDirectoryListing ReadDirectory(const std::string& folder, const TReadDirectoryOptions& options);

// All entries of a folder; raises EOSError naming it when it cannot be read.
std::vector<TFileInfo> ListDirectory(const std::string& folder);

// ---- dates ----------------------------------------------------------------

// The modification time of a file (links followed), or -1 when it cannot
// be read.
TDateTime FileAge(const std::string& path);
bool FileAge(const std::string& path, TDateTime& modified);
// Modification, access and "creation" time: Linux keeps no creation time,
// so the change time (ctime) stands in for it.
bool GetFileTimes(const std::string& path, TDateTime& modified, TDateTime& accessed,
                  TDateTime& created);
// Sets the modification time (the access time is kept); false on error.
bool FileSetDate(const std::string& path, TDateTime modified);
// Sets the given times; `created` cannot be kept on Linux and is ignored.
bool SetFileTimes(const std::string& path, TDateTime modified, TDateTime accessed,
                  TDateTime created);

// ---- simple changes (false and errno on failure) --------------------------

bool DeleteFile(const std::string& path);  // not a folder
bool RemoveDir(const std::string& path);   // an empty folder
bool CreateDir(const std::string& path);
// Creates a folder and every missing parent; true when it exists afterwards.
bool ForceDirectories(const std::string& path);
// rename(2): same file system only; an existing target is replaced.
bool RenameFile(const std::string& oldName, const std::string& newName);
bool CreateHardLink(const std::string& existing, const std::string& newName);

// ---- temporary files and safe replacement --------------------------------

// Creates a new, empty file with a unique name "<prefix><random><suffix>"
// in folder (O_EXCL: never an existing file or link) and returns its open
// descriptor; path receives its name. Raises EFCreateError.
int CreateExclusiveFile(const std::string& folder, const std::string& prefix,
                        const std::string& suffix, std::string& path, mode_t mode = 0600);
// The same, closed at once; returns the name (GetTempFileName).
std::string CreateTempFile(const std::string& folder, const std::string& prefix);
// The folder for temporary files ($TMPDIR or /tmp), with a trailing "/".
std::string GetTempPath();
// Creates an exclusive temporary file in target's folder, named after it
// (".<name>.<random>.tmp"), and returns its open descriptor; path receives
// its name. Raises EFCreateError.
int CreateTempFileBeside(const std::string& target, std::string& path);

// Temporary outputs no one sees before they are put in place. The new
// file lies in folder, without a name (O_TMPFILE); the path returned,
// "/proc/self/fd/N", opens, stats and dates it like any path while this
// process holds it. A file system without unnamed files gets a hidden
// ".<name>.Scandroft~Temp~<pid>~<random>" instead, which RemoveStaleTemps
// of a later run removes once its maker has ended. Raises EFCreateError.
std::string CreateUnnamedTemp(const std::string& folder, const std::string& name);
// Whether path is an unnamed file of CreateUnnamedTemp still held.
bool IsUnnamedTemp(const std::string& path);
// Lets a temporary output go: an unnamed one is closed (and so gone), a
// named one deleted.
void DiscardTemp(const std::string& path);
// Gives an unnamed temp a hidden name beside target (same file system),
// ready for rename(2) over it; a named temp is returned as it is. The
// unnamed one stays held: DiscardTemp it once placed. Raises EOSError.
std::string LinkTempHidden(const std::string& temp, const std::string& target);
// Removes the hidden temporary files in folder whose maker has ended; how
// many.
int RemoveStaleTemps(const std::string& folder);

// Where a write to path really goes: symbolic links followed to the file
// they name (which need not exist). Raises EOSError on a link loop.
std::string ResolveWriteTarget(const std::string& path);

// Writes target's new content: write() fills the stream, which is a file
// in target's folder; the result replaces target as described at the top
// (mode bits of the old file, or 0666 less the umask for a new one; owner
// and group kept where allowed). An exception from write() or any failure
// leaves target untouched, removes the temporary file and propagates
// (EWriteError / EFCreateError naming the file).
void AtomicWriteFile(const std::string& target, const std::function<void(TStream&)>& write);
// The same with the given bytes.
void AtomicWriteFile(const std::string& target, const std::string& content);
// The same, but a symbolic link standing at target is replaced by the new
// file, never followed: for folders where a link may have been planted.
void AtomicWriteFileNoFollow(const std::string& target, const std::string& content);
void AtomicWriteFileNoFollow(const std::string& target, const std::function<void(TStream&)>& write);
// The same for a file only its owner may read (mode 0600, whatever the file
// it replaces had): files that hold paths and texts of the user's work, such
// as undo histories. A link at target is refused, never followed
// (AtomicWriteNoLink).
void AtomicWritePrivateFile(const std::string& target, const std::function<void(TStream&)>& write);
// Moves the file source into target's place, keeping the mode bits of an
// existing target (a new target gets 0666 less the umask): a rename when
// both lie on one file system, else a copy through AtomicWriteFile (with
// source's date) and then source is deleted. Source first, like MoveFile.
// With FollowLinks false a link standing at target is replaced, never
// followed; Mode, when not -1, gives the new file these mode bits instead.
struct TPlaceOptions {
  bool FollowLinks = true;
  int Mode = -1;
};
void MoveFileReplacing(const std::string& source, const std::string& target, const TPlaceOptions& options = {});
// The same for a source already flushed to disk and still open as fd: on
// one file system it is renamed without a second flush, unless its mode
// bits must change first; target's folder is left for the caller to sync
// (SyncFolder), once for many renames. Returns the path replaced (a link
// followed). Safe to call from several threads for different targets.
std::string MoveFlushedFileReplacing(int fd, const std::string& source, const std::string& target);
// Makes the renames, links and new names in folder durable (fsync of the
// folder); false with errno when it cannot.
bool SyncFolder(const std::string& folder);

// Copies a file, with its modification time and mode bits, written
// atomically. Returns false (errno set) when target exists and
// failIfExists; raises on every other failure.
// followLinks false: a link standing at target is replaced, never followed.
bool CopyFile(const std::string& source, const std::string& target, bool failIfExists, bool followLinks = true);
// Makes dest a file with source's content, atomically and through no
// visible temporary name: a hard link where the file system allows (same
// file, same date), else a copy with source's date and mode bits. A link
// standing at dest is replaced, not followed; an older dest is replaced
// whole. Raises EOSError / EWriteError / EFOpenError naming the file.
void KeepFileAs(const std::string& source, const std::string& dest);
// Moves a file onto target (links followed, so a link stays a link): a
// rename on one file system, else copy (atomically, with its date) and then
// delete the source. Raises on failure; the source is deleted only once the
// copy is in place.
void MoveFile(const std::string& source, const std::string& target);
// Makes dest a file with the content of source, replacing any existing
// dest; with move, source is gone afterwards (MoveFile), otherwise it is
// copied (CopyFile). A move that the file system refuses gives false with
// errno set, both files untouched; a source left behind after a move across
// file systems is not an error. Copying raises EFOpenError (source cannot
// be read) or EWriteError / EFCreateError, dest then unchanged.
// followLinks false: a link standing at dest is replaced, never followed.
bool ReplaceFile(const std::string& source, const std::string& dest, bool move, bool followLinks = true);

}  // namespace scandroft

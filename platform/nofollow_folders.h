// Folders below a chosen root, reached without following symbolic links.
//
// The root is opened once (links in its own path followed: the user named
// it) and kept, so swapping it for a link later changes nothing; each
// folder below it is opened from its parent's handle with O_NOFOLLOW, a
// folder at a time, and made when missing. The path handed out names the
// folder reached through its open handle ("/proc/self/fd/N/"), so a name
// built on it is resolved in that very folder, whatever the path of the
// folder meanwhile names.
#pragma once

#include <sys/types.h>
#include <time.h>

#include <functional>
#include <map>
#include <memory>
#include <string>

namespace scandroft {

class TNoFollowFolders {
 public:
  TNoFollowFolders() = default;
  ~TNoFollowFolders();
  TNoFollowFolders(const TNoFollowFolders&) = delete;
  TNoFollowFolders& operator=(const TNoFollowFolders&) = delete;

  // The folder root + below (below relative, "/"-separated, may be empty),
  // made where missing; the path stays valid until the next Reach. False
  // with Error() when it cannot be reached; a symbolic link in the way
  // says "\"<path>\" is a symbolic link".
  bool Reach(const std::string& root, const std::string& below, std::string& path);
  // Whether name in the folder last reached is a symbolic link.
  bool IsLink(const std::string& name) const;
  // The folder last reached, open (-1 before a Reach succeeds); owned here.
  int Handle() const { return FReached; }
  const std::string& Error() const { return FError; }
  // Whether the last Reach failed on a symbolic link.
  bool LinkInTheWay() const { return FLinkInTheWay; }

 private:
  int RootHandle(const std::string& root);
  void CloseReached();

  std::map<std::string, int> FRoots;
  int FReached = -1;
  std::string FError;
  bool FLinkInTheWay = false;
};

// ---- writes relative to a folder handle ---------------------------------
//
// Every name below is one entry of the folder open as dirFd: created,
// linked, renamed and removed with the *at calls, so whatever the folder's
// path names meanwhile, the write lands in the folder that was opened. A
// symbolic link standing at a final name is never followed: it is an error
// for that file ("\"<shown>\" is a symbolic link"), and a link planted after
// the check is replaced by the rename, the file it names untouched.
// `shown` is the path messages name.

class TStream;

// An open folder handle, closed with the object.
class TFolderHandle {
 public:
  TFolderHandle() = default;
  explicit TFolderHandle(int fd) : FFd(fd) {}
  ~TFolderHandle();
  TFolderHandle(TFolderHandle&& other) noexcept : FFd(other.FFd) { other.FFd = -1; }
  TFolderHandle& operator=(TFolderHandle&& other) noexcept;
  int Fd() const { return FFd; }

 private:
  int FFd = -1;
};

// A file named in a folder held open. The handle is shared by every copy,
// so its "/proc/self/fd/N" stays this folder's while any of them needs the
// file; Path is what messages and records name.
struct TFileAt {
  std::string Path;
  std::shared_ptr<const TFolderHandle> Folder;
  std::string Name;
  bool Empty() const { return Path.empty(); }
  int FolderFd() const { return Folder ? Folder->Fd() : -1; }
  // "/proc/self/fd/N/<Name>": opens this very file while Folder lives.
  std::string HandlePath() const;
};

// A handle of its own on the folder open as fd; raises EFOpenError naming
// shown when none is left.
std::shared_ptr<const TFolderHandle> ShareFolderHandle(int fd, const std::string& shown);
// Makes a new file ".<beside>.<random>.tmp" in folder (folderPath, with its
// trailing "/", names it) holding the regular file fromName of fromDir, not
// followed when a link: a hard link where the file system allows, else a
// copy with its date and mode bits. The name is never one that stands
// already. Raises EFCreateError / EWriteError.
TFileAt KeepNewFileAt(int fromDir, const std::string& fromName, std::shared_ptr<const TFolderHandle> folder,
                      const std::string& folderPath, const std::string& beside);
// The same under the first of nameAt(1), nameAt(2), ... up to attempts
// that does not stand already; shown names the file in messages.
TFileAt KeepNewFileAt(int fromDir, const std::string& fromName, std::shared_ptr<const TFolderHandle> folder,
                      const std::string& folderPath, const std::function<std::string(int)>& nameAt,
                      int attempts, const std::string& shown);
// Removes file from its folder; false with errno when it cannot.
bool DeleteFileAt(const TFileAt& file);
// Renames file over name in dirFd; false with errno (EXDEV across file
// systems).
bool RenameFileAt(const TFileAt& file, int dirFd, const std::string& name);

// Opens folder (links in its own path followed: the user named it) as a
// handle for the calls below; -1 with errno when it cannot.
int OpenFolderHandle(const std::string& folder);
// Opens the folder of path and gives its final name; raises EFCreateError
// naming path when the folder cannot be opened or the name is empty.
int OpenParentHandle(const std::string& path, std::string& name);

// A temporary output in a folder handle: unnamed (O_TMPFILE) where the file
// system allows, else a hidden name of the folder (Hidden) that a later
// run's sweep removes once this process has ended.
struct TTempAt {
  int Fd = -1;
  std::string Hidden;
};
// Makes one for the final name `name`; raises EFCreateError naming shown.
TTempAt CreateTempAt(int dirFd, const std::string& name, const std::string& shown);
// Closes the temporary output and removes a hidden one.
void DiscardTempAt(int dirFd, TTempAt& temp);

struct TWriteAtOptions {
  // The new file's permission bits: -1 takes those of the file replaced
  // (0666 less the umask for a new one), with its owner, group and extended
  // attributes where allowed.
  int Mode = -1;
  // A new file's permission bits instead of 0666 less the umask.
  int NewMode = -1;
  // Running as root, an existing file of another user is an error, never
  // replaced by one that keeps its owner (that user would read it).
  bool RefuseOthers = false;
  bool SetTimes = false;  // give the new file Times (access, modification)
  struct timespec Times[2]{};
  // Fail with EEXIST (false returned) when name exists, a link included.
  bool NoReplace = false;
  // The temporary output is flushed already: flushed again only when its
  // mode or owner changes.
  bool Flushed = false;
};

// Puts the temporary output temp (CreateTempAt in dirFd, written) in name's
// place in dirFd, as described above, and discards it (on failure too).
// False only for NoReplace when name exists. Raises EWriteError naming shown.
bool ReplaceAt(int dirFd, const std::string& name, TTempAt& temp, const std::string& shown,
               const TWriteAtOptions& options = {});
// The whole write: a temporary output in dirFd, write() fills it, flushed,
// put in place by ReplaceAt. An exception from write() leaves name untouched
// and propagates.
bool AtomicWriteAt(int dirFd, const std::string& name, const std::string& shown,
                   const std::function<void(TStream&)>& write, const TWriteAtOptions& options = {});
// The same for a path: its folder opened (links in the folder's path
// followed), its final name never followed.
bool AtomicWriteNoLink(const std::string& path, const std::function<void(TStream&)>& write,
                       const TWriteAtOptions& options = {});
bool AtomicWriteNoLink(const std::string& path, const std::string& content, const TWriteAtOptions& options = {});
// Makes name in dirFd a file with the content of the regular file fromName in
// fromDir (not followed when a link): a hard link where the file system
// allows, else a copy with its date and mode bits. An older file at name is
// replaced whole; a link there is an error. Raises EFCreateError /
// EWriteError naming shown.
void KeepFileAt(int fromDir, const std::string& fromName, int dirFd, const std::string& name,
                const std::string& shown);
// Whether name in dirFd is a symbolic link.
bool IsLinkAt(int dirFd, const std::string& name);

}  // namespace scandroft

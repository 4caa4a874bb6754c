// Writes relative to a folder handle: the folder is looked up once, when it
// is opened, never again by path while a file is written into it.
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>

#include "platform/exceptions.h"
#include "platform/files.h"
#include "platform/format.h"
#include "platform/nofollow_folders.h"
#include "platform/replace_support.h"
#include "platform/streams.h"
#include "platform/unnamed_temp.h"

namespace scandroft {

// The kernel's line reads like "Umask:\t0022": strtoul starts after the six characters of the
// label, skips the tab and reads octal, giving 022. The same value is assumed when no such line is
// found.
mode_t CurrentUmask() {
  // Reading it with umask(2) would change it for a moment under other
  // threads' feet; /proc has it read-only.
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("Umask:", 0) == 0) return static_cast<mode_t>(std::strtoul(line.c_str() + 6, nullptr, 8));
  return 022;
}

namespace {

// Only user attributes and the access ACL are carried over; names such as "security.*" stay
// behind.
bool WantedAttribute(const char* name) {
  return std::strncmp(name, "user.", 5) == 0 || std::strcmp(name, "system.posix_acl_access") == 0;
}

// Copies the attributes that list/get read onto fd.
template <typename List, typename Get>
bool CopyAttributes(List list, Get get, int fd) {
  // The first call asks for the size, the second fills the buffer. Should the list outgrow the
  // buffer in between, the second call fails and nothing is copied.
  ssize_t size = list(nullptr, 0);
  if (size <= 0) return false;
  std::string names(static_cast<std::size_t>(size), '\0');
  size = list(names.data(), names.size());
  if (size <= 0) return false;
  bool copied = false;
  names.resize(static_cast<std::size_t>(size));
  std::string value;
  // The names lie one after another, each ended by a zero byte: for "user.a" and "user.b" at is 0
  // and then 7.
  for (std::size_t at = 0; at < names.size(); at += std::strlen(names.c_str() + at) + 1) {
    const char* name = names.c_str() + at;
    if (!WantedAttribute(name)) continue;
    ssize_t length = get(name, nullptr, 0);
    if (length < 0) continue;
    value.resize(static_cast<std::size_t>(length));
    length = get(name, value.data(), value.size());
    if (length < 0) continue;
    // fsetxattr stands first so that it runs for each attribute, also after one has succeeded. The
    // result tells ReplaceAt that the file's metadata changed.
    copied = fsetxattr(fd, name, value.data(), static_cast<std::size_t>(length), 0) == 0 || copied;
  }
  return copied;
}

std::string LinkMessage(const std::string& shown) { return "\"" + shown + "\" is a symbolic link"; }

[[noreturn]] void WriteFailedAt(const std::string& shown, int err) {
  throw EWriteError(Format("Cannot write file \"%s\". %s", {shown, SysErrorMessage(err)}));
}

// Gives the unnamed file fd the name in dirFd (linkat refuses an existing one).
int LinkUnnamedAt(int fd, int dirFd, const std::string& name) {
  if (linkat(fd, "", dirFd, name.c_str(), AT_EMPTY_PATH) == 0) return 0;
  // Without the capability AT_EMPTY_PATH asks for, /proc names the file.
  if (errno != ENOENT && errno != EPERM && errno != EINVAL) return errno;
  const std::string proc = "/proc/self/fd/" + std::to_string(fd);
  // AT_SYMLINK_FOLLOW is needed because the /proc entry is itself a link; without it the call
  // would try to link that entry and not the file behind it.
  return linkat(AT_FDCWD, proc.c_str(), dirFd, name.c_str(), AT_SYMLINK_FOLLOW) == 0 ? 0 : errno;
}

// Gives the temporary output its final name; 0 or the errno (EEXIST for
// NoReplace when name exists).
int PlaceTempAt(int dirFd, const std::string& name, const TTempAt& temp, bool noReplace) {
  if (!temp.Hidden.empty()) {
    if (!noReplace) return renameat(dirFd, temp.Hidden.c_str(), dirFd, name.c_str()) == 0 ? 0 : errno;
    // A link refuses an existing name on every file system, unlike RENAME_NOREPLACE.
    if (linkat(dirFd, temp.Hidden.c_str(), dirFd, name.c_str(), 0) != 0) return errno;
    unlinkat(dirFd, temp.Hidden.c_str(), 0);
    return 0;
  }
  if (noReplace) return LinkUnnamedAt(temp.Fd, dirFd, name);
  for (int attempt = 0;; ++attempt) {
    const std::string hidden = HiddenTempPath(name);
    const int err = LinkUnnamedAt(temp.Fd, dirFd, hidden);
    // Another file has this hidden name: a new one is drawn, up to 101 tries in all.
    if (err == EEXIST && attempt < 100) continue;
    if (err != 0) return err;
    if (renameat(dirFd, hidden.c_str(), dirFd, name.c_str()) == 0) return 0;
    const int renameErr = errno;
    // Removed here because temp.Hidden is still empty, so DiscardTempAt would not know of this
    // name. renameErr is taken first, as unlinkat may change errno.
    unlinkat(dirFd, hidden.c_str(), 0);
    return renameErr;
  }
}

// Where linkat failed with err: a copy of fromName (from) as name in dirFd
// when the file system has no hard links for it, else an error. With
// noReplace, false when name stands already.
bool CopyWhenNoLink(int err, int fromDir, const std::string& fromName, const struct stat& from, int dirFd,
                    const std::string& name, const std::string& shown, bool noReplace) {
  // These errors mean that the link cannot be made here though a copy may work: another file
  // system, links not supported or not permitted, or too many links to the file. Others, such as
  // ENOSPC, would stop a copy as well.
  if (err != EXDEV && err != EPERM && err != EMLINK && err != EOPNOTSUPP)
    throw EFCreateError(Format("Cannot create file \"%s\". %s", {shown, SysErrorMessage(err)}));
  const int in = openat(fromDir, fromName.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (in < 0) throw EFOpenError(Format("Cannot open file \"%s\". %s", {fromName, SysErrorMessage(errno)}));
  TWriteAtOptions options;
  // An explicit mode also keeps ReplaceAt from carrying over the owner and attributes of a file it
  // replaces. The mask drops the setuid, setgid and sticky bits, so 04755 becomes 0755.
  options.Mode = static_cast<int>(from.st_mode & 0777);
  options.SetTimes = true;
  options.Times[0] = from.st_atim;
  options.Times[1] = from.st_mtim;
  options.NoReplace = noReplace;
  bool written;
  try {
    THandleStream source(in);
    written = AtomicWriteAt(dirFd, name, shown, [&](TStream& out) { out.CopyFrom(source, 0); }, options);
  } catch (...) {
    close(in);
    throw;
  }
  close(in);
  return written;
}

}  // namespace

// Reads by path and follows a link at its end, unlike CopyExtendedAttributesFd, which reads from a
// file already open and does not depend on what its name means by now.
bool CopyExtendedAttributes(const std::string& from, int fd) {
  const std::string path = KernelPath(from);
  return CopyAttributes([&](char* list, std::size_t size) { return listxattr(path.c_str(), list, size); },
                        [&](const char* name, void* value, std::size_t size) {
                          return getxattr(path.c_str(), name, value, size);
                        },
                        fd);
}

bool CopyExtendedAttributesFd(int fromFd, int fd) {
  return CopyAttributes([&](char* list, std::size_t size) { return flistxattr(fromFd, list, size); },
                        [&](const char* name, void* value, std::size_t size) {
                          return fgetxattr(fromFd, name, value, size);
                        },
                        fd);
}

// Gives fd the owner and group of old and lowers mode where that fails. True means a change of
// owner was needed and tried; the caller must then set the mode again, since fchown can clear the
// setuid and setgid bits.
bool KeepOwner(int fd, const struct stat& old, mode_t& mode) {
  struct stat now;
  if (fstat(fd, &now) != 0) return false;
  if (now.st_uid == old.st_uid && now.st_gid == old.st_gid) return false;
  if (fchown(fd, old.st_uid, old.st_gid) == 0) return true;
  // With another owner these bits would lend the wrong identity. If the group alone can be given,
  // setgid returns: an old 06755 becomes 0755 and then 02755.
  mode &= ~06000;
  if (now.st_gid != old.st_gid && fchown(fd, -1, old.st_gid) == 0) mode |= old.st_mode & 02000;
  return true;
}

TFolderHandle::~TFolderHandle() {
  if (FFd >= 0) close(FFd);
}

// Closes the handle held so far before taking the other's, and leaves other at -1 so that its
// destructor closes nothing.
TFolderHandle& TFolderHandle::operator=(TFolderHandle&& other) noexcept {
  if (this != &other) {
    if (FFd >= 0) close(FFd);
    FFd = other.FFd;
    other.FFd = -1;
  }
  return *this;
}

int OpenFolderHandle(const std::string& folder) {
  // An empty folder, as a bare file name yields, stands for the current directory.
  return open(KernelPath(folder.empty() ? "." : folder).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
}

// The caller closes the handle returned. "." and ".." are refused along with an empty name, since
// they name folders and could never be a file's final name.
int OpenParentHandle(const std::string& path, std::string& name) {
  name = ExtractFileName(path);
  const std::string folder = ExtractFilePath(path);
  if (name.empty() || name == "." || name == "..")
    throw EFCreateError(Format("Cannot create file \"%s\". %s", {path, SysErrorMessage(EISDIR)}));
  const int fd = OpenFolderHandle(folder);
  if (fd < 0)
    throw EFCreateError(Format("Cannot open folder \"%s\". %s", {folder, SysErrorMessage(errno)}));
  return fd;
}

// A missing name gives false, as does one that cannot be examined.
bool IsLinkAt(int dirFd, const std::string& name) {
  struct stat st;
  return fstatat(dirFd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(st.st_mode);
}

TTempAt CreateTempAt(int dirFd, const std::string& name, const std::string& shown) {
  TTempAt temp;
  // Where unnamed files are not used, errno is set as if the file system had refused, which leads
  // into the loop below. O_EXCL is left out, since with O_TMPFILE it would forbid linking the file
  // to a name later. Mode 0600 keeps the content private until ReplaceAt sets the final mode.
  temp.Fd = UnnamedTempsUsed() ? openat(dirFd, ".", O_TMPFILE | O_RDWR | O_CLOEXEC, 0600) : (errno = EOPNOTSUPP, -1);
  if (temp.Fd >= 0) return temp;
  int err = errno;
  // File systems without unnamed files say so in one of these ways.
  for (int attempt = 0; (err == EOPNOTSUPP || err == EISDIR || err == EINVAL || err == EEXIST) && attempt < 100;
       ++attempt) {
    const std::string hidden = HiddenTempPath(name);
    // O_EXCL makes the open fail on an existing name, a link included. That EEXIST keeps the loop
    // going with a new name; an error such as EACCES or ENOSPC ends it.
    temp.Fd = openat(dirFd, hidden.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (temp.Fd >= 0) {
      temp.Hidden = hidden;
      return temp;
    }
    err = errno;
  }
  throw EFCreateError(Format("Cannot create a temporary file in \"%s\". %s",
                             {ExtractFilePath(shown).empty() ? shown : ExtractFilePath(shown), SysErrorMessage(err)}));
}

// Resets temp, so a second call does nothing. The calls in here can change errno, so callers take
// it before or set it after.
void DiscardTempAt(int dirFd, TTempAt& temp) {
  if (temp.Fd >= 0) close(temp.Fd);
  if (!temp.Hidden.empty()) unlinkat(dirFd, temp.Hidden.c_str(), 0);
  temp = TTempAt();
}

// Checks what stands at name, gives the temporary output its owner, attributes, mode and times,
// flushes it, and only then moves it into place. Until that last step name keeps its old content,
// so a failure on the way loses nothing.
bool ReplaceAt(int dirFd, const std::string& name, TTempAt& temp, const std::string& shown,
               const TWriteAtOptions& options) {
  // Takes the error by value, so the cleanup cannot change it, and does not return, as
  // WriteFailedAt throws.
  auto fail = [&](int err) {
    DiscardTempAt(dirFd, temp);
    WriteFailedAt(shown, err);
  };
  struct stat old;
  const bool exists = fstatat(dirFd, name.c_str(), &old, AT_SYMLINK_NOFOLLOW) == 0;
  if (exists && S_ISLNK(old.st_mode)) {
    DiscardTempAt(dirFd, temp);
    throw EWriteError(LinkMessage(shown));
  }
  if (exists && options.NoReplace) {
    DiscardTempAt(dirFd, temp);
    errno = EEXIST;
    return false;
  }
  // Only a regular file is replaced; a folder, device, socket or FIFO is an error.
  if (exists && !S_ISREG(old.st_mode)) fail(S_ISDIR(old.st_mode) ? EISDIR : EINVAL);
  if (exists && options.RefuseOthers && geteuid() == 0 && old.st_uid != 0) {
    DiscardTempAt(dirFd, temp);
    throw EWriteError("\"" + shown + "\" belongs to another user");
  }
  const bool keep = options.Mode < 0;
  const mode_t fresh = options.NewMode >= 0 ? static_cast<mode_t>(options.NewMode) : 0666 & ~CurrentUmask();
  // An explicit Mode wins, then the bits of the file replaced, then those for a new file. With
  // umask 022 a new file gets 0666 less 022, which is 0644; NewMode counts only when name does not
  // exist.
  mode_t mode = !keep ? static_cast<mode_t>(options.Mode) : exists ? old.st_mode & 07777 : fresh;
  bool changed = false;
  if (exists && keep) {
    // Owner first, then attributes, then the mode: fchown can clear the setuid and setgid bits,
    // and setting an access ACL can alter the permission bits, so fchmod must come last.
    changed = KeepOwner(temp.Fd, old, mode);
    // O_NONBLOCK keeps the open from waiting should a FIFO stand at name by now. A file that
    // cannot be opened for reading leaves its attributes behind, and the write goes on.
    const int oldFd = openat(dirFd, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (oldFd >= 0) {
      changed = CopyExtendedAttributesFd(oldFd, temp.Fd) || changed;
      close(oldFd);
    }
  }
  struct stat now;
  if (fstat(temp.Fd, &now) != 0) fail(errno);
  if ((now.st_mode & 07777) != mode || changed) {
    if (fchmod(temp.Fd, mode) != 0) fail(errno);
    changed = true;
  }
  // Set after the content is written, since later writes would move the modification time again.
  if (options.SetTimes) {
    if (futimens(temp.Fd, options.Times) != 0) fail(errno);
    changed = true;
  }
  // The content must be on disk before the name points to it; otherwise a crash could leave name
  // with an empty or partial file. The flush is skipped only when the caller has done it and
  // nothing was changed above.
  if ((!options.Flushed || changed) && fsync(temp.Fd) != 0) fail(errno);
  const int err = PlaceTempAt(dirFd, name, temp, options.NoReplace);
  // The name appeared after the check at the start; linkat refused it, so that file is untouched.
  if (err == EEXIST && options.NoReplace) {
    DiscardTempAt(dirFd, temp);
    errno = EEXIST;
    return false;
  }
  if (err != 0) fail(err);
  temp.Hidden.clear();  // it is name now
  DiscardTempAt(dirFd, temp);
  // Puts the new directory entry on disk. Its result is not looked at, as the file is in place
  // already.
  fsync(dirFd);
  return true;
}

bool AtomicWriteAt(int dirFd, const std::string& name, const std::string& shown,
                   const std::function<void(TStream&)>& write, const TWriteAtOptions& options) {
  // Refused before anything is written: a link here is never the place.
  if (IsLinkAt(dirFd, name)) throw EWriteError(LinkMessage(shown));
  TTempAt temp = CreateTempAt(dirFd, name, shown);
  try {
    THandleStream stream(temp.Fd);
    write(stream);
  } catch (...) {
    // name has not been touched yet, so dropping the temporary output undoes the whole write.
    DiscardTempAt(dirFd, temp);
    throw;
  }
  TWriteAtOptions flushed = options;
  // write() has just filled the file, so a caller's claim that it is flushed cannot hold and
  // ReplaceAt must flush.
  flushed.Flushed = false;
  return ReplaceAt(dirFd, name, temp, shown, flushed);
}

bool AtomicWriteNoLink(const std::string& path, const std::function<void(TStream&)>& write,
                       const TWriteAtOptions& options) {
  std::string name;
  // The folder is looked up once and held open for the whole write, so the temporary output and
  // the final name are in the same folder even if path changes meaning. It is closed on both ways
  // out.
  const int dirFd = OpenParentHandle(path, name);
  try {
    const bool written = AtomicWriteAt(dirFd, name, path, write, options);
    close(dirFd);
    return written;
  } catch (...) {
    close(dirFd);
    throw;
  }
}

bool AtomicWriteNoLink(const std::string& path, const std::string& content, const TWriteAtOptions& options) {
  return AtomicWriteNoLink(path, [&](TStream& s) { s.WriteBuffer(content.data(), content.size()); }, options);
}

// Tries a plain link first, which works when name is free. On EEXIST it links under a hidden name
// and renames that over name. An error other than EEXIST goes to CopyWhenNoLink, which copies or
// raises.
void KeepFileAt(int fromDir, const std::string& fromName, int dirFd, const std::string& name,
                const std::string& shown) {
  struct stat from;
  if (fstatat(fromDir, fromName.c_str(), &from, AT_SYMLINK_NOFOLLOW) != 0)
    throw EFCreateError(Format("Cannot create file \"%s\". %s", {shown, SysErrorMessage(errno)}));
  if (!S_ISREG(from.st_mode))
    throw EFCreateError(Format("Cannot create file \"%s\". %s", {shown, SysErrorMessage(EINVAL)}));
  if (IsLinkAt(dirFd, name)) throw EFCreateError(LinkMessage(shown));
  int err = linkat(fromDir, fromName.c_str(), dirFd, name.c_str(), 0) == 0 ? 0 : errno;
  for (int attempt = 0; err == EEXIST && attempt < 100; ++attempt) {
    // Taken over by rename, so name is never missing; a hidden name a kill
    // may leave is swept by the next run in that folder.
    const std::string hidden = HiddenTempPath(name);
    err = linkat(fromDir, fromName.c_str(), dirFd, hidden.c_str(), 0) == 0 ? 0 : errno;
    if (err == EEXIST) continue;
    if (err != 0) break;
    // Looked at again just before the rename, since a link may have appeared at name after the
    // first check. ELOOP serves as the mark for that case.
    if (IsLinkAt(dirFd, name)) err = ELOOP;
    else if (renameat(dirFd, hidden.c_str(), dirFd, name.c_str()) != 0) err = errno;
    // Two names of one file: rename leaves both.
    unlinkat(dirFd, hidden.c_str(), 0);
    if (err == ELOOP) throw EFCreateError(LinkMessage(shown));
    if (err != 0) RaiseLastOSError(err, "Cannot replace \"" + shown + "\"");
  }
  if (err == 0) {
    fsync(dirFd);
    return;
  }
  CopyWhenNoLink(err, fromDir, fromName, from, dirFd, name, shown, false);
}

// Without a folder the number is -1 and the path leads nowhere, so a file with no Folder has no
// usable handle path.
std::string TFileAt::HandlePath() const { return "/proc/self/fd/" + std::to_string(FolderFd()) + "/" + Name; }

// Duplicates fd, which stays the caller's to close. The copy is closed when the last TFileAt
// sharing it goes.
std::shared_ptr<const TFolderHandle> ShareFolderHandle(int fd, const std::string& shown) {
  const int own = fcntl(fd, F_DUPFD_CLOEXEC, 0);
  if (own < 0) throw EFOpenError(Format("Cannot open folder \"%s\". %s", {shown, SysErrorMessage(errno)}));
  return std::make_shared<const TFolderHandle>(own);
}

TFileAt KeepNewFileAt(int fromDir, const std::string& fromName, std::shared_ptr<const TFolderHandle> folder,
                      const std::string& folderPath, const std::function<std::string(int)>& nameAt,
                      int attempts, const std::string& shown) {
  TFileAt file;
  // Moved in before FolderFd is asked, as dirFd comes from file.Folder.
  file.Folder = std::move(folder);
  const int dirFd = file.FolderFd();
  struct stat from;
  const int statErr = fstatat(fromDir, fromName.c_str(), &from, AT_SYMLINK_NOFOLLOW) == 0 ? 0 : errno;
  if (statErr != 0 || !S_ISREG(from.st_mode)) {
    // Looking at a link without following it succeeds, so ELOOP is chosen by hand to give the
    // message a fitting reason.
    const int err = statErr != 0 ? statErr : S_ISLNK(from.st_mode) ? ELOOP : EINVAL;
    throw EFCreateError(Format("Cannot create file \"%s\". %s", {shown, SysErrorMessage(err)}));
  }
  for (int attempt = 1; attempt <= attempts; ++attempt) {
    file.Name = nameAt(attempt);
    file.Path = folderPath + file.Name;
    const int err = linkat(fromDir, fromName.c_str(), dirFd, file.Name.c_str(), 0) == 0 ? 0 : errno;
    if (err == EEXIST) continue;
    // Both ways refuse an existing name: linkat by nature, the copy through noReplace. When the
    // copy returns false, someone took the name meanwhile and the next attempt tries another.
    if (err == 0 || CopyWhenNoLink(err, fromDir, fromName, from, dirFd, file.Name, file.Path, true)) {
      // The new name is on disk before anyone relies on it.
      fsync(dirFd);
      return file;
    }
  }
  throw EFCreateError(Format("Cannot create file \"%s\". %s", {file.Path, SysErrorMessage(EEXIST)}));
}

TFileAt KeepNewFileAt(int fromDir, const std::string& fromName, std::shared_ptr<const TFolderHandle> folder,
                      const std::string& folderPath, const std::string& beside) {
  // A name of 240 bytes is cut to 200. The two dots and ".tmp" add 6, which leaves 49 of the 255
  // bytes Linux allows for the random part.
  const std::string stem = beside.size() > 200 ? beside.substr(0, 200) : beside;  // the name must fit NAME_MAX
  return KeepNewFileAt(
      fromDir, fromName, std::move(folder), folderPath,
      [&](int) { return "." + stem + "." + RandomNamePart() + ".tmp"; }, 100, folderPath + beside);
}

// With flags 0 unlinkat removes a file or a link itself, never a folder.
bool DeleteFileAt(const TFileAt& file) {
  return !file.Empty() && unlinkat(file.FolderFd(), file.Name.c_str(), 0) == 0;
}

// A link standing at name is replaced, not followed. file keeps its old Name and Path, which no
// longer lead to the file after a successful move.
bool RenameFileAt(const TFileAt& file, int dirFd, const std::string& name) {
  return renameat(file.FolderFd(), file.Name.c_str(), dirFd, name.c_str()) == 0;
}

}  // namespace scandroft

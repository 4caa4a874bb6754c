// Temporary files and the safe replacement of a file's content.
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <random>

#include "platform/exceptions.h"
#include "platform/files.h"
#include "platform/nofollow_folders.h"
#include "platform/streams.h"
#include "platform/replace_support.h"
#include "platform/unnamed_temp.h"

namespace scandroft {

namespace {

std::string RandomPart() {
  static const char chars[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  thread_local std::mt19937_64 rng{std::random_device{}() ^ (static_cast<std::uint64_t>(getpid()) << 32)};
  std::string s(10, 'x');
  for (char& c : s) c = chars[rng() % (sizeof chars - 1)];
  return s;
}


// The descriptor of a new file "<folder>/<prefix><random><suffix>", or -errno.
int TryCreateExclusive(const std::string& folder, const std::string& prefix,
                       const std::string& suffix, std::string& path, mode_t mode) {
  std::string dir = folder.empty() ? std::string() : IncludeTrailingPathDelimiter(folder);
  int err = EEXIST;
  for (int attempt = 0; attempt < 100 && err == EEXIST; ++attempt) {
    std::string candidate = dir + prefix + RandomPart() + suffix;
    int fd = open(KernelPath(candidate).c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, mode);
    if (fd >= 0) {
      path = candidate;
      return fd;
    }
    err = errno;
  }
  return -err;
}

// The same in target's folder, named after it.
int TryCreateBeside(const std::string& target, std::string& path) {
  std::string name = ExtractFileName(target);
  if (name.size() > 200) name.resize(200);  // the temporary name must fit NAME_MAX
  return TryCreateExclusive(ExtractFilePath(target), "." + name + ".", ".tmp", path, 0600);
}

// Makes a finished rename durable; a folder that cannot be synced loses
// nothing.
void SyncFolderOf(const std::string& path) { SyncFolder(ExtractFilePath(path)); }



[[noreturn]] void CreateFailed(const std::string& folder, int err) {
  throw EFCreateError(Format("Cannot create a temporary file in \"%s\". %s",
                             {folder.empty() ? std::string(".") : folder, SysErrorMessage(err)}));
}

[[noreturn]] void WriteFailed(const std::string& target, int err) {
  throw EWriteError(Format("Cannot write file \"%s\". %s", {target, SysErrorMessage(err)}));
}

struct WriteOptions {
  bool keepMode = true;        // take the mode bits of the file replaced
  mode_t mode = 0;             // else these
  bool setTimes = false;       // give the new file these times
  struct timespec times[2]{};  // access, modification
  bool noReplace = false;      // fail with EEXIST when the target exists
  bool followLinks = true;     // write to the file a link names; else replace the link
};

// Puts a temporary output in real's place by rename(2); an unnamed one is
// first linked under a hidden name beside it, which the rename takes away.
void RenameTempOver(const std::string& replacement, const std::string& real, const std::string& target) {
  std::string named;
  try {
    named = LinkTempHidden(replacement, real);
  } catch (const Exception& error) {
    throw EWriteError(Format("Cannot write file \"%s\". %s", {target, error.Message()}));
  }
  if (rename(KernelPath(named).c_str(), KernelPath(real).c_str()) != 0) {
    const int err = errno;
    if (named != replacement) unlink(KernelPath(named).c_str());
    WriteFailed(target, err);
  }
  if (named != replacement) DiscardTemp(replacement);
}

// The common core: write to a temporary file beside the real target, flush,
// set mode bits (and times), rename. Returns false only for noReplace when
// the target exists.
bool WriteReplacing(const std::string& target, const std::function<void(TStream&)>& write,
                    const WriteOptions& options) {
  const std::string real = options.followLinks ? ResolveWriteTarget(target) : target;
  struct stat old;
  bool exists = (options.followLinks ? stat(KernelPath(real).c_str(), &old)
                                     : lstat(KernelPath(real).c_str(), &old)) == 0;
  // A link standing at a name not followed is replaced like a file.
  if (exists && !options.followLinks && S_ISLNK(old.st_mode)) exists = false;
  if (exists && !S_ISREG(old.st_mode)) WriteFailed(target, S_ISDIR(old.st_mode) ? EISDIR : EINVAL);
  if (exists && options.noReplace) {
    errno = EEXIST;
    return false;
  }
  // The new content has no name until it takes the target's (a hidden one
  // the next run sweeps where the file system has no unnamed files), so a
  // kill leaves nothing visible behind.
  std::string tmp;
  try {
    tmp = CreateUnnamedTemp(ExtractFilePath(real), ExtractFileName(real));
  } catch (const Exception& e) {
    throw EWriteError(Format("Cannot write file \"%s\". %s", {target, e.Message()}));
  }
  int fd = open(KernelPath(tmp).c_str(), O_RDWR | O_CLOEXEC);
  if (fd < 0) {
    const int err = errno;
    DiscardTemp(tmp);
    WriteFailed(target, err);
  }
  auto fail = [&](int err) {
    if (fd >= 0) close(fd);
    DiscardTemp(tmp);
    WriteFailed(target, err);
  };
  try {
    THandleStream stream(fd);
    write(stream);
  } catch (...) {
    close(fd);
    DiscardTemp(tmp);
    throw;
  }
  mode_t mode = options.keepMode ? (exists ? old.st_mode & 07777 : 0666 & ~CurrentUmask())
                                 : options.mode;
  if (exists) KeepOwner(fd, old, mode);
  if (fchmod(fd, mode) != 0) fail(errno);
  if (exists && options.keepMode) CopyExtendedAttributes(real, fd);
  if (options.setTimes && futimens(fd, options.times) != 0) fail(errno);
  if (fsync(fd) != 0) fail(errno);
  int closed = close(fd);
  fd = -1;
  if (closed != 0) fail(errno);
  const std::string kernelReal = KernelPath(real);
  if (options.noReplace && IsUnnamedTemp(tmp)) {
    // linkat refuses a name that exists: no window between check and link.
    const int err = LinkTempAs(tmp, real);
    DiscardTemp(tmp);
    if (err == EEXIST) {
      errno = EEXIST;
      return false;
    }
    if (err != 0) WriteFailed(target, err);
  } else if (options.noReplace) {
    const std::string kernelTmp = KernelPath(tmp);
    if (renameat2(AT_FDCWD, kernelTmp.c_str(), AT_FDCWD, kernelReal.c_str(), RENAME_NOREPLACE) != 0) {
      int err = errno;
      if (err == EINVAL || err == ENOSYS) {  // file system without it: check, then rename
        struct stat st;
        if (lstat(kernelReal.c_str(), &st) == 0) {
          unlink(kernelTmp.c_str());
          errno = EEXIST;
          return false;
        }
        if (rename(kernelTmp.c_str(), kernelReal.c_str()) != 0) fail(errno);
      } else if (err == EEXIST) {
        unlink(kernelTmp.c_str());
        errno = EEXIST;
        return false;
      } else {
        fail(err);
      }
    }
  } else {
    try {
      RenameTempOver(tmp, real, target);
    } catch (...) {
      DiscardTemp(tmp);
      throw;
    }
  }
  SyncFolderOf(real);
  return true;
}

// Moves source onto target (links followed): a rename, or across file
// systems a copy with source's date and mode and then source deleted.
// Returns 0 when target has the content, else the failed rename's errno;
// sourceLeft tells that the copy is in place but source could not be
// deleted (its errno in deleteError).
int MoveOrCopy(const std::string& source, const std::string& target, bool& sourceLeft, int& deleteError,
               bool followLinks = true) {
  sourceLeft = false;
  const std::string real = followLinks ? ResolveWriteTarget(target) : target;
  if (rename(KernelPath(source).c_str(), KernelPath(real).c_str()) == 0) {
    SyncFolderOf(real);
    if (ExtractFilePath(real) != ExtractFilePath(source)) SyncFolderOf(source);
    return 0;
  }
  if (errno != EXDEV) return errno;
  CopyFile(source, real, false, followLinks);
  sourceLeft = !DeleteFile(source);
  deleteError = errno;
  return 0;
}

}  // namespace

bool SyncFolder(const std::string& folder) {
  const int dirFd = open(KernelPath(folder.empty() ? "." : folder).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dirFd < 0) return false;
  const bool synced = fsync(dirFd) == 0;
  const int err = errno;
  close(dirFd);
  errno = err;
  return synced;
}

int CreateExclusiveFile(const std::string& folder, const std::string& prefix,
                        const std::string& suffix, std::string& path, mode_t mode) {
  int fd = TryCreateExclusive(folder, prefix, suffix, path, mode);
  if (fd < 0) CreateFailed(folder, -fd);
  return fd;
}

std::string CreateTempFile(const std::string& folder, const std::string& prefix) {
  std::string path;
  close(CreateExclusiveFile(folder, prefix, ".tmp", path));
  return path;
}

int CreateTempFileBeside(const std::string& target, std::string& path) {
  int fd = TryCreateBeside(target, path);
  if (fd < 0) CreateFailed(ExtractFilePath(target), -fd);
  return fd;
}

std::string GetTempPath() {
  const char* dir = std::getenv("TMPDIR");
  return IncludeTrailingPathDelimiter(dir && *dir ? dir : "/tmp");
}

std::string ResolveWriteTarget(const std::string& path) {
  std::string p = path;
  for (int depth = 0; depth < 40; ++depth) {
    struct stat st;
    if (lstat(KernelPath(p).c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return p;
    std::string link(st.st_size > 0 ? st.st_size + 1 : 256, '\0');
    ssize_t n;
    while ((n = readlink(KernelPath(p).c_str(), link.data(), link.size())) == static_cast<ssize_t>(link.size()))
      link.resize(link.size() * 2);
    if (n < 0) return p;
    link.resize(n);
    p = !link.empty() && link[0] == '/' ? link : ExtractFilePath(p) + link;
  }
  RaiseLastOSError(ELOOP, "Cannot write \"" + path + "\"");
}

void AtomicWriteFile(const std::string& target, const std::function<void(TStream&)>& write) {
  WriteReplacing(target, write, WriteOptions());
}

void AtomicWriteFile(const std::string& target, const std::string& content) {
  AtomicWriteFile(target, [&](TStream& s) { s.WriteBuffer(content.data(), content.size()); });
}

void AtomicWritePrivateFile(const std::string& target, const std::function<void(TStream&)>& write) {
  TWriteAtOptions options;
  options.Mode = 0600;
  AtomicWriteNoLink(target, write, options);
}

void AtomicWriteFileNoFollow(const std::string& target, const std::string& content) {
  AtomicWriteFileNoFollow(target, [&](TStream& s) { s.WriteBuffer(content.data(), content.size()); });
}

void AtomicWriteFileNoFollow(const std::string& target, const std::function<void(TStream&)>& write) {
  WriteOptions options;
  options.followLinks = false;
  WriteReplacing(target, write, options);
}

std::string MoveFlushedFileReplacing(int fd, const std::string& replacement, const std::string& target) {
  std::string real = ResolveWriteTarget(target);
  struct stat src, old;
  const bool exists = stat(KernelPath(real).c_str(), &old) == 0;
  if (exists && !S_ISREG(old.st_mode)) WriteFailed(target, S_ISDIR(old.st_mode) ? EISDIR : EINVAL);
  // A new target, or one on another file system, takes the long way.
  if (fstat(fd, &src) != 0 || !exists || old.st_dev != src.st_dev) {
    MoveFileReplacing(replacement, target);
    return real;
  }
  mode_t mode = old.st_mode & 07777;
  const bool owner = KeepOwner(fd, old, mode);
  // A change of mode or owner after the flush must be flushed too.
  if (((src.st_mode & 07777) != mode || owner) && fchmod(fd, mode) != 0) WriteFailed(target, errno);
  const bool attributes = CopyExtendedAttributes(real, fd);
  if ((owner || attributes || (src.st_mode & 07777) != mode) && fsync(fd) != 0) WriteFailed(target, errno);
  RenameTempOver(replacement, real, target);
  return real;
}

void MoveFileReplacing(const std::string& replacement, const std::string& target, const TPlaceOptions& options) {
  const std::string real = options.FollowLinks ? ResolveWriteTarget(target) : target;
  struct stat src, old, folder;
  int srcErr = stat(KernelPath(replacement).c_str(), &src) != 0 ? errno : S_ISREG(src.st_mode) ? 0 : EINVAL;
  if (srcErr)
    throw EFOpenError(Format("Cannot open file \"%s\". %s", {replacement, SysErrorMessage(srcErr)}));
  std::string dir = ExtractFilePath(real);
  if (stat(KernelPath(dir.empty() ? "." : dir).c_str(), &folder) != 0) WriteFailed(target, errno);
  bool exists = (options.FollowLinks ? stat(KernelPath(real).c_str(), &old) : lstat(KernelPath(real).c_str(), &old)) == 0;
  // A link standing at a name not followed is replaced like a missing file.
  if (exists && !options.FollowLinks && S_ISLNK(old.st_mode)) exists = false;
  if (exists && !S_ISREG(old.st_mode)) WriteFailed(target, S_ISDIR(old.st_mode) ? EISDIR : EINVAL);
  const bool ownMode = options.Mode >= 0;
  if (src.st_dev == folder.st_dev) {
    int fd = open(KernelPath(replacement).c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) WriteFailed(target, errno);
    mode_t mode = ownMode ? static_cast<mode_t>(options.Mode) : exists ? old.st_mode & 07777 : 0666 & ~CurrentUmask();
    if (exists) KeepOwner(fd, old, mode);
    bool ok = fchmod(fd, mode) == 0;
    if (ok && exists && !ownMode) CopyExtendedAttributes(real, fd);
    ok = ok && fsync(fd) == 0;
    int err = errno;
    close(fd);
    if (!ok) WriteFailed(target, err);
    RenameTempOver(replacement, real, target);
    SyncFolderOf(real);
    return;
  }
  WriteOptions write;
  write.setTimes = true;
  write.times[0] = src.st_atim;
  write.times[1] = src.st_mtim;
  write.followLinks = options.FollowLinks;
  if (ownMode) {
    write.keepMode = false;
    write.mode = static_cast<mode_t>(options.Mode);
  }
  {
    TFileStream in(replacement, fmOpenRead);
    WriteReplacing(real, [&](TStream& out) { out.CopyFrom(in, 0); }, write);
  }
  DiscardTemp(replacement);
}

// A copy's write options: source's mode bits and dates.
static WriteOptions CopyOptions(TFileStream& in, const std::string& source) {
  struct stat st;
  if (fstat(in.Handle(), &st) != 0) RaiseLastOSError(errno, "Cannot read \"" + source + "\"");
  WriteOptions options;
  options.keepMode = false;
  options.mode = st.st_mode & 0777;
  options.setTimes = true;
  options.times[0] = st.st_atim;
  options.times[1] = st.st_mtim;
  return options;
}

bool CopyFile(const std::string& source, const std::string& target, bool failIfExists, bool followLinks) {
  TFileStream in(source, fmOpenRead);
  WriteOptions options = CopyOptions(in, source);
  options.noReplace = failIfExists;
  options.followLinks = followLinks;
  return WriteReplacing(target, [&](TStream& out) { out.CopyFrom(in, 0); }, options);
}

void KeepFileAs(const std::string& source, const std::string& dest) {
  const std::string kernelSource = KernelPath(source), kernelDest = KernelPath(dest);
  int err = link(kernelSource.c_str(), kernelDest.c_str()) == 0 ? 0 : errno;
  if (err == EEXIST) {
    // Taken over by rename, so dest is never missing; the hidden name a kill
    // may leave is swept by the next run in that folder.
    std::string hidden;
    for (int attempt = 0; attempt < 100 && err == EEXIST; ++attempt) {
      hidden = HiddenTempPath(dest);
      err = link(kernelSource.c_str(), KernelPath(hidden).c_str()) == 0 ? 0 : errno;
    }
    if (err == 0) {
      if (rename(KernelPath(hidden).c_str(), kernelDest.c_str()) != 0) err = errno;
      // Two names of one file: rename leaves both.
      unlink(KernelPath(hidden).c_str());
      if (err != 0) RaiseLastOSError(err, "Cannot replace \"" + dest + "\"");
    }
  }
  if (err == 0) {
    SyncFolderOf(dest);
    return;
  }
  if (err != EXDEV && err != EPERM && err != EMLINK && err != EOPNOTSUPP)
    throw EFCreateError(Format("Cannot create file \"%s\". %s", {dest, SysErrorMessage(err)}));
  // No hard links here (another file system, or none at all): a copy.
  TFileStream in(source, fmOpenRead);
  WriteOptions options = CopyOptions(in, source);
  options.followLinks = false;
  WriteReplacing(dest, [&](TStream& out) { out.CopyFrom(in, 0); }, options);
}

void MoveFile(const std::string& source, const std::string& target) {
  bool sourceLeft;
  int deleteError = 0;
  if (int err = MoveOrCopy(source, target, sourceLeft, deleteError))
    RaiseLastOSError(err, "Cannot move \"" + source + "\" to \"" + target + "\"");
  if (sourceLeft)
    RaiseLastOSError(deleteError, "Copied \"" + source + "\" to \"" + target + "\" but cannot delete it");
}

bool ReplaceFile(const std::string& source, const std::string& dest, bool move, bool followLinks) {
  if (!move) return CopyFile(source, dest, false, followLinks);
  bool sourceLeft;
  int deleteError = 0;
  if (int err = MoveOrCopy(source, dest, sourceLeft, deleteError, followLinks)) {
    errno = err;
    return false;
  }
  return true;
}

}  // namespace scandroft

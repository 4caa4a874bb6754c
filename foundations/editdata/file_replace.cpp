#include "foundations/editdata/file_replace.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "platform/exceptions.h"
#include "platform/streams.h"

namespace scandroft {

namespace {

std::string DirectoryOf(const std::string& path) {
  const auto slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

std::string NameOf(const std::string& path) {
  const auto slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Makes a finished rename durable; file systems that cannot sync a folder
// are fine as they are.
void SyncDirectory(const std::string& dir) {
  const int fd = ::open(KernelPath(dir).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

// The process's file mode mask, read without changing it (umask(2) would
// race with other threads creating files).
mode_t CurrentUmask() {
  FILE* f = std::fopen("/proc/self/status", "r");
  mode_t mask = 022;
  if (!f) return mask;
  char line[256];
  while (std::fgets(line, sizeof line, f)) {
    unsigned value;
    if (std::sscanf(line, "Umask: %o", &value) == 1) {
      mask = value;
      break;
    }
  }
  std::fclose(f);
  return mask;
}

[[noreturn]] void RaiseWrite(const std::string& name, int error) {
  throw EWriteError(Format("Cannot write file \"%s\". %s", {name, SysErrorMessage(error)}));
}

class FileDescriptor {
 public:
  explicit FileDescriptor(int fd = -1) : fd_(fd) {}
  ~FileDescriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  int get() const { return fd_; }
  // Closes and reports the result: on some file systems a failed write
  // shows only here.
  int Close() {
    const int r = ::close(fd_);
    fd_ = -1;
    return r;
  }

 private:
  int fd_;
};

// Removes a temporary file unless the operation went through.
class TempFileGuard {
 public:
  explicit TempFileGuard(std::string name) : name_(std::move(name)) {}
  ~TempFileGuard() {
    if (!name_.empty()) ::unlink(KernelPath(name_).c_str());
  }
  void Keep() { name_.clear(); }

 private:
  std::string name_;
};

void CopyContent(int from, int to, const std::string& sourceName, const std::string& destName) {
  std::vector<char> buffer(1 << 20);
  for (;;) {
    const ssize_t n = ::read(from, buffer.data(), buffer.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      throw EReadError(Format("Cannot read file \"%s\". %s", {sourceName, SysErrorMessage(errno)}));
    }
    if (n == 0) return;
    for (ssize_t done = 0; done < n;) {
      const ssize_t w = ::write(to, buffer.data() + done, n - done);
      if (w < 0) {
        if (errno == EINTR) continue;
        RaiseWrite(destName, errno);
      }
      done += w;
    }
  }
}

// Copies Source to an exclusive temporary file beside Dest and renames it
// over Dest; Dest stays as it was when anything fails.
void CopyOver(const std::string& source, const std::string& dest) {
  FileDescriptor in(::open(KernelPath(source).c_str(), O_RDONLY | O_CLOEXEC));
  if (in.get() < 0)
    throw EFOpenError(Format("Cannot open file \"%s\". %s", {source, SysErrorMessage(errno)}));
  struct stat st;
  if (::fstat(in.get(), &st) != 0)
    throw EFOpenError(Format("Cannot open file \"%s\". %s", {source, SysErrorMessage(errno)}));
  if (!S_ISREG(st.st_mode))
    throw EFOpenError(Format("Cannot open file \"%s\". %s", {source, SysErrorMessage(EINVAL)}));
  const std::string target = ResolveFileLinks(dest);
  std::string tempName;
  FileDescriptor out(CreateTempFileBeside(target, tempName));
  TempFileGuard guard(tempName);
  CopyContent(in.get(), out.get(), source, target);
  ::fchmod(out.get(), st.st_mode & 07777);
  if (::fchown(out.get(), st.st_uid, st.st_gid) != 0) {
    // Only the owner's group can be kept by an ordinary user; that is fine.
  }
  const struct timespec times[2] = {st.st_atim, st.st_mtim};
  ::futimens(out.get(), times);
  if (::fsync(out.get()) != 0) RaiseWrite(target, errno);
  if (out.Close() != 0) RaiseWrite(target, errno);
  if (::rename(KernelPath(tempName).c_str(), KernelPath(target).c_str()) != 0)
    RaiseWrite(target, errno);
  guard.Keep();
  SyncDirectory(DirectoryOf(target));
}

}  // namespace

std::string ResolveFileLinks(const std::string& fileName) {
  std::string name = fileName;
  for (int depth = 0; depth < 40; ++depth) {
    struct stat st;
    if (::lstat(KernelPath(name).c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return name;
    std::vector<char> buffer(PATH_MAX + 1);
    const ssize_t n = ::readlink(KernelPath(name).c_str(), buffer.data(), PATH_MAX);
    if (n <= 0) return name;
    std::string link(buffer.data(), n);
    name = link[0] == '/' ? link : DirectoryOf(name) + "/" + link;
  }
  return name;
}

int CreateTempFileBeside(const std::string& fileName, std::string& name) {
  std::string base = NameOf(fileName);
  if (base.size() > 200) base.resize(200);  // room for the suffix within NAME_MAX
  std::string templ = DirectoryOf(fileName) + "/." + base + ".XXXXXX";
  std::vector<char> buffer(templ.begin(), templ.end());
  buffer.push_back('\0');
  const int fd = ::mkostemp(buffer.data(), O_CLOEXEC);
  if (fd < 0)
    throw EFCreateError(Format("Cannot create file \"%s\". %s",
                               {std::string(buffer.data()), SysErrorMessage(errno)}));
  name.assign(buffer.data());
  return fd;
}

bool ReplaceFile(const std::string& source, const std::string& dest, bool move) {
  if (move) {
    const std::string target = ResolveFileLinks(dest);
    if (::rename(KernelPath(source).c_str(), KernelPath(target).c_str()) == 0) {
      SyncDirectory(DirectoryOf(target));
      if (DirectoryOf(target) != DirectoryOf(source)) SyncDirectory(DirectoryOf(source));
      TouchFileCreationTime(target);
      return true;
    }
    if (errno != EXDEV) return false;
  }
  CopyOver(source, dest);
  if (move) ::unlink(KernelPath(source).c_str());
  return true;
}

void TouchFileCreationTime(const std::string&) {}

void WriteFileAtomically(const std::string& fileName, const std::string& backupName,
                         const std::function<void(THandleStream&)>& write, unsigned modeIfNew) {
  const std::string target = ResolveFileLinks(fileName);
  struct stat old;
  const bool exists = ::stat(KernelPath(target).c_str(), &old) == 0;
  if (exists && !S_ISREG(old.st_mode))
    throw EFCreateError(Format("Cannot create file \"%s\". %s", {fileName, SysErrorMessage(EISDIR)}));
  if (exists && !backupName.empty()) {
    // A hard link keeps the old version without copying it; where links are
    // not possible (another file system, a file system without them) copy.
    const std::string backup = ResolveFileLinks(backupName);
    std::string linkName;
    {
      FileDescriptor placeholder(CreateTempFileBeside(backup, linkName));
    }
    TempFileGuard linkGuard(linkName);
    ::unlink(KernelPath(linkName).c_str());
    if (::link(KernelPath(target).c_str(), KernelPath(linkName).c_str()) == 0) {
      if (::rename(KernelPath(linkName).c_str(), KernelPath(backup).c_str()) != 0)
        RaiseWrite(backup, errno);
      linkGuard.Keep();
      SyncDirectory(DirectoryOf(backup));
    } else {
      CopyOver(target, backup);
    }
  }
  std::string tempName;
  FileDescriptor out(CreateTempFileBeside(target, tempName));
  TempFileGuard guard(tempName);
  {
    THandleStream stream(out.get());
    write(stream);
    stream.Flush();
  }
  if (exists) {
    ::fchmod(out.get(), old.st_mode & 07777);
    if (::fchown(out.get(), old.st_uid, old.st_gid) != 0) {
      // Keeping the owner needs privileges; the content matters more.
    }
  } else {
    ::fchmod(out.get(), modeIfNew & ~CurrentUmask() & 07777);
  }
  if (out.Close() != 0) RaiseWrite(target, errno);
  if (::rename(KernelPath(tempName).c_str(), KernelPath(target).c_str()) != 0)
    RaiseWrite(target, errno);
  guard.Keep();
  SyncDirectory(DirectoryOf(target));
}

}  // namespace scandroft

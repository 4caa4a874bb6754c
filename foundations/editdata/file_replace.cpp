// Replacing files for the editor, over the platform's safe replacement: a
// new version is always written beside the file and renamed over it.
#include "foundations/editdata/file_replace.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/exceptions.h"
#include "platform/files.h"
#include "platform/streams.h"

namespace scandroft {

namespace {

[[noreturn]] void RaiseWrite(const std::string& name, int error) {
  throw EWriteError(Format("Cannot write file \"%s\". %s", {name, SysErrorMessage(error)}));
}

// Makes a finished rename durable; file systems that cannot sync a folder
// are fine as they are.
void SyncDirectory(const std::string& path) {
  const std::string dir = ExtractFilePath(path);
  const int fd = ::open(KernelPath(dir.empty() ? "." : dir).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

// Keeps the current version of Target as Backup (replacing an older one):
// a hard link where the file system allows, else a copy.
void KeepBackup(const std::string& target, const std::string& backupName) {
  const std::string backup = ResolveFileLinks(backupName);
  std::string linkName;
  ::close(CreateTempFileBeside(backup, linkName));
  ::unlink(KernelPath(linkName).c_str());
  if (::link(KernelPath(target).c_str(), KernelPath(linkName).c_str()) != 0) {
    CopyFile(target, backup, false);
    return;
  }
  if (::rename(KernelPath(linkName).c_str(), KernelPath(backup).c_str()) != 0) {
    const int error = errno;
    ::unlink(KernelPath(linkName).c_str());
    RaiseWrite(backup, error);
  }
  SyncDirectory(backup);
}

}  // namespace

std::string ResolveFileLinks(const std::string& fileName) { return ResolveWriteTarget(fileName); }

int CreateTempFileBeside(const std::string& fileName, std::string& name) {
  std::string base = ExtractFileName(fileName);
  if (base.size() > 200) base.resize(200);  // room for the suffix within NAME_MAX
  return CreateExclusiveFile(ExtractFilePath(fileName), "." + base + ".", ".tmp", name);
}

bool ReplaceFile(const std::string& source, const std::string& dest, bool move) {
  if (move) {
    const std::string target = ResolveFileLinks(dest);
    if (::rename(KernelPath(source).c_str(), KernelPath(target).c_str()) == 0) {
      SyncDirectory(target);
      if (ExtractFilePath(target) != ExtractFilePath(source)) SyncDirectory(source);
      TouchFileCreationTime(target);
      return true;
    }
    if (errno != EXDEV) return false;
  }
  CopyFile(source, dest, false);
  if (move) ::unlink(KernelPath(source).c_str());
  return true;
}

void TouchFileCreationTime(const std::string&) {}

void WriteFileAtomically(const std::string& fileName, const std::string& backupName,
                         const std::function<void(TStream&)>& write) {
  const std::string target = ResolveFileLinks(fileName);
  struct stat old;
  const bool exists = ::stat(KernelPath(target).c_str(), &old) == 0;
  if (exists && !S_ISREG(old.st_mode)) RaiseWrite(fileName, S_ISDIR(old.st_mode) ? EISDIR : EINVAL);
  if (exists && !backupName.empty()) KeepBackup(target, backupName);
  AtomicWriteFile(target, write);
}

}  // namespace scandroft

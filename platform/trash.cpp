#include "platform/trash.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>

#include "platform/datetime.h"
#include "platform/environment.h"
#include "platform/files.h"
#include "platform/streams.h"

namespace scandroft {

namespace {

// Percent-encodes a path for the "Path=" key (bytes other than unreserved
// characters and "/").
std::string EncodePath(const std::string& path) {
  static const char hex[] = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : path) {
    bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                 c == '-' || c == '_' || c == '.' || c == '~' || c == '/';
    if (plain) {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += hex[c >> 4];
      out += hex[c & 15];
    }
  }
  return out;
}

// A trash folder with its "files" and "info" subfolders, created 0700 when
// missing; false when it cannot be made or is not a plain folder.
bool PrepareTrash(const std::string& trash) {
  for (const std::string& dir : {trash, trash + "/files", trash + "/info"}) {
    if (mkdir(KernelPath(dir).c_str(), 0700) != 0 && errno != EEXIST) return false;
    struct stat st;
    if (lstat(KernelPath(dir).c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
      errno = ENOTDIR;
      return false;
    }
  }
  return true;
}

// The top folder of the file system holding folder (an absolute, real path).
std::string MountTop(const std::string& folder, dev_t device) {
  std::string top = folder;
  while (top != "/") {
    std::string parent = ExtractFileDir(top);
    struct stat st;
    if (stat(KernelPath(parent).c_str(), &st) != 0 || st.st_dev != device) break;
    top = parent;
  }
  return top;
}

std::string RealFolder(const std::string& folder) {
  char buf[PATH_MAX];
  if (!realpath(KernelPath(folder.empty() ? "." : folder).c_str(), buf)) return std::string();
  return buf;
}

}  // namespace

std::string HomeTrashFolder() { return UserDataFolder() + "/Trash"; }

bool MoveToTrash(const std::string& path, std::string* trashedAs) {
  std::string name = ExtractFileName(ExcludeTrailingPathDelimiter(path));
  std::string folder = RealFolder(ExtractFileDir(ExcludeTrailingPathDelimiter(ExpandFileName(path))));
  if (name.empty() || name == "." || name == ".." || folder.empty()) {
    errno = folder.empty() ? ENOENT : EINVAL;
    return false;
  }
  struct stat st;
  if (lstat(KernelPath(path).c_str(), &st) != 0) return false;
  const std::string full = (folder == "/" ? "" : folder) + "/" + name;

  // The home trash when it lies on the file's file system; else the trash
  // at the top of that file system, relative paths in its info files.
  std::string trash, infoPath = full;
  std::string home = HomeTrashFolder();
  // The home trash (or the nearest of its folders that exists) decides by
  // its device; it is created on first use.
  std::string probe = home;
  struct stat hs;
  while (stat(KernelPath(probe).c_str(), &hs) != 0 && probe.size() > 1) probe = ExtractFileDir(probe);
  if (hs.st_dev == st.st_dev && probe.size() > 1) {
    trash = home;
    std::string parent = ExtractFileDir(home);
    if (!DirectoryExists(parent) && !ForceDirectories(parent)) return false;
    if (!PrepareTrash(trash)) return false;
  } else {
    std::string top = MountTop(folder, st.st_dev);
    std::string uid = std::to_string(getuid());
    std::string shared = (top == "/" ? "" : top) + "/.Trash";
    struct stat ts;
    // A shared ".Trash" counts only as a real, sticky folder (not a link).
    if (lstat(KernelPath(shared).c_str(), &ts) == 0 && S_ISDIR(ts.st_mode) && (ts.st_mode & S_ISVTX) &&
        PrepareTrash(shared + "/" + uid)) {
      trash = shared + "/" + uid;
    } else {
      trash = (top == "/" ? "" : top) + "/.Trash-" + uid;
      if (!PrepareTrash(trash)) return false;
    }
    infoPath = full.substr(top == "/" ? 1 : top.size() + 1);
  }

  // Claim a name: the info file is created exclusively first, so two
  // deletions of equal names never take the same slot.
  std::string stored;
  int fd = -1;
  for (int n = 1; n < 10000 && fd < 0; ++n) {
    stored = n == 1 ? name : name + "." + std::to_string(n);
    std::string info = trash + "/info/" + stored + ".trashinfo";
    struct stat exists;
    if (lstat(KernelPath(trash + "/files/" + stored).c_str(), &exists) == 0) continue;
    fd = open(KernelPath(info).c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0 && errno != EEXIST) return false;
  }
  if (fd < 0) return false;
  const std::string infoFile = trash + "/info/" + stored + ".trashinfo";
  std::string text = "[Trash Info]\nPath=" + EncodePath(infoPath) +
                     "\nDeletionDate=" + FormatDateTime("yyyy-mm-dd\"T\"hh:nn:ss", Now()) + "\n";
  bool written = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
  int err = errno;
  if (close(fd) != 0 && written) {
    written = false;
    err = errno;
  }
  std::string target = trash + "/files/" + stored;
  if (!written || rename(KernelPath(path).c_str(), KernelPath(target).c_str()) != 0) {
    if (written) err = errno;
    unlink(KernelPath(infoFile).c_str());
    errno = err;
    return false;
  }
  if (trashedAs) *trashedAs = target;
  return true;
}

}  // namespace scandroft

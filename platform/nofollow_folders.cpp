/*
 * Walks from a root folder to one below it, a handle at a time, so that no symbolic link below the
 * root is followed. Reach takes the root's handle from RootHandle, which keeps it for later calls,
 * and steps down with openat, making folders that are missing. The folder it ends in stays open as
 * FReached, which the path handed out and IsLink depend on, until the next Reach or the destructor
 * closes it.
 */
#include "platform/nofollow_folders.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/exceptions.h"
#include "platform/files.h"
#include "platform/format.h"
#include "platform/streams.h"

namespace scandroft {

namespace {

// Roots held at once; a run has one or two, placeholders may make more.
constexpr std::size_t kHeldRoots = 16;

std::string LinkError(const std::string& path) { return "\"" + path + "\" is a symbolic link"; }

}  // namespace

TNoFollowFolders::~TNoFollowFolders() {
  CloseReached();
  for (const auto& [root, fd] : FRoots) ::close(fd);
}

void TNoFollowFolders::CloseReached() {
  if (FReached >= 0) ::close(FReached);
  FReached = -1;
}

// A held root is returned without looking at its path again. Failure sets FError and returns -1,
// and nothing is kept for that root.
int TNoFollowFolders::RootHandle(const std::string& root) {
  const auto held = FRoots.find(root);
  if (held != FRoots.end()) return held->second;
  if (!ForceDirectories(root)) {
    FError = Format("Cannot create folder \"%s\". %s", {root, SysErrorMessage(errno)});
    return -1;
  }
  const int fd = ::open(KernelPath(root).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) {
    FError = Format("Cannot open folder \"%s\". %s", {root, SysErrorMessage(errno)});
    return -1;
  }
  // At 16 held roots all are closed and the map starts over with the new one. A folder already
  // reached keeps working, as FReached is a handle of its own.
  if (FRoots.size() >= kHeldRoots) {
    for (const auto& [name, handle] : FRoots) ::close(handle);
    FRoots.clear();
  }
  FRoots[root] = fd;
  return fd;
}

bool TNoFollowFolders::Reach(const std::string& root, const std::string& below, std::string& path) {
  CloseReached();
  FError.clear();
  FLinkInTheWay = false;
  const int rootFd = RootHandle(root);
  if (rootFd < 0) return false;
  // A duplicate, because the walk closes each handle it leaves and must not close the one kept in
  // FRoots. With an empty below it becomes FReached itself.
  int fd = ::fcntl(rootFd, F_DUPFD_CLOEXEC, 0);
  if (fd < 0) {
    FError = Format("Cannot open folder \"%s\". %s", {root, SysErrorMessage(errno)});
    return false;
  }
  std::string walked = IncludeTrailingPathDelimiter(root);
  for (std::size_t at = 0; at < below.size();) {
    std::size_t end = below.find('/', at);
    if (end == std::string::npos) end = below.size();
    const std::string name = below.substr(at, end - at);
    at = end + 1;
    // Doubled slashes and "." are skipped: "a//./b" walks "a" and then "b".
    if (name.empty() || name == ".") continue;
    walked += name + "/";
    const int flags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
    // ".." would climb out of the root: never walked.
    int next = name == ".." ? (errno = EACCES, -1) : ::openat(fd, name.c_str(), flags);
    // EEXIST means that someone else made the folder in between. The second open still has
    // O_NOFOLLOW, so a link put there is refused.
    if (next < 0 && errno == ENOENT && (::mkdirat(fd, name.c_str(), 0777) == 0 || errno == EEXIST))
      next = ::openat(fd, name.c_str(), flags);
    // Saved before fstatat and close can change errno.
    const int err = errno;
    struct stat st;
    // Asked of the entry itself, since the errno of the failed open does not reliably tell a link
    // from a plain file.
    const bool link = next < 0 && ::fstatat(fd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(st.st_mode);
    ::close(fd);
    if (next < 0) {
      const std::string shown = ExcludeTrailingPathDelimiter(walked);
      FLinkInTheWay = link;
      FError = link ? LinkError(shown) : Format("Cannot open folder \"%s\". %s", {shown, SysErrorMessage(err)});
      return false;
    }
    fd = next;
  }
  FReached = fd;
  path = "/proc/self/fd/" + std::to_string(fd) + "/";
  return true;
}

bool TNoFollowFolders::IsLink(const std::string& name) const {
  struct stat st;
  return FReached >= 0 && ::fstatat(FReached, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(st.st_mode);
}

}  // namespace scandroft

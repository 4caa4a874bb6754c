// Temporary outputs that no one sees before they are put in place: files
// made with O_TMPFILE have no name until linkat(2) gives them one. A file
// system that refuses them gets a hidden name that carries the process id,
// so a later run in that folder can tell a dead run's leftover from a live
// one's output.
#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <mutex>
#include <random>
#include <set>

#include "platform/exceptions.h"
#include "platform/files.h"
#include "platform/unnamed_temp.h"
#include "platform/streams.h"

namespace scandroft {

namespace {

constexpr const char* kFdPrefix = "/proc/self/fd/";
constexpr const char* kHiddenMark = ".Scandroft~Temp~";

std::atomic<bool> gUseUnnamed{true};

// The descriptors of the unnamed files this process holds.
std::mutex gUnnamedLock;
std::set<int> gUnnamed;

int UnnamedFd(const std::string& path) {
  if (path.rfind(kFdPrefix, 0) != 0) return -1;
  char* end = nullptr;
  const long fd = std::strtol(path.c_str() + std::char_traits<char>::length(kFdPrefix), &end, 10);
  if (!end || *end != '\0' || fd < 0) return -1;
  std::lock_guard<std::mutex> lock(gUnnamedLock);
  return gUnnamed.count(static_cast<int>(fd)) ? static_cast<int>(fd) : -1;
}

std::string RandomTag() {
  static const char chars[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  thread_local std::mt19937_64 rng{std::random_device{}()};
  std::string s(8, 'x');
  for (char& c : s) c = chars[rng() % (sizeof chars - 1)];
  return s;
}

// ".<name>.Scandroft~Temp~<pid>~<random>" in dir: hidden, and marked with
// its maker so that a sweep leaves a live run's files alone. The name is
// cut to what fits NAME_MAX and, below a deep folder, PATH_MAX: a file
// whose own path fits is never refused for its temporary name.
std::string HiddenPath(const std::string& dir, std::string name) {
  const std::string mark = kHiddenMark + std::to_string(getpid()) + "~" + RandomTag();
  const std::size_t fixed = dir.size() + 1 + mark.size();
  const std::size_t room = fixed < PATH_MAX - 1 ? PATH_MAX - 1 - fixed : 0;
  name.resize(std::min({name.size(), std::size_t{200}, room}));
  return dir + "." + name + mark;
}

// The maker's process id of a hidden temporary name, or 0.
pid_t HiddenMaker(const std::string& name) {
  if (name.empty() || name[0] != '.') return 0;
  const std::size_t mark = name.rfind(kHiddenMark);
  if (mark == std::string::npos) return 0;
  const char* digits = name.c_str() + mark + std::char_traits<char>::length(kHiddenMark);
  char* end = nullptr;
  const long pid = std::strtol(digits, &end, 10);
  if (end == digits || *end != '~' || pid <= 0) return 0;
  for (const char* c = end + 1; *c; ++c)
    if (!((*c >= 'a' && *c <= 'z') || (*c >= '0' && *c <= '9'))) return 0;
  return static_cast<pid_t>(pid);
}

// Gives the unnamed file fd the name path (linkat refuses an existing one).
int LinkUnnamed(int fd, const std::string& path) {
  const std::string kernel = KernelPath(path);
  if (linkat(fd, "", AT_FDCWD, kernel.c_str(), AT_EMPTY_PATH) == 0) return 0;
  // Without the capability AT_EMPTY_PATH asks for, /proc names the file.
  if (errno != ENOENT && errno != EPERM && errno != EINVAL) return errno;
  const std::string proc = kFdPrefix + std::to_string(fd);
  return linkat(AT_FDCWD, proc.c_str(), AT_FDCWD, kernel.c_str(), AT_SYMLINK_FOLLOW) == 0 ? 0 : errno;
}

}  // namespace

std::string CreateUnnamedTemp(const std::string& folder, const std::string& name) {
  const std::string dir = IncludeTrailingPathDelimiter(folder.empty() ? "." : folder);
  const int fd = gUseUnnamed ? open(KernelPath(dir).c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600) : -1;
  if (!gUseUnnamed) errno = EOPNOTSUPP;
  if (fd >= 0) {
    std::lock_guard<std::mutex> lock(gUnnamedLock);
    gUnnamed.insert(fd);
    return kFdPrefix + std::to_string(fd);
  }
  const int err = errno;
  // File systems without unnamed files say so in one of these ways.
  if (err != EOPNOTSUPP && err != EISDIR && err != EINVAL)
    throw EFCreateError(Format("Cannot create a temporary file in \"%s\". %s", {dir, SysErrorMessage(err)}));
  for (int attempt = 0;; ++attempt) {
    const std::string path = HiddenPath(dir, name);
    const int named = open(KernelPath(path).c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (named >= 0) {
      close(named);
      return path;
    }
    if (errno != EEXIST || attempt == 100)
      throw EFCreateError(Format("Cannot create a temporary file in \"%s\". %s", {dir, SysErrorMessage(errno)}));
  }
}

void UseUnnamedTemps(bool use) { gUseUnnamed = use; }

bool UnnamedTempsUsed() { return gUseUnnamed; }

bool IsHiddenTempName(const std::string& name) { return HiddenMaker(name) != 0; }

std::string RandomNamePart() { return RandomTag(); }

bool IsUnnamedTemp(const std::string& path) { return UnnamedFd(path) >= 0; }

std::string HiddenTempPath(const std::string& target) {
  return HiddenPath(ExtractFilePath(target), ExtractFileName(target));
}

int LinkTempAs(const std::string& temp, const std::string& path) {
  const int fd = UnnamedFd(temp);
  return fd < 0 ? EBADF : LinkUnnamed(fd, path);
}

void DiscardTemp(const std::string& path) {
  const int fd = UnnamedFd(path);
  if (fd < 0) {
    // A descriptor name not held (any more) is never someone else's to end.
    if (!path.empty() && path.rfind(kFdPrefix, 0) != 0) unlink(KernelPath(path).c_str());
    return;
  }
  {
    std::lock_guard<std::mutex> lock(gUnnamedLock);
    gUnnamed.erase(fd);
  }
  close(fd);
}

std::string LinkTempHidden(const std::string& temp, const std::string& target) {
  const int fd = UnnamedFd(temp);
  if (fd < 0) return temp;
  const std::string dir = ExtractFilePath(target);
  for (int attempt = 0;; ++attempt) {
    const std::string path = HiddenPath(dir, ExtractFileName(target));
    const int err = LinkUnnamed(fd, path);
    if (err == 0) return path;
    if (err != EEXIST || attempt == 100)
      RaiseLastOSError(err, "Cannot name the new content in \"" + dir + "\"");
  }
}

int RemoveStaleTemps(const std::string& folder) {
  const std::string dir = IncludeTrailingPathDelimiter(folder.empty() ? "." : folder);
  DIR* d = opendir(KernelPath(dir).c_str());
  if (!d) return 0;
  int removed = 0;
  while (dirent* entry = readdir(d)) {
    const std::string name = entry->d_name;
    const pid_t maker = HiddenMaker(name);
    if (maker == 0 || maker == getpid()) continue;
    // A live process may be mid-run; a pid reused since only delays the sweep.
    if (kill(maker, 0) == 0 || errno != ESRCH) continue;
    struct stat st;
    const std::string path = dir + name;
    if (lstat(KernelPath(path).c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
    if (unlink(KernelPath(path).c_str()) == 0) ++removed;
  }
  closedir(d);
  return removed;
}

}  // namespace scandroft

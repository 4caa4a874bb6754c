/*
 * Path text is split and normalized here, while the queries, listings, dates and simple changes go
 * straight to POSIX calls. Both ways to list a folder, entry by entry with TDirectoryReader or
 * whole with ReadDirectory, fill their records through Examine. ReadDirectory first collects the
 * names, letting TakeListedType settle what it can, and ExamineAll then looks at the rest, with
 * helper threads for a big folder. The folder must stay open until that ends, because names are
 * examined relative to its descriptor. The only process-wide state is a counter of examined
 * entries.
 */
#include "platform/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstring>
#include <thread>

#include "platform/exceptions.h"
#include "platform/streams.h"

namespace scandroft {

// ---- names --------------------------------------------------------------

std::string ExtractFilePath(const std::string& path) {
  std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string ExtractFileDir(const std::string& path) {
  std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return std::string();
  // Steps back over repeated slashes, so "a//b" gives "a"; "/b" and "//b" both end at 0, which
  // stands for the root.
  std::size_t end = slash;
  while (end > 0 && path[end - 1] == '/') --end;
  return end == 0 ? std::string("/") : path.substr(0, end);
}

std::string ExtractFileName(const std::string& path) {
  std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

namespace {
// Position of the extension's dot in path, npos when it has none.
std::size_t ExtensionDot(const std::string& path) {
  std::size_t start = path.rfind('/');
  start = start == std::string::npos ? 0 : start + 1;
  std::size_t dot = path.rfind('.');
  // A dot before start belongs to a folder: in "/a.d/file" the dot is at 2 and the name starts at
  // 5, so there is no extension.
  if (dot == std::string::npos || dot < start) return std::string::npos;
  // Dots that lead the name do not start an extension (".bashrc").
  if (path.find_first_not_of('.', start) >= dot) return std::string::npos;
  // A name of dots only never gets here, since find_first_not_of gives npos, which is >= dot. A
  // final dot does: "a." has the extension ".".
  return dot;
}
}  // namespace

std::string ExtractFileExt(const std::string& path) {
  std::size_t dot = ExtensionDot(path);
  return dot == std::string::npos ? std::string() : path.substr(dot);
}

std::string ChangeFileExt(const std::string& path, const std::string& ext) {
  std::size_t dot = ExtensionDot(path);
  return (dot == std::string::npos ? path : path.substr(0, dot)) + ext;
}

std::string IncludeTrailingPathDelimiter(const std::string& path) {
  // An empty path becomes "/", the root, so a caller that means the current folder must not pass
  // one.
  return !path.empty() && path.back() == '/' ? path : path + '/';
}

std::string ExcludeTrailingPathDelimiter(const std::string& path) {
  return path.size() > 1 && path.back() == '/' ? path.substr(0, path.size() - 1) : path;
}

std::string GetCurrentDir() {
  std::string buf(PATH_MAX, '\0');
  while (!getcwd(buf.data(), buf.size())) {
    // ERANGE only means that the buffer is too small, so it is doubled and tried again. Other
    // errors, such as a current folder that was removed, fall back to the root.
    if (errno != ERANGE) return "/";
    buf.resize(buf.size() * 2);
  }
  // Cuts the string at the terminator getcwd wrote; without this it would keep its NUL padding.
  buf.resize(std::strlen(buf.c_str()));
  return buf;
}

std::string ExpandFileName(const std::string& path) {
  // Segments are pushed and popped as on a stack: "/a/./b//../c/" pushes a and b, drops b at "..",
  // pushes c and gives "/a/c/".
  std::string full = !path.empty() && path[0] == '/' ? path : GetCurrentDir() + "/" + path;
  std::vector<std::string> parts;
  std::size_t i = 0;
  while (i <= full.size()) {
    std::size_t next = full.find('/', i);
    if (next == std::string::npos) next = full.size();
    std::string seg = full.substr(i, next - i);
    if (seg == "..") {
      // At the root there is nothing to pop, so "/../a" gives "/a".
      if (!parts.empty()) parts.pop_back();
    } else if (!seg.empty() && seg != ".") {
      parts.push_back(std::move(seg));
    }
    i = next + 1;
  }
  std::string out;
  for (const auto& p : parts) out += "/" + p;
  if (out.empty()) return "/";
  // A trailing slash survives. An empty path therefore expands to the current folder with a slash
  // at its end.
  if (full.back() == '/') out += '/';
  return out;
}

// ---- queries --------------------------------------------------------------

namespace {

TDateTime TimeOf(const struct timespec& ts) { return UnixToDateTime(ts.tv_sec, ts.tv_nsec); }

bool IsSpecialMode(mode_t m) { return S_ISFIFO(m) || S_ISSOCK(m) || S_ISCHR(m) || S_ISBLK(m); }

// Fills info from the entry `name` relative to dirFd (AT_FDCWD for a path).
bool Examine(int dirFd, const char* name, TFileInfo& info, bool checkReadable = true) {
  struct stat st;
  // Looks at the entry itself first, as a call that follows links could not tell that there was
  // one.
  if (fstatat(dirFd, name, &st, AT_SYMLINK_NOFOLLOW) != 0) return false;
  if (S_ISLNK(st.st_mode)) {
    info.IsSymlink = true;
    struct stat target;
    if (fstatat(dirFd, name, &target, 0) != 0) {
      // Any failure to reach the target counts as broken, a link loop too. The date and mode are
      // then the link's own, and the call still succeeds.
      info.IsBrokenLink = true;
      info.Mode = st.st_mode;
      info.ModTime = TimeOf(st.st_mtim);
      return true;
    }
    st = target;
  }
  info.Size = S_ISREG(st.st_mode) ? st.st_size : 0;
  info.ModTime = TimeOf(st.st_mtim);
  info.Mode = st.st_mode;
  info.IsDirectory = S_ISDIR(st.st_mode);
  info.IsSpecial = IsSpecialMode(st.st_mode);
  // Asks the kernel instead of reading the mode bits, which do not show ACLs. A folder needs X_OK
  // as well, because its entries cannot be examined without search permission. With flags 0 the
  // real user and group IDs are tested.
  if (checkReadable) info.Readable = faccessat(dirFd, name, info.IsDirectory ? R_OK | X_OK : R_OK, 0) == 0;
  return true;
}

}  // namespace

bool GetFileInfo(const std::string& path, TFileInfo& info) {
  // Examine sets the link flags but never clears them, so a reused record must be reset first.
  info = TFileInfo();
  // Without its trailing slash "/a/b/" gets the name "b"; for "/" the name is empty.
  info.Name = ExtractFileName(ExcludeTrailingPathDelimiter(path));
  return Examine(AT_FDCWD, KernelPath(path).c_str(), info);
}

bool FileExists(const std::string& path) {
  struct stat st;
  // stat follows links, so a link that points nowhere counts as not existing.
  return stat(KernelPath(path).c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

bool DirectoryExists(const std::string& path) {
  struct stat st;
  return stat(KernelPath(path).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::int64_t FileSize(const std::string& path) {
  struct stat st;
  // For a folder this is whatever size the file system reports, unlike TFileInfo::Size, which is 0
  // there.
  return stat(KernelPath(path).c_str(), &st) == 0 ? st.st_size : -1;
}

bool FileIsReadOnly(const std::string& path) {
  std::string p = KernelPath(path);
  // W_OK also fails on a read-only file system, whatever the mode bits say. The F_OK test keeps a
  // missing file from counting as read-only.
  return access(p.c_str(), F_OK) == 0 && access(p.c_str(), W_OK) != 0;
}

bool SameFile(const std::string& a, const std::string& b) {
  struct stat sa, sb;
  return stat(KernelPath(a).c_str(), &sa) == 0 && stat(KernelPath(b).c_str(), &sb) == 0 &&
         sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

std::int64_t DiskFree(const std::string& path) {
  struct statvfs vfs;
  if (statvfs(KernelPath(path).c_str(), &vfs) != 0) return -1;
  // f_bavail leaves out blocks reserved for root and counts in units of f_frsize: 1000 blocks of
  // 4096 bytes give 4096000. The casts make the product 64 bits wide.
  return static_cast<std::int64_t>(vfs.f_bavail) * static_cast<std::int64_t>(vfs.f_frsize);
}

TDirectoryReader::~TDirectoryReader() { Close(); }

bool TDirectoryReader::Open(const std::string& folder) {
  // Lets one reader be used for several folders in turn without leaking the previous handle.
  Close();
  FError = 0;
  FDir = opendir(KernelPath(folder).c_str());
  if (!FDir) FError = errno;
  return FDir != nullptr;
}

bool TDirectoryReader::Next(TFileInfo& info) {
  if (!FDir) return false;
  DIR* dir = static_cast<DIR*>(FDir);
  for (;;) {
    // readdir returns null both at the end and on an error, and leaves errno alone at the end, so
    // it must be 0 before each call.
    errno = 0;
    dirent* e = readdir(dir);
    if (!e) {
      FError = errno;
      return false;
    }
    if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0) continue;
    info = TFileInfo();
    info.Name = e->d_name;
    // The name is resolved against the open folder, so this still works if the folder is renamed
    // during the walk.
    if (Examine(dirfd(dir), e->d_name, info, FCheckReadable)) return true;
    // Gone since it was listed: skip it.
  }
}

void TDirectoryReader::Close() {
  if (FDir) closedir(static_cast<DIR*>(FDir));
  // Makes a second Close, or the destructor after one, do nothing; closing a DIR twice is
  // undefined.
  FDir = nullptr;
}

namespace {

// Counts the entries ExamineAll passes to Examine, over all calls and threads. Relaxed order is
// enough, as no other data depends on it.
std::atomic<std::uint64_t> examinedEntries{0};

// Entries examined between two calls of keepGoing, and handed to a thread
// at a time.
constexpr std::size_t kExamineChunk = 1024;
// Below this many entries a folder is examined on the calling thread only.
constexpr std::size_t kParallelEntries = 4 * kExamineChunk;

// Examines every entry (dropping those gone since they were listed); false
// when keepGoing stopped it.
// typed[i] marks an entry already known from the listing.
bool ExamineAll(int dirFd, std::vector<TFileInfo>& entries, const std::vector<unsigned char>& typed,
                bool checkReadable, const std::function<bool()>& keepGoing) {
  const std::size_t count = entries.size();
  // One byte per entry instead of vector<bool>, whose packed bits would race when two threads set
  // neighbouring flags.
  std::vector<unsigned char> found(count, 0);
  std::atomic<std::size_t> next{0};
  std::atomic<bool> stop{false};
  auto examineChunk = [&]() {
    // fetch_add hands each chunk to exactly one thread, so entries and found need no lock. A stop
    // is seen only between chunks.
    const std::size_t begin = next.fetch_add(kExamineChunk);
    if (begin >= count || stop.load()) return false;
    const std::size_t end = std::min(count, begin + kExamineChunk);
    for (std::size_t i = begin; i < end; ++i) {
      if (typed[i]) {
        found[i] = 1;
        continue;
      }
      // Examine starts from a clean record but keeps the name.
      std::string name = std::move(entries[i].Name);
      entries[i] = TFileInfo();
      entries[i].Name = std::move(name);
      found[i] = Examine(dirFd, entries[i].Name.c_str(), entries[i], checkReadable);
      examinedEntries.fetch_add(1, std::memory_order_relaxed);
    }
    return true;
  };
  std::vector<std::thread> helpers;
  if (count >= kParallelEntries) {
    // hardware_concurrency may return 0 when it does not know; max keeps cores - 1 from wrapping
    // round.
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    // Helpers work beside the calling thread: 8 cores and 4096 entries give min(3, 7, 3) = 3 of
    // them, a single core none.
    const std::size_t wanted = std::min<std::size_t>({3, cores - 1, count / kExamineChunk - 1});
    for (std::size_t i = 0; i < wanted; ++i)
      helpers.emplace_back([&] { while (examineChunk()) {} });
  }
  bool cancelled = false;
  for (bool more = true; more;) {
    more = examineChunk();
    // Asked after the last, empty chunk too, so even an empty folder can be cancelled here.
    if (keepGoing && !keepGoing()) {
      cancelled = true;
      stop.store(true);
      break;
    }
  }
  // Helpers use this function's locals by reference, so they must end before it returns, cancelled
  // or not. Destroying a joinable thread would also end the program.
  for (std::thread& helper : helpers) helper.join();
  if (cancelled) return false;
  std::size_t kept = 0;
  for (std::size_t i = 0; i < count; ++i)
    if (found[i]) {
      // Closes the gaps in place and keeps the order: with found 1, 0, 1 entry 2 moves to slot 1
      // and two remain. The test avoids moving an entry onto itself.
      if (kept != i) entries[kept] = std::move(entries[i]);
      ++kept;
    }
  entries.resize(kept);
  return true;
}

// Fills entry from the listing's type alone where options allow it; false
// when the entry must be examined.
bool TakeListedType(const dirent& e, const TReadDirectoryOptions& options, TFileInfo& entry) {
  mode_t type = 0;
  switch (e.d_type) {
    case DT_DIR: type = S_IFDIR; break;
    case DT_REG: type = S_IFREG; break;
    case DT_FIFO: type = S_IFIFO; break;
    case DT_SOCK: type = S_IFSOCK; break;
    case DT_CHR: type = S_IFCHR; break;
    case DT_BLK: type = S_IFBLK; break;
    default: return false;  // a link (followed) or no type given
  }
  // With FoldersByType alone a regular file still returns false here, so that its size and date
  // get read.
  if (!(options.TypesOnly || (options.FoldersByType && type == S_IFDIR))) return false;
  // These are type bits without permissions; Size and ModTime keep their defaults.
  entry.Mode = type;
  entry.IsDirectory = type == S_IFDIR;
  entry.IsSpecial = IsSpecialMode(type);
  entry.TypeOnly = options.TypesOnly;
  return true;
}

}  // namespace

TDirectoryListing ReadDirectory(const std::string& folder, bool checkReadable,
                                const std::function<bool()>& keepGoing) {
  TReadDirectoryOptions options;
  options.CheckReadable = checkReadable;
  options.KeepGoing = keepGoing;
  return ReadDirectory(folder, options);
}

TDirectoryListing ReadDirectory(const std::string& folder, const TReadDirectoryOptions& options) {
  const bool checkReadable = options.CheckReadable;
  const std::function<bool()>& keepGoing = options.KeepGoing;
  TDirectoryListing listing;
  DIR* dir = opendir(KernelPath(folder).c_str());
  if (!dir) {
    listing.Error = errno;
    return listing;
  }
  listing.Opened = true;
  std::vector<TFileInfo>& entries = listing.Entries;
  std::vector<unsigned char> typed;
  for (;;) {
    errno = 0;
    dirent* e = readdir(dir);
    if (!e) {
      // Entries read before an error are kept and still examined, so a caller must check Error to
      // know whether the list is whole.
      listing.Error = errno;
      break;
    }
    if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0) continue;
    TFileInfo& entry = entries.emplace_back();
    entry.Name = e->d_name;
    // typed grows in step with entries, since ExamineAll uses one index for both.
    typed.push_back(TakeListedType(*e, options, entry));
    if (keepGoing && entries.size() % (4 * kExamineChunk) == 0 && !keepGoing()) {
      listing.Cancelled = true;
      break;
    }
  }
  if (!listing.Cancelled && !ExamineAll(dirfd(dir), entries, typed, checkReadable, keepGoing))
    listing.Cancelled = true;
  closedir(dir);
  if (listing.Cancelled) entries.clear();
  return listing;
}

std::uint64_t ListedEntriesExamined() { return examinedEntries.load(std::memory_order_relaxed); }

std::vector<TFileInfo> ListDirectory(const std::string& folder) {
  TDirectoryListing listing = ReadDirectory(folder);
  // Error is also set when reading broke off midway, so a partial list raises instead of passing
  // for a whole one.
  if (listing.Error) RaiseLastOSError(listing.Error, "Cannot read folder \"" + folder + "\"");
  // A member of a local is not moved implicitly on return; without std::move the whole vector
  // would be copied.
  return std::move(listing.Entries);
}

// ---- dates ----------------------------------------------------------------

bool FileAge(const std::string& path, TDateTime& modified) {
  struct stat st;
  if (stat(KernelPath(path).c_str(), &st) != 0) return false;
  modified = TimeOf(st.st_mtim);
  return true;
}

TDateTime FileAge(const std::string& path) {
  TDateTime t;
  return FileAge(path, t) ? t : -1;
}

bool GetFileTimes(const std::string& path, TDateTime& modified, TDateTime& accessed,
                  TDateTime& created) {
  struct stat st;
  if (stat(KernelPath(path).c_str(), &st) != 0) return false;
  modified = TimeOf(st.st_mtim);
  accessed = TimeOf(st.st_atim);
  created = TimeOf(st.st_ctim);
  return true;
}

namespace {
struct timespec ToTimespec(TDateTime t) {
  long ns = 0;
  struct timespec ts;
  // DateTimeToUnix returns the whole seconds and leaves the rest in ns, so it must run before ns
  // is read.
  ts.tv_sec = static_cast<time_t>(DateTimeToUnix(t, &ns));
  ts.tv_nsec = ns;
  return ts;
}
}  // namespace

bool FileSetDate(const std::string& path, TDateTime modified) {
  struct timespec times[2];
  times[0].tv_sec = 0;
  times[0].tv_nsec = UTIME_OMIT;
  times[1] = ToTimespec(modified);
  return utimensat(AT_FDCWD, KernelPath(path).c_str(), times, 0) == 0;
}

bool SetFileTimes(const std::string& path, TDateTime modified, TDateTime accessed, TDateTime) {
  // utimensat wants the access time first, the reverse of this function's parameters.
  struct timespec times[2] = {ToTimespec(accessed), ToTimespec(modified)};
  return utimensat(AT_FDCWD, KernelPath(path).c_str(), times, 0) == 0;
}

// ---- simple changes -------------------------------------------------------

bool DeleteFile(const std::string& path) {
  std::string p = KernelPath(path);
  struct stat st;
  // lstat does not follow links, so a link to a folder is deleted as a link. If lstat fails,
  // unlink still runs and sets errno.
  if (lstat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
    errno = EISDIR;
    return false;
  }
  return unlink(p.c_str()) == 0;
}

bool RemoveDir(const std::string& path) { return rmdir(KernelPath(path).c_str()) == 0; }

// The umask is taken off 0777, so a umask of 022 gives 0755.
bool CreateDir(const std::string& path) { return mkdir(KernelPath(path).c_str(), 0777) == 0; }

bool ForceDirectories(const std::string& path) {
  // ExpandFileName would turn an empty path into the current folder, and the call would then
  // report success.
  if (path.empty()) {
    errno = ENOENT;
    return false;
  }
  std::string full = ExpandFileName(path);
  // Starts at 1 to skip the root slash and stops at each later slash and at the end: "/a/b" makes
  // "/a" at 2 and "/a/b" at 4.
  for (std::size_t i = 1; i <= full.size(); ++i) {
    if (i < full.size() && full[i] != '/') continue;
    std::string prefix = full.substr(0, i);
    if (mkdir(prefix.c_str(), 0777) != 0 && errno != EEXIST) {
      // mkdir may fail with another error, such as a read-only file system, for a parent that
      // already exists; that is no obstacle.
      if (!DirectoryExists(prefix)) return false;
    }
  }
  // EEXIST also comes from a plain file of that name, so only this check proves that a folder is
  // there.
  if (!DirectoryExists(full)) {
    errno = ENOTDIR;
    return false;
  }
  return true;
}

bool RenameFile(const std::string& oldName, const std::string& newName) {
  return rename(KernelPath(oldName).c_str(), KernelPath(newName).c_str()) == 0;
}

bool CreateHardLink(const std::string& existing, const std::string& newName) {
  // On Linux link(2) does not follow a symbolic link at existing, and unlike rename it fails with
  // EEXIST when newName is taken.
  return link(KernelPath(existing).c_str(), KernelPath(newName).c_str()) == 0;
}

}  // namespace scandroft

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <set>
#include <vector>

#include "model/archive/archive_file_internal.h"
#include "model/archive/zip_module_internal.h"
#include "platform/exceptions.h"
#include "platform/files.h"
#include "platform/streams.h"

namespace scandroft {

namespace {

// Folders already rid of a dead process's temporary archives.
std::mutex gSweptLock;
std::set<std::string> gSwept;

// sweep names the folder for the removal (its handle's path for a folder
// held open); folder is its name.
void SweepOnce(const std::string& folder, const std::string& sweep) {
  {
    std::lock_guard<std::mutex> guard(gSweptLock);
    if (!gSwept.insert(folder).second) return;
  }
  RemoveStaleTemps(sweep);
}

std::uint64_t ReadLE(const unsigned char* bytes, int count) {
  std::uint64_t value = 0;
  for (int i = count - 1; i >= 0; --i) value = value << 8 | bytes[i];
  return value;
}

bool ReadAt(int fd, unsigned char* bytes, std::size_t count, std::uint64_t at) {
  std::size_t done = 0;
  while (done < count) {
    const ssize_t n = ::pread(fd, bytes + done, count - done, static_cast<off_t>(at + done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

// Bytes before the first member (a self-extracting stub, a prefix added
// later). Shifted: the archive's offsets do not count them, so libzip is
// shown the file after them (where the central directory stands, less
// where the end record says it starts, as unzip and Python's zipfile find
// it). Counted: the offsets include them (as "zip -A" leaves them). Either
// way a written archive keeps them in front.
struct TLeading {
  std::uint64_t Shifted = 0;
  std::uint64_t Counted = 0;
};

// Where the central directory stands, as the end record tells it.
struct TCentralDirectory {
  bool Found = false;
  std::uint64_t Shift = 0;  // leading bytes the offsets do not count
  std::uint64_t Offset = 0, Size = 0, Entries = 0;
};

TCentralDirectory FindDirectory(int fd, std::uint64_t size) {
  constexpr std::uint64_t kEnd = 22, kLocator = 20, kEnd64 = 56;
  if (size < kEnd) return {};
  const std::uint64_t tail = std::min<std::uint64_t>(size, kEnd + 65535);
  std::string bytes(tail, '\0');
  auto* data = reinterpret_cast<unsigned char*>(bytes.data());
  if (!ReadAt(fd, data, tail, size - tail)) return {};
  for (std::uint64_t at = tail - kEnd + 1; at-- > 0;) {
    if (bytes.compare(at, 4, "PK\x05\x06") != 0) continue;
    // It ends the file: a signature inside a member (a stored archive) does not.
    if (at + kEnd + ReadLE(data + at + 20, 2) != tail) continue;
    const std::uint64_t endPos = size - tail + at;
    TCentralDirectory dir;
    dir.Size = ReadLE(data + at + 12, 4);
    dir.Offset = ReadLE(data + at + 16, 4);
    dir.Entries = ReadLE(data + at + 10, 2);
    std::uint64_t cdEnd = endPos;
    unsigned char record[kEnd64];
    if (endPos >= kLocator + kEnd64 && ReadAt(fd, record, 4, endPos - kLocator) &&
        std::memcmp(record, "PK\x06\x07", 4) == 0 && ReadAt(fd, record, kEnd64, endPos - kLocator - kEnd64) &&
        std::memcmp(record, "PK\x06\x06", 4) == 0) {
      dir.Entries = ReadLE(record + 32, 8);
      dir.Size = ReadLE(record + 40, 8);
      dir.Offset = ReadLE(record + 48, 8);
      cdEnd = endPos - kLocator - kEnd64;
    }
    if (dir.Size + dir.Offset > cdEnd) return {};
    dir.Shift = cdEnd - dir.Size - dir.Offset;
    unsigned char signature[4];
    if (dir.Shift > 0 && (dir.Size == 0 || !ReadAt(fd, signature, 4, dir.Offset + dir.Shift) ||
                          std::memcmp(signature, "PK\x01\x02", 4) != 0))
      return {};
    dir.Found = true;
    return dir;
  }
  return {};
}

// One member as the central directory gives it.
struct TCentralEntry {
  std::uint64_t Local = 0;       // its local header's offset
  std::uint64_t Compressed = 0;  // its data's size
  std::uint64_t NameLength = 0;
};

// The central directory's entries in its order (libzip's indexes); empty
// when it cannot be read whole.
std::vector<TCentralEntry> ReadCentralDirectory(int fd, const TCentralDirectory& dir) {
  std::vector<TCentralEntry> entries;
  if (!dir.Found || dir.Size > (256u << 20)) return entries;
  std::string bytes(dir.Size, '\0');
  auto* data = reinterpret_cast<unsigned char*>(bytes.data());
  if (!ReadAt(fd, data, dir.Size, dir.Offset + dir.Shift)) return entries;
  std::uint64_t at = 0;
  for (std::uint64_t n = 0; n < dir.Entries; ++n) {
    if (at + 46 > dir.Size || std::memcmp(data + at, "PK\x01\x02", 4) != 0) return {};
    TCentralEntry entry;
    entry.Compressed = ReadLE(data + at + 20, 4);
    std::uint64_t size = ReadLE(data + at + 24, 4);
    entry.Local = ReadLE(data + at + 42, 4);
    entry.NameLength = ReadLE(data + at + 28, 2);
    const std::uint64_t extra = ReadLE(data + at + 30, 2);
    const std::uint64_t next = at + 46 + entry.NameLength + extra + ReadLE(data + at + 32, 2);
    if (next > dir.Size) return {};
    // zip64 sizes and offset stand in their extra field, in this order.
    for (std::uint64_t e = at + 46 + entry.NameLength; e + 4 <= at + 46 + entry.NameLength + extra;) {
      const std::uint64_t id = ReadLE(data + e, 2), length = ReadLE(data + e + 2, 2);
      std::uint64_t field = e + 4;
      const std::uint64_t fieldEnd = std::min(field + length, next);
      if (id == 1) {
        for (std::uint64_t* value : {&size, &entry.Compressed, &entry.Local}) {
          if (*value != 0xFFFFFFFF || field + 8 > fieldEnd) continue;
          *value = ReadLE(data + field, 8);
          field += 8;
        }
      }
      e += 4 + length;
    }
    entries.push_back(entry);
    at = next;
  }
  return entries;
}

}  // namespace

std::vector<bool> OverlappingMembers(const std::string& path) {
  std::vector<bool> overlapping;
  const int fd = ::open(KernelPath(path).c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return overlapping;
  struct stat info {};
  std::vector<TCentralEntry> entries;
  if (::fstat(fd, &info) == 0) entries = ReadCentralDirectory(fd, FindDirectory(fd, static_cast<std::uint64_t>(info.st_size)));
  ::close(fd);
  overlapping.assign(entries.size(), false);
  std::vector<std::size_t> order(entries.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return entries[a].Local < entries[b].Local; });
  // Each member's header and data end before the next one starts: the
  // least a member takes (its local extra field is not counted).
  for (std::size_t k = 1; k < order.size(); ++k) {
    const TCentralEntry& before = entries[order[k - 1]];
    const std::uint64_t end = before.Local + 30 + before.NameLength + before.Compressed;
    if (entries[order[k]].Local < end) overlapping[order[k]] = overlapping[order[k - 1]] = true;
  }
  return overlapping;
}

namespace {

TLeading LeadingBytes(int fd, std::uint64_t size, bool counted = false) {
  const TCentralDirectory dir = FindDirectory(fd, size);
  if (!dir.Found || dir.Size == 0) return {};
  if (dir.Shift > 0) return {dir.Shift, 0};
  if (!counted) return {};
  std::uint64_t first = UINT64_MAX;
  for (const TCentralEntry& entry : ReadCentralDirectory(fd, dir)) first = std::min(first, entry.Local);
  return {0, first == UINT64_MAX ? 0 : first};
}

struct TArchiveFile {
  std::string Path;
  zip_error_t Error;
  int In = -1;
  zip_uint64_t InPos = 0, InSize = 0;
  // Leading bytes libzip does not see: its offsets start after them.
  zip_uint64_t Shift = 0;
  // Leading bytes libzip's offsets count, which it would not write: found
  // when a write begins.
  zip_uint64_t Counted = 0;
  std::string Temp;  // the new archive while it is written
  int Out = -1;
  zip_uint64_t OutPos = 0, OutSize = 0;
  TArchiveFileWrite How;
  // A target or backup archive's folder and name, and its new content.
  int DirFd = -1;
  std::string Name;
  TTempAt OwnTemp;

  TArchiveFile(std::string path, TArchiveFileWrite how, int folderFd) : Path(std::move(path)), How(how) {
    Zip().ErrorInit(&Error);
    if (how == afFollow) return;
    Name = ExtractFileName(Path);
    DirFd = ::fcntl(folderFd, F_DUPFD_CLOEXEC, 0);
  }
  ~TArchiveFile() {
    CloseIn();
    DropTemp();
    if (DirFd >= 0) ::close(DirFd);
    Zip().ErrorFini(&Error);
  }

  zip_int64_t Fail(int zipError, int systemError) {
    Zip().ErrorSet(&Error, zipError, systemError);
    return -1;
  }
  void CloseIn() {
    if (In >= 0) ::close(In);
    In = -1;
  }
  void DropTemp() {
    if (How != afFollow) {
      Out = -1;  // OwnTemp's
      if (OwnTemp.Fd >= 0) DiscardTempAt(DirFd, OwnTemp);
      return;
    }
    if (Out >= 0) ::close(Out);
    Out = -1;
    if (!Temp.empty()) DiscardTemp(Temp);
    Temp.clear();
  }

  zip_int64_t Stat(void* data, zip_uint64_t length) {
    // libzip's ZIP_SOURCE_GET_ARGS, without its direct call into libzip.
    if (length < sizeof(zip_stat_t)) return Fail(ZIP_ER_INVAL, 0);
    auto* st = static_cast<zip_stat_t*>(data);
    struct stat info {};
    // A missing file is how libzip learns that a new archive starts here.
    if ((How == afFollow ? ::stat(KernelPath(Path).c_str(), &info)
                         : ::fstatat(DirFd, Name.c_str(), &info, AT_SYMLINK_NOFOLLOW)) != 0)
      return Fail(ZIP_ER_READ, errno);
    if (S_ISLNK(info.st_mode)) return Fail(ZIP_ER_OPEN, ELOOP);
    Zip().StatInit(st);
    const int fd = ::open(KernelPath(Path).c_str(), O_RDONLY | O_CLOEXEC);
    const TLeading leading = fd >= 0 ? LeadingBytes(fd, static_cast<std::uint64_t>(info.st_size)) : TLeading();
    if (fd >= 0) ::close(fd);
    Shift = leading.Shifted;
    st->size = static_cast<zip_uint64_t>(info.st_size) - Shift;
    st->mtime = info.st_mtime;
    st->valid |= ZIP_STAT_SIZE | ZIP_STAT_MTIME;
    return sizeof(zip_stat_t);
  }

  // The file first opened stays open until the source goes: libzip closes
  // it before its final rename and, when that fails, must read the same
  // file again (the one its directory came from), even if its name is gone.
  zip_int64_t Open() {
    if (In < 0)
      In = How == afFollow ? ::open(KernelPath(Path).c_str(), O_RDONLY | O_CLOEXEC)
                           : ::openat(DirFd, Name.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (In < 0) return Fail(ZIP_ER_OPEN, errno);
    struct stat info {};
    if (::fstat(In, &info) != 0) return Fail(ZIP_ER_READ, errno);
    const TLeading leading = LeadingBytes(In, static_cast<std::uint64_t>(info.st_size));
    Shift = leading.Shifted;
    InSize = static_cast<zip_uint64_t>(info.st_size) - Shift;
    InPos = 0;
    return 0;
  }

  zip_int64_t Read(void* data, zip_uint64_t length) {
    for (;;) {
      const ssize_t n = ::pread(In, data, length, static_cast<off_t>(Shift + InPos));
      if (n >= 0) {
        InPos += static_cast<zip_uint64_t>(n);
        return n;
      }
      if (errno != EINTR) return Fail(ZIP_ER_READ, errno);
    }
  }

  zip_int64_t Seek(zip_uint64_t& position, zip_uint64_t size, void* data, zip_uint64_t length) {
    const zip_int64_t to = Zip().SourceSeekComputeOffset(position, size, data, length, &Error);
    if (to < 0) return -1;
    position = static_cast<zip_uint64_t>(to);
    return 0;
  }

  zip_int64_t BeginWrite() {
    DropTemp();
    if (How != afFollow) {
      SweepOnce(ExtractFilePath(Path), "/proc/self/fd/" + std::to_string(DirFd) + "/");
      try {
        OwnTemp = CreateTempAt(DirFd, Name, Path);
      } catch (const Exception&) {
        return Fail(ZIP_ER_TMPOPEN, errno ? errno : EIO);
      }
      Out = OwnTemp.Fd;
      OutPos = OutSize = 0;
      return 0;
    }
    const std::string folder = ExtractFilePath(Path);
    SweepOnce(folder, folder);
    try {
      Temp = CreateUnnamedTemp(folder, ExtractFileName(Path));
    } catch (const Exception&) {
      return Fail(ZIP_ER_TMPOPEN, errno ? errno : EIO);
    }
    Out = ::open(KernelPath(Temp).c_str(), O_RDWR | O_CLOEXEC);
    if (Out < 0) {
      const int error = errno;
      DropTemp();
      return Fail(ZIP_ER_TMPOPEN, error);
    }
    Counted = 0;
    if (Shift == 0) {
      const int in = ::open(KernelPath(Path).c_str(), O_RDONLY | O_CLOEXEC);
      struct stat info {};
      if (in >= 0 && ::fstat(in, &info) == 0)
        Counted = LeadingBytes(in, static_cast<std::uint64_t>(info.st_size), true).Counted;
      if (in >= 0) ::close(in);
    }
    // libzip takes the offsets it writes from TELL_WRITE: counted leading
    // bytes are before its first member, shifted ones before its start.
    OutPos = OutSize = Counted;
    if (Shift + Counted > 0 && !CopyLeadingBytes()) {
      const int error = errno ? errno : EIO;
      DropTemp();
      return Fail(ZIP_ER_WRITE, error);
    }
    return 0;
  }

  bool CopyLeadingBytes() {
    const int in = ::open(KernelPath(Path).c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) return false;
    unsigned char block[65536];
    const std::uint64_t total = Shift + Counted;
    bool copied = true;
    for (std::uint64_t at = 0; copied && at < total;) {
      const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(sizeof block, total - at));
      copied = ReadAt(in, block, n, at);
      for (std::size_t done = 0; copied && done < n;) {
        const ssize_t w = ::pwrite(Out, block + done, n - done, static_cast<off_t>(at + done));
        if (w < 0 && errno == EINTR) continue;
        copied = w > 0;
        if (copied) done += static_cast<std::size_t>(w);
      }
      at += n;
    }
    ::close(in);
    return copied;
  }

  zip_int64_t Write(const void* data, zip_uint64_t length) {
    const auto* bytes = static_cast<const char*>(data);
    zip_uint64_t done = 0;
    while (done < length) {
      const ssize_t n = ::pwrite(Out, bytes + done, length - done, static_cast<off_t>(Shift + OutPos + done));
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return Fail(ZIP_ER_WRITE, n < 0 ? errno : ENOSPC);
      done += static_cast<zip_uint64_t>(n);
    }
    OutPos += done;
    if (OutPos > OutSize) OutSize = OutPos;
    return static_cast<zip_int64_t>(done);
  }

  // A target or backup archive takes its place by handle: a link at its
  // name, or (as root) another user's file there, is an error.
  zip_int64_t CommitOwn() {
    Out = -1;
    struct stat old {};
    if (::fstatat(DirFd, Name.c_str(), &old, AT_SYMLINK_NOFOLLOW) == 0) {
      const int refused = S_ISLNK(old.st_mode)                                        ? ELOOP
                          : How != afHeld && geteuid() == 0 && old.st_uid != 0 ? EACCES
                                                                                  : 0;
      if (refused) {
        DropTemp();
        return Fail(ZIP_ER_RENAME, refused);
      }
    }
    try {
      // Changed in place: the archive keeps its owner and mode.
      const TWriteAtOptions options = How == afHeld ? TWriteAtOptions() : OwnArchiveOptions(How == afNew);
      if (!ReplaceAt(DirFd, Name, OwnTemp, Path, options)) return Fail(ZIP_ER_RENAME, EEXIST);
    } catch (const Exception&) {
      const int error = errno ? errno : EIO;
      DropTemp();
      return Fail(ZIP_ER_RENAME, error);
    }
    if (How == afNew) How = afOwn;
    return 0;
  }

  zip_int64_t CommitWrite() {
    if (How != afFollow) return CommitOwn();
    // MoveFileReplacing flushes it, gives it the old archive's mode bits
    // and renames it over the archive.
    if (Out >= 0) ::close(Out);
    Out = -1;
    try {
      MoveFileReplacing(Temp, Path);
    } catch (const Exception&) {
      const int error = errno ? errno : EIO;
      DropTemp();
      return Fail(ZIP_ER_RENAME, error);
    }
    Temp.clear();
    return 0;
  }

  zip_int64_t Call(void* data, zip_uint64_t length, zip_source_cmd_t command) {
    switch (command) {
      case ZIP_SOURCE_OPEN: return Open();
      case ZIP_SOURCE_READ: return Read(data, length);
      case ZIP_SOURCE_CLOSE: return 0;
      case ZIP_SOURCE_STAT: return Stat(data, length);
      case ZIP_SOURCE_ERROR: return Zip().ErrorToData(&Error, data, length);
      case ZIP_SOURCE_SEEK: return Seek(InPos, InSize, data, length);
      case ZIP_SOURCE_TELL: return static_cast<zip_int64_t>(InPos);
      case ZIP_SOURCE_BEGIN_WRITE: return BeginWrite();
      case ZIP_SOURCE_WRITE: return Write(data, length);
      case ZIP_SOURCE_SEEK_WRITE: return Seek(OutPos, OutSize, data, length);
      case ZIP_SOURCE_TELL_WRITE: return static_cast<zip_int64_t>(OutPos);
      case ZIP_SOURCE_COMMIT_WRITE: return CommitWrite();
      case ZIP_SOURCE_ROLLBACK_WRITE: DropTemp(); return 0;
      case ZIP_SOURCE_REMOVE:
        if ((How == afFollow ? ::unlink(KernelPath(Path).c_str()) : ::unlinkat(DirFd, Name.c_str(), 0)) != 0 &&
            errno != ENOENT)
          return Fail(ZIP_ER_REMOVE, errno);
        return 0;
      case ZIP_SOURCE_SUPPORTS:
        return Zip().SourceMakeCommandBitmap(
            ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE, ZIP_SOURCE_STAT, ZIP_SOURCE_ERROR,
            ZIP_SOURCE_FREE, ZIP_SOURCE_SEEK, ZIP_SOURCE_TELL, ZIP_SOURCE_SUPPORTS, ZIP_SOURCE_BEGIN_WRITE,
            ZIP_SOURCE_WRITE, ZIP_SOURCE_SEEK_WRITE, ZIP_SOURCE_TELL_WRITE, ZIP_SOURCE_COMMIT_WRITE,
            ZIP_SOURCE_ROLLBACK_WRITE, ZIP_SOURCE_REMOVE, -1);
      case ZIP_SOURCE_FREE: delete this; return 0;
      default: return Fail(ZIP_ER_OPNOTSUPP, 0);
    }
  }
};

zip_int64_t ArchiveFileCallback(void* state, void* data, zip_uint64_t length, zip_source_cmd_t command) {
  return static_cast<TArchiveFile*>(state)->Call(data, length, command);
}

}  // namespace

TWriteAtOptions OwnArchiveOptions(bool isNew) {
  TWriteAtOptions options;
  options.NoReplace = isNew;
  options.NewMode = 0600;
  options.RefuseOthers = true;
  return options;
}

zip_source* CreateArchiveFileSource(const std::string& path, int& error, TArchiveFileWrite how, int folderFd) {
  auto* file = new TArchiveFile(path, how, folderFd);
  zip_error_t failure;
  Zip().ErrorInit(&failure);
  zip_source_t* source = Zip().SourceFunctionCreate(ArchiveFileCallback, file, &failure);
  if (!source) {
    error = Zip().ErrorCodeZip(&failure);
    delete file;
  }
  Zip().ErrorFini(&failure);
  return source;
}

}  // namespace scandroft

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <mutex>
#include <set>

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

struct TArchiveFile {
  std::string Path;
  zip_error_t Error;
  int In = -1;
  zip_uint64_t InPos = 0, InSize = 0;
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
    st->size = static_cast<zip_uint64_t>(info.st_size);
    st->mtime = info.st_mtime;
    st->valid |= ZIP_STAT_SIZE | ZIP_STAT_MTIME;
    return sizeof(zip_stat_t);
  }

  zip_int64_t Open() {
    CloseIn();
    In = How == afFollow ? ::open(KernelPath(Path).c_str(), O_RDONLY | O_CLOEXEC)
                         : ::openat(DirFd, Name.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (In < 0) return Fail(ZIP_ER_OPEN, errno);
    struct stat info {};
    if (::fstat(In, &info) != 0) return Fail(ZIP_ER_READ, errno);
    InSize = static_cast<zip_uint64_t>(info.st_size);
    InPos = 0;
    return 0;
  }

  zip_int64_t Read(void* data, zip_uint64_t length) {
    for (;;) {
      const ssize_t n = ::pread(In, data, length, static_cast<off_t>(InPos));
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
    OutPos = OutSize = 0;
    return 0;
  }

  zip_int64_t Write(const void* data, zip_uint64_t length) {
    const auto* bytes = static_cast<const char*>(data);
    zip_uint64_t done = 0;
    while (done < length) {
      const ssize_t n = ::pwrite(Out, bytes + done, length - done, static_cast<off_t>(OutPos + done));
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
      const int refused = S_ISLNK(old.st_mode) ? ELOOP : (geteuid() == 0 && old.st_uid != 0) ? EACCES : 0;
      if (refused) {
        DropTemp();
        return Fail(ZIP_ER_RENAME, refused);
      }
    }
    try {
      if (!ReplaceAt(DirFd, Name, OwnTemp, Path, OwnArchiveOptions(How == afNew))) return Fail(ZIP_ER_RENAME, EEXIST);
    } catch (const Exception&) {
      const int error = errno ? errno : EIO;
      DropTemp();
      return Fail(ZIP_ER_RENAME, error);
    }
    How = afOwn;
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
      case ZIP_SOURCE_CLOSE: CloseIn(); return 0;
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

/*
 * Moves bytes between memory, open descriptors and regular files behind one stream interface. Read
 * may return fewer bytes than asked, so ReadBuffer and WriteBuffer repeat the virtual calls until
 * the count is met, and CopyFrom and the memory streams' load and save methods build on those two.
 * Files are opened through a helper that returns a descriptor or a negated errno, which the
 * TFileStream constructors turn into exceptions. TMemoryStream keeps its bytes in a vector and
 * must refresh the inherited pointer and size whenever that vector changes.
 */
#include "platform/streams.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/exceptions.h"

namespace scandroft {

std::string KernelPath(const std::string& path) {
  std::size_t n = 0;
  while (n < path.size() && path[n] == '/') ++n;
  // Keeps the last slash of the run: "///a" gives n = 3 and substr(2), "/a". Relative paths and
  // single slashes pass unchanged.
  return n > 1 ? path.substr(n - 1) : path;
}

// ---- TStream ------------------------------------------------------------

std::int64_t TStream::Size() {
  // Measures by seeking to the end, so the old position is saved first and restored afterwards.
  std::int64_t pos = Seek(0, TSeekOrigin::soCurrent);
  std::int64_t size = Seek(0, TSeekOrigin::soEnd);
  Seek(pos, TSeekOrigin::soBeginning);
  return size;
}

void TStream::ReadBuffer(void* buffer, std::size_t count) {
  auto* p = static_cast<std::uint8_t*>(buffer);
  while (count > 0) {
    std::size_t n = Read(p, count);
    // Zero means the end of the data. Bytes read by earlier rounds are already in the buffer and
    // consumed from the stream when this raises.
    if (n == 0) throw EReadError("Stream read error");
    p += n;
    count -= n;
  }
}

void TStream::WriteBuffer(const void* buffer, std::size_t count) {
  auto* p = static_cast<const std::uint8_t*>(buffer);
  while (count > 0) {
    std::size_t n = Write(p, count);
    if (n == 0) throw EWriteError("Stream write error");
    p += n;
    count -= n;
  }
}

std::int64_t TStream::CopyFrom(TStream& source, std::int64_t count) {
  if (count == 0) {
    // The rewind is needed because the copy loop reads from the current position, and Size puts
    // that position back.
    source.SetPosition(0);
    count = source.Size();
  }
  if (count < 0) throw EStreamError("Invalid stream operation");
  // Bounds the buffer at 1 MiB whatever the count: 2.5 MiB is copied as 1, 1 and 0.5 MiB.
  std::vector<std::uint8_t> buf(static_cast<std::size_t>(std::min<std::int64_t>(count, 1 << 20)));
  std::int64_t left = count;
  while (left > 0) {
    std::size_t n = static_cast<std::size_t>(std::min<std::int64_t>(left, buf.size()));
    source.ReadBuffer(buf.data(), n);
    WriteBuffer(buf.data(), n);
    left -= n;
  }
  return count;
}

// ---- THandleStream ------------------------------------------------------

std::size_t THandleStream::Read(void* buffer, std::size_t count) {
  // One call: on a pipe, waiting for the rest would block on data that has
  // not been written yet. ReadBuffer loops.
  for (;;) {
    ssize_t n = ::read(FHandle, buffer, count);
    if (n >= 0) return static_cast<std::size_t>(n);
    // A signal that interrupts the call before any data arrived is no failure; the read is tried
    // again.
    if (errno != EINTR)
      throw EReadError(Format("Stream read error: %s", {SysErrorMessage(errno)}));
  }
}

std::size_t THandleStream::Write(const void* buffer, std::size_t count) {
  auto* p = static_cast<const char*>(buffer);
  std::size_t done = 0;
  while (done < count) {
    ssize_t n = ::write(FHandle, p + done, count - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      throw EWriteError(Format("Stream write error: %s", {SysErrorMessage(errno)}));
    }
    // Leaves the loop when no progress is made, which would otherwise repeat forever. The caller
    // gets the short count.
    if (n == 0) break;
    done += static_cast<std::size_t>(n);
  }
  return done;
}

std::int64_t THandleStream::Seek(std::int64_t offset, TSeekOrigin origin) {
  int whence = origin == TSeekOrigin::soBeginning ? SEEK_SET
               : origin == TSeekOrigin::soCurrent ? SEEK_CUR
                                                   : SEEK_END;
  off_t r = ::lseek(FHandle, static_cast<off_t>(offset), whence);
  if (r < 0) throw EStreamError(Format("Stream seek error: %s", {SysErrorMessage(errno)}));
  return r;
}

std::int64_t THandleStream::Size() {
  struct stat st;
  // For a regular file the size comes from fstat without moving the position; other descriptors
  // are measured by seeking.
  if (::fstat(FHandle, &st) == 0 && S_ISREG(st.st_mode)) return st.st_size;
  return TStream::Size();
}

void THandleStream::SetSize(std::int64_t size) {
  std::int64_t pos = Position();
  if (::ftruncate(FHandle, static_cast<off_t>(size)) != 0)
    throw EStreamError(Format("Cannot change the stream size: %s", {SysErrorMessage(errno)}));
  // ftruncate leaves the file offset alone. Shrinking to 40 bytes with the position at 100 moves
  // it to 40, so the next write leaves no gap.
  if (pos > size) SetPosition(size);
}

void THandleStream::Flush() {
  // EINVAL and EROFS mean that the descriptor does not support syncing, so they are not reported
  // as lost writes.
  if (::fsync(FHandle) != 0 && errno != EINVAL && errno != EROFS)
    throw EWriteError(Format("Stream write error: %s", {SysErrorMessage(errno)}));
}

// ---- TFileStream --------------------------------------------------------

namespace {

// Returns a descriptor the caller must close, or a negated errno with nothing left open. size is
// set only on success.
int OpenRegularAt(int dirFd, const char* name, int flags, unsigned rights, std::int64_t& size) {
  // O_NONBLOCK: opening a FIFO must not wait for a writer; it is refused
  // below anyway. On the regular files that remain the flag changes no read
  // or write, so it stays set.
  int fd;
  do {
    fd = ::openat(dirFd, name, flags | O_CLOEXEC | O_NONBLOCK, rights);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return -errno;
  struct stat st;
  if (::fstat(fd, &st) != 0) {
    // Saved before close, which may overwrite errno.
    int e = errno;
    ::close(fd);
    return -e;
  }
  // The check is made on the open descriptor, not on the path, so it covers the very file that
  // will be used.
  if (!S_ISREG(st.st_mode)) {
    ::close(fd);
    return S_ISDIR(st.st_mode) ? -EISDIR : -ENXIO;
  }
  size = st.st_size;
  return fd;
}

int OpenRegular(const std::string& name, int flags, unsigned rights, std::int64_t& size) {
  // AT_FDCWD resolves a relative name against the current working directory.
  return OpenRegularAt(AT_FDCWD, KernelPath(name).c_str(), flags, rights, size);
}

std::string OpenErrorText(int err) {
  // ENXIO is both the helper's own code for special files and what the kernel reports for a
  // write-only, non-blocking open of a FIFO without a reader.
  return err == ENXIO ? std::string("Not a regular file") : SysErrorMessage(err);
}

}  // namespace

TFileStream::TFileStream(const std::string& fileName, unsigned mode, unsigned rights)
    : THandleStream(-1), FFileName(fileName) {
  // Only the high byte is compared, so share bits or-ed into the low byte do not hide fmCreate.
  if ((mode & 0xFF00) == fmCreate) {
    int fd = OpenRegular(fileName, O_RDWR | O_CREAT | O_TRUNC, rights, FSizeAtOpen);
    if (fd < 0)
      throw EFCreateError(Format("Cannot create file \"%s\". %s", {fileName, OpenErrorText(-fd)}));
    FHandle = fd;
    return;
  }
  // The low two bits hold the access mode. fmOpenRead | fmShareDenyWrite is 0x20, which masks to 0
  // and opens read-only.
  int access = (mode & 3) == fmOpenWrite ? O_WRONLY : (mode & 3) == fmOpenReadWrite ? O_RDWR : O_RDONLY;
  int fd = OpenRegular(fileName, access, rights, FSizeAtOpen);
  if (fd < 0)
    throw EFOpenError(Format("Cannot open file \"%s\". %s", {fileName, OpenErrorText(-fd)}));
  FHandle = fd;
}

TFileStream::TFileStream(int dirFd, const std::string& name, const std::string& fileName)
    : THandleStream(-1), FFileName(fileName) {
  const int fd = OpenRegularAt(dirFd, name.c_str(), O_RDONLY, 0, FSizeAtOpen);
  if (fd < 0) throw EFOpenError(Format("Cannot open file \"%s\". %s", {fileName, OpenErrorText(-fd)}));
  FHandle = fd;
}

TFileStream::~TFileStream() {
  // The descriptor is owned here, unlike in THandleStream, whose destructor leaves it open.
  if (FHandle >= 0) ::close(FHandle);
}

// ---- memory streams -----------------------------------------------------

std::size_t TCustomMemoryStream::Read(void* buffer, std::size_t count) {
  // Seek allows positions past the end. Without this test the unsigned subtraction below would
  // wrap. With 10 bytes and position 8, a request for 5 returns 2.
  if (FPosition < 0 || static_cast<std::uint64_t>(FPosition) >= FSize) return 0;
  std::size_t n = std::min<std::size_t>(count, FSize - static_cast<std::size_t>(FPosition));
  if (n) std::memcpy(buffer, FMemory + FPosition, n);
  FPosition += static_cast<std::int64_t>(n);
  return n;
}

// Returning 0 makes WriteBuffer raise EWriteError on a read-only block.
std::size_t TCustomMemoryStream::Write(const void*, std::size_t) { return 0; }

std::int64_t TCustomMemoryStream::Seek(std::int64_t offset, TSeekOrigin origin) {
  std::int64_t base = origin == TSeekOrigin::soBeginning ? 0
                      : origin == TSeekOrigin::soCurrent ? FPosition
                                                          : static_cast<std::int64_t>(FSize);
  std::int64_t p = base + offset;
  // Raised before FPosition is assigned, so a failed seek leaves the position as it was.
  if (p < 0) throw EStreamError("Stream seek error: position before the start");
  FPosition = p;
  return p;
}

void TCustomMemoryStream::SetSize(std::int64_t) {
  throw EStreamError("Cannot change the size of a read-only memory stream");
}

void TCustomMemoryStream::SaveToStream(TStream& stream) const {
  // Writes the whole block whatever the current position, and does not move it.
  if (FSize) stream.WriteBuffer(FMemory, FSize);
}

void TCustomMemoryStream::SaveToFile(const std::string& fileName) const {
  TFileStream f(fileName, fmCreate);
  SaveToStream(f);
}

std::size_t TMemoryStream::Write(const void* buffer, std::size_t count) {
  if (count == 0) return 0;
  // With 4 bytes stored and position 6, writing 3 gives end = 9: resize zero-fills bytes 4 and 5,
  // and the copy fills 6 to 8.
  std::size_t end = static_cast<std::size_t>(FPosition) + count;
  if (end > FData.size()) {
    // Growing by at least half keeps many small appends from reallocating each time: capacity 100
    // with end 110 becomes 150.
    if (end > FData.capacity()) FData.reserve(std::max(end, FData.capacity() + FData.capacity() / 2));
    FData.resize(end);
  }
  std::memcpy(FData.data() + FPosition, buffer, count);
  FPosition += static_cast<std::int64_t>(count);
  // resize may have moved the vector's storage, and the inherited Read and Seek use FMemory and
  // FSize.
  Sync();
  return count;
}

void TMemoryStream::SetSize(std::int64_t size) {
  if (size < 0) throw EStreamError("Invalid stream size");
  FData.resize(static_cast<std::size_t>(size));
  Sync();
  if (FPosition > size) FPosition = size;
}

void TMemoryStream::Clear() {
  FData.clear();
  FData.shrink_to_fit();
  FPosition = 0;
  Sync();
}

void TMemoryStream::LoadFromStream(TStream& stream) {
  stream.SetPosition(0);
  std::int64_t size = stream.Size();
  // Sizes the vector first so that ReadBuffer can fill it directly; a source that ends early
  // raises from there.
  SetSize(size);
  if (size) stream.ReadBuffer(FData.data(), static_cast<std::size_t>(size));
  FPosition = 0;
}

void TMemoryStream::LoadFromFile(const std::string& fileName) {
  TFileStream f(fileName, fmOpenRead | fmShareDenyWrite);
  LoadFromStream(f);
}

}  // namespace scandroft

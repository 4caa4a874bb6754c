// Byte streams with 64-bit positions.
//
// TStream is the abstract base: Read/Write move up to `count` bytes and
// return how many moved; ReadBuffer/WriteBuffer move exactly `count` bytes
// or raise EReadError/EWriteError. An operating-system failure raises at
// once (EReadError, EWriteError or EStreamError with the system's text),
// never a silent short count.
//
// TFileStream opens a regular file by name (UTF-8 path) and owns its
// descriptor; THandleStream works over a descriptor it does not own;
// TMemoryStream keeps its bytes in memory; TCustomMemoryStream reads a block
// of memory owned by someone else.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace scandroft {

enum class TSeekOrigin { soBeginning, soCurrent, soEnd };

class TStream {
 public:
  virtual ~TStream() = default;
  TStream() = default;
  TStream(const TStream&) = delete;
  TStream& operator=(const TStream&) = delete;

  virtual std::size_t Read(void* buffer, std::size_t count) = 0;
  virtual std::size_t Write(const void* buffer, std::size_t count) = 0;
  // Returns the new position; positions beyond the end are allowed (a write
  // there fills the gap with zero bytes). A negative result raises.
  virtual std::int64_t Seek(std::int64_t offset, TSeekOrigin origin) = 0;

  std::int64_t Position() { return Seek(0, TSeekOrigin::soCurrent); }
  void SetPosition(std::int64_t position) { Seek(position, TSeekOrigin::soBeginning); }
  virtual std::int64_t Size();
  // Truncates or extends (with zero bytes); the position is kept, but not
  // beyond the new end.
  virtual void SetSize(std::int64_t size) = 0;

  void ReadBuffer(void* buffer, std::size_t count);
  void WriteBuffer(const void* buffer, std::size_t count);
  // Copies count bytes from source's position; count 0 copies the whole
  // source from its start. Returns the bytes copied; a short source raises.
  std::int64_t CopyFrom(TStream& source, std::int64_t count);
};

// Open modes of TFileStream: one access mode, optionally or-ed with a share
// mode (accepted for compatibility and ignored: Linux has no share locks).
inline constexpr unsigned fmOpenRead = 0x0000;
inline constexpr unsigned fmOpenWrite = 0x0001;
inline constexpr unsigned fmOpenReadWrite = 0x0002;
inline constexpr unsigned fmShareCompat = 0x0000;
inline constexpr unsigned fmShareExclusive = 0x0010;
inline constexpr unsigned fmShareDenyWrite = 0x0020;
inline constexpr unsigned fmShareDenyRead = 0x0030;
inline constexpr unsigned fmShareDenyNone = 0x0040;
// Creates the file, or empties an existing one; opened for reading and
// writing.
inline constexpr unsigned fmCreate = 0xFF00;

// A stream over an open descriptor. It does not close the descriptor.
class THandleStream : public TStream {
 public:
  explicit THandleStream(int handle) : FHandle(handle) {}
  int Handle() const { return FHandle; }

  std::size_t Read(void* buffer, std::size_t count) override;
  std::size_t Write(const void* buffer, std::size_t count) override;
  std::int64_t Seek(std::int64_t offset, TSeekOrigin origin) override;
  std::int64_t Size() override;
  void SetSize(std::int64_t size) override;
  // Flushes written data to the device (fsync); raises EWriteError on failure.
  void Flush();

 protected:
  int FHandle;
};

// A named regular file. Opening anything else (a folder, a FIFO, a device)
// raises EFOpenError without blocking; a file that cannot be opened raises
// EFOpenError, one that cannot be created EFCreateError, both naming it.
class TFileStream : public THandleStream {
 public:
  // rights: permission bits of a created file (before the umask).
  TFileStream(const std::string& fileName, unsigned mode, unsigned rights = 0666);
  // Opens name of the folder open as dirFd for reading (one lookup, no path
  // walked again); fileName is what messages and FileName() say.
  TFileStream(int dirFd, const std::string& name, const std::string& fileName);
  ~TFileStream() override;
  const std::string& FileName() const { return FFileName; }
  // The size the file had when it was opened, known without asking again.
  std::int64_t SizeAtOpen() const { return FSizeAtOpen; }

 private:
  std::string FFileName;
  std::int64_t FSizeAtOpen = 0;
};

// Reads a block of memory it does not own. Write stores nothing and
// returns 0.
class TCustomMemoryStream : public TStream {
 public:
  TCustomMemoryStream() = default;
  TCustomMemoryStream(const void* memory, std::size_t size) { SetPointer(memory, size); }

  std::size_t Read(void* buffer, std::size_t count) override;
  std::size_t Write(const void* buffer, std::size_t count) override;
  std::int64_t Seek(std::int64_t offset, TSeekOrigin origin) override;
  std::int64_t Size() override { return static_cast<std::int64_t>(FSize); }
  void SetSize(std::int64_t size) override;

  const std::uint8_t* Memory() const { return FMemory; }
  void SaveToStream(TStream& stream) const;
  void SaveToFile(const std::string& fileName) const;

 protected:
  void SetPointer(const void* memory, std::size_t size) {
    FMemory = static_cast<const std::uint8_t*>(memory);
    FSize = size;
  }

  const std::uint8_t* FMemory = nullptr;
  std::size_t FSize = 0;
  std::int64_t FPosition = 0;
};

// A growable stream in memory.
class TMemoryStream : public TCustomMemoryStream {
 public:
  TMemoryStream() = default;

  std::size_t Write(const void* buffer, std::size_t count) override;
  void SetSize(std::int64_t size) override;

  std::uint8_t* Memory() { return FData.data(); }
  const std::uint8_t* Memory() const { return FData.data(); }
  // Empties the stream.
  void Clear();
  // Replaces the content with the whole of stream (from its start) or file.
  void LoadFromStream(TStream& stream);
  void LoadFromFile(const std::string& fileName);
  // The content as a byte string.
  std::string ToString() const {
    return std::string(reinterpret_cast<const char*>(FData.data()), FData.size());
  }

 private:
  void Sync() { SetPointer(FData.data(), FData.size()); }
  std::vector<std::uint8_t> FData;
};

// The path to hand to the kernel: a leading run of slashes becomes one
// ("//x" may name something else than "/x" on some systems).
std::string KernelPath(const std::string& path);

}  // namespace scandroft

#include "engine/run/temp_output.h"

#include <fcntl.h>

#include <cstring>

#include "platform/exceptions.h"

namespace scandroft {

namespace {

// Below the allocator's threshold for a mapping of its own.
constexpr std::size_t kBufferSize = 64 * 1024;

}  // namespace

TTempOutput::TTempOutput(const std::string& path) : FFile(path, fmCreate) {}

std::size_t TTempOutput::Read(void* buffer, std::size_t count) {
  WriteOut();
  return FFile.Read(buffer, count);
}

std::size_t TTempOutput::Write(const void* buffer, std::size_t count) {
  if (FUsed + count > kBufferSize) {
    WriteOut();
    // A block as large as the buffer goes straight through.
    if (count >= kBufferSize) return FFile.Write(buffer, count);
  }
  if (!FBuffer) FBuffer = std::make_unique_for_overwrite<std::uint8_t[]>(kBufferSize);
  std::memcpy(FBuffer.get() + FUsed, buffer, count);
  FUsed += count;
  return count;
}

std::int64_t TTempOutput::Seek(std::int64_t offset, TSeekOrigin origin) {
  if (origin == TSeekOrigin::soCurrent && offset == 0) return FFile.Seek(0, origin) + std::int64_t(FUsed);
  WriteOut();
  return FFile.Seek(offset, origin);
}

std::int64_t TTempOutput::Size() {
  WriteOut();
  return FFile.Size();
}

void TTempOutput::SetSize(std::int64_t size) {
  WriteOut();
  FFile.SetSize(size);
}

void TTempOutput::WriteOut() {
  if (FUsed == 0) return;
  const std::size_t used = FUsed;
  // Emptied first: a failed write must not be written again by a later
  // call and double bytes.
  FUsed = 0;
  FFile.WriteBuffer(FBuffer.get(), used);
}

void TTempOutput::Flush() {
  WriteOut();
  FBuffer.reset();
  FFile.Flush();
}

void TTempOutput::StartWriteback() {
  WriteOut();
  FBuffer.reset();
  // Only a hint: the later Flush makes the content durable either way.
  ::sync_file_range(FFile.Handle(), 0, 0, SYNC_FILE_RANGE_WRITE);
}

}  // namespace scandroft

// The temporary file a file's new content goes to. Writes are gathered in a
// buffer (the engine writes a match's text and the run of input before it
// as separate pieces, often a few bytes each) and reach the file in large
// blocks. Nothing is written by the destructor: whoever keeps the content
// calls WriteOut, Flush or StartWriteback first.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/streams.h"

namespace scandroft {

class TTempOutput : public TStream {
 public:
  // Creates path, or empties it (the target control made it exclusively).
  explicit TTempOutput(const std::string& path);

  const std::string& FileName() const { return FFile.FileName(); }
  int Handle() const { return FFile.Handle(); }

  std::size_t Read(void* buffer, std::size_t count) override;
  std::size_t Write(const void* buffer, std::size_t count) override;
  std::int64_t Seek(std::int64_t offset, TSeekOrigin origin) override;
  std::int64_t Size() override;
  void SetSize(std::int64_t size) override;

  // Writes the buffered bytes to the file.
  void WriteOut();
  // WriteOut, then makes the content durable (fsync).
  void Flush();
  // WriteOut, then asks the system to start writing the content to the
  // device without waiting, so that a later Flush of this and other files
  // shares the wait.
  void StartWriteback();

 private:
  TFileStream FFile;
  // Made at the first write, let go once the content is written out for
  // good: many outputs may wait in a batch at once.
  std::unique_ptr<std::uint8_t[]> FBuffer;
  std::size_t FUsed = 0;
};

}  // namespace scandroft

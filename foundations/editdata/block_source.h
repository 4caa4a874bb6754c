// Where lazily bound data blocks read their bytes from.
#pragma once

#include <cstdint>
#include "platform/exceptions.h"

namespace scandroft {

// Raised when a source no longer holds the bytes a block was bound to (the
// file shrank or could not be read). A block never fills missing bytes with
// zeros: a later save would write them over the user's file.
class EVXSourceRead : public EReadError {
 public:
  using EReadError::EReadError;
};

// The byte source behind bound blocks. Seekable sources are read at any
// offset (concurrently from several threads: implementations must not share
// a file position between calls); sequential sources only forward.
class TVXBlockSource {
 public:
  virtual ~TVXBlockSource() = default;
  virtual bool Seekable() const { return true; }
  // Reads exactly Count bytes at Offset or raises.
  virtual void ReadAt(std::int64_t offset, std::uint8_t* buffer,
                      std::int32_t count) = 0;
  // Sequential sources: how many bytes were consumed so far.
  virtual std::int64_t ReadPosition() const { return 0; }
  // Sequential sources: the next Count bytes, exactly, or raises.
  virtual void ReadForward(std::uint8_t* buffer, std::int32_t count) {
    ReadAt(ReadPosition(), buffer, count);
  }
};

}  // namespace scandroft

// A modification time as the file system keeps it. A TDateTime (a double
// of days) cannot hold nanoseconds, so exact copies of a time go through
// this type, never through a TDateTime.
#pragma once

#include <cstdint>
#include <string>

#include "platform/datetime.h"

namespace scandroft {

struct TFileTime {
  std::int64_t Seconds = 0;  // since 1970-01-01 UTC
  long Nanoseconds = 0;
  bool operator==(const TFileTime&) const = default;
};

// The file's modification time (links followed); false when it cannot be read.
bool GetFileModified(const std::string& path, TFileTime& modified);
// Sets it, keeping the access time; false on error.
bool SetFileModified(const std::string& path, const TFileTime& modified);
TDateTime FileTimeToDateTime(const TFileTime& time);
TFileTime DateTimeToFileTime(TDateTime value);

}  // namespace scandroft

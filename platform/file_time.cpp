/*
 * Reads and sets a file's modification time with whole nanoseconds through stat and utimensat, and
 * converts it to and from TDateTime for callers that accept less precision.
 */
#include "platform/file_time.h"

#include <fcntl.h>
#include <sys/stat.h>

#include "platform/streams.h"

namespace scandroft {

bool GetFileModified(const std::string& path, TFileTime& modified) {
  struct stat st;
  if (stat(KernelPath(path).c_str(), &st) != 0) return false;
  modified = {st.st_mtim.tv_sec, st.st_mtim.tv_nsec};
  return true;
}

bool SetFileModified(const std::string& path, const TFileTime& modified) {
  struct timespec times[2];
  times[0].tv_sec = 0;
  // UTIME_OMIT makes utimensat leave the access time alone and ignore its tv_sec; entry 1 is the
  // modification time.
  times[0].tv_nsec = UTIME_OMIT;
  times[1].tv_sec = static_cast<time_t>(modified.Seconds);
  times[1].tv_nsec = modified.Nanoseconds;
  return utimensat(AT_FDCWD, KernelPath(path).c_str(), times, 0) == 0;
}

TDateTime FileTimeToDateTime(const TFileTime& time) { return UnixToDateTime(time.Seconds, time.Nanoseconds); }

TFileTime DateTimeToFileTime(TDateTime value) {
  TFileTime time;
  time.Seconds = DateTimeToUnix(value, &time.Nanoseconds);
  return time;
}

}  // namespace scandroft

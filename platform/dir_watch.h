// Watching folders for changes to their entries, without polling.
//
// One kernel watch per folder (inotify); a thread blocks in Wait until some
// watched folder changed, the kernel's queue overflowed, or another thread
// calls Stop. Each watched folder carries a key chosen by the caller, and
// Wait reports the keys of the folders that changed.
#pragma once

#include <atomic>
#include <cstddef>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

namespace scandroft {

class TDirectoryWatch {
 public:
  enum TWaitResult { wrChanges, wrOverflow, wrStopped, wrError };

  // Raises EOSError when the kernel gives no watch instance (EMFILE).
  TDirectoryWatch();
  ~TDirectoryWatch();
  TDirectoryWatch(const TDirectoryWatch&) = delete;
  TDirectoryWatch& operator=(const TDirectoryWatch&) = delete;

  // Any thread. Watches the entries of folder (a path for the kernel) and
  // reports them under key, replacing the key of a folder watched before.
  // 0, or the error: ENOSPC when the user's watches are used up.
  int Add(const std::string& folder, const std::string& key);
  // Any thread. Stops watching the folder reported under key (if any).
  void Remove(const std::string& key);
  // The folders watched now.
  std::size_t Count() const;

  // Blocks until something happens. wrChanges: keys holds each changed
  // folder once, in the order of its first change. wrOverflow: changes were
  // lost, every folder may have changed. wrError: error holds why the
  // watch cannot go on.
  TWaitResult Wait(std::vector<std::string>& keys, int& error);
  // Any thread: the next (or current) Wait returns wrStopped, and every
  // later one too.
  void Stop();
  // Any thread: the next Wait returns wrOverflow once, as if the kernel's
  // queue had overflowed; or wrError with error, as if reading had failed.
  void InjectOverflow();
  void InjectError(int error);
  // At most this many folders (Add then fails with ENOSPC), as the kernel
  // limits a user's watches; 0: no limit of our own.
  void SetLimit(std::size_t limit);

 private:
  void Wake();
  // Reads what the kernel has queued into keys: 0, -1 on an overflow, or
  // the error.
  int ReadQueued(std::vector<std::string>& keys);
  // Adds the changes in the bytes read; false on an overflow record.
  bool Collect(const char* bytes, std::size_t size, std::vector<std::string>& keys);

  int FNotify = -1;
  int FWake = -1;
  std::atomic<bool> FStopped{false};
  std::atomic<bool> FOverflowInjected{false};
  std::atomic<int> FErrorInjected{0};
  mutable std::mutex FMutex;  // guards FKeys and FLimit
  std::size_t FLimit = 0;
  std::unordered_map<int, std::string> FKeys;
};

}  // namespace scandroft

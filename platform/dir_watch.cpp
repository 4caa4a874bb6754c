#include "platform/dir_watch.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>

#include "platform/exceptions.h"

namespace scandroft {

namespace {

// What changes a folder's listing: entries made, removed, renamed, written
// or given other attributes; and the folder itself going away.
constexpr std::uint32_t kWatchMask = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_MODIFY |
                                     IN_ATTRIB | IN_CLOSE_WRITE | IN_DELETE_SELF | IN_MOVE_SELF |
                                     IN_ONLYDIR;
constexpr int kSettleMs = 20;

}  // namespace

TDirectoryWatch::TDirectoryWatch() {
  FNotify = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  if (FNotify < 0) RaiseLastOSError(errno, "Cannot watch folders for changes");
  FWake = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
  if (FWake < 0) {
    const int error = errno;
    close(FNotify);
    RaiseLastOSError(error, "Cannot watch folders for changes");
  }
}

TDirectoryWatch::~TDirectoryWatch() {
  close(FNotify);
  close(FWake);
}

int TDirectoryWatch::Add(const std::string& folder, const std::string& key) {
  std::lock_guard<std::mutex> lock(FMutex);
  if (FLimit && FKeys.size() >= FLimit) return ENOSPC;
  const int wd = inotify_add_watch(FNotify, folder.c_str(), kWatchMask);
  if (wd < 0) return errno;
  FKeys[wd] = key;
  return 0;
}

void TDirectoryWatch::Remove(const std::string& key) {
  std::lock_guard<std::mutex> lock(FMutex);
  for (auto it = FKeys.begin(); it != FKeys.end(); ++it) {
    if (it->second != key) continue;
    // The kernel's IN_IGNORED for it then finds no key and is skipped.
    inotify_rm_watch(FNotify, it->first);
    FKeys.erase(it);
    return;
  }
}

void TDirectoryWatch::SetLimit(std::size_t limit) {
  std::lock_guard<std::mutex> lock(FMutex);
  FLimit = limit;
}

std::size_t TDirectoryWatch::Count() const {
  std::lock_guard<std::mutex> lock(FMutex);
  return FKeys.size();
}

void TDirectoryWatch::Wake() {
  const std::uint64_t one = 1;
  // A full counter still wakes the reader, so a failed write loses nothing.
  [[maybe_unused]] const ssize_t written = write(FWake, &one, sizeof one);
}

void TDirectoryWatch::Stop() {
  FStopped.store(true, std::memory_order_release);
  Wake();
}

void TDirectoryWatch::InjectOverflow() {
  FOverflowInjected.store(true, std::memory_order_release);
  Wake();
}

void TDirectoryWatch::InjectError(int error) {
  FErrorInjected.store(error, std::memory_order_release);
  Wake();
}

bool TDirectoryWatch::Collect(const char* bytes, std::size_t size, std::vector<std::string>& keys) {
  std::lock_guard<std::mutex> lock(FMutex);
  for (std::size_t at = 0; at + sizeof(inotify_event) <= size;) {
    inotify_event event;
    std::copy(bytes + at, bytes + at + sizeof event, reinterpret_cast<char*>(&event));
    at += sizeof event + event.len;
    if (event.mask & IN_Q_OVERFLOW) return false;
    const auto found = FKeys.find(event.wd);
    if (found == FKeys.end()) continue;
    if (std::find(keys.begin(), keys.end(), found->second) == keys.end()) keys.push_back(found->second);
    // The kernel dropped the watch (the folder is gone): its number may be
    // handed out again.
    if (event.mask & IN_IGNORED) FKeys.erase(found);
  }
  return true;
}

TDirectoryWatch::TWaitResult TDirectoryWatch::Wait(std::vector<std::string>& keys, int& error) {
  keys.clear();
  error = 0;
  for (;;) {
    if (FStopped.load(std::memory_order_acquire)) return wrStopped;
    if (FOverflowInjected.exchange(false, std::memory_order_acq_rel)) return wrOverflow;
    if ((error = FErrorInjected.exchange(0, std::memory_order_acq_rel)) != 0) return wrError;
    pollfd fds[2] = {{FNotify, POLLIN, 0}, {FWake, POLLIN, 0}};
    if (poll(fds, 2, -1) < 0) {
      if (errno == EINTR) continue;
      error = errno;
      return wrError;
    }
    if (fds[1].revents) {
      std::uint64_t count;
      [[maybe_unused]] const ssize_t got = read(FWake, &count, sizeof count);
      continue;
    }
    if (!fds[0].revents) continue;
    // Changes come in bursts (a file written, then closed): a short quiet
    // spell gathers a burst into one report (a folder written without
    // pause still gets reported after a while).
    int spells = 0;
    do {
      const int result = ReadQueued(keys);
      if (result < 0) return wrOverflow;
      if (result > 0) {
        error = result;
        return wrError;
      }
      if (FStopped.load(std::memory_order_acquire)) return wrStopped;
      fds[0].revents = 0;
    } while (!keys.empty() && ++spells < 50 && poll(fds, 1, kSettleMs) > 0);
    if (!keys.empty()) return wrChanges;
  }
}

int TDirectoryWatch::ReadQueued(std::vector<std::string>& keys) {
  alignas(inotify_event) char buffer[65536];
  for (int reads = 0; reads < 16; ++reads) {
    const ssize_t got = read(FNotify, buffer, sizeof buffer);
    if (got < 0) {
      if (errno == EINTR) continue;
      return errno == EAGAIN ? 0 : errno;
    }
    if (!Collect(buffer, static_cast<std::size_t>(got), keys)) return -1;
  }
  return 0;
}

}  // namespace scandroft

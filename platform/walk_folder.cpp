/*
 * Holds a folder open by descriptor, so that later lookups go through the descriptor and not
 * through the path again. The two factories open the folder, and the object they return closes it
 * when its last shared_ptr goes.
 */
#include "platform/walk_folder.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "platform/streams.h"

namespace scandroft {

namespace {

constexpr int kFolderFlags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;

// Repeats the open when a signal interrupts it; any other failure comes back as -1 with errno
// still set for the caller to copy.
int OpenRetrying(int dirFd, const char* name, int flags) {
  int fd;
  do {
    fd = ::openat(dirFd, name, flags);
  } while (fd < 0 && errno == EINTR);
  return fd;
}

}  // namespace

TWalkFolder::TWalkFolder(int handle)
    : FHandle(handle), FHeldPath("/proc/self/fd/" + std::to_string(handle) + "/") {}

TWalkFolder::~TWalkFolder() { ::close(FHandle); }

std::shared_ptr<TWalkFolder> TWalkFolder::OpenPath(const std::string& path, int& error) {
  const int fd = OpenRetrying(AT_FDCWD, KernelPath(path.empty() ? std::string(".") : path).c_str(), kFolderFlags);
  if (fd < 0) {
    error = errno;
    return nullptr;
  }
  return std::shared_ptr<TWalkFolder>(new TWalkFolder(fd));
}

std::shared_ptr<TWalkFolder> TWalkFolder::OpenBelow(const TWalkFolder& parent, const std::string& name,
                                                    int& error) {
  // O_NOFOLLOW covers just the last component, so name should be a single entry of parent.
  const int fd = OpenRetrying(parent.FHandle, name.c_str(), kFolderFlags | O_NOFOLLOW);
  if (fd < 0) {
    error = errno;
    return nullptr;
  }
  return std::shared_ptr<TWalkFolder>(new TWalkFolder(fd));
}

}  // namespace scandroft

/*
 * Keeps one open descriptor per object and locks it with flock; FHeld makes a repeated TryAcquire
 * or Release harmless. Releasing leaves the lock file in place.
 */
#include "platform/messages/named_mutex.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>

#include "platform/exceptions.h"
#include "platform/messages/message_names.h"
#include "platform/messages/private_folder.h"

namespace scandroft {

TNamedMutex::TNamedMutex(const std::string& name) {
  messages::CheckClassName(name);
  std::string path = MessageFolder() + "/" + name + ".lock";
  // O_CLOEXEC matters for the lock: a program started with a copy of the descriptor would keep the
  // mutex held after this process ended.
  FHandle = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (FHandle < 0) RaiseLastOSError(errno, "Cannot open the lock file \"" + path + "\"");
}

TNamedMutex::~TNamedMutex() {
  Release();
  ::close(FHandle);
}

bool TNamedMutex::TryAcquire() {
  if (FHeld) return true;
  while (::flock(FHandle, LOCK_EX | LOCK_NB) != 0) {
    if (errno == EWOULDBLOCK) return false;
    if (errno != EINTR) RaiseLastOSError(errno, "Cannot lock a named mutex");
  }
  FHeld = true;
  return true;
}

void TNamedMutex::Release() {
  if (!FHeld) return;
  ::flock(FHandle, LOCK_UN);
  FHeld = false;
}

}  // namespace scandroft

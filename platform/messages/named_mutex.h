// A mutex named for the user: one process at a time holds it. It is an
// flock on "<name>.lock" in the message folder, so it is free again as soon
// as its holder ends, however it ends.
#pragma once

#include <string>

namespace scandroft {

class TNamedMutex {
 public:
  // Opens (creates) the lock file; raises EPrivateFolder or EOSError.
  explicit TNamedMutex(const std::string& name);
  // Releases the mutex when held.
  ~TNamedMutex();
  TNamedMutex(const TNamedMutex&) = delete;
  TNamedMutex& operator=(const TNamedMutex&) = delete;

  // Takes the mutex without waiting; false when someone else holds it (this
  // process's other TNamedMutex objects of that name count as someone else).
  bool TryAcquire();
  void Release();
  bool Held() const { return FHeld; }

 private:
  int FHandle = -1;
  bool FHeld = false;
};

}  // namespace scandroft

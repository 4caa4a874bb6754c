// The re-entrant lock of a data object's worker list, held by the editing
// thread across an update. Besides Enter/Leave it offers EnterUnless, which
// gives up when a condition becomes true while it waits (a worker that was
// detached from its data stops waiting for the lock; see worker_thread.cpp).
#pragma once

#include <condition_variable>
#include <mutex>
#include <thread>

namespace scandroft {

class TVXWorkerLock {
 public:
  void Enter() {
    std::unique_lock<std::mutex> lk(FMutex);
    const auto self = std::this_thread::get_id();
    FCondition.wait(lk, [&] { return FDepth == 0 || FOwner == self; });
    FOwner = self;
    ++FDepth;
  }

  void Leave() {
    std::lock_guard<std::mutex> lk(FMutex);
    if (--FDepth == 0) {
      FOwner = std::thread::id();
      FCondition.notify_all();
    }
  }

  // Waits for the lock unless `stop()` holds (checked under the lock's own
  // mutex, and again after every Wake). Returns whether the lock was taken.
  template <class Stop>
  bool EnterUnless(Stop stop) {
    std::unique_lock<std::mutex> lk(FMutex);
    const auto self = std::this_thread::get_id();
    FCondition.wait(lk, [&] { return FDepth == 0 || FOwner == self || stop(); });
    if (!(FDepth == 0 || FOwner == self)) return false;
    FOwner = self;
    ++FDepth;
    return true;
  }

  // Runs fn under the lock's mutex and wakes every EnterUnless waiter, so
  // that a condition changed by fn is seen.
  template <class Fn>
  void Wake(Fn fn) {
    std::lock_guard<std::mutex> lk(FMutex);
    fn();
    FCondition.notify_all();
  }

  bool HeldByCurrentThread() {
    std::lock_guard<std::mutex> lk(FMutex);
    return FDepth > 0 && FOwner == std::this_thread::get_id();
  }

 private:
  std::mutex FMutex;
  std::condition_variable FCondition;
  std::thread::id FOwner;
  int FDepth = 0;
};

}  // namespace scandroft

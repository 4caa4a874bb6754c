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
    std::unique_lock<std::mutex> lk(m_);
    const auto self = std::this_thread::get_id();
    cv_.wait(lk, [&] { return depth_ == 0 || owner_ == self; });
    owner_ = self;
    ++depth_;
  }

  void Leave() {
    std::lock_guard<std::mutex> lk(m_);
    if (--depth_ == 0) {
      owner_ = std::thread::id();
      cv_.notify_all();
    }
  }

  // Waits for the lock unless `stop()` holds (checked under the lock's own
  // mutex, and again after every Wake). Returns whether the lock was taken.
  template <class Stop>
  bool EnterUnless(Stop stop) {
    std::unique_lock<std::mutex> lk(m_);
    const auto self = std::this_thread::get_id();
    cv_.wait(lk, [&] { return depth_ == 0 || owner_ == self || stop(); });
    if (!(depth_ == 0 || owner_ == self)) return false;
    owner_ = self;
    ++depth_;
    return true;
  }

  // Runs fn under the lock's mutex and wakes every EnterUnless waiter, so
  // that a condition changed by fn is seen.
  template <class Fn>
  void Wake(Fn fn) {
    std::lock_guard<std::mutex> lk(m_);
    fn();
    cv_.notify_all();
  }

  bool HeldByCurrentThread() {
    std::lock_guard<std::mutex> lk(m_);
    return depth_ > 0 && owner_ == std::this_thread::get_id();
  }

 private:
  std::mutex m_;
  std::condition_variable cv_;
  std::thread::id owner_;
  int depth_ = 0;
};

}  // namespace scandroft

/*
 * Carries work from other threads to the main thread through one queue guarded by FMutex. Post
 * adds an item and signals; CheckSynchronize, called on the main thread, runs what is queued.
 * Synchronize blocks until its item has run, so the main thread must keep calling CheckSynchronize
 * or the caller waits forever.
 */
#include "platform/dispatcher.h"

#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <chrono>

#include "platform/exceptions.h"

namespace scandroft {

// Lives on the stack of the thread waiting in Synchronize; the queue holds only a pointer to it.
// Error and Done are written under FMutex.
struct TQueueDispatcher::SyncCall {
  const std::function<void()>* Fn;
  std::exception_ptr Error;
  bool Done = false;
};

void TQueueDispatcher::BindToCurrentThread() {
  std::lock_guard l(FMutex);
  FMainThread = std::this_thread::get_id();
  FBound = true;
}

void TQueueDispatcher::SetOnWake(std::function<void()> onWake) {
  std::lock_guard l(FMutex);
  FOnWake = std::move(onWake);
}

bool TQueueDispatcher::IsMainThread() const {
  {
    std::lock_guard l(FMutex);
    if (FBound) return FMainThread == std::this_thread::get_id();
  }
  // The process's initial thread has the process id as its thread id.
  return static_cast<pid_t>(::syscall(SYS_gettid)) == ::getpid();
}

void TQueueDispatcher::Post(Item item) {
  std::function<void()> onWake;
  {
    std::lock_guard l(FMutex);
    FItems.push_back(std::move(item));
    // Copied under the lock but called after it, so that the hook may itself use the dispatcher
    // without deadlock.
    onWake = FOnWake;
  }
  FPosted.notify_all();
  if (onWake) onWake();
}

void TQueueDispatcher::Synchronize(const std::function<void()>& fn) {
  if (IsMainThread()) {
    fn();
    return;
  }
  SyncCall call{&fn, {}, false};
  Post(Item{{}, &call});
  std::unique_lock l(FMutex);
  // All waiting callers share FFinished, so each tests its own Done; this also covers a call that
  // finished before the wait began.
  FFinished.wait(l, [&] { return call.Done; });
  if (call.Error) std::rethrow_exception(call.Error);
}

void TQueueDispatcher::Queue(std::function<void()> fn) {
  if (IsMainThread()) {
    fn();
    return;
  }
  ForceQueue(std::move(fn));
}

void TQueueDispatcher::ForceQueue(std::function<void()> fn) { Post(Item{std::move(fn), nullptr}); }

void TQueueDispatcher::WakeMainThread() {
  std::function<void()> onWake;
  {
    std::lock_guard l(FMutex);
    // Remembered, so a wake that arrives while nobody waits ends the next wait at once.
    FWoken = true;
    onWake = FOnWake;
  }
  FPosted.notify_all();
  if (onWake) onWake();
}

bool TQueueDispatcher::CheckSynchronize(int timeoutMs) {
  if (!IsMainThread()) throw EThread("CheckSynchronize called from a thread that is not the main thread");
  std::deque<Item> batch;
  {
    std::unique_lock l(FMutex);
    auto ready = [&] { return !FItems.empty() || FWoken; };
    if (timeoutMs < 0)
      FPosted.wait(l, ready);
    else if (timeoutMs > 0)
      FPosted.wait_for(l, std::chrono::milliseconds(timeoutMs), ready);
    FWoken = false;
    // Taking the whole queue lets items run without the lock; what they post waits for the next
    // call.
    batch.swap(FItems);
  }
  const bool ran = !batch.empty();
  while (!batch.empty()) {
    Item item = std::move(batch.front());
    batch.pop_front();
    if (item.Sync) {
      std::exception_ptr error;
      try {
        (*item.Sync->Fn)();
      } catch (...) {
        error = std::current_exception();
      }
      {
        std::lock_guard l(FMutex);
        // Moved, not copied: the caller owns the exception from here on
        // (the count in exception_ptr is invisible to ThreadSanitizer).
        item.Sync->Error = std::move(error);
        item.Sync->Done = true;
      }
      // Once Done is set and the lock released, the waiting caller may return and its SyncCall be
      // gone, so item.Sync must not be touched from here on.
      FFinished.notify_all();
      continue;
    }
    try {
      item.Fn();
    } catch (...) {
      std::lock_guard l(FMutex);
      // The unrun rest goes ahead of newer items to keep the order: with A, B, C taken, B throwing
      // and D posted meanwhile, the queue becomes C, D.
      FItems.insert(FItems.begin(), std::make_move_iterator(batch.begin()),
                    std::make_move_iterator(batch.end()));
      throw;
    }
  }
  return ran;
}

namespace {
std::atomic<IMainThreadDispatcher*> installed{nullptr};
}

IMainThreadDispatcher& MainThreadDispatcher() {
  if (IMainThreadDispatcher* d = installed.load(std::memory_order_acquire)) return *d;
  // Never destroyed: a self-freeing thread may still wake it during exit.
  static TQueueDispatcher* fallback = new TQueueDispatcher;
  return *fallback;
}

void SetMainThreadDispatcher(IMainThreadDispatcher* dispatcher) {
  // Only the pointer is stored, so the dispatcher must outlive its use; null brings back the
  // fallback.
  installed.store(dispatcher, std::memory_order_release);
}

}  // namespace scandroft

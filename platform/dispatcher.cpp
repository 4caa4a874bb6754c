#include "platform/dispatcher.h"

#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <chrono>

#include "platform/exceptions.h"

namespace scandroft {

struct TQueueDispatcher::SyncCall {
  const std::function<void()>* fn;
  std::exception_ptr error;
  bool done = false;
};

void TQueueDispatcher::BindToCurrentThread() {
  std::lock_guard l(mutex_);
  mainThread_ = std::this_thread::get_id();
  bound_ = true;
}

void TQueueDispatcher::SetOnWake(std::function<void()> onWake) {
  std::lock_guard l(mutex_);
  onWake_ = std::move(onWake);
}

bool TQueueDispatcher::IsMainThread() const {
  {
    std::lock_guard l(mutex_);
    if (bound_) return mainThread_ == std::this_thread::get_id();
  }
  // The process's initial thread has the process id as its thread id.
  return static_cast<pid_t>(::syscall(SYS_gettid)) == ::getpid();
}

void TQueueDispatcher::Post(Item item) {
  std::function<void()> onWake;
  {
    std::lock_guard l(mutex_);
    items_.push_back(std::move(item));
    onWake = onWake_;
  }
  posted_.notify_all();
  if (onWake) onWake();
}

void TQueueDispatcher::Synchronize(const std::function<void()>& fn) {
  if (IsMainThread()) {
    fn();
    return;
  }
  SyncCall call{&fn, {}, false};
  Post(Item{{}, &call});
  std::unique_lock l(mutex_);
  finished_.wait(l, [&] { return call.done; });
  if (call.error) std::rethrow_exception(call.error);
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
    std::lock_guard l(mutex_);
    woken_ = true;
    onWake = onWake_;
  }
  posted_.notify_all();
  if (onWake) onWake();
}

bool TQueueDispatcher::CheckSynchronize(int timeoutMs) {
  if (!IsMainThread()) throw EThread("CheckSynchronize called from a thread that is not the main thread");
  std::deque<Item> batch;
  {
    std::unique_lock l(mutex_);
    auto ready = [&] { return !items_.empty() || woken_; };
    if (timeoutMs < 0)
      posted_.wait(l, ready);
    else if (timeoutMs > 0)
      posted_.wait_for(l, std::chrono::milliseconds(timeoutMs), ready);
    woken_ = false;
    batch.swap(items_);
  }
  const bool ran = !batch.empty();
  while (!batch.empty()) {
    Item item = std::move(batch.front());
    batch.pop_front();
    if (item.sync) {
      std::exception_ptr error;
      try {
        (*item.sync->fn)();
      } catch (...) {
        error = std::current_exception();
      }
      {
        std::lock_guard l(mutex_);
        // Moved, not copied: the caller owns the exception from here on
        // (the count in exception_ptr is invisible to ThreadSanitizer).
        item.sync->error = std::move(error);
        item.sync->done = true;
      }
      finished_.notify_all();
      continue;
    }
    try {
      item.fn();
    } catch (...) {
      std::lock_guard l(mutex_);
      items_.insert(items_.begin(), std::make_move_iterator(batch.begin()),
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
  installed.store(dispatcher, std::memory_order_release);
}

}  // namespace scandroft

#include "platform/threads.h"

#include <chrono>

#include "platform/exceptions.h"

namespace scandroft {

TThread::TThread() = default;

TThread::~TThread() {
  bool self;
  {
    std::lock_guard l(mutex_);
    self = thread_.joinable() && thread_.get_id() == std::this_thread::get_id();
  }
  if (self) {  // FreeOnTerminate: the thread deletes its own object
    thread_.detach();
    return;
  }
  if (Started() && !Finished()) {
    Terminate();
    freeOnTerminate_.store(false);
    WaitFor();
  }
  if (thread_.joinable()) thread_.join();
}

void TThread::Start() {
  if (started_.exchange(true)) throw EThread("Cannot start a thread twice");
  std::lock_guard l(mutex_);
  thread_ = std::thread([this] { Run(); });
}

void TThread::Terminate() {
  terminated_.store(true, std::memory_order_release);
  TerminatedSet();
}

void TThread::Run() {
  { std::lock_guard l(mutex_); }  // Start has stored thread_
  IMainThreadDispatcher* dispatcher = &MainThreadDispatcher();
  std::exception_ptr fatal;
  if (!Terminated()) {
    try {
      Execute();
    } catch (...) {
      fatal = std::current_exception();
    }
  }
  executeDone_.store(true, std::memory_order_release);
  try {
    DoTerminate();
  } catch (...) {
    if (!fatal) fatal = std::current_exception();
  }
  if (FreeOnTerminate()) {
    delete this;
    dispatcher->WakeMainThread();
    return;
  }
  {
    std::lock_guard l(mutex_);
    fatalException_ = std::move(fatal);
    finished_.store(true, std::memory_order_release);
    done_.notify_all();
  }
  // `this` may be gone from here on: a waiter may have deleted it.
  dispatcher->WakeMainThread();
}

void TThread::DoTerminate() {
  if (OnTerminate) Synchronize([this] { OnTerminate(*this); });
}

int TThread::WaitFor() {
  if (!Started()) return ReturnValue();
  bool self;
  {
    std::lock_guard l(mutex_);
    self = thread_.get_id() == std::this_thread::get_id();
  }
  if (self) {
    // From its own DoTerminate or destructor (a self-freeing thread
    // deleting itself): it is finishing, there is nothing to wait for.
    if (executeDone_.load(std::memory_order_acquire)) return ReturnValue();
    throw EThread("A thread cannot wait for itself");
  }
  if (FreeOnTerminate()) throw EThread("Cannot wait for a thread that frees itself");
  IMainThreadDispatcher& dispatcher = MainThreadDispatcher();
  if (dispatcher.IsMainThread()) {
    for (;;) {
      {
        std::lock_guard l(mutex_);
        if (finished_.load()) break;
      }
      // The finishing thread wakes the dispatcher; the timeout is only a
      // safety net.
      dispatcher.CheckSynchronize(100);
    }
  } else {
    std::unique_lock l(mutex_);
    done_.wait(l, [&] { return finished_.load(); });
  }
  return ReturnValue();
}

std::exception_ptr TThread::FatalException() const {
  std::lock_guard l(mutex_);
  return fatalException_;
}

void TThread::Sleep(int milliseconds) {
  std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

// ---- TEvent -------------------------------------------------------------

void TEvent::SetEvent() {
  std::lock_guard l(mutex_);
  signaled_ = true;
  if (manualReset_) cv_.notify_all();
  else cv_.notify_one();
}

void TEvent::ResetEvent() {
  std::lock_guard l(mutex_);
  signaled_ = false;
}

TWaitResult TEvent::WaitFor(std::uint32_t timeoutMs) {
  std::unique_lock l(mutex_);
  auto ready = [&] { return signaled_; };
  if (timeoutMs == INFINITE) {
    cv_.wait(l, ready);
  } else if (!cv_.wait_for(l, std::chrono::milliseconds(timeoutMs), ready)) {
    return TWaitResult::wrTimeout;
  }
  if (!manualReset_) signaled_ = false;
  return TWaitResult::wrSignaled;
}

}  // namespace scandroft

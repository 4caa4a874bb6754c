/*
 * Runs a thread object's life cycle and provides a waitable event. Start launches Run, which calls
 * Execute, then DoTerminate, and finally either deletes the object or publishes FFinished for
 * WaitFor. FMutex covers the thread handle and that final hand-over, while the flags are atomics
 * that can be polled without it.
 */
#include "platform/threads.h"

#include <chrono>

#include "platform/exceptions.h"

namespace scandroft {

TThread::TThread() = default;

TThread::~TThread() {
  bool self;
  {
    std::lock_guard l(FMutex);
    self = FThread.joinable() && FThread.get_id() == std::this_thread::get_id();
  }
  if (self) {  // FreeOnTerminate: the thread deletes its own object
    FThread.detach();
    return;
  }
  if (Started() && !Finished()) {
    Terminate();
    // WaitFor refuses a self-freeing thread, so the flag is cleared first.
    FFreeOnTerminate.store(false);
    WaitFor();
  }
  // FFinished is set shortly before Run returns; join waits out that remainder, and destroying a
  // joinable std::thread would end the program.
  if (FThread.joinable()) FThread.join();
}

void TThread::Start() {
  if (FStarted.exchange(true)) throw EThread("Cannot start a thread twice");
  // Held while FThread is assigned; Run takes the same lock first, so Execute cannot begin before
  // the handle is stored.
  std::lock_guard l(FMutex);
  FThread = std::thread([this] { Run(); });
}

void TThread::Terminate() {
  // Set before TerminatedSet, so a thread woken by it already sees the flag.
  FTerminated.store(true, std::memory_order_release);
  TerminatedSet();
}

void TThread::Run() {
  { std::lock_guard l(FMutex); }  // Start has stored FThread
  IMainThreadDispatcher* dispatcher = &MainThreadDispatcher();
  std::exception_ptr fatal;
  if (!Terminated()) {
    try {
      Execute();
    } catch (...) {
      // An exception leaving a std::thread's function would end the program, so it is kept for
      // FatalException.
      fatal = std::current_exception();
    }
  }
  FExecuteDone.store(true, std::memory_order_release);
  try {
    DoTerminate();
  } catch (...) {
    // An exception from Execute takes precedence over one from DoTerminate.
    if (!fatal) fatal = std::current_exception();
  }
  if (FreeOnTerminate()) {
    delete this;
    dispatcher->WakeMainThread();
    return;
  }
  {
    // Waiters check FFinished under this lock, so none can proceed between the flag and the
    // notification.
    std::lock_guard l(FMutex);
    FFatalException = std::move(fatal);
    FFinished.store(true, std::memory_order_release);
    FDone.notify_all();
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
    std::lock_guard l(FMutex);
    self = FThread.get_id() == std::this_thread::get_id();
  }
  if (self) {
    // From its own DoTerminate or destructor (a self-freeing thread
    // deleting itself): it is finishing, there is nothing to wait for.
    if (FExecuteDone.load(std::memory_order_acquire)) return ReturnValue();
    throw EThread("A thread cannot wait for itself");
  }
  if (FreeOnTerminate()) throw EThread("Cannot wait for a thread that frees itself");
  IMainThreadDispatcher& dispatcher = MainThreadDispatcher();
  // The main thread must not block on FDone: a worker inside Synchronize needs it to run the
  // queued call.
  if (dispatcher.IsMainThread()) {
    for (;;) {
      {
        std::lock_guard l(FMutex);
        if (FFinished.load()) break;
      }
      // The finishing thread wakes the dispatcher; the timeout is only a
      // safety net.
      dispatcher.CheckSynchronize(100);
    }
  } else {
    std::unique_lock l(FMutex);
    FDone.wait(l, [&] { return FFinished.load(); });
  }
  return ReturnValue();
}

std::exception_ptr TThread::FatalException() const {
  std::lock_guard l(FMutex);
  return FFatalException;
}

void TThread::Sleep(int milliseconds) {
  std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

// ---- TEvent -------------------------------------------------------------

void TEvent::SetEvent() {
  std::lock_guard l(FMutex);
  FSignaled = true;
  if (FManualReset) FCv.notify_all();
  else FCv.notify_one();
}

void TEvent::ResetEvent() {
  std::lock_guard l(FMutex);
  FSignaled = false;
}

TWaitResult TEvent::WaitFor(std::uint32_t timeoutMs) {
  std::unique_lock l(FMutex);
  // The predicate absorbs spurious wakeups and lets an already set event return at once, even with
  // a timeout of 0.
  auto ready = [&] { return FSignaled; };
  if (timeoutMs == INFINITE) {
    FCv.wait(l, ready);
  } else if (!FCv.wait_for(l, std::chrono::milliseconds(timeoutMs), ready)) {
    return TWaitResult::wrTimeout;
  }
  // Cleared under the same lock, so one SetEvent releases one waiter; two calls before anyone
  // waits count as one.
  if (!FManualReset) FSignaled = false;
  return TWaitResult::wrSignaled;
}

}  // namespace scandroft

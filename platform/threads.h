// Threads, events and locks.
//
// TThread runs Execute on a thread of its own once Start is called (never
// from the constructor: the derived object must be complete first).
// Terminate only sets the atomic Terminated flag, which Execute polls.
// After Execute (skipped when terminated before it began) the thread calls
// DoTerminate, which by default runs OnTerminate on the main thread via
// Synchronize. With FreeOnTerminate the object deletes itself afterwards;
// nobody may touch it once Start returned, nor call WaitFor.
//
// WaitFor returns ReturnValue once the thread has finished. Called on the
// main thread it keeps serving the dispatcher's queue (platform/
// dispatcher.h), so a worker synchronising meanwhile completes. An exception
// escaping Execute is kept in FatalException.
//
// The destructor terminates and waits for a thread still running. A derived
// class whose Execute uses its own members must do that in its own
// destructor, since those members are gone by the time ~TThread runs.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>

#include "platform/dispatcher.h"

namespace scandroft {

class TThread {
 public:
  TThread();
  virtual ~TThread();
  TThread(const TThread&) = delete;
  TThread& operator=(const TThread&) = delete;

  // Starts the thread; raises EThread when called twice.
  void Start();
  // Asks Execute to stop (sets Terminated) and calls TerminatedSet.
  void Terminate();
  bool Terminated() const { return FTerminated.load(std::memory_order_acquire); }
  // True once Execute and DoTerminate are over.
  bool Finished() const { return FFinished.load(std::memory_order_acquire); }
  bool Started() const { return FStarted.load(std::memory_order_acquire); }

  void SetFreeOnTerminate(bool value) { FFreeOnTerminate.store(value, std::memory_order_release); }
  bool FreeOnTerminate() const { return FFreeOnTerminate.load(std::memory_order_acquire); }

  // Called on the thread (through Synchronize, so it runs on the main thread)
  // after Execute. Set before Start.
  std::function<void(TThread&)> OnTerminate;

  // Waits until the thread has finished and returns ReturnValue. Returns at
  // once when it never started, and on the thread itself once Execute is
  // over (a destructor that waits, run by a self-freeing thread). Raises
  // EThread on the thread itself during Execute, and from other threads
  // with FreeOnTerminate.
  int WaitFor();
  int ReturnValue() const { return FReturnValue.load(std::memory_order_acquire); }
  std::exception_ptr FatalException() const;

  // Runs fn on the main thread and waits for it (see platform/dispatcher.h).
  static void Synchronize(const std::function<void()>& fn) { MainThreadDispatcher().Synchronize(fn); }
  // Posts fn to the main thread.
  static void Queue(std::function<void()> fn) { MainThreadDispatcher().Queue(std::move(fn)); }
  static void Sleep(int milliseconds);

 protected:
  virtual void Execute() = 0;
  // Runs OnTerminate on the main thread, when set.
  virtual void DoTerminate();
  // Called by Terminate (on the terminating thread) after the flag is set;
  // a thread blocked on something other than the flag can be woken here.
  virtual void TerminatedSet() {}
  void SetReturnValue(int value) { FReturnValue.store(value, std::memory_order_release); }

 private:
  void Run();

  std::atomic<bool> FTerminated{false};
  std::atomic<bool> FFinished{false};
  std::atomic<bool> FStarted{false};
  std::atomic<bool> FExecuteDone{false};
  std::atomic<bool> FFreeOnTerminate{false};
  std::atomic<int> FReturnValue{0};
  std::exception_ptr FFatalException;  // written by the thread before FFinished
  mutable std::mutex FMutex;           // guards FThread and the finish hand-over
  std::condition_variable FDone;
  std::thread FThread;
};

enum class TWaitResult { wrSignaled, wrTimeout, wrAbandoned, wrError };

// No time limit for TEvent::WaitFor.
inline constexpr std::uint32_t INFINITE = 0xFFFFFFFF;

// An event: set, reset and waited for. A manual-reset event stays set until
// ResetEvent; an auto-reset one lets exactly one waiter through per
// SetEvent and resets itself.
class TEvent {
 public:
  explicit TEvent(bool manualReset = true, bool initialState = false)
      : FManualReset(manualReset), FSignaled(initialState) {}
  void SetEvent();
  void ResetEvent();
  // Waits up to timeoutMs milliseconds (INFINITE: no limit).
  TWaitResult WaitFor(std::uint32_t timeoutMs = INFINITE);

 private:
  const bool FManualReset;
  bool FSignaled;
  std::mutex FMutex;
  std::condition_variable FCv;
};

// A re-entrant lock: the owning thread may enter again; it is free after as
// many Leave calls. Also usable with std::lock_guard / std::unique_lock.
class TCriticalSection {
 public:
  void Enter() { FMutex.lock(); }
  void Leave() { FMutex.unlock(); }
  bool TryEnter() { return FMutex.try_lock(); }
  void Acquire() { Enter(); }
  void Release() { Leave(); }

  void lock() { Enter(); }
  void unlock() { Leave(); }
  bool try_lock() { return TryEnter(); }

 private:
  std::recursive_mutex FMutex;
};

// Holds a TCriticalSection for its scope.
class TCriticalSectionGuard {
 public:
  explicit TCriticalSectionGuard(TCriticalSection& cs) : FCs(cs) { FCs.Enter(); }
  ~TCriticalSectionGuard() { FCs.Leave(); }
  TCriticalSectionGuard(const TCriticalSectionGuard&) = delete;
  TCriticalSectionGuard& operator=(const TCriticalSectionGuard&) = delete;

 private:
  TCriticalSection& FCs;
};

}  // namespace scandroft

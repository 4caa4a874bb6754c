// The main-thread dispatcher: how worker threads get code run on the main
// thread.
//
// Synchronize(fn) blocks the calling thread until the main thread has run
// fn; an exception thrown by fn is re-raised in the caller. Called on the
// main thread itself it runs fn at once. Queue(fn) posts fn and returns; on
// the main thread it also runs fn at once (ForceQueue always posts).
//
// The main thread serves calls by pumping: CheckSynchronize(timeout). The
// Qt application does so from its event loop (it sets OnWake to post an
// event that pumps); tests and the undo manager pump by hand. A thread that
// waits on the main thread for another thread (TThread::WaitFor) keeps
// pumping, so a worker synchronising meanwhile still completes.
//
// The process has one dispatcher, MainThreadDispatcher(); a program may
// install its own with SetMainThreadDispatcher before starting threads.
#pragma once

#include <condition_variable>
#include <deque>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>

namespace scandroft {

class IMainThreadDispatcher {
 public:
  virtual ~IMainThreadDispatcher() = default;
  virtual bool IsMainThread() const = 0;
  virtual void Synchronize(const std::function<void()>& fn) = 0;
  virtual void Queue(std::function<void()> fn) = 0;
  virtual void ForceQueue(std::function<void()> fn) = 0;
  // Main thread only (EThread otherwise): runs the pending calls; when none
  // is pending, first waits up to timeoutMs (0: no wait, negative: no limit)
  // for one to arrive or for WakeMainThread. Returns whether any call ran.
  // An exception from a queued call propagates; the calls after it stay
  // pending.
  virtual bool CheckSynchronize(int timeoutMs = 0) = 0;
  // Any thread: ends a wait in CheckSynchronize (also one that begins after
  // this call: the wake is kept until it is consumed).
  virtual void WakeMainThread() = 0;
};

// The default dispatcher: a queue guarded by a mutex.
class TQueueDispatcher : public IMainThreadDispatcher {
 public:
  // The main thread is the process's initial thread until BindToCurrentThread.
  TQueueDispatcher() = default;
  // Makes the calling thread the main thread (for a program or test whose
  // pumping thread is not the initial one).
  void BindToCurrentThread();
  // Called (on any thread, without locks held) whenever a call is posted or
  // a wake is requested; an event loop sets it to schedule a pump. Set it
  // before threads start using the dispatcher.
  void SetOnWake(std::function<void()> onWake);

  bool IsMainThread() const override;
  void Synchronize(const std::function<void()>& fn) override;
  void Queue(std::function<void()> fn) override;
  void ForceQueue(std::function<void()> fn) override;
  bool CheckSynchronize(int timeoutMs = 0) override;
  void WakeMainThread() override;

 private:
  struct SyncCall;
  struct Item {
    std::function<void()> Fn;   // queued call
    SyncCall* Sync = nullptr;   // or a waiting Synchronize
  };
  void Post(Item item);

  mutable std::mutex FMutex;
  std::condition_variable FPosted;   // an item or a wake arrived
  std::condition_variable FFinished; // a synchronised call completed
  std::deque<Item> FItems;
  bool FWoken = false;
  bool FBound = false;
  std::thread::id FMainThread;
  std::function<void()> FOnWake;
};

// The process's dispatcher (a TQueueDispatcher unless one was installed).
IMainThreadDispatcher& MainThreadDispatcher();
// Installs a dispatcher (nullptr restores the default); the caller keeps
// ownership and keeps it alive while threads may use it.
void SetMainThreadDispatcher(IMainThreadDispatcher* dispatcher);

// Shorthands for the process's dispatcher.
inline bool IsMainThread() { return MainThreadDispatcher().IsMainThread(); }
inline bool CheckSynchronize(int timeoutMs = 0) {
  return MainThreadDispatcher().CheckSynchronize(timeoutMs);
}

}  // namespace scandroft

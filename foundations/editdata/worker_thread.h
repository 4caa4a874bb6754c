// Worker threads that read a data object while the user edits it (line
// scanner, syntax parser, file navigator, indentation folding).
//
// The protocol: every edit of the data runs between BeginUpdate and
// EndUpdate (editor_data.h). BeginUpdate asks every worker to pause and waits
// until each has paused at its pause point (or ended); EndUpdate calls each
// paused worker's DataChanged(delta) and lets it run on.
//
// What a worker class does:
//   - Construct it on the editing thread with its data (it registers itself)
//     and Start() it there, before the next edit.
//   - In Execute, between two units of work, keep its own position and call
//     PausePoint(); stop when it returns false.
//   - Call Synchronize (this class's) for every call into the main thread.
//   - Override DataChanged: move kept positions that lie after
//     ChangePosition() by delta and locate its cursors again.
//   - Call Stop() first thing in its destructor (its members are gone by the
//     time this class's destructor runs).
// A worker that would rather not wait out a change passes endInstead to its
// pause point (or calls EndInsteadOfPausing) and returns from Execute.
//
// Data::Clear() stops and deletes every registered worker (the data's
// content, which they read, is going away); owners must not keep pointers to
// workers across a Clear, Reset or SetText of their data.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>

#include "foundations/editdata/editor_data.h"
#include "platform/threads.h"

namespace scandroft {

class TThreadVXEditData : public TThread {
 public:
  // Registers with data; the thread is not started.
  explicit TThreadVXEditData(TVXEditorData& data);
  ~TThreadVXEditData() override;

  TVXEditorData* Data() const { return FData; }

  // Terminates the thread, releases it when it is paused and waits for its
  // end. Idempotent; derived destructors call it first.
  void Stop();

  // Editing thread, while this worker is paused after an edit: delta is the
  // change of the data's size (negative for a removal) made at
  // ChangePosition().
  virtual void DataChanged(std::int64_t delta) = 0;

  std::int64_t ChangePosition() const { return FChangePosition.load(std::memory_order_acquire); }
  bool PauseRequested() const;
  bool Paused() const;
  bool WaitingForResume() const;
  bool InSynchronize() const;

 protected:
  // The pause point: when a pause is requested, pauses until the update is
  // over, or with endInstead ends instead (as EndInsteadOfPausing). Returns
  // false when the thread should stop (it was terminated).
  bool PausePoint(bool endInstead = false);
  // Honours a pending pause request by ending instead: sets Terminated and
  // releases the waiting BeginUpdate. The caller returns from Execute.
  void EndInsteadOfPausing();
  // Runs fn on the main thread. A pending pause is honoured first, and the
  // data does not wait for this worker while it waits for the main thread.
  void Synchronize(const std::function<void()>& fn);

  // Releases a waiting BeginUpdate and leaves the data's worker list.
  void DoTerminate() override;
  // Wakes a paused worker so that it sees its termination.
  void TerminatedSet() override;

 private:
  friend class TVXEditorData;

  // Data side (editing thread), see worker_thread.cpp.
  void RequestPause(std::int64_t position, bool onMainThread);
  void WaitUntilPaused();
  void ResumeAfterUpdate(std::int64_t delta);
  void Unregister();
  // Worker side: with the state lock held, pauses while a pause is requested
  // (or for one request only with `once`).
  void PauseWhileRequested(std::unique_lock<std::mutex>& lock, bool once = false);

  TVXEditorData* FData;
  std::atomic<std::int64_t> FChangePosition{0};
  // Set by Clear of the data: this worker is off the list and must not wait
  // for the list's lock.
  std::atomic<bool> FDetached{false};

  mutable std::mutex FState;
  std::condition_variable FStateChanged;
  bool FPauseRequested = false;
  bool FPaused = false;
  bool FWaitingForResume = false;
  bool FInSynchronize = false;
  bool FEnding = false;    // Execute is over or the worker ended instead of pausing
  bool FInUpdate = false;  // the running update asked this worker to pause
  bool FSkipWait = false;  // ... but does not wait for it (it waits for the main thread)
  bool FRegistered = false;  // guarded by the data's worker lock
};

}  // namespace scandroft

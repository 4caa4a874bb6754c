// The worker protocol: TThreadVXEditData and the data side (BeginUpdate,
// EndUpdate, stopping the workers in Clear).
//
// Each worker keeps its protocol state under its own mutex, so the data's
// decision to wait for a worker and the worker's decision to pause, to wait
// for the main thread or to end are made one after the other, never both on
// stale flags:
//   - a worker entering Synchronize first honours a pending pause, and the
//     data does not wait (on the main thread) for one already inside;
//   - a worker whose Execute ends marks itself ending before it touches the
//     worker list, and the data never waits for an ending worker;
//   - a worker stopped by Clear is detached first, so it does not wait for
//     the list lock that Clear holds while it waits for the worker.
#include "foundations/editdata/worker_thread.h"

#include <algorithm>

#include "foundations/editdata/worker_lock.h"
#include "platform/dispatcher.h"

namespace scandroft {

// ---- Worker ----

TThreadVXEditData::TThreadVXEditData(TVXEditorData& data) : FData(&data) {
  bool created = false;
  if (!data.FWorkerLock) {
    data.FWorkerLock = std::make_unique<TVXWorkerLock>();
    data.FWorkers = std::make_unique<std::vector<TThreadVXEditData*>>();
    created = true;
  }
  data.FWorkerLock->Enter();
  data.FWorkers->push_back(this);
  FRegistered = true;
  if (created && data.FUpdateCount > 0) {
    // Each open update level's EndUpdate leaves the lock once.
    for (std::int32_t i = 1; i < data.FUpdateCount; ++i) data.FWorkerLock->Enter();
  } else {
    data.FWorkerLock->Leave();
  }
}

TThreadVXEditData::~TThreadVXEditData() {
  Stop();
  Unregister();
}

void TThreadVXEditData::Stop() {
  Terminate();
  if (Started() && !FreeOnTerminate()) WaitFor();
}

bool TThreadVXEditData::PauseRequested() const {
  std::lock_guard<std::mutex> lk(FState);
  return FPauseRequested;
}

bool TThreadVXEditData::Paused() const {
  std::lock_guard<std::mutex> lk(FState);
  return FPaused;
}

bool TThreadVXEditData::WaitingForResume() const {
  std::lock_guard<std::mutex> lk(FState);
  return FWaitingForResume;
}

bool TThreadVXEditData::InSynchronize() const {
  std::lock_guard<std::mutex> lk(FState);
  return FInSynchronize;
}

void TThreadVXEditData::PauseWhileRequested(std::unique_lock<std::mutex>& lk, bool once) {
  while (FPauseRequested) {
    if (Terminated()) {
      // A stopping worker reads no more; the data need not wait for it.
      FPauseRequested = false;
      FEnding = true;
      FStateChanged.notify_all();
      return;
    }
    FPaused = true;
    FWaitingForResume = true;
    FPauseRequested = false;
    FStateChanged.notify_all();
    FStateChanged.wait(lk, [&] { return !FPaused; });
    if (once) return;
  }
}

bool TThreadVXEditData::PausePoint(bool endInstead) {
  std::unique_lock<std::mutex> lk(FState);
  if (endInstead && FPauseRequested) {
    lk.unlock();  // the update waits for this worker: the request stays
    EndInsteadOfPausing();
    return false;
  }
  // One pause: should the next update already be waiting, the worker comes
  // back here (after at most one unit of work, which is safe while the
  // update waits) and can choose again.
  PauseWhileRequested(lk, true);
  return !Terminated();
}

void TThreadVXEditData::EndInsteadOfPausing() {
  Terminate();
  std::lock_guard<std::mutex> lk(FState);
  FPauseRequested = false;
  FEnding = true;
  FStateChanged.notify_all();
}

void TThreadVXEditData::Synchronize(const std::function<void()>& fn) {
  {
    std::unique_lock<std::mutex> lk(FState);
    PauseWhileRequested(lk);
    FInSynchronize = true;
  }
  struct Leave {
    TThreadVXEditData* Self;
    ~Leave() {
      std::unique_lock<std::mutex> lk(Self->FState);
      Self->FInSynchronize = false;
      // An update that began meanwhile did not wait for this worker; it
      // pauses now, before it reads again, until that update is over.
      Self->PauseWhileRequested(lk);
    }
  } leave{this};
  TThread::Synchronize(fn);
}

void TThreadVXEditData::TerminatedSet() {
  std::lock_guard<std::mutex> lk(FState);
  if (FPaused) {
    FPaused = false;
    FWaitingForResume = false;
    FStateChanged.notify_all();
  }
}

void TThreadVXEditData::DoTerminate() {
  {
    std::lock_guard<std::mutex> lk(FState);
    FEnding = true;
    FPauseRequested = false;
    FPaused = false;
    FWaitingForResume = false;
    FStateChanged.notify_all();
  }
  // Waits while an update holds the list lock, unless Clear detached us.
  Unregister();
  TThread::DoTerminate();
}

void TThreadVXEditData::Unregister() {
  TVXWorkerLock* lock = FData->FWorkerLock.get();
  if (!lock->EnterUnless([&] { return FDetached.load(); })) return;
  if (FRegistered && !FDetached.load()) {
    auto& list = *FData->FWorkers;
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
  }
  FRegistered = false;
  lock->Leave();
}

void TThreadVXEditData::RequestPause(std::int64_t position, bool onMainThread) {
  std::lock_guard<std::mutex> lk(FState);
  FInUpdate = false;
  FSkipWait = false;
  // Never started: it reads nothing (workers are started on the editing
  // thread, so it cannot start during this update).
  if (FEnding || !Started()) return;
  FChangePosition.store(position, std::memory_order_release);
  FInUpdate = true;
  FPauseRequested = true;
  // Waiting for the main thread, which is this thread: it cannot pause now.
  FSkipWait = onMainThread && FInSynchronize;
}

void TThreadVXEditData::WaitUntilPaused() {
  std::unique_lock<std::mutex> lk(FState);
  if (!FInUpdate || FSkipWait) return;
  FStateChanged.wait(lk, [&] { return FPaused || FEnding; });
}

void TThreadVXEditData::ResumeAfterUpdate(std::int64_t delta) {
  bool notify;
  {
    std::lock_guard<std::mutex> lk(FState);
    notify = FInUpdate && !Terminated();
  }
  if (notify) DataChanged(delta);
  std::lock_guard<std::mutex> lk(FState);
  if (!FInUpdate) return;
  FInUpdate = false;
  FSkipWait = false;
  FPauseRequested = false;
  if (FPaused) {
    FPaused = false;
    FWaitingForResume = false;
    FStateChanged.notify_all();
  }
}

// ---- Data side ----

void TVXEditorData::BeginUpdate(std::int64_t position) {
  if (!FWorkerLock) {
    ++FUpdateCount;
    return;
  }
  FWorkerLock->Enter();
  ++FUpdateCount;
  if (FUpdateCount != 1 || FWorkers->empty()) return;
  const bool onMain = IsMainThread();
  for (TThreadVXEditData* w : *FWorkers) w->RequestPause(position, onMain);
  for (TThreadVXEditData* w : *FWorkers) w->WaitUntilPaused();
}

void TVXEditorData::EndUpdate(std::int64_t delta) {
  --FUpdateCount;
  FEditCount.fetch_add(1, std::memory_order_release);
  if (!FWorkerLock) return;
  struct Leave {
    TVXWorkerLock* Lock;
    ~Leave() { Lock->Leave(); }
  } leave{FWorkerLock.get()};
  if (FUpdateCount == 0)
    for (TThreadVXEditData* w : *FWorkers) w->ResumeAfterUpdate(delta);
}

std::size_t TVXEditorData::WorkerCount() {
  if (!FWorkerLock) return 0;
  FWorkerLock->Enter();
  const std::size_t n = FWorkers->size();
  FWorkerLock->Leave();
  return n;
}

void TVXEditorData::StopWorkers() {
  if (!FWorkerLock) return;
  FWorkerLock->Enter();
  // The field stays empty while the workers stop, and each is detached
  // first, so that none waits for the lock held here.
  std::vector<TThreadVXEditData*> list;
  list.swap(*FWorkers);
  for (TThreadVXEditData* w : list) FWorkerLock->Wake([w] { w->FDetached.store(true); });
  for (auto it = list.rbegin(); it != list.rend(); ++it) delete *it;
  FWorkerLock->Leave();
}

}  // namespace scandroft

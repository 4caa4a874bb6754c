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

TThreadVXEditData::TThreadVXEditData(TVXEditorData& data) : data_(&data) {
  bool created = false;
  if (!data.workerLock_) {
    data.workerLock_ = std::make_unique<TVXWorkerLock>();
    data.workers_ = std::make_unique<std::vector<TThreadVXEditData*>>();
    created = true;
  }
  data.workerLock_->Enter();
  data.workers_->push_back(this);
  registered_ = true;
  if (created && data.updateCount_ > 0) {
    // Each open update level's EndUpdate leaves the lock once.
    for (std::int32_t i = 1; i < data.updateCount_; ++i) data.workerLock_->Enter();
  } else {
    data.workerLock_->Leave();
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
  std::lock_guard<std::mutex> lk(state_);
  return pauseRequested_;
}

bool TThreadVXEditData::Paused() const {
  std::lock_guard<std::mutex> lk(state_);
  return paused_;
}

bool TThreadVXEditData::WaitingForResume() const {
  std::lock_guard<std::mutex> lk(state_);
  return waitingForResume_;
}

bool TThreadVXEditData::InSynchronize() const {
  std::lock_guard<std::mutex> lk(state_);
  return inSynchronize_;
}

void TThreadVXEditData::PauseWhileRequested(std::unique_lock<std::mutex>& lk, bool once) {
  while (pauseRequested_) {
    if (Terminated()) {
      // A stopping worker reads no more; the data need not wait for it.
      pauseRequested_ = false;
      ending_ = true;
      stateChanged_.notify_all();
      return;
    }
    paused_ = true;
    waitingForResume_ = true;
    pauseRequested_ = false;
    stateChanged_.notify_all();
    stateChanged_.wait(lk, [&] { return !paused_; });
    if (once) return;
  }
}

bool TThreadVXEditData::PausePoint(bool endInstead) {
  std::unique_lock<std::mutex> lk(state_);
  if (endInstead && pauseRequested_) {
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
  std::lock_guard<std::mutex> lk(state_);
  pauseRequested_ = false;
  ending_ = true;
  stateChanged_.notify_all();
}

void TThreadVXEditData::Synchronize(const std::function<void()>& fn) {
  {
    std::unique_lock<std::mutex> lk(state_);
    PauseWhileRequested(lk);
    inSynchronize_ = true;
  }
  struct Leave {
    TThreadVXEditData* self;
    ~Leave() {
      std::unique_lock<std::mutex> lk(self->state_);
      self->inSynchronize_ = false;
      // An update that began meanwhile did not wait for this worker; it
      // pauses now, before it reads again, until that update is over.
      self->PauseWhileRequested(lk);
    }
  } leave{this};
  TThread::Synchronize(fn);
}

void TThreadVXEditData::TerminatedSet() {
  std::lock_guard<std::mutex> lk(state_);
  if (paused_) {
    paused_ = false;
    waitingForResume_ = false;
    stateChanged_.notify_all();
  }
}

void TThreadVXEditData::DoTerminate() {
  {
    std::lock_guard<std::mutex> lk(state_);
    ending_ = true;
    pauseRequested_ = false;
    paused_ = false;
    waitingForResume_ = false;
    stateChanged_.notify_all();
  }
  // Waits while an update holds the list lock, unless Clear detached us.
  Unregister();
  TThread::DoTerminate();
}

void TThreadVXEditData::Unregister() {
  TVXWorkerLock* lock = data_->workerLock_.get();
  if (!lock->EnterUnless([&] { return detached_.load(); })) return;
  if (registered_ && !detached_.load()) {
    auto& list = *data_->workers_;
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
  }
  registered_ = false;
  lock->Leave();
}

void TThreadVXEditData::RequestPause(std::int64_t position, bool onMainThread) {
  std::lock_guard<std::mutex> lk(state_);
  inUpdate_ = false;
  skipWait_ = false;
  // Never started: it reads nothing (workers are started on the editing
  // thread, so it cannot start during this update).
  if (ending_ || !Started()) return;
  changePosition_.store(position, std::memory_order_release);
  inUpdate_ = true;
  pauseRequested_ = true;
  // Waiting for the main thread, which is this thread: it cannot pause now.
  skipWait_ = onMainThread && inSynchronize_;
}

void TThreadVXEditData::WaitUntilPaused() {
  std::unique_lock<std::mutex> lk(state_);
  if (!inUpdate_ || skipWait_) return;
  stateChanged_.wait(lk, [&] { return paused_ || ending_; });
}

void TThreadVXEditData::ResumeAfterUpdate(std::int64_t delta) {
  bool notify;
  {
    std::lock_guard<std::mutex> lk(state_);
    notify = inUpdate_ && !Terminated();
  }
  if (notify) DataChanged(delta);
  std::lock_guard<std::mutex> lk(state_);
  if (!inUpdate_) return;
  inUpdate_ = false;
  skipWait_ = false;
  pauseRequested_ = false;
  if (paused_) {
    paused_ = false;
    waitingForResume_ = false;
    stateChanged_.notify_all();
  }
}

// ---- Data side ----

void TVXEditorData::BeginUpdate(std::int64_t position) {
  if (!workerLock_) {
    ++updateCount_;
    return;
  }
  workerLock_->Enter();
  ++updateCount_;
  if (updateCount_ != 1 || workers_->empty()) return;
  const bool onMain = IsMainThread();
  for (TThreadVXEditData* w : *workers_) w->RequestPause(position, onMain);
  for (TThreadVXEditData* w : *workers_) w->WaitUntilPaused();
}

void TVXEditorData::EndUpdate(std::int64_t delta) {
  --updateCount_;
  if (!workerLock_) return;
  struct Leave {
    TVXWorkerLock* lock;
    ~Leave() { lock->Leave(); }
  } leave{workerLock_.get()};
  if (updateCount_ == 0)
    for (TThreadVXEditData* w : *workers_) w->ResumeAfterUpdate(delta);
}

std::size_t TVXEditorData::WorkerCount() {
  if (!workerLock_) return 0;
  workerLock_->Enter();
  const std::size_t n = workers_->size();
  workerLock_->Leave();
  return n;
}

void TVXEditorData::StopWorkers() {
  if (!workerLock_) return;
  workerLock_->Enter();
  // The field stays empty while the workers stop, and each is detached
  // first, so that none waits for the lock held here.
  std::vector<TThreadVXEditData*> list;
  list.swap(*workers_);
  for (TThreadVXEditData* w : list) workerLock_->Wake([w] { w->detached_.store(true); });
  for (auto it = list.rbegin(); it != list.rend(); ++it) delete *it;
  workerLock_->Leave();
}

}  // namespace scandroft

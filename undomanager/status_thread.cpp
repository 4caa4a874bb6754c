/*
 * Re-checks, a slice at a time, the actions of one history whose StatusValid is off, and reports
 * the outcome through a callback. The constructor starts a thread on Run, which calls Pass and
 * then sleeps for BusyPause or IdlePause, depending on whether Pass found work. Pass holds the
 * history's lock throughout, callback included, while FSleepLock guards only the stop flag and the
 * wait between passes.
 */
#include "undomanager/status_thread.h"

#include <chrono>

#include "model/undo/undo_action.h"
#include "undomanager/managed_history.h"
#include "undomanager/undo_engine.h"

namespace scandroft {

TUndoHistoryStatusThread::TUndoHistoryStatusThread(TManagedUndoHistory& history,
                                                   TManagedUndoDrives& drives,
                                                   TStatusesChangedEvent onChanged,
                                                   TStatusThreadTiming timing)
    : FHistory(history), FDrives(drives), FOnChanged(std::move(onChanged)), FTiming(timing) {
  FThread = std::thread([this] { Run(); });
}

TUndoHistoryStatusThread::~TUndoHistoryStatusThread() {
  {
    // Setting the flag under the lock keeps the wake-up from falling between Run's test of FStop
    // and its wait.
    std::lock_guard<std::mutex> guard(FSleepLock);
    FStop = true;
  }
  FWake.notify_all();
  FThread.join();
}

bool TUndoHistoryStatusThread::Pass(TManagedUndoHistory& history, TManagedUndoDrives* drives,
                                    const TStatusesChangedEvent& onChanged,
                                    const TStatusThreadTiming& timing) {
  std::lock_guard<std::recursive_mutex> guard(history.Lock());
  int first = 0;
  while (first < history.Count() && history.Actions(first).StatusValid) ++first;
  if (first == history.Count()) return false;
  const auto deadline =
      std::chrono::steady_clock::now() + std::chrono::milliseconds(timing.SliceMilliseconds);
  std::vector<std::int32_t> changedIds;
  bool settled = true;
  for (int i = first; i < history.Count(); ++i) {
    TUndoAction& action = history.Actions(i);
    if (action.StatusValid) continue;
    // The first unchecked action skips the clock, so a pass makes progress even when its slice is
    // 0.
    if (i > first && std::chrono::steady_clock::now() > deadline) {
      settled = false;
      break;
    }
    if (timing.ActionDelayForTesting > 0)
      std::this_thread::sleep_for(std::chrono::milliseconds(timing.ActionDelayForTesting));
    bool changed = false;
    bool done = true;
    try {
      // False means the deadline cut the action short; files already checked keep their
      // StatusValid, so a later pass goes on with the rest.
      done = UpdateStatus(action, drives, deadline, &changed);
    } catch (const std::exception&) {
      // One action that cannot be checked (an archive that will not open)
      // keeps its status; the others go on being checked.
      action.StatusValid = true;
    }
    if (changed) changedIds.push_back(action.Id);
    if (!done) {
      settled = false;
      break;
    }
  }
  // A watcher may have cleared an action checked earlier in this pass.
  for (int i = 0; settled && i < first; ++i) settled = history.Actions(i).StatusValid;
  if (onChanged && (settled || !changedIds.empty())) onChanged(changedIds, settled);
  return true;
}

void TUndoHistoryStatusThread::Run() {
  std::unique_lock<std::mutex> lock(FSleepLock);
  while (!FStop) {
    // Released during the pass, or the destructor could not set FStop until the pass ended.
    lock.unlock();
    const bool busy = Pass(FHistory, &FDrives, FOnChanged, FTiming);
    lock.lock();
    const int pause = busy ? FTiming.BusyPause : FTiming.IdlePause;
    FWake.wait_for(lock, std::chrono::milliseconds(pause), [this] { return FStop; });
  }
}

}  // namespace scandroft

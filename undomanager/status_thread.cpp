#include "undomanager/status_thread.h"

#include <chrono>

#include "model/undo/undo_action.h"
#include "undomanager/managed_history.h"
#include "undomanager/undo_engine.h"

namespace scandroft {

TUndoHistoryStatusThread::TUndoHistoryStatusThread(TManagedUndoHistory& history,
                                                   TManagedUndoDrives& drives,
                                                   std::function<void()> onChanged,
                                                   TStatusThreadTiming timing)
    : FHistory(history), FDrives(drives), FOnChanged(std::move(onChanged)), FTiming(timing) {
  FThread = std::thread([this] { Run(); });
}

TUndoHistoryStatusThread::~TUndoHistoryStatusThread() {
  {
    std::lock_guard<std::mutex> guard(FSleepLock);
    FStop = true;
  }
  FWake.notify_all();
  FThread.join();
}

bool TUndoHistoryStatusThread::Pass(TManagedUndoHistory& history, TManagedUndoDrives* drives,
                                    const std::function<void()>& onChanged,
                                    int sliceMilliseconds) {
  std::lock_guard<std::recursive_mutex> guard(history.Lock());
  int first = 0;
  while (first < history.Count() && history.Actions(first).StatusValid) ++first;
  if (first == history.Count()) return false;
  const auto deadline =
      std::chrono::steady_clock::now() + std::chrono::milliseconds(sliceMilliseconds);
  bool changed = false;
  for (int i = first; i < history.Count(); ++i) {
    TUndoAction& action = history.Actions(i);
    try {
      if (!UpdateStatus(action, drives, deadline, &changed)) break;
    } catch (const std::exception&) {
      // One action that cannot be checked (an archive that will not open)
      // keeps its status; the others go on being checked.
      action.StatusValid = true;
    }
  }
  if (changed && onChanged) onChanged();
  return true;
}

void TUndoHistoryStatusThread::Run() {
  std::unique_lock<std::mutex> lock(FSleepLock);
  while (!FStop) {
    lock.unlock();
    const bool busy = Pass(FHistory, &FDrives, FOnChanged, FTiming.SliceMilliseconds);
    lock.lock();
    const int pause = busy ? FTiming.BusyPause : FTiming.IdlePause;
    FWake.wait_for(lock, std::chrono::milliseconds(pause), [this] { return FStop; });
  }
}

}  // namespace scandroft

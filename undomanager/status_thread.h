// The thread that keeps one history's statuses current: a little at a time
// under the history's lock, it re-checks the actions that the disk's
// changes (or loading) left to be checked.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace scandroft {

class TManagedUndoDrives;
class TManagedUndoHistory;

// A pass holds the history's lock, which every request takes: short
// slices keep a request from waiting behind a long check of a large
// history, and the short pause after each lets it in.
struct TStatusThreadTiming {
  int SliceMilliseconds = 20;  // re-checking per pass, at most
  int BusyPause = 5;           // after a pass that found work
  int IdlePause = 1000;        // after one that found none
  // For tests: each action waits this long before it is checked, so that
  // the checks of a small history take many passes.
  int ActionDelayForTesting = 0;
};

// After a pass that found work: the ids of the actions whose statuses moved
// (some perhaps before the pass was through with them), and whether every
// action is checked now. Runs with the history's lock held.
using TStatusesChangedEvent =
    std::function<void(const std::vector<std::int32_t>& changedIds, bool settled)>;

class TUndoHistoryStatusThread {
 public:
  // Starts at once.
  TUndoHistoryStatusThread(TManagedUndoHistory& history, TManagedUndoDrives& drives,
                           TStatusesChangedEvent onChanged, TStatusThreadTiming timing = {});
  // Stops the thread and waits for it.
  ~TUndoHistoryStatusThread();
  TUndoHistoryStatusThread(const TUndoHistoryStatusThread&) = delete;
  TUndoHistoryStatusThread& operator=(const TUndoHistoryStatusThread&) = delete;

  // One pass, as the thread makes it; true when it found work. For tests
  // that drive the rules without the thread's timing.
  static bool Pass(TManagedUndoHistory& history, TManagedUndoDrives* drives,
                   const TStatusesChangedEvent& onChanged, const TStatusThreadTiming& timing);

 private:
  void Run();

  TManagedUndoHistory& FHistory;
  TManagedUndoDrives& FDrives;
  TStatusesChangedEvent FOnChanged;
  TStatusThreadTiming FTiming;
  std::mutex FSleepLock;
  std::condition_variable FWake;
  bool FStop = false;  // under FSleepLock
  std::thread FThread;
};

}  // namespace scandroft

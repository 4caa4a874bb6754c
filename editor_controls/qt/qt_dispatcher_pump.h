// The main-thread dispatcher served from the Qt event loop: a call posted
// by a worker wakes the loop, which runs the pending calls.
#pragma once

namespace scandroft {

class TQueueDispatcher;

// From now on every post to dispatcher (the process's when null) schedules
// a pump on the Qt application's thread. Call on the GUI thread, after the
// QApplication exists and before workers start.
void PumpDispatcherFromQt(TQueueDispatcher* dispatcher = nullptr);
// The loop stops serving (before the application goes away).
void StopPumpingDispatcher(TQueueDispatcher* dispatcher = nullptr);

// While one lives (on the GUI thread), the event loop runs no pending calls:
// code that spins the loop in the middle of changing what workers report
// on (a folder being listed) lets input and painting through, not them.
// They run once the last hold ends; a worker's Synchronize waits till then.
class TDispatcherPumpHold {
 public:
  TDispatcherPumpHold();
  ~TDispatcherPumpHold();
  TDispatcherPumpHold(const TDispatcherPumpHold&) = delete;
  TDispatcherPumpHold& operator=(const TDispatcherPumpHold&) = delete;
};

}  // namespace scandroft

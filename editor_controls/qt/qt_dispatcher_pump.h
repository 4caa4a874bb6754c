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

}  // namespace scandroft

#include "editor_controls/qt/qt_dispatcher_pump.h"

#include <QCoreApplication>
#include <QMetaObject>

#include "editor_controls/qt/qt_errors.h"
#include "platform/dispatcher.h"
#include "platform/exceptions.h"

namespace scandroft {

namespace {

TQueueDispatcher& Resolve(TQueueDispatcher* dispatcher) {
  if (dispatcher) return *dispatcher;
  auto* queue = dynamic_cast<TQueueDispatcher*>(&MainThreadDispatcher());
  if (!queue) throw EInvalidOperation("The installed dispatcher cannot be pumped by Qt");
  return *queue;
}

// Holds alive, and the dispatcher whose pump came while one was (GUI
// thread only).
int gHolds = 0;
TQueueDispatcher* gOwedPump = nullptr;

void SchedulePump(TQueueDispatcher* dispatcher) {
  QCoreApplication* app = QCoreApplication::instance();
  if (!app) return;
  QMetaObject::invokeMethod(
      app,
      [dispatcher] {
        if (gHolds > 0) {
          gOwedPump = dispatcher;
          return;
        }
        // A failing call leaves the calls after it pending: they get a pump
        // of their own.
        if (!GuardQtEvent([dispatcher] { dispatcher->CheckSynchronize(0); }))
          SchedulePump(dispatcher);
      },
      Qt::QueuedConnection);
}

}  // namespace

void PumpDispatcherFromQt(TQueueDispatcher* dispatcher) {
  TQueueDispatcher& queue = Resolve(dispatcher);
  queue.SetOnWake([target = &queue] { SchedulePump(target); });
  SchedulePump(&queue);  // what was posted before
}

void StopPumpingDispatcher(TQueueDispatcher* dispatcher) { Resolve(dispatcher).SetOnWake({}); }

TDispatcherPumpHold::TDispatcherPumpHold() { ++gHolds; }

TDispatcherPumpHold::~TDispatcherPumpHold() {
  if (--gHolds == 0 && gOwedPump) {
    SchedulePump(gOwedPump);
    gOwedPump = nullptr;
  }
}

}  // namespace scandroft

// What the benchmarks that drive the window share: a meter of the event
// loop's longest stall and a wait that keeps the loop running.
#pragma once

#include <algorithm>
#include <functional>

#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

namespace scandroft::bench {

// The longest gap between two ticks of a 1 ms timer while it runs.
class TStallMeter {
 public:
  TStallMeter() {
    FTick.setTimerType(Qt::PreciseTimer);
    QObject::connect(&FTick, &QTimer::timeout, [this] {
      const qint64 now = FClock.nsecsElapsed();
      FLongest = std::max(FLongest, now - FLast);
      FLast = now;
    });
  }
  void Start() {
    FClock.start();
    FLast = 0;
    FLongest = 0;
    FTick.start(1);
  }
  // The time since Start, in seconds.
  double Stop() {
    FTick.stop();
    return static_cast<double>(FClock.nsecsElapsed()) / 1e9;
  }
  double LongestMilliseconds() const { return static_cast<double>(FLongest) / 1e6; }

 private:
  QElapsedTimer FClock;
  QTimer FTick;
  qint64 FLast = 0;
  qint64 FLongest = 0;
};

// Runs the event loop until done() holds, checking every 5 ms.
inline bool Wait(const std::function<bool()>& done) {
  QEventLoop loop;
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
    if (done()) loop.quit();
  });
  poll.start(5);
  loop.exec();
  return done();
}

}  // namespace scandroft::bench

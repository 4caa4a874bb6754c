/*
 * Wraps QTimer and the steady clock behind the views' timer interfaces, with each tick run through
 * GuardQtEvent so that no exception reaches Qt's event loop.
 */
#include "editor_controls/qt/qt_timers.h"

#include <chrono>

#include <QTimer>

#include "editor_controls/qt/qt_errors.h"

namespace scandroft {

namespace {

class TQtTimer final : public ITimer {
 public:
  explicit TQtTimer(std::function<void()> onTick) : FOnTick(std::move(onTick)) {
    // Qt's default coarse timers may be off by about 5 percent.
    FTimer.setTimerType(Qt::PreciseTimer);
    QObject::connect(&FTimer, &QTimer::timeout, [this] { GuardQtEvent(FOnTick); });
  }
  // Negative intervals become 0, which ticks on every pass of the event loop.
  void Start(int intervalMs) override { FTimer.start(std::max(0, intervalMs)); }
  void Stop() override { FTimer.stop(); }
  // QTimer restarts a running timer's period itself.
  void SetInterval(int intervalMs) override { FTimer.setInterval(std::max(0, intervalMs)); }
  int Interval() const override { return FTimer.interval(); }
  bool Active() const override { return FTimer.isActive(); }

 private:
  std::function<void()> FOnTick;
  QTimer FTimer;
};

}  // namespace

std::unique_ptr<ITimer> TQtTimerFactory::CreateTimer(std::function<void()> onTick) {
  return std::make_unique<TQtTimer>(std::move(onTick));
}

std::int64_t TSteadyClock::NowMs() const {
  using namespace std::chrono;
  // The epoch is arbitrary, so only differences between two readings mean anything.
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

}  // namespace scandroft

// Timers and the clock behind caret blinking, automatic scrolling and the
// click timing of the views. All ticks arrive on the main thread. The Qt
// layer wraps QTimer and a monotonic clock; tests drive both by hand.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

namespace scandroft {

class ITimer {
 public:
  virtual ~ITimer() = default;
  // Starts (or restarts) ticking every intervalMs milliseconds.
  virtual void Start(int intervalMs) = 0;
  virtual void Stop() = 0;
  // Changes the interval; a running timer restarts its period.
  virtual void SetInterval(int intervalMs) = 0;
  virtual int Interval() const = 0;
  virtual bool Active() const = 0;
};

class ITimerFactory {
 public:
  virtual ~ITimerFactory() = default;
  // A stopped timer that calls onTick on every tick while it runs.
  virtual std::unique_ptr<ITimer> CreateTimer(std::function<void()> onTick) = 0;
};

class IClock {
 public:
  virtual ~IClock() = default;
  // Monotonic milliseconds.
  virtual std::int64_t NowMs() const = 0;
};

}  // namespace scandroft

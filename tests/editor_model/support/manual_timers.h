// A clock and timers that move only when a test says so.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "editor_model/timers.h"

namespace scandroft::test {

class TManualClock final : public IClock {
 public:
  std::int64_t NowMs() const override { return FNow; }
  void Advance(std::int64_t ms) { FNow += ms; }
  void Set(std::int64_t ms) { FNow = ms; }

 private:
  std::int64_t FNow = 0;
};

// Timers on a manual clock. Advance moves the clock and fires every tick
// that falls due on the way, in time order (ties in creation order); a
// tick may stop or restart any timer.
class TManualTimers final : public ITimerFactory {
 public:
  explicit TManualTimers(TManualClock& clock) : FClock(clock) {}
  ~TManualTimers() override;

  std::unique_ptr<ITimer> CreateTimer(std::function<void()> onTick) override;
  void Advance(std::int64_t ms);
  // Timers that exist and run.
  int ActiveCount() const;

 private:
  class TTimer;
  friend class TTimer;
  TManualClock& FClock;
  std::vector<TTimer*> FTimers;  // creation order
};

}  // namespace scandroft::test

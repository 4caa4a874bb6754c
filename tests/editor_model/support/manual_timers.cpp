/*
 * Fires timers from a manually moved clock. The factory lists its timers by raw pointer without
 * owning them: CreateTimer adds one and the timer's destructor removes it, so the factory has to
 * outlive its timers.
 */
#include "tests/editor_model/support/manual_timers.h"

#include <algorithm>

namespace scandroft::test {

class TManualTimers::TTimer final : public ITimer {
 public:
  TTimer(TManualTimers& owner, std::function<void()> onTick)
      : FOwner(owner), FOnTick(std::move(onTick)) {}
  ~TTimer() override { std::erase(FOwner.FTimers, this); }

  void Start(int intervalMs) override {
    // At least 1, so that Fire moves the due time forward; an interval of 0 would keep Advance in
    // its loop forever.
    FInterval = std::max(1, intervalMs);
    FActive = true;
    FDue = FOwner.FClock.NowMs() + FInterval;
  }
  void Stop() override { FActive = false; }
  void SetInterval(int intervalMs) override {
    FInterval = std::max(1, intervalMs);
    if (FActive) FDue = FOwner.FClock.NowMs() + FInterval;
  }
  int Interval() const override { return FInterval; }
  bool Active() const override { return FActive; }

  std::int64_t Due() const { return FDue; }
  void Fire() {
    // Moved on before the callback, so a Start or SetInterval made inside the tick has the last
    // word.
    FDue += FInterval;
    FOnTick();
  }

 private:
  TManualTimers& FOwner;
  std::function<void()> FOnTick;
  int FInterval = 1;
  bool FActive = false;
  std::int64_t FDue = 0;
};

TManualTimers::~TManualTimers() = default;

std::unique_ptr<ITimer> TManualTimers::CreateTimer(std::function<void()> onTick) {
  auto timer = std::make_unique<TTimer>(*this, std::move(onTick));
  FTimers.push_back(timer.get());
  return timer;
}

void TManualTimers::Advance(std::int64_t ms) {
  const std::int64_t target = FClock.NowMs() + ms;
  // Searches afresh after each tick, because a tick may change the list. From 0, Advance(100) with
  // intervals 30 and 50 fires at 30, 50, 60, 90 and 100.
  for (;;) {
    TTimer* next = nullptr;
    for (TTimer* timer : FTimers)
      if (timer->Active() && timer->Due() <= target && (!next || timer->Due() < next->Due()))
        next = timer;
    if (!next) break;
    // A callback sees its own due time as the current time, not the target.
    FClock.Set(next->Due());
    next->Fire();
  }
  FClock.Set(target);
}

int TManualTimers::ActiveCount() const {
  return static_cast<int>(
      std::count_if(FTimers.begin(), FTimers.end(), [](TTimer* t) { return t->Active(); }));
}

}  // namespace scandroft::test

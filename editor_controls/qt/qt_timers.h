// Timers and the clock of the views over Qt: QTimer ticks on the GUI
// thread; the clock is monotonic.
#pragma once

#include "editor_model/timers.h"

namespace scandroft {

class TQtTimerFactory final : public ITimerFactory {
 public:
  std::unique_ptr<ITimer> CreateTimer(std::function<void()> onTick) override;
};

class TSteadyClock final : public IClock {
 public:
  std::int64_t NowMs() const override;
};

}  // namespace scandroft

// Running the main thread's message pump in tests.
#pragma once

#include <chrono>
#include <functional>

#include "platform/dispatcher.h"

namespace scandroft::test {

// Serves the dispatcher's queue (and so the message windows) until done()
// holds or timeoutMs passed; returns done(). The default is generous: a
// loaded machine (sanitizers, parallel tests) delays the other process.
inline bool PumpUntil(const std::function<bool()>& done, int timeoutMs = 30000) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (!done()) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    CheckSynchronize(10);
  }
  return true;
}

// Serves the queue for a while, whatever arrives.
inline void PumpFor(int milliseconds) {
  PumpUntil([] { return false; }, milliseconds);
}

}  // namespace scandroft::test

// The flags that end a search early: the matcher's own (its Abort, cleared
// when a search starts) and its owner's (a run's abort, which no search
// clears, so a stop that comes between two searches is not lost). The
// loops of the searches ahead poll them between spans of bytes.
#pragma once

#include <atomic>

namespace scandroft {

struct TStopFlags {
  const std::atomic<bool>* Own = nullptr;
  const std::atomic<bool>* Owner = nullptr;

  bool Raised() const {
    return (Own && Own->load(std::memory_order_relaxed)) || (Owner && Owner->load(std::memory_order_relaxed));
  }
};

}  // namespace scandroft

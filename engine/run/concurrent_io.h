// Blocking system calls that the disk serves better side by side: flushes
// of many files issued one after another each wait for their own cache
// flush of the device, while flushes issued together share one.
#pragma once

#include <cstddef>
#include <functional>

namespace scandroft {

// Runs job(0) ... job(count - 1), each once, on up to kConcurrentIo threads
// (the caller's among them), and returns when all have run. A job must not
// throw and must touch only what no other job touches.
void RunConcurrently(std::size_t count, const std::function<void(std::size_t)>& job);

inline constexpr std::size_t kConcurrentIo = 8;

}  // namespace scandroft

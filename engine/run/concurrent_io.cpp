/*
 * Spreads numbered jobs over helper threads and the caller, which all draw the next index from one
 * atomic counter.
 */
#include "engine/run/concurrent_io.h"

#include <algorithm>
#include <atomic>
#include <system_error>
#include <thread>
#include <vector>

namespace scandroft {

void RunConcurrently(std::size_t count, const std::function<void(std::size_t)>& job) {
  std::atomic<std::size_t> next{0};
  auto work = [&] {
    for (std::size_t i; (i = next.fetch_add(1)) < count;) job(i);
  };
  std::vector<std::thread> helpers;
  // The caller counts as one worker: 20 jobs ask for 7 helpers, 3 ask for 2, and 0 ask for none
  // instead of wrapping below zero.
  const std::size_t wanted = std::min(count, kConcurrentIo) - (count > 0 ? 1 : 0);
  for (std::size_t t = 0; t < wanted; ++t) {
    try {
      helpers.emplace_back(work);
    } catch (const std::system_error&) {
      break;  // fewer threads: the caller does the rest
    }
  }
  work();
  for (std::thread& helper : helpers) helper.join();
}

}  // namespace scandroft

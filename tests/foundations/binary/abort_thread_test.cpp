// Abort from another thread while byte searches run: the only call allowed
// across threads. Every search ends either with the true result or, once
// the abort is seen, with -1; nothing else, and no data race.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "foundations/editdata/big_buffer.h"

using namespace scandroft;

TEST(ByteSearchAbort, AbortFromAnotherThreadEndsTheSearchAsNotFound) {
  TBytes bytes(4 << 20, 'x');
  const TBytes needle = {'x', 'y'};
  bytes[bytes.size() - 1] = 'y';
  auto data = TVXEditorDataBigBuffer::Create(std::move(bytes), dfBytes);
  const std::int64_t want = data->Size - 2;

  std::atomic<bool> done{false};
  std::thread aborter([&] {
    while (!done.load()) {
      data->Abort();
      std::this_thread::yield();
    }
  });
  int aborted = 0;
  for (int i = 0; i < 200 && aborted == 0; ++i) {
    TVXDataCursor c(0);
    const std::int64_t r = data->FindBytes(needle, c, data->Size);
    if (r == -1) {
      ++aborted;
      EXPECT_LT(c.Position, data->Size);  // stopped where the abort was seen
    } else {
      EXPECT_EQ(r, want);
    }
  }
  done = true;
  aborter.join();
  EXPECT_GT(aborted, 0);
}

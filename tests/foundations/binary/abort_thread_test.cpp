// Abort from another thread while byte searches run: the only call allowed
// across threads. Every search ends either with the true result or, once
// the abort is seen, with -1; nothing else, and no data race.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "foundations/editdata/big_buffer.h"

using namespace scandroft;

TEST(ByteSearchAbort, AbortFromAnotherThreadEndsTheSearchAsNotFound) {
  TBytes Bytes(4 << 20, 'x');
  const TBytes Needle = {'x', 'y'};
  Bytes[Bytes.size() - 1] = 'y';
  auto Data = TVXEditorDataBigBuffer::Create(std::move(Bytes), dfBytes);
  const std::int64_t Want = Data->Size - 2;

  std::atomic<bool> Done{false};
  std::thread Aborter([&] {
    while (!Done.load()) {
      Data->Abort();
      std::this_thread::yield();
    }
  });
  int Aborted = 0;
  for (int i = 0; i < 200 && Aborted == 0; ++i) {
    TVXDataCursor C(0);
    const std::int64_t R = Data->FindBytes(Needle, C, Data->Size);
    if (R == -1) {
      ++Aborted;
      EXPECT_LT(C.Position, Data->Size);  // stopped where the abort was seen
    } else {
      EXPECT_EQ(R, Want);
    }
  }
  Done = true;
  Aborter.join();
  EXPECT_GT(Aborted, 0);
}

// The block pool: zero-filled blocks, reuse of freed ones, chunks given
// back when empty, memory of others refused, and use from several threads.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

#include "platform/block_pool.h"

namespace scandroft {
namespace {

// The chunk size these tests assume, 2 MiB; the bounds on mapped bytes below are stated in it.
constexpr std::size_t kChunk = std::size_t(2) << 20;

bool AllZero(const std::uint8_t* block) {
  return std::all_of(block, block + kPoolBlockSize, [](std::uint8_t b) { return b == 0; });
}

TEST(BlockPool, BlocksAreZeroedAlsoWhenReused) {
  std::vector<std::uint8_t*> blocks;
  for (int i = 0; i < 40; ++i) {
    blocks.push_back(AllocatePoolBlock());
    ASSERT_TRUE(AllZero(blocks.back())) << i;
    // Dirtying the block is what gives the later check its force: a reused block that was not
    // cleared would still hold 0xAB.
    std::memset(blocks.back(), 0xAB, kPoolBlockSize);
  }
  // Blocks never overlap.
  std::vector<std::uint8_t*> sorted = blocks;
  std::sort(sorted.begin(), sorted.end());
  for (std::size_t i = 1; i < sorted.size(); ++i)
    EXPECT_GE(sorted[i] - sorted[i - 1], static_cast<std::ptrdiff_t>(kPoolBlockSize));
  // Freeing every other block leaves gaps between blocks still in use, so the next loop allocates
  // while the pool is partly filled.
  for (std::size_t i = 0; i < blocks.size(); i += 2) EXPECT_TRUE(FreePoolBlock(blocks[i]));
  for (std::size_t i = 0; i < blocks.size(); i += 2) {
    blocks[i] = AllocatePoolBlock();
    EXPECT_TRUE(AllZero(blocks[i])) << i;
  }
  for (std::uint8_t* block : blocks) EXPECT_TRUE(FreePoolBlock(block));
}

TEST(BlockPool, EmptyChunksGoBackButOne) {
  // The pool is shared by the whole process, so mapped bytes are compared with what earlier tests
  // left behind.
  const std::size_t before = PoolMappedBytes();
  std::vector<std::uint8_t*> blocks;
  for (int i = 0; i < 32 * 8; ++i) blocks.push_back(AllocatePoolBlock());
  // The 256 blocks are taken as eight chunks of 32. Asking for only seven new ones allows for room
  // in a chunk that was already mapped.
  EXPECT_GE(PoolMappedBytes(), before + 7 * kChunk);
  for (std::uint8_t* block : blocks) FreePoolBlock(block);
  // One empty chunk may stay mapped, so even a start from zero may end at kChunk.
  EXPECT_LE(PoolMappedBytes(), std::max(before, kChunk));
}

TEST(BlockPool, MemoryOfOthersIsNotTaken) {
  auto heap = std::make_unique<std::uint8_t[]>(kPoolBlockSize);
  // False means the pool left the memory alone, so it still belongs to the unique_ptr, which frees
  // it.
  EXPECT_FALSE(FreePoolBlock(heap.get()));
  std::uint8_t local[16] = {};
  EXPECT_FALSE(FreePoolBlock(local));
}

TEST(BlockPool, ThreadsAllocateAndFreeAtOnce) {
  std::vector<std::thread> threads;
  // Each thread writes only its own element and the vector is never resized, so no lock is needed.
  // The counts are read after the joins.
  std::vector<int> failures(4, 0);
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([t, &failures] {
      std::vector<std::uint8_t*> mine;
      for (int round = 0; round < 20; ++round) {
        for (int i = 0; i < 20; ++i) {
          std::uint8_t* block = AllocatePoolBlock();
          if (!AllZero(block)) ++failures[t];
          // The fill is t + 1 so that thread 0 also writes something other than zero. A block
          // handed to two threads at once could then show the wrong value at its first or last
          // byte.
          std::memset(block, t + 1, kPoolBlockSize);
          mine.push_back(block);
        }
        for (std::uint8_t* block : mine) {
          if (block[0] != t + 1 || block[kPoolBlockSize - 1] != t + 1) ++failures[t];
          if (!FreePoolBlock(block)) ++failures[t];
        }
        mine.clear();
      }
    });
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(failures, std::vector<int>(4, 0));
}

}  // namespace
}  // namespace scandroft

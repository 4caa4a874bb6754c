/*
 * Exercises data blocks that are bound to a range of a source and can be dropped from memory and
 * read again, under a process-wide limit on loaded blocks. The fixture builds a linked chain over
 * a memory source, and tests load, pin, cut, split or bind blocks, then compare what a block
 * yields with the same range of the source. Counters of loaded blocks, loads and source reads show
 * whether a step touched the source at all. The limit is shared state, so tests that lower it put
 * it back to 1000. The last tests cover memory-only blocks and several reading threads.
 */
#include "foundations/editdata/data_blocks.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <thread>
#include <vector>

#include "tests/foundations/buffered/test_sources.h"

namespace scandroft {
namespace {

using test::MemorySource;
using test::PatternBytes;

constexpr std::int32_t kUnit = 100;  // small blocks keep the fixtures small

// A chain of bound, unloaded blocks of kUnit bytes over a memory source.
class BlockCacheTest : public ::testing::Test {
 protected:
  // Eight is the number the block counts in these tests are built around: chains of 9, 12, 19 or
  // 24 blocks overflow it on purpose.
  void SetUp() override { SetMaxLoadedBlocks(8); }
  // Walks the links from FFirst rather than FChain, because tests add blocks to the chain and
  // delete some from it. A block left out of the chain would leak, and a deleted one is still
  // listed in FChain.
  void TearDown() override {
    while (FFirst) {
      // Next is read before the block is freed, since it cannot be read afterwards.
      TVXDataBuffer* next = FFirst->Next;
      FFirst->FreeUnlinked();
      FFirst = next;
    }
    SetMaxLoadedBlocks(1000);
  }

  // Block i covers source bytes i * unit up to (i + 1) * unit, so with the default unit block 3
  // stands for bytes 300 to 399. Nothing is read here.
  void MakeChain(int blocks, std::int32_t unit = kUnit) {
    FSource = std::make_unique<MemorySource>(PatternBytes(std::int64_t{blocks} * unit));
    TVXDataBuffer* prev = nullptr;
    for (int i = 0; i < blocks; ++i) {
      auto* b = new TVXDataBuffer(prev, std::int64_t{i} * unit, 0);
      // The capacity passed above is 0, so the length of the range has to be set by hand; a later
      // load goes by it.
      b->Count = unit;
      if (!prev) FFirst = b;
      prev = b;
      FChain.push_back(b);
    }
  }

  // Returns the block's bytes, loading them if needed, which counts as a use and may push another
  // block out. The pin comes before Acquire and lasts until the string has been copied, so the
  // pointer stays valid in between.
  std::string Content(TVXDataBuffer* b) {
    TVXBlockPin pin(b);
    const std::uint8_t* d = b->Acquire(FSource.get());
    return std::string(reinterpret_cast<const char*>(d), b->Count);
  }
  std::string Expected(std::int64_t from, std::int64_t n) {
    return FSource->bytes().substr(from, n);
  }

  std::unique_ptr<MemorySource> FSource;
  TVXDataBuffer* FFirst = nullptr;
  std::vector<TVXDataBuffer*> FChain;
};

// Loads apart from each other (no pass over the file): the least recently
// used block goes first.
TEST_F(BlockCacheTest, LoadingPastTheLimitDropsTheLeastRecentlyUsed) {
  MakeChain(19);
  const auto before = BlockCacheStats().LoadedCount;
  // Ten blocks, 0 to 18 in steps of two, meet a limit of eight, so the two oldest, 0 and 2, are
  // dropped. The gaps keep the loads from looking like a pass.
  for (int i = 0; i < 19; i += 2) FChain[i]->Load(*FSource);
  EXPECT_EQ(BlockCacheStats().LoadedCount - before, 8);
  EXPECT_FALSE(FChain[0]->Loaded());
  EXPECT_FALSE(FChain[2]->Loaded());
  // Dropping frees the bytes but keeps the binding, which is what allows the block to be read
  // again.
  EXPECT_TRUE(FChain[0]->Bound());
  for (int i = 4; i < 19; i += 2) EXPECT_TRUE(FChain[i]->Loaded()) << i;
  // Read again from its range.
  EXPECT_EQ(Content(FChain[0]), Expected(0, kUnit));
  // Reading block 0 back needed room, and block 4 had become the least recently used.
  EXPECT_FALSE(FChain[4]->Loaded());
}

// A pass over more blocks than the cache holds (End on a long line, a
// search) drops its own blocks as it goes, not those kept before it: a
// second pass then reloads only what did not fit.
TEST_F(BlockCacheTest, APassLongerThanTheCacheKeepsTheBlocksLoadedBefore) {
  MakeChain(24);
  // Fills the cache with blocks 0 to 7. In the pass that follows, block 8 takes the place of block
  // 0, and later blocks replace earlier ones of the pass.
  for (int i = 0; i < 8; ++i) Content(FChain[i]);
  for (int i = 8; i < 24; ++i) ASSERT_EQ(Content(FChain[i]), Expected(std::int64_t{i} * kUnit, kUnit));
  EXPECT_LE(BlockCacheStats().LoadedCount, 8);
  // The pass's first load took the place of the least recently used.
  const std::int64_t loads = BlockCacheStats().Loads;
  for (int i = 1; i < 8; ++i) EXPECT_TRUE(FChain[i]->Loaded()) << i;
  for (int i = 1; i < 8; ++i) EXPECT_EQ(Content(FChain[i]), Expected(std::int64_t{i} * kUnit, kUnit));
  // An unchanged load count proves that blocks 1 to 7 were served from memory; equal bytes alone
  // would not show it.
  EXPECT_EQ(BlockCacheStats().Loads, loads);
}

// Full blocks reload into memory freed by others (not zeroed first): each
// must hold its own bytes, whatever the memory held before.
TEST_F(BlockCacheTest, FullBlocksReloadedIntoReusedMemoryHoldTheirOwnBytes) {
  constexpr int kBlocks = 20;
  MakeChain(kBlocks, kBlockSize);
  // Overwritten on each pass, so after the loop it holds the second pass's count.
  std::int64_t secondPassLoads = 0;
  for (int pass = 0; pass < 2; ++pass) {
    const std::int64_t loads = BlockCacheStats().Loads;
    for (int i = 0; i < kBlocks; ++i)
      ASSERT_EQ(Content(FChain[i]), Expected(std::int64_t{i} * kBlockSize, kBlockSize))
          << "pass " << pass << " block " << i;
    secondPassLoads = BlockCacheStats().Loads - loads;
  }
  // At most 8 of the 20 blocks can still be loaded when the second pass starts, so at least 12
  // must be read again.
  EXPECT_GE(secondPassLoads, kBlocks - 8);
}

TEST_F(BlockCacheTest, TouchKeepsABlockFromBeingDropped) {
  MakeChain(9);
  for (int i = 0; i < 8; ++i) FChain[i]->Load(*FSource);
  // Block 0 was loaded first and would be the next to go; the touch makes block 1 the oldest
  // instead.
  FChain[0]->Touch();
  FChain[8]->Load(*FSource);
  EXPECT_TRUE(FChain[0]->Loaded());
  EXPECT_FALSE(FChain[1]->Loaded());
}

TEST_F(BlockCacheTest, APinnedBlockIsNotDropped) {
  MakeChain(9);
  for (int i = 0; i < 8; ++i) FChain[i]->Load(*FSource);
  {
    // Block 0 is still the least recently used, but the pin makes the cache pass over it and drop
    // block 1.
    TVXBlockPin pin(FChain[0]);
    FChain[8]->Load(*FSource);
    EXPECT_TRUE(FChain[0]->Loaded());
    EXPECT_FALSE(FChain[1]->Loaded());
  }
  EXPECT_EQ(Content(FChain[0]), Expected(0, kUnit));
}

TEST_F(BlockCacheTest, CuttingTheStartKeepsTheBlockBound) {
  MakeChain(2);
  FChain[1]->Load(*FSource);
  // The range is half open: bytes 0 to 2 go. What remains is one contiguous source range, 103 to
  // 199, so moving the offset is enough to stay bound.
  FChain[1]->DeleteBytes(0, 3);
  EXPECT_TRUE(FChain[1]->Bound());
  EXPECT_EQ(FChain[1]->SourceOffset, kUnit + 3);
  EXPECT_EQ(Content(FChain[1]), Expected(kUnit + 3, kUnit - 3));
  // Forces a second read, so the check below tests the new offset and not bytes left in memory.
  FChain[1]->Drop();
  EXPECT_FALSE(FChain[1]->Loaded());
  EXPECT_EQ(Content(FChain[1]), Expected(kUnit + 3, kUnit - 3));
}

TEST_F(BlockCacheTest, CuttingTheEndKeepsTheBlockBound) {
  MakeChain(1);
  FChain[0]->DeleteBytes(kUnit - 5, kUnit);  // unloaded: nothing is read
  EXPECT_EQ(FSource->Reads.load(), 0);
  EXPECT_TRUE(FChain[0]->Bound());
  EXPECT_EQ(Content(FChain[0]), Expected(0, kUnit - 5));
}

TEST_F(BlockCacheTest, CuttingInsideUnbindsAndTheBytesSurvive) {
  MakeChain(12);
  FChain[0]->Load(*FSource);
  // Leaves bytes 0 to 9 and 60 to 99, which no single source range describes. The block must give
  // up its binding and becomes the sole holder of its bytes.
  FChain[0]->DeleteBytes(10, 60);
  EXPECT_FALSE(FChain[0]->Bound());
  // Eleven loads overflow the limit; block 0 would lose its bytes here if the cache still counted
  // it as droppable.
  for (int i = 1; i < 12; ++i) FChain[i]->Load(*FSource);
  EXPECT_EQ(Content(FChain[0]), Expected(0, 10) + Expected(60, kUnit - 60));
}

TEST_F(BlockCacheTest, SplitOfAnUnloadedBlockReadsNothing) {
  MakeChain(1);
  // Both halves of a bound block are themselves ranges, 0 to 29 and 30 to 99, so splitting needs
  // arithmetic but no bytes.
  TVXDataBuffer* second = FChain[0]->Split(30, kBlockSize);
  EXPECT_EQ(FSource->Reads.load(), 0);
  EXPECT_EQ(second->Position(), 30);
  EXPECT_EQ(second->SourceOffset, 30);
  EXPECT_EQ(FFirst->Next, second);
  EXPECT_EQ(Content(FFirst), Expected(0, 30));
  EXPECT_EQ(Content(second), Expected(30, kUnit - 30));
}

TEST_F(BlockCacheTest, BindSourceWithAFullCacheFreesTheBytes) {
  MakeChain(8);
  for (auto* b : FChain) b->Load(*FSource);
  // A source offset of -1 makes a block that lives in memory, with no source to read from.
  auto* memory = new TVXDataBuffer(nullptr, -1, kUnit);
  const std::string text = Expected(3 * kUnit, kUnit);
  memory->InsertBytes(0, reinterpret_cast<const std::uint8_t*>(text.data()), kUnit, 0);
  // The bytes equal source range 300 to 399, so with no room in the cache they can be freed and
  // read again later.
  memory->BindSource(true, 3 * kUnit);
  EXPECT_FALSE(memory->Loaded());
  EXPECT_TRUE(memory->Bound());
  FChain.back()->Next = nullptr;
  // Links the block into the chain so that TearDown frees it too.
  memory->MoveAfter(FChain.back());
  EXPECT_EQ(Content(memory), text);
}

TEST_F(BlockCacheTest, BindSourceRegistersWhenThereIsRoom) {
  MakeChain(1);
  const auto before = BlockCacheStats().LoadedCount;
  auto* memory = new TVXDataBuffer(FChain[0], -1, kUnit);
  memory->Count = kUnit;
  memory->BindSource(true, 0);
  EXPECT_TRUE(memory->Loaded());
  EXPECT_EQ(BlockCacheStats().LoadedCount, before + 1);
  auto* unregistered = new TVXDataBuffer(memory, -1, kUnit);
  // With false the block stays memory-only, whatever offset is given.
  unregistered->BindSource(false, 0);
  EXPECT_FALSE(unregistered->Bound());
}

TEST_F(BlockCacheTest, AShortReadIsAnErrorAndLeavesTheBlockUnloaded) {
  MakeChain(2);
  // Leaves 110 bytes: block 0 is whole, while block 1 needs bytes 100 to 199 and finds ten.
  FSource->Truncate(kUnit + 10);
  const auto before = BlockCacheStats().LoadedCount;
  EXPECT_THROW(FChain[1]->Load(*FSource), EVXSourceRead);
  EXPECT_FALSE(FChain[1]->Loaded());
  EXPECT_TRUE(FChain[1]->Bound());
  EXPECT_EQ(BlockCacheStats().LoadedCount, before);
  EXPECT_NO_THROW(FChain[0]->Load(*FSource));
}

TEST_F(BlockCacheTest, LoweringTheLimitDropsBlocks) {
  MakeChain(8);
  for (auto* b : FChain) b->Load(*FSource);
  // The new limit takes effect at once, without waiting for the next load.
  SetMaxLoadedBlocks(3);
  int loaded = 0;
  for (auto* b : FChain) loaded += b->Loaded();
  EXPECT_EQ(loaded, 3);
  EXPECT_TRUE(FChain[7]->Loaded());
}

TEST_F(BlockCacheTest, DestroyingACachedBlockLeavesTheCache) {
  MakeChain(2);
  const auto before = BlockCacheStats().LoadedCount;
  FChain[1]->Load(*FSource);
  // Unlike FreeUnlinked, the destructor also takes the block out of the chain, as the check on
  // Next shows.
  delete FChain[1];
  EXPECT_EQ(BlockCacheStats().LoadedCount, before);
  EXPECT_EQ(FFirst->Next, nullptr);
}

TEST(DataBlockTest, MemoryOnlyEditsKeepTheirBytes) {
  auto* a = new TVXDataBuffer(nullptr, -1, 16);
  const std::uint8_t abc[] = {'x', 'a', 'b', 'c', 'd'};
  // The arguments are the place in the block, the data, the byte count and the offset to start
  // from in the data.
  a->InsertBytes(0, abc, 4, 1);  // abcd
  a->InsertBytes(2, abc, 1, 0);  // abxcd
  EXPECT_EQ(std::string(reinterpret_cast<char*>(a->Bytes()), a->Count), "abxcd");
  auto* b = a->Split(2, 8);  // ab | xcd
  EXPECT_EQ(b->Capacity(), 8);
  EXPECT_EQ(b->Position(), 2);
  b->CopyRangeTo(0, 2, 1, a);  // a xc b
  EXPECT_EQ(std::string(reinterpret_cast<char*>(a->Bytes()), a->Count), "axcb");
  b->DeleteBytes(1, 2);  // xd
  EXPECT_EQ(std::string(reinterpret_cast<char*>(b->Bytes()), b->Count), "xd");
  TVXDataBuffer* c = b->Clone(b, 4, true);  // memory-only: a copy
  EXPECT_EQ(std::string(reinterpret_cast<char*>(c->Bytes()), c->Count), "xd");
  // Copying into a did not move b, which still starts at 2 although a now holds four bytes. The
  // clone was placed behind b at 4, hence 14 after the shift.
  a->ShiftPositions(10);
  EXPECT_EQ(c->Position(), 14);  // after b: 2 + 2, shifted by 10
  std::string hex;
  c->AppendHex(hex);
  EXPECT_EQ(hex, "7864");
  // Shrinks the memory to exactly the two bytes in use, which must survive.
  c->SetCapacity(2);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(c->Bytes()), c->Count), "xd");
  c->MoveAfter(a);  // a c b
  EXPECT_EQ(a->Next, c);
  EXPECT_EQ(c->Next, b);
  EXPECT_EQ(b->Next, nullptr);
  delete c;
  EXPECT_EQ(a->Next, b);
  b->FreeUnlinked();
  a->FreeUnlinked();
}

// Readers on several threads walk a lazily bound chain with a cache of a
// few blocks, so drops happen under their feet; every byte must be right.
TEST(BlockCacheThreads, ConcurrentReadersSeeTheirBytes) {
  // The limit is below the number of threads, so four pins at once can exceed it; the count is
  // checked after the threads have ended.
  SetMaxLoadedBlocks(3);
  constexpr int kBlocks = 24;
  MemorySource source(PatternBytes(kBlocks * kUnit));
  std::vector<TVXDataBuffer*> chain;
  TVXDataBuffer* prev = nullptr;
  for (int i = 0; i < kBlocks; ++i) {
    prev = new TVXDataBuffer(prev, std::int64_t{i} * kUnit, 0);
    prev->Count = kUnit;
    chain.push_back(prev);
  }
  std::atomic<int> errors{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    // t is captured by value because the loop changes it while threads start. The rest is captured
    // by reference and outlives the threads, which are joined below.
    threads.emplace_back([&, t] {
      std::mt19937 rng(t);
      for (int i = 0; i < 3000; ++i) {
        TVXDataBuffer* b = chain[rng() % kBlocks];
        // Without the pin another thread's load could free the bytes between Acquire and the
        // comparison.
        TVXBlockPin pin(b);
        const std::uint8_t* d = b->Acquire(&source);
        const int k = rng() % kUnit;
        if (d[k] != static_cast<std::uint8_t>(source.bytes()[b->SourceOffset + k])) ++errors;
      }
    });
  }
  for (auto& th : threads) th.join();
  EXPECT_EQ(errors.load(), 0);
  EXPECT_LE(BlockCacheStats().LoadedCount, 3);
  for (auto* b : chain) b->FreeUnlinked();
  SetMaxLoadedBlocks(1000);
}

}  // namespace
}  // namespace scandroft

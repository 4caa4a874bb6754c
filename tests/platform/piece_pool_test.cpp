// The piece pool: zero-filled pieces, reuse of freed ones, chunks given
// back when empty, memory of others refused, and use from several threads.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

#include "platform/piece_pool.h"

namespace scandroft {
namespace {

// 2 MiB, or 2,097,152 bytes: the step in which the test expects mapped memory to grow.
constexpr std::size_t kChunk = std::size_t(2) << 20;

bool AllZero(const std::uint8_t* piece) {
  return std::all_of(piece, piece + kPoolPieceSize, [](std::uint8_t b) { return b == 0; });
}

TEST(PiecePool, PiecesAreZeroedAlsoWhenReused) {
  std::vector<std::uint8_t*> pieces;
  for (int i = 0; i < 40; ++i) {
    pieces.push_back(AllocatePoolPiece());
    ASSERT_TRUE(AllZero(pieces.back())) << i;
    // Dirties the whole piece, so one handed out again without clearing would fail AllZero.
    std::memset(pieces.back(), 0xAB, kPoolPieceSize);
  }
  // Pieces never overlap.
  std::vector<std::uint8_t*> sorted = pieces;
  // Sorted by address, overlap can be found by comparing neighbours alone.
  std::sort(sorted.begin(), sorted.end());
  for (std::size_t i = 1; i < sorted.size(); ++i)
    EXPECT_GE(sorted[i] - sorted[i - 1], static_cast<std::ptrdiff_t>(kPoolPieceSize));
  // Frees every second piece, 20 of the 40, so the pool has gaps between live pieces to fill
  // again.
  for (std::size_t i = 0; i < pieces.size(); i += 2) EXPECT_TRUE(FreePoolPiece(pieces[i]));
  for (std::size_t i = 0; i < pieces.size(); i += 2) {
    pieces[i] = AllocatePoolPiece();
    EXPECT_TRUE(AllZero(pieces[i])) << i;
  }
  for (std::uint8_t* piece : pieces) EXPECT_TRUE(FreePoolPiece(piece));
}

TEST(PiecePool, EmptyChunksGoBackButOne) {
  const std::size_t before = PoolMappedBytes();
  std::vector<std::uint8_t*> pieces;
  for (int i = 0; i < 32 * 8; ++i) pieces.push_back(AllocatePoolPiece());
  // At 32 pieces to a chunk, 256 pieces need eight chunks. Seven are demanded, since one may have
  // been mapped already before the test.
  EXPECT_GE(PoolMappedBytes(), before + 7 * kChunk);
  for (std::uint8_t* piece : pieces) FreePoolPiece(piece);
  // One empty chunk may stay mapped, hence the bound of at least kChunk even when nothing was
  // mapped before.
  EXPECT_LE(PoolMappedBytes(), std::max(before, kChunk));
}

TEST(PiecePool, MemoryOfOthersIsNotTaken) {
  auto heap = std::make_unique<std::uint8_t[]>(kPoolPieceSize);
  EXPECT_FALSE(FreePoolPiece(heap.get()));
  std::uint8_t local[16] = {};
  EXPECT_FALSE(FreePoolPiece(local));
}

TEST(PiecePool, ThreadsAllocateAndFreeAtOnce) {
  std::vector<std::thread> threads;
  // Each thread counts in its own element, so the counters need no lock; they are read after the
  // joins.
  std::vector<int> failures(4, 0);
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([t, &failures] {
      std::vector<std::uint8_t*> mine;
      for (int round = 0; round < 20; ++round) {
        for (int i = 0; i < 20; ++i) {
          std::uint8_t* piece = AllocatePoolPiece();
          if (!AllZero(piece)) ++failures[t];
          // The mark is t + 1 and so never zero: a piece shared by two threads shows up as a wrong
          // mark at its first or last byte.
          std::memset(piece, t + 1, kPoolPieceSize);
          mine.push_back(piece);
        }
        for (std::uint8_t* piece : mine) {
          if (piece[0] != t + 1 || piece[kPoolPieceSize - 1] != t + 1) ++failures[t];
          if (!FreePoolPiece(piece)) ++failures[t];
        }
        mine.clear();
      }
    });
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(failures, std::vector<int>(4, 0));
}

}  // namespace
}  // namespace scandroft

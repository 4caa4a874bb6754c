#include "platform/block_pool.h"

#include <sys/mman.h>

#include <bit>
#include <cstring>
#include <mutex>
#include <new>
#include <set>
#include <unordered_map>

namespace scandroft {

namespace {

constexpr std::uintptr_t kChunkSize = std::uintptr_t(2) << 20;
constexpr int kBlocksPerChunk = int(kChunkSize / kPoolBlockSize);
static_assert(kBlocksPerChunk == 32, "one bit per block in a 32-bit mask");

struct Pool {
  std::mutex Lock;
  // Chunk start -> mask of blocks in use.
  std::unordered_map<std::uintptr_t, std::uint32_t> Chunks;
  // Chunks with a free block, lowest first, so that blocks gather in few
  // chunks and the others can empty out.
  std::set<std::uintptr_t> WithRoom;
  std::uintptr_t Spare = 0;  // an empty chunk kept mapped
};

// Created once and never freed: blocks may be freed during static
// destruction.
Pool& ThePool() {
  static Pool* pool = new Pool;
  return *pool;
}

// A chunk aligned to its size: a double-size mapping trimmed at both ends.
std::uintptr_t MapChunk() {
  void* raw = ::mmap(nullptr, 2 * kChunkSize, PROT_READ | PROT_WRITE,
                     MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (raw == MAP_FAILED) throw std::bad_alloc();
  const auto start = reinterpret_cast<std::uintptr_t>(raw);
  const std::uintptr_t aligned = (start + kChunkSize - 1) & ~(kChunkSize - 1);
  if (aligned > start) ::munmap(raw, aligned - start);
  const std::uintptr_t end = start + 2 * kChunkSize;
  if (end > aligned + kChunkSize)
    ::munmap(reinterpret_cast<void*>(aligned + kChunkSize), end - aligned - kChunkSize);
  // Only a hint: without huge pages the pool still works.
  ::madvise(reinterpret_cast<void*>(aligned), kChunkSize, MADV_HUGEPAGE);
  return aligned;
}

}  // namespace

std::uint8_t* AllocatePoolBlock(bool zeroed) {
  Pool& pool = ThePool();
  std::uintptr_t chunk = 0;
  int index = 0;
  bool fresh = false;
  {
    std::lock_guard<std::mutex> lock(pool.Lock);
    if (!pool.WithRoom.empty()) {
      chunk = *pool.WithRoom.begin();
    } else if (pool.Spare) {
      chunk = pool.Spare;
      pool.Spare = 0;
      pool.Chunks[chunk] = 0;
      pool.WithRoom.insert(chunk);
    } else {
      chunk = MapChunk();
      fresh = true;
      pool.Chunks[chunk] = 0;
      pool.WithRoom.insert(chunk);
    }
    std::uint32_t& used = pool.Chunks[chunk];
    index = std::countr_one(used);
    used |= std::uint32_t(1) << index;
    if (used == ~std::uint32_t(0)) pool.WithRoom.erase(chunk);
  }
  auto* block = reinterpret_cast<std::uint8_t*>(chunk + std::uintptr_t(index) * kPoolBlockSize);
  // A fresh mapping reads as zeros already.
  if (zeroed && !fresh) std::memset(block, 0, kPoolBlockSize);
  return block;
}

bool FreePoolBlock(std::uint8_t* block) {
  const auto address = reinterpret_cast<std::uintptr_t>(block);
  const std::uintptr_t chunk = address & ~(kChunkSize - 1);
  Pool& pool = ThePool();
  std::uintptr_t unmap = 0;
  {
    std::lock_guard<std::mutex> lock(pool.Lock);
    const auto it = pool.Chunks.find(chunk);
    if (it == pool.Chunks.end()) return false;
    const int index = int((address - chunk) / kPoolBlockSize);
    it->second &= ~(std::uint32_t(1) << index);
    if (it->second != 0) {
      pool.WithRoom.insert(chunk);
      return true;
    }
    pool.Chunks.erase(it);
    pool.WithRoom.erase(chunk);
    if (pool.Spare) unmap = pool.Spare;
    pool.Spare = chunk;
  }
  if (unmap) ::munmap(reinterpret_cast<void*>(unmap), kChunkSize);
  return true;
}

std::size_t PoolMappedBytes() {
  Pool& pool = ThePool();
  std::lock_guard<std::mutex> lock(pool.Lock);
  return (pool.Chunks.size() + (pool.Spare ? 1 : 0)) * kChunkSize;
}

}  // namespace scandroft

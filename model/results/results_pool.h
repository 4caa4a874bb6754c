// Storage of a results set's sections, matches and kept lines, in blocks.
//
// A search keeps tens of thousands of lines and matches; one allocation
// each cost more than finding them (allocator bookkeeping, fresh pages for
// every header and rounding, and a listing that then walks objects strewn
// over the heap). The results set owns the blocks, shared by its files (a
// file's own blocks would waste most of a block on each of the many files
// with a few lines); a freed item's slot is taken again, a kept line's
// bytes stay until the set goes. Like the rest of the results, one thread
// at a time changes them.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <memory>
#include <new>
#include <string_view>
#include <utility>
#include <vector>

namespace scandroft {

template <class T>
class TResultsPool {
 public:
  TResultsPool() = default;
  TResultsPool(const TResultsPool&) = delete;
  TResultsPool& operator=(const TResultsPool&) = delete;

  template <class... Args>
  T* New(Args&&... args) {
    void* slot = TakeSlot();
    try {
      return ::new (slot) T(std::forward<Args>(args)...);
    } catch (...) {
      GiveSlot(slot);
      throw;
    }
  }
  // Destroys item (made by this pool) and keeps its slot for the next New.
  void Delete(T* item) {
    if (!item) return;
    item->~T();
    GiveSlot(item);
  }
  // Deletes an item made here unless released: for an item under
  // construction that an exception may leave behind.
  class THold {
   public:
    THold(TResultsPool& pool, T* item) : FPool(pool), FItem(item) {}
    ~THold() { FPool.Delete(FItem); }
    THold(const THold&) = delete;
    THold& operator=(const THold&) = delete;
    T* Get() const { return FItem; }
    T* Release() { return std::exchange(FItem, nullptr); }

   private:
    TResultsPool& FPool;
    T* FItem;
  };

 private:
  union TSlot {
    TSlot* Next;
    alignas(T) unsigned char Bytes[sizeof(T)];
  };
  static constexpr std::size_t kBlock = 128;

  void* TakeSlot() {
    if (FFree) {
      TSlot* slot = FFree;
      FFree = slot->Next;
      return slot;
    }
    if (FUsed == kBlock) {
      FBlocks.push_back(std::unique_ptr<TSlot[]>(new TSlot[kBlock]));
      FUsed = 0;
    }
    return &FBlocks.back()[FUsed++];
  }
  void GiveSlot(void* p) {
    auto* slot = static_cast<TSlot*>(p);
    slot->Next = FFree;
    FFree = slot;
  }

  std::vector<std::unique_ptr<TSlot[]>> FBlocks;
  std::size_t FUsed = kBlock;
  TSlot* FFree = nullptr;
};

// The bytes of kept lines, packed into blocks; a copy stays where it was
// put until the store goes.
class TResultsByteStore {
 public:
  std::string_view Keep(std::string_view bytes) {
    if (bytes.empty()) return {};
    if (bytes.size() > FLeft) {
      // A line longer than a quarter block gets a block of its own; the
      // current block keeps its room.
      if (bytes.size() > kBlock / 4) return Copy(NewBlock(bytes.size()), bytes);
      FNext = NewBlock(kBlock);
      FLeft = kBlock;
    }
    const std::string_view kept = Copy(FNext, bytes);
    FNext += bytes.size();
    FLeft -= bytes.size();
    return kept;
  }
 private:
  static constexpr std::size_t kBlock = 64 * 1024;

  char* NewBlock(std::size_t size) {
    FBlocks.push_back(std::unique_ptr<char[]>(new char[size]));
    return FBlocks.back().get();
  }
  static std::string_view Copy(char* to, std::string_view bytes) {
    std::memcpy(to, bytes.data(), bytes.size());
    return {to, bytes.size()};
  }

  std::vector<std::unique_ptr<char[]>> FBlocks;
  char* FNext = nullptr;
  std::size_t FLeft = 0;
};

}  // namespace scandroft

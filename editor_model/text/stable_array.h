// A growable array whose elements never move, for tables that one thread
// fills while another reads them.
//
// Storage is a fixed directory of segments, each twice the size of the one
// before, so growing never copies and an element keeps its address. The
// count is published with release order: while one thread appends, others
// may read every element below a count they loaded. Any other change
// (insert, erase, shrink, swap) needs the array to itself.
//
// Segments are left uninitialised: a large reservation costs its pages only
// as the writer fills them.
#pragma once

#include <algorithm>
#include <atomic>
#include <bit>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <new>
#include <type_traits>

namespace scandroft {

template <typename T>
class TStableArray {
  static_assert(std::is_trivially_copyable_v<T> && std::is_trivially_destructible_v<T>,
                "elements live in raw storage");

 public:
  TStableArray() = default;
  TStableArray(const TStableArray& other) { *this = other; }
  TStableArray& operator=(const TStableArray& other) {
    if (this == &other) return *this;
    clear();
    const std::int32_t n = other.size();
    Grow(n);
    for (std::int32_t i = 0; i < n; ++i) Slot(i) = other[i];
    FCount.store(n, std::memory_order_release);
    return *this;
  }

  std::int32_t size() const { return FCount.load(std::memory_order_acquire); }
  bool empty() const { return size() == 0; }
  std::int32_t capacity() const {
    return static_cast<std::int32_t>(std::min<std::int64_t>(FCapacity, INT32_MAX));
  }

  const T& operator[](std::int32_t index) const { return Slot(index); }
  T& operator[](std::int32_t index) { return Slot(index); }
  const T& back() const { return Slot(size() - 1); }

  void push_back(const T& value) {
    const std::int32_t count = FCount.load(std::memory_order_relaxed);
    Grow(count + 1);
    Slot(count) = value;
    FCount.store(count + 1, std::memory_order_release);
  }
  // Appends values, published together.
  void append(const T* values, std::int32_t n) {
    const std::int32_t count = FCount.load(std::memory_order_relaxed);
    Grow(count + n);
    for (std::int32_t i = 0; i < n; ++i) Slot(count + i) = values[i];
    FCount.store(count + n, std::memory_order_release);
  }
  void pop_back() { FCount.store(size() - 1, std::memory_order_release); }
  void resize(std::int32_t n, const T& value = T()) {
    Grow(n);
    for (std::int32_t i = size(); i < n; ++i) Slot(i) = value;
    FCount.store(n, std::memory_order_release);
  }
  void clear() { FCount.store(0, std::memory_order_release); }
  // Drops the elements and their memory.
  void release() {
    clear();
    for (auto& segment : FSegments) segment.reset();
    FCapacity = 0;
    FSegmentCount = 0;
  }
  void reserve(std::int32_t n) { Grow(n); }
  // Inserts n values before index `at`; the following elements move up.
  void insert(std::int32_t at, const T* values, std::int32_t n) {
    const std::int32_t count = size();
    Grow(count + n);
    for (std::int32_t i = count - 1; i >= at; --i) Slot(i + n) = Slot(i);
    for (std::int32_t i = 0; i < n; ++i) Slot(at + i) = values[i];
    FCount.store(count + n, std::memory_order_release);
  }
  void insert(std::int32_t at, const TStableArray& other) {
    const std::int32_t count = size(), n = other.size();
    Grow(count + n);
    for (std::int32_t i = count - 1; i >= at; --i) Slot(i + n) = Slot(i);
    for (std::int32_t i = 0; i < n; ++i) Slot(at + i) = other[i];
    FCount.store(count + n, std::memory_order_release);
  }
  // Removes [first, last); the following elements move down.
  void erase(std::int32_t first, std::int32_t last) {
    const std::int32_t count = size();
    for (std::int32_t i = last; i < count; ++i) Slot(first + i - last) = Slot(i);
    FCount.store(count - (last - first), std::memory_order_release);
  }
  void swap(TStableArray& other) {
    std::swap(FSegments, other.FSegments);
    std::swap(FCapacity, other.FCapacity);
    std::swap(FSegmentCount, other.FSegmentCount);
    const std::int32_t count = size();
    FCount.store(other.size(), std::memory_order_release);
    other.FCount.store(count, std::memory_order_release);
  }

  friend bool operator==(const TStableArray& a, const TStableArray& b) {
    if (a.size() != b.size()) return false;
    for (std::int32_t i = 0; i < a.size(); ++i)
      if (!(a[i] == b[i])) return false;
    return true;
  }

 private:
  static constexpr int kFirstShift = 8;  // 256 elements in the first segment
  static constexpr int kSegments = 32 - kFirstShift;  // enough for INT32_MAX elements

  T& Slot(std::int32_t index) const {
    const std::uint32_t biased = static_cast<std::uint32_t>(index) + (1u << kFirstShift);
    const int high = std::bit_width(biased) - 1;
    return FSegments[high - kFirstShift][biased - (1u << high)];
  }
  void Grow(std::int32_t n) {
    while (FCapacity < n) {
      const std::int64_t length = std::int64_t(1) << (FSegmentCount + kFirstShift);
      T* segment = static_cast<T*>(std::malloc(sizeof(T) * static_cast<std::size_t>(length)));
      if (!segment) throw std::bad_alloc();
      FSegments[FSegmentCount++].reset(segment);
      FCapacity += length;
    }
  }

  struct TFree {
    void operator()(T* segment) const { std::free(segment); }
  };
  std::unique_ptr<T[], TFree> FSegments[kSegments];
  std::int32_t FSegmentCount = 0;
  std::int64_t FCapacity = 0;  // writer only
  std::atomic<std::int32_t> FCount{0};
};

}  // namespace scandroft

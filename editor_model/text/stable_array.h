// A growable array of integers whose elements never move while it grows,
// for tables that one thread fills while another reads them, and which an
// edit changes in time independent of the elements behind it.
//
// Storage is a fixed directory of segments, each twice the size of the one
// before, so growing never copies. The count is published with release
// order: while one thread appends, others may read every element below a
// count they loaded. Any other change (insert, erase, shrink, AddFrom,
// swap) needs the array to itself.
//
// Two devices keep an edit's cost away from the elements after it:
//  - A gap of free slots stands where the last insertion or erasure was;
//    the next one moves it (copying the elements in between), so edits near
//    each other cost only what they insert or remove.
//  - Every block of kBlock slots has an addend that reads add to its
//    elements, so adding a value to all elements from an index on touches
//    the rest of that index's block, then one addend per later block.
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
#include <cstring>
#include <memory>
#include <new>
#include <type_traits>

namespace scandroft {

template <typename T>
class TStableArray {
  static_assert(std::is_integral_v<T>, "elements are integers that addends apply to");

 public:
  TStableArray() = default;
  TStableArray(const TStableArray& other) { *this = other; }
  TStableArray& operator=(const TStableArray& other) {
    if (this == &other) return *this;
    clear();
    const std::int32_t n = other.size();
    Grow(n);
    for (std::int32_t i = 0; i < n; ++i) Store(i, other[i]);
    FCount.store(n, std::memory_order_release);
    return *this;
  }

  std::int32_t size() const { return FCount.load(std::memory_order_acquire); }
  bool empty() const { return size() == 0; }
  // Elements held without allocating.
  std::int32_t capacity() const {
    return static_cast<std::int32_t>(std::min<std::int64_t>(FCapacity - FGapLength, INT32_MAX));
  }

  T operator[](std::int32_t index) const { return Load(Physical(index)); }
  T back() const { return (*this)[size() - 1]; }

  // Element index set to value.
  void set(std::int32_t index, T value) { Store(Physical(index), value); }
  void push_back(const T& value) { append(&value, 1); }
  // Appends values, published together.
  void append(const T* values, std::int32_t n) {
    const std::int32_t count = FCount.load(std::memory_order_relaxed);
    // Appended elements lie behind the gap.
    std::int64_t at = std::int64_t(count) + FGapLength;
    Grow(at + n);
    // Block by block: one segment and one addend for each.
    for (std::int32_t i = 0; i < n;) {
      const TPlace place = Place(at);
      const auto run =
          static_cast<std::int32_t>(std::min<std::int64_t>(n - i, BlockEnd(at) - at));
      T* to = &FSegments[place.Segment][place.Offset];
      const T addend = FAddends[place.Segment][place.Offset >> kBlockShift];
      for (std::int32_t k = 0; k < run; ++k) to[k] = static_cast<T>(values[i + k] - addend);
      i += run;
      at += run;
    }
    FCount.store(count + n, std::memory_order_release);
  }
  void pop_back() { erase(size() - 1, size()); }
  void resize(std::int32_t n, const T& value = T()) {
    const std::int32_t count = size();
    if (n < count) {
      erase(n, count);
      return;
    }
    Grow(std::int64_t(n) + FGapLength);
    for (std::int32_t i = count; i < n; ++i) Store(std::int64_t(i) + FGapLength, value);
    FCount.store(n, std::memory_order_release);
  }
  void clear() {
    FCount.store(0, std::memory_order_release);
    FGapStart = FGapLength = 0;
  }
  // Drops the elements and their memory.
  void release() {
    clear();
    for (auto& segment : FSegments) segment.reset();
    for (auto& addends : FAddends) addends.reset();
    FCapacity = 0;
    FSegmentCount = 0;
  }
  void reserve(std::int32_t n) { Grow(std::int64_t(n) + FGapLength); }
  // Inserts n values before index `at`; the gap ends behind them.
  void insert(std::int32_t at, const T* values, std::int32_t n) {
    OpenGap(at, n);
    for (std::int32_t i = 0; i < n; ++i) Store(std::int64_t(at) + i, values[i]);
    Inserted(at, n);
  }
  void insert(std::int32_t at, const TStableArray& other) {
    const std::int32_t n = other.size();
    OpenGap(at, n);
    for (std::int32_t i = 0; i < n; ++i) Store(std::int64_t(at) + i, other[i]);
    Inserted(at, n);
  }
  // Removes [first, last); the gap takes their place.
  void erase(std::int32_t first, std::int32_t last) {
    if (first >= last) return;
    const std::int32_t count = size();
    // The gap goes to whichever end of the range is nearer.
    if (FGapStart >= last) {
      MoveGap(last);
      FGapStart = first;
    } else {
      MoveGap(first);
    }
    FGapLength += last - first;
    FCount.store(count - (last - first), std::memory_order_release);
    if (FGapStart == count - (last - first)) FGapLength = 0;  // nothing behind it
  }
  // Adds delta to every element from index first on.
  void AddFrom(std::int32_t first, T delta) {
    const std::int32_t count = size();
    if (delta == 0 || first >= count) return;
    const std::int64_t from = Physical(first);
    const std::int64_t end = std::int64_t(count) + FGapLength;
    // The rest of first's block one by one (gap slots hold nothing), the
    // later blocks through their addends.
    const std::int64_t blockEnd = std::min(end, BlockEnd(from));
    for (std::int64_t p = from; p < blockEnd; ++p) Raw(p) += delta;
    for (std::int64_t p = blockEnd; p < end; p = BlockEnd(p)) Addend(p) += delta;
  }
  void swap(TStableArray& other) {
    std::swap(FSegments, other.FSegments);
    std::swap(FAddends, other.FAddends);
    std::swap(FCapacity, other.FCapacity);
    std::swap(FSegmentCount, other.FSegmentCount);
    std::swap(FGapStart, other.FGapStart);
    std::swap(FGapLength, other.FGapLength);
    const std::int32_t count = size();
    FCount.store(other.size(), std::memory_order_release);
    other.FCount.store(count, std::memory_order_release);
  }

  friend bool operator==(const TStableArray& a, const TStableArray& b) {
    if (a.size() != b.size()) return false;
    for (std::int32_t i = 0; i < a.size(); ++i)
      if (a[i] != b[i]) return false;
    return true;
  }

 private:
  static constexpr int kFirstShift = 8;  // 256 elements in the first segment
  static constexpr int kSegments = 32 - kFirstShift;  // enough for INT32_MAX elements
  static constexpr int kBlockShift = 12;  // 4,096 slots share an addend
  // A gap opened for an insertion leaves room for more, up to this many
  // slots (a sixteenth of the elements, at least 256).
  static constexpr std::int64_t kMaxSlack = std::int64_t(1) << 20;

  // Slot p: its segment and the offset inside it.
  struct TPlace {
    int Segment;
    std::uint32_t Offset;
  };
  static TPlace Place(std::int64_t p) {
    const std::uint64_t biased = static_cast<std::uint64_t>(p) + (1u << kFirstShift);
    const int high = std::bit_width(biased) - 1;
    return {high - kFirstShift, static_cast<std::uint32_t>(biased - (std::uint64_t(1) << high))};
  }
  static std::int64_t SegmentLength(int segment) {
    return std::int64_t(1) << (segment + kFirstShift);
  }
  // The slot after the block holding p.
  static std::int64_t BlockEnd(std::int64_t p) {
    const TPlace place = Place(p);
    const std::int64_t start = p - place.Offset;
    const std::int64_t next = ((std::int64_t(place.Offset) >> kBlockShift) + 1) << kBlockShift;
    return start + std::min(next, SegmentLength(place.Segment));
  }

  T& Raw(std::int64_t p) const {
    const TPlace place = Place(p);
    return FSegments[place.Segment][place.Offset];
  }
  T& Addend(std::int64_t p) const {
    const TPlace place = Place(p);
    return FAddends[place.Segment][place.Offset >> kBlockShift];
  }
  T Load(std::int64_t p) const {
    const TPlace place = Place(p);
    return static_cast<T>(FSegments[place.Segment][place.Offset] +
                          FAddends[place.Segment][place.Offset >> kBlockShift]);
  }
  void Store(std::int64_t p, T value) {
    const TPlace place = Place(p);
    FSegments[place.Segment][place.Offset] =
        static_cast<T>(value - FAddends[place.Segment][place.Offset >> kBlockShift]);
  }
  std::int64_t Physical(std::int32_t index) const {
    return index < FGapStart ? index : std::int64_t(index) + FGapLength;
  }

  // Copies n slots from src to dst, values kept (addends differ between
  // blocks); overlapping ranges are copied in the safe direction.
  void MoveSlots(std::int64_t dst, std::int64_t src, std::int64_t n) {
    const bool down = dst > src;  // from the end down
    while (n > 0) {
      const std::int64_t s = down ? src + n - 1 : src, d = down ? dst + n - 1 : dst;
      std::int64_t run = n;
      if (down) {
        run = std::min({run, s - BlockStart(s) + 1, d - BlockStart(d) + 1});
      } else {
        run = std::min({run, BlockEnd(s) - s, BlockEnd(d) - d});
      }
      const std::int64_t s0 = down ? s - run + 1 : s, d0 = down ? d - run + 1 : d;
      T* to = &Raw(d0);
      std::memmove(to, &Raw(s0), static_cast<std::size_t>(run) * sizeof(T));
      const T adjust = static_cast<T>(Addend(s0) - Addend(d0));
      if (adjust != 0)
        for (std::int64_t k = 0; k < run; ++k) to[k] = static_cast<T>(to[k] + adjust);
      if (!down) {
        src += run;
        dst += run;
      }
      n -= run;
    }
  }
  static std::int64_t BlockStart(std::int64_t p) {
    const TPlace place = Place(p);
    return p - (place.Offset & ((std::uint32_t(1) << kBlockShift) - 1));
  }

  // The gap moved to start at index at.
  void MoveGap(std::int32_t at) {
    if (at == FGapStart) return;
    if (FGapLength > 0) {
      if (at < FGapStart)
        MoveSlots(std::int64_t(at) + FGapLength, at, FGapStart - at);
      else
        MoveSlots(FGapStart, std::int64_t(FGapStart) + FGapLength, at - FGapStart);
    }
    FGapStart = at;
  }
  // The gap at index at, with room for n.
  void OpenGap(std::int32_t at, std::int32_t n) {
    const std::int32_t count = size();
    if (FGapStart == count) FGapLength = 0;  // nothing behind it: the end is the gap
    MoveGap(at);
    if (FGapLength >= n) return;
    const std::int64_t tail = std::int64_t(count) - at;
    const std::int64_t slack =
        tail == 0 ? 0 : std::clamp<std::int64_t>(count / 16, 256, kMaxSlack);
    const std::int64_t length = n + slack;
    Grow(std::int64_t(count) + length);
    MoveSlots(std::int64_t(at) + length, std::int64_t(at) + FGapLength, tail);
    FGapLength = length;
  }
  void Inserted(std::int32_t at, std::int32_t n) {
    FGapStart = at + n;
    FGapLength -= n;
    FCount.store(size() + n, std::memory_order_release);
  }

  void Grow(std::int64_t n) {
    while (FCapacity < n) {
      const std::int64_t length = SegmentLength(FSegmentCount);
      T* segment = static_cast<T*>(std::malloc(sizeof(T) * static_cast<std::size_t>(length)));
      if (!segment) throw std::bad_alloc();
      const std::size_t blocks = static_cast<std::size_t>(
          std::max<std::int64_t>(1, length >> kBlockShift));
      FAddends[FSegmentCount].reset(new T[blocks]());
      FSegments[FSegmentCount++].reset(segment);
      FCapacity += length;
    }
  }

  struct TFree {
    void operator()(T* segment) const { std::free(segment); }
  };
  std::unique_ptr<T[], TFree> FSegments[kSegments];
  std::unique_ptr<T[]> FAddends[kSegments];
  std::int32_t FSegmentCount = 0;
  std::int64_t FCapacity = 0;  // writer only
  // The gap: FGapLength free slots before element FGapStart. Changed only
  // with the array to itself; an appending writer and readers read them.
  std::int32_t FGapStart = 0;
  std::int64_t FGapLength = 0;
  std::atomic<std::int32_t> FCount{0};
};

}  // namespace scandroft

#include "foundations/editdata/data_blocks.h"

#include <cstring>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <vector>

#include "platform/block_pool.h"

namespace scandroft {

namespace {

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define SCANDROFT_PLAIN_BLOCK_BYTES 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define SCANDROFT_PLAIN_BLOCK_BYTES 1
#endif
#endif

// Full blocks come from the block pool (huge pages: a text of hundreds of
// megabytes fills without a fault per page); a sanitizer build keeps plain
// allocations so that it watches every block's bounds.
static_assert(kPoolBlockSize == kBlockSize);

std::uint8_t* NewBlockBytes(std::int32_t capacity) {
#ifndef SCANDROFT_PLAIN_BLOCK_BYTES
  if (capacity == kBlockSize) return AllocatePoolBlock();
#endif
  return new std::uint8_t[capacity]();
}

// Bytes a read fills at once: zeroing them first would only double the
// cost of reloading a block.
std::uint8_t* NewBlockBytesForRead(std::int32_t capacity) {
#ifndef SCANDROFT_PLAIN_BLOCK_BYTES
  if (capacity == kBlockSize) return AllocatePoolBlock(false);
#endif
  return new std::uint8_t[capacity];
}

void FreeBlockBytes(std::uint8_t* bytes) {
  if (!bytes) return;
#ifndef SCANDROFT_PLAIN_BLOCK_BYTES
  if (FreePoolBlock(bytes)) return;
#endif
  delete[] bytes;
}

struct BlockBytesDeleter {
  void operator()(std::uint8_t* bytes) const { FreeBlockBytes(bytes); }
};
using TBlockBytes = std::unique_ptr<std::uint8_t[], BlockBytesDeleter>;

struct Cache {
  std::mutex Lock;
  TVXDataBuffer* Head = nullptr;  // most recently used
  TVXDataBuffer* Tail = nullptr;
  std::int32_t LoadedCount = 0;
  std::atomic<std::int32_t> MaxLoaded{1000};
  std::atomic<std::int64_t> Loads{0};
  // The block loaded last; compared, never followed (it may be gone).
  const TVXDataBuffer* LastLoaded = nullptr;
};

// Created once and never freed: data objects may outlive any static order.
Cache& TheCache() {
  static Cache* cache = new Cache;
  return *cache;
}

}  // namespace

// Cache list surgery; every function here runs under the cache lock.
struct BlockCacheAccess {
  static void LinkAtHead(Cache& c, TVXDataBuffer* b) {
    b->CachePrev = nullptr;
    b->CacheNext = c.Head;
    if (c.Head) c.Head->CachePrev = b;
    c.Head = b;
    if (!c.Tail) c.Tail = b;
    b->FInCache = true;
    ++c.LoadedCount;
  }

  static void LinkAtTail(Cache& c, TVXDataBuffer* b) {
    b->CacheNext = nullptr;
    b->CachePrev = c.Tail;
    if (c.Tail) c.Tail->CacheNext = b;
    c.Tail = b;
    if (!c.Head) c.Head = b;
    b->FInCache = true;
    ++c.LoadedCount;
  }

  // A load that continues a run of neighbouring loads is a pass over more
  // of the file than may fit: it goes in as the next to drop, so the pass
  // does not push out every block kept before it (a pass over a file twice
  // the cache's size would otherwise reload every block each time). Any
  // other load, and every reuse, counts as recent.
  static void LinkLoaded(Cache& c, TVXDataBuffer* b) {
    const bool pass = c.LastLoaded && (b->Prev == c.LastLoaded || b->Next == c.LastLoaded);
    c.LastLoaded = b;
    b->FPassLoad = pass && c.LoadedCount >= c.MaxLoaded.load();
    if (b->FPassLoad) LinkAtTail(c, b);
    else LinkAtHead(c, b);
  }

  static void UnlinkFromList(Cache& c, TVXDataBuffer* b) {
    if (b->CachePrev) b->CachePrev->CacheNext = b->CacheNext;
    else c.Head = b->CacheNext;
    if (b->CacheNext) b->CacheNext->CachePrev = b->CachePrev;
    else c.Tail = b->CachePrev;
    b->CachePrev = b->CacheNext = nullptr;
    b->FInCache = false;
    --c.LoadedCount;
  }

  // Frees a cached block's bytes unless a reader holds it pinned. The bytes
  // pointer is cleared before the pins are checked, and a reader pins before
  // it reads the pointer, so either the reader sees no bytes (and loads under
  // the lock) or the drop sees its pin.
  static bool TryDrop(Cache& c, TVXDataBuffer* b) {
    std::uint8_t* bytes = b->FBytes.exchange(nullptr);
    if (b->FPins.load() > 0) {
      b->FBytes.store(bytes);
      return false;
    }
    b->FCapacity.store(0, std::memory_order_relaxed);
    FreeBlockBytes(bytes);
    UnlinkFromList(c, b);
    return true;
  }

  // Drops least recently used unpinned blocks while over the limit, but
  // never `keep`, which its reader has not pinned yet.
  static void Trim(Cache& c, const TVXDataBuffer* keep = nullptr) {
    TVXDataBuffer* b = c.Tail;
    while (c.LoadedCount > c.MaxLoaded.load() && b) {
      TVXDataBuffer* before = b->CachePrev;
      if (b != keep) TryDrop(c, b);
      b = before;
    }
  }

  static void MoveToHead(Cache& c, TVXDataBuffer* b) {
    b->FPassLoad = false;
    if (!b->FInCache || c.Head == b) return;
    UnlinkFromList(c, b);
    LinkAtHead(c, b);
  }

  static bool InCache(const TVXDataBuffer* b) { return b->FInCache; }
};

TVXDataBuffer::TVXDataBuffer(TVXDataBuffer* prev, std::int64_t sourceOffset,
                             std::int32_t capacity)
    : SourceOffset(sourceOffset) {
  if (capacity > 0) SetBytes(NewBlockBytes(capacity), capacity);
  if (prev) {
    FOffset = prev->Position() + prev->Count;
    Prev = prev;
    Next = prev->Next;
    if (Next) Next->Prev = this;
    prev->Next = this;
    JoinGroup();
  }
}

TVXDataBuffer::~TVXDataBuffer() {
  if (Bound()) {
    Cache& c = TheCache();
    std::lock_guard<std::mutex> lock(c.Lock);
    if (FInCache) BlockCacheAccess::UnlinkFromList(c, this);
  }
  Unlink();
  FreeBytes();
}

void TVXDataBuffer::SetBytes(std::uint8_t* bytes, std::int32_t capacity) {
  FCapacity.store(capacity, std::memory_order_relaxed);
  FBytes.store(bytes);
}

void TVXDataBuffer::FreeBytes() {
  std::uint8_t* bytes = FBytes.exchange(nullptr);
  FCapacity.store(0, std::memory_order_relaxed);
  FreeBlockBytes(bytes);
}

void TVXDataBuffer::Unlink() {
  LeaveGroup();
  if (Prev) Prev->Next = Next;
  if (Next) Next->Prev = Prev;
  Prev = Next = nullptr;
}

void TVXDataBuffer::FreeUnlinked() {
  LeaveGroup();
  Prev = Next = nullptr;
  delete this;
}

void TVXDataBuffer::MoveAfter(TVXDataBuffer* target) {
  Unlink();
  if (!target) return;
  Prev = target;
  Next = target->Next;
  if (Next) Next->Prev = this;
  target->Next = this;
  JoinGroup();
}

void TVXDataBuffer::MoveBefore(TVXDataBuffer* target) {
  Unlink();
  if (!target) return;
  Next = target;
  Prev = target->Prev;
  if (Prev) Prev->Next = this;
  target->Prev = this;
  JoinGroup();
}

// ---- Position groups ----

namespace {

std::atomic<std::int32_t> GroupSize{128};

TVXBlockGroup* NewGroupAfter(TVXBlockGroup* before, TVXBlockGroup* after) {
  auto* g = new TVXBlockGroup;
  g->Prev = before;
  g->Next = after;
  if (before) before->Next = g;
  if (after) after->Prev = g;
  return g;
}

}  // namespace

std::int32_t BlockGroupSize() { return GroupSize.load(std::memory_order_relaxed); }

void SetBlockGroupSize(std::int32_t size) { GroupSize.store(size < 1 ? 1 : size); }

void TVXDataBuffer::JoinGroup() {
  const std::int64_t at = Position();
  const std::int32_t size = BlockGroupSize();
  // A neighbour without a group was alone until now.
  for (TVXDataBuffer* n : {Prev, Next})
    if (n && !n->FGroup) {
      n->FGroup = NewGroupAfter(nullptr, nullptr);
      n->FGroup->Count = 1;
      n->FGroup->First = n;
    }
  TVXBlockGroup* g;
  if (Prev) {
    g = Prev->FGroup;
    const bool atGroupEnd = !Next || Next->FGroup != g;
    if (atGroupEnd && g->Count >= size) {
      // A full group is not made fuller from its end: the next group takes
      // the block, or a new one.
      if (Next && Next->FGroup->Count < size) {
        g = Next->FGroup;
        g->First = this;
      } else {
        g = NewGroupAfter(g, g->Next);
        g->Shift = Prev->FGroup->Shift;
        g->First = this;
      }
    }
  } else if (Next) {
    g = Next->FGroup;
    if (g->Count >= size) {
      g = NewGroupAfter(g->Prev, g);
      g->Shift = Next->FGroup->Shift;
    }
    g->First = this;
  } else {
    return;
  }
  FGroup = g;
  ++g->Count;
  SetPosition(at);
  if (g->Count > 2 * size) SplitGroup();
}

void TVXDataBuffer::LeaveGroup() {
  TVXBlockGroup* g = FGroup;
  if (!g) return;
  FOffset = Position();
  FGroup = nullptr;
  if (--g->Count == 0) {
    if (g->Prev) g->Prev->Next = g->Next;
    if (g->Next) g->Next->Prev = g->Prev;
    delete g;
    return;
  }
  if (g->First == this) g->First = Next;
}

void TVXDataBuffer::SplitGroup() {
  TVXBlockGroup* g = FGroup;
  TVXDataBuffer* b = g->First;
  for (std::int32_t i = g->Count / 2; i > 0; --i) b = b->Next;
  TVXBlockGroup* second = NewGroupAfter(g, g->Next);
  second->Shift = g->Shift;  // the members keep their offsets
  second->First = b;
  for (; b && b->FGroup == g; b = b->Next) {
    b->FGroup = second;
    --g->Count;
    ++second->Count;
  }
}

TVXDataBuffer* TVXDataBuffer::Clone(TVXDataBuffer* prev, std::int32_t capacity,
                                    bool keepSource) {
  if (keepSource && Bound()) {
    auto* clone = new TVXDataBuffer(prev, SourceOffset, 0);
    clone->Count = Count;
    return clone;
  }
  auto* clone = new TVXDataBuffer(prev, -1, capacity < Count ? Count : capacity);
  if (Count > 0) std::memcpy(clone->Bytes(), Bytes(), Count);
  clone->Count = Count;
  return clone;
}

void TVXDataBuffer::CopyRangeTo(std::int32_t from, std::int32_t to,
                                std::int32_t destOffset, TVXDataBuffer* dest) {
  const std::int32_t n = to - from;
  if (n <= 0) return;
  if (dest->Bound()) dest->Unbind();
  if (dest->Count + n > dest->Capacity())
    throw std::logic_error("TVXDataBuffer.CopyRangeTo: no room");
  std::uint8_t* d = dest->Bytes();
  std::memmove(d + destOffset + n, d + destOffset, dest->Count - destOffset);
  std::memcpy(d + destOffset, Bytes() + from, n);
  dest->Count += n;
}

void TVXDataBuffer::InsertBytes(std::int32_t offset, const std::uint8_t* buffer,
                                std::int32_t count, std::int32_t startIndex) {
  if (count <= 0) return;
  if (Bound()) Unbind();
  if (Count + count > Capacity())
    throw std::logic_error("TVXDataBuffer.InsertBytes: no room");
  std::uint8_t* d = Bytes();
  std::memmove(d + offset + count, d + offset, Count - offset);
  std::memcpy(d + offset, buffer + startIndex, count);
  Count += count;
}

void TVXDataBuffer::DeleteBytes(std::int32_t from, std::int32_t to) {
  if (to <= from) return;
  if (Bound()) {
    if (to == Count) {  // only the end is cut: the range stays contiguous
      Count = from;
      return;
    }
    if (from == 0) {
      // Whether the bytes are in memory is decided under the lock, where no
      // drop can be half-way.
      Cache& c = TheCache();
      std::lock_guard<std::mutex> lock(c.Lock);
      if (std::uint8_t* d = Bytes()) std::memmove(d, d + to, Count - to);
      SourceOffset += to;
      Count -= to;
      return;
    }
    Unbind();
  }
  std::uint8_t* d = Bytes();
  std::memmove(d + from, d + to, Count - to);
  Count -= to - from;
}

TVXDataBuffer* TVXDataBuffer::Split(std::int32_t offset, std::int32_t minCapacity) {
  const std::int32_t rest = Count - offset;
  TVXDataBuffer* second;
  if (Bound()) {
    second = new TVXDataBuffer(this, SourceOffset + offset, 0);
  } else {
    second = new TVXDataBuffer(this, -1, rest > minCapacity ? rest : minCapacity);
    if (rest > 0) std::memcpy(second->Bytes(), Bytes() + offset, rest);
  }
  second->Count = rest;
  second->SetPosition(Position() + offset);
  Count = offset;
  return second;
}

void TVXDataBuffer::SetCapacity(std::int32_t newCapacity) {
  if (newCapacity == Capacity()) return;
  if (newCapacity <= 0 || Count == 0) {
    FreeBytes();
    if (newCapacity > 0) SetBytes(NewBlockBytes(newCapacity), newCapacity);
    return;
  }
  auto* bytes = NewBlockBytes(newCapacity);
  std::memcpy(bytes, Bytes(), Count < newCapacity ? Count : newCapacity);
  std::uint8_t* old = FBytes.exchange(bytes);
  FCapacity.store(newCapacity, std::memory_order_relaxed);
  FreeBlockBytes(old);
}

void TVXDataBuffer::ShiftPositions(std::int64_t delta) {
  if (delta == 0) return;
  TVXBlockGroup* g = FGroup;
  if (!g) {
    FOffset += delta;
    return;
  }
  for (TVXDataBuffer* b = this; b && b->FGroup == g; b = b->Next) b->FOffset += delta;
  for (g = g->Next; g; g = g->Next) g->Shift += delta;
}

void TVXDataBuffer::AppendHex(std::string& out) const {
  static const char digits[] = "0123456789ABCDEF";
  const std::uint8_t* d = Bytes();
  const std::size_t start = out.size();
  out.resize(start + 2 * static_cast<std::size_t>(Count));
  for (std::int32_t i = 0; i < Count; ++i) {
    out[start + 2 * i] = digits[d[i] >> 4];
    out[start + 2 * i + 1] = digits[d[i] & 15];
  }
}

void TVXDataBuffer::ReadInto(TVXBlockSource& source, std::uint8_t* buffer) {
  if (Count > 0) source.ReadAt(SourceOffset, buffer, Count);
  TheCache().Loads.fetch_add(1, std::memory_order_relaxed);
}

namespace {

// Reads the block's bytes into a fresh array; on failure nothing changes.
TBlockBytes ReadFresh(TVXDataBuffer* b, TVXBlockSource& s,
                      void (*read)(TVXDataBuffer*, TVXBlockSource&, std::uint8_t*)) {
  TBlockBytes bytes(b->Count > 0 ? NewBlockBytesForRead(b->Count) : NewBlockBytes(1));
  read(b, s, bytes.get());
  return bytes;
}

}  // namespace

void TVXDataBuffer::Load(TVXBlockSource& source) {
  Cache& c = TheCache();
  std::lock_guard<std::mutex> lock(c.Lock);
  if (!Bound()) return;  // made memory-only meanwhile
  if (Bytes()) {  // loaded before
    // A pass steps back into its last block now and then (to decode a
    // character across the seam): that is no reuse.
    if (!FPassLoad) BlockCacheAccess::MoveToHead(c, this);
    return;
  }
  auto read = [](TVXDataBuffer* b, TVXBlockSource& s, std::uint8_t* d) { b->ReadInto(s, d); };
  if (!source.Seekable()) {
    // Catch up through the unloaded blocks before this one, oldest first.
    std::vector<TVXDataBuffer*> before;
    for (TVXDataBuffer* p = Prev; p && p->Bound() && !p->Bytes() &&
                                  p->SourceOffset >= source.ReadPosition();
         p = p->Prev)
      before.push_back(p);
    for (auto it = before.rbegin(); it != before.rend(); ++it) {
      TVXDataBuffer* p = *it;
      std::vector<std::uint8_t> skip(p->SourceOffset - source.ReadPosition());
      if (!skip.empty()) source.ReadForward(skip.data(), static_cast<std::int32_t>(skip.size()));
      auto bytes = ReadFresh(p, source, [](TVXDataBuffer* b, TVXBlockSource& s, std::uint8_t* d) {
        if (b->Count > 0) s.ReadForward(d, b->Count);
      });
      p->SetBytes(bytes.release(), p->Count > 0 ? p->Count : 1);
      p->SourceOffset = -1;
    }
    if (source.ReadPosition() > SourceOffset)
      throw EVXSourceRead("The data source cannot be read again");
    std::vector<std::uint8_t> skip(SourceOffset - source.ReadPosition());
    if (!skip.empty()) source.ReadForward(skip.data(), static_cast<std::int32_t>(skip.size()));
    auto bytes = ReadFresh(this, source, [](TVXDataBuffer* b, TVXBlockSource& s, std::uint8_t* d) {
      if (b->Count > 0) s.ReadForward(d, b->Count);
    });
    SetBytes(bytes.release(), Count > 0 ? Count : 1);
    SourceOffset = -1;
    return;
  }
  auto bytes = ReadFresh(this, source, read);
  SetBytes(bytes.release(), Count > 0 ? Count : 1);
  BlockCacheAccess::LinkLoaded(c, this);
  BlockCacheAccess::Trim(c, this);
}

void TVXDataBuffer::LoadUnbound(TVXBlockSource& source) {
  if (!source.Seekable()) {
    Load(source);  // a sequential read leaves the block memory-only anyway
    return;
  }
  MakeMemoryOnly(&source);
}

void TVXDataBuffer::MakeMemoryOnly(TVXBlockSource* source) {
  if (!Bound()) return;
  if (source && !source->Seekable()) {
    Load(*source);
    if (!Bound()) return;
  }
  Cache& c = TheCache();
  std::lock_guard<std::mutex> lock(c.Lock);
  if (!Bytes()) {
    if (!source) throw std::logic_error("TVXDataBuffer: unloaded block without a source");
    auto bytes = ReadFresh(this, *source,
                           [](TVXDataBuffer* b, TVXBlockSource& s, std::uint8_t* d) { b->ReadInto(s, d); });
    SetBytes(bytes.release(), Count > 0 ? Count : 1);
  }
  if (FInCache) BlockCacheAccess::UnlinkFromList(c, this);
  SourceOffset = -1;
}

void TVXDataBuffer::Touch() {
  Cache& c = TheCache();
  std::lock_guard<std::mutex> lock(c.Lock);
  BlockCacheAccess::MoveToHead(c, this);
}

void TVXDataBuffer::Drop() {
  Cache& c = TheCache();
  std::lock_guard<std::mutex> lock(c.Lock);
  if (FInCache) BlockCacheAccess::TryDrop(c, this);
}

void TVXDataBuffer::Unbind() {
  if (!Bound()) return;
  Cache& c = TheCache();
  std::lock_guard<std::mutex> lock(c.Lock);
  if (!Bytes() && Count > 0)
    throw std::logic_error("TVXDataBuffer.Unbind: block not loaded");
  if (FInCache) BlockCacheAccess::UnlinkFromList(c, this);
  if (!Bytes()) SetBytes(NewBlockBytes(1), 1);
  SourceOffset = -1;
}

void TVXDataBuffer::BindSource(bool doRegister, std::int64_t offset) {
  if (Bound()) {
    SourceOffset = offset;
    return;
  }
  if (!doRegister) return;
  Cache& c = TheCache();
  std::lock_guard<std::mutex> lock(c.Lock);
  SourceOffset = offset;
  if (Count == 0 || c.LoadedCount >= c.MaxLoaded.load()) {
    FreeBytes();  // bound and unloaded: read from the new source when needed
    return;
  }
  BlockCacheAccess::LinkAtHead(c, this);
}

std::uint8_t* TVXDataBuffer::Acquire(TVXBlockSource* source) {
  if (std::uint8_t* d = Bytes()) return d;
  if (!Bound()) return nullptr;
  if (!source) throw std::logic_error("TVXDataBuffer: unloaded block without a source");
  Load(*source);
  // Under the caller's pin no drop can free the bytes; a drop attempt may
  // hide the pointer for an instant, so wait it out under the lock.
  if (std::uint8_t* d = Bytes()) return d;
  std::lock_guard<std::mutex> lock(TheCache().Lock);
  return Bytes();
}

void TVXBlockPin::Pin(TVXDataBuffer* block) {
  if (block == FBlock && (FPinned || !block || !block->Bound())) return;
  Release();
  FBlock = block;
  if (block && block->Bound()) {
    block->FPins.fetch_add(1);
    FPinned = true;
  }
}

void TVXBlockPin::Release() {
  if (FPinned) FBlock->FPins.fetch_sub(1);
  FBlock = nullptr;
  FPinned = false;
}

TVXBlockCacheStats BlockCacheStats() {
  Cache& c = TheCache();
  std::lock_guard<std::mutex> lock(c.Lock);
  return {c.LoadedCount, c.Loads.load()};
}

std::int32_t MaxLoadedBlocks() { return TheCache().MaxLoaded.load(); }

void SetMaxLoadedBlocks(std::int32_t limit) {
  Cache& c = TheCache();
  std::lock_guard<std::mutex> lock(c.Lock);
  c.MaxLoaded.store(limit < 1 ? 1 : limit);
  BlockCacheAccess::Trim(c);
}

void InitBlockCache() { TheCache(); }

}  // namespace scandroft

// Data blocks of buffered editor data and the process-wide block cache.
//
// A block holds up to 65,536 bytes of a data object's content. It is either
// memory-only (SourceOffset -1) or bound to a range of a source (a file read
// lazily): bound blocks may give their bytes back to the cache and read them
// again when entered. The cache keeps at most MaxLoadedBlocks bound blocks
// loaded, dropping the least recently used one.
//
// Positions: neighbouring blocks of a chain form groups of about
// BlockGroupSize() blocks. A block's position is its group's shift plus its
// own offset, so moving every later block (an edit) changes the offsets of
// the rest of one group and the shifts of the later groups, never every
// block; the group list also lets a locate skip whole groups.
//
// Threads: the content fields (Count, positions, SourceOffset, the chain
// links, the groups and the bytes of memory-only blocks) change only on the thread that
// edits the data object, while its readers are paused. The bytes of a bound
// block may be dropped by any thread that loads another block; whoever reads
// them holds a TVXBlockPin, and the cache never drops a pinned block (it
// takes the least recently used unpinned one instead).
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

#include "foundations/editdata/block_source.h"

namespace scandroft {

constexpr std::int32_t kBlockSize = 65536;

class TVXDataBuffer;

// A contiguous run of blocks of one chain; the groups of a chain are linked
// in chain order. A group frees itself when its last block leaves.
struct TVXBlockGroup {
  std::int64_t Shift = 0;  // added to each member's offset
  std::int32_t Count = 0;  // member blocks
  TVXDataBuffer* First = nullptr;
  TVXBlockGroup* Prev = nullptr;
  TVXBlockGroup* Next = nullptr;
};

class TVXDataBuffer {
 public:
  // A new block with Count 0. With Prev, it is linked right after Prev at
  // Prev's end; without, it is unlinked at position 0. A positive Capacity
  // allocates zero-filled bytes.
  TVXDataBuffer(TVXDataBuffer* prev, std::int64_t sourceOffset,
                std::int32_t capacity);
  // Leaves the cache and unlinks itself from its chain (neighbours joined).
  ~TVXDataBuffer();
  TVXDataBuffer(const TVXDataBuffer&) = delete;
  TVXDataBuffer& operator=(const TVXDataBuffer&) = delete;

  std::int32_t Capacity() const { return FCapacity.load(std::memory_order_relaxed); }
  bool Loaded() const { return Capacity() != 0; }
  bool Bound() const { return SourceOffset >= 0; }
  // The bytes; valid only for a memory-only block or under a pin while
  // loaded. Use Acquire() to load on demand.
  std::uint8_t* Bytes() const { return FBytes.load(std::memory_order_acquire); }

  // Where the block starts in its chain's data.
  std::int64_t Position() const { return FGroup ? FGroup->Shift + FOffset : FOffset; }
  void SetPosition(std::int64_t position) {
    FOffset = FGroup ? position - FGroup->Shift : position;
  }
  // Nil only for a block without neighbours.
  TVXBlockGroup* Group() const { return FGroup; }

  // Leaves the group, clears Prev and Next, then destroys the block (the
  // neighbours' links are the caller's business).
  void FreeUnlinked();
  // Unlinks the block and links it after Target (nil: stays unlinked).
  void MoveAfter(TVXDataBuffer* target);
  // Unlinks the block and links it before Target (nil: stays unlinked).
  void MoveBefore(TVXDataBuffer* target);
  // A new block after Prev. With KeepSource and a bound block: bound,
  // unloaded, same range. Otherwise memory-only with a copy of the bytes
  // (this block must be loaded).
  TVXDataBuffer* Clone(TVXDataBuffer* prev, std::int32_t capacity,
                       bool keepSource);
  // Inserts bytes From..To-1 of this block into Dest at DestOffset.
  void CopyRangeTo(std::int32_t from, std::int32_t to, std::int32_t destOffset,
                   TVXDataBuffer* dest);
  // Inserts Count bytes of Buffer from StartIndex at Offset.
  void InsertBytes(std::int32_t offset, const std::uint8_t* buffer,
                   std::int32_t count, std::int32_t startIndex);
  // Removes bytes From..To-1. Cutting the start or the end keeps a block
  // bound; any other cut unbinds it.
  void DeleteBytes(std::int32_t from, std::int32_t to);
  // Cuts the block at Offset; the new second half follows it.
  TVXDataBuffer* Split(std::int32_t offset, std::int32_t minCapacity);
  void SetCapacity(std::int32_t newCapacity);
  // Adds Delta to the position of this block and every later one: the rest
  // of this block's group, then the later groups' shifts.
  void ShiftPositions(std::int64_t delta);
  // The Count bytes as upper-case hexadecimal digits (block loaded).
  void AppendHex(std::string& out) const;

  // Cache operations.
  // Reads the bytes from Source. Seekable: stays bound and enters the cache
  // (dropping the least recently used unpinned block when over the limit).
  // Sequential: earlier blocks are read first and the block ends memory-only.
  void Load(TVXBlockSource& source);
  // Reads the bytes and makes the block memory-only, outside the cache.
  void LoadUnbound(TVXBlockSource& source);
  // Moves a cached block to the most recently used end.
  void Touch();
  // Frees the bytes of a cached block; it stays bound.
  void Drop();
  // Makes a bound block memory-only (loading it first is the caller's job).
  void Unbind();
  // Binds the block to a new source range (after a save).
  void BindSource(bool doRegister, std::int64_t offset);
  // Ensures the bytes are in memory and returns them; the caller holds a pin
  // when the block is bound.
  std::uint8_t* Acquire(TVXBlockSource* source);
  // Loads a bound, unloaded block if needed, then makes it memory-only.
  void MakeMemoryOnly(TVXBlockSource* source);

  std::int32_t Count = 0;
  std::int64_t SourceOffset = -1;
  TVXDataBuffer* Prev = nullptr;
  TVXDataBuffer* Next = nullptr;
  // Cache list links, guarded by the cache lock.
  TVXDataBuffer* CachePrev = nullptr;
  TVXDataBuffer* CacheNext = nullptr;

 private:
  friend class TVXBlockPin;
  friend struct BlockCacheAccess;
  void SetBytes(std::uint8_t* bytes, std::int32_t capacity);
  void FreeBytes();
  void Unlink();
  // After linking: joins a neighbour's group (or starts one), keeping the
  // position; an overfull group is cut in two.
  void JoinGroup();
  void LeaveGroup();
  void SplitGroup();
  void ReadInto(TVXBlockSource& source, std::uint8_t* buffer);

  std::atomic<std::uint8_t*> FBytes{nullptr};
  std::atomic<std::int32_t> FCapacity{0};
  std::atomic<std::int32_t> FPins{0};
  bool FInCache = false;  // guarded by the cache lock
  bool FPassLoad = false;  // put in last by a pass, not used since; same lock
  TVXBlockGroup* FGroup = nullptr;
  std::int64_t FOffset = 0;  // the position less the group's shift
};

// Keeps a bound block's bytes from being dropped while it lives.
class TVXBlockPin {
 public:
  TVXBlockPin() = default;
  explicit TVXBlockPin(TVXDataBuffer* block) { Pin(block); }
  ~TVXBlockPin() { Release(); }
  TVXBlockPin(const TVXBlockPin&) = delete;
  TVXBlockPin& operator=(const TVXBlockPin&) = delete;
  // Remembers Block; counts a pin only for a bound block.
  void Pin(TVXDataBuffer* block);
  void Release();
  TVXDataBuffer* Block() const { return FBlock; }

 private:
  TVXDataBuffer* FBlock = nullptr;
  bool FPinned = false;
};

// Process-wide cache figures, for tests and benchmarks.
struct TVXBlockCacheStats {
  std::int32_t LoadedCount;
  std::int64_t Loads;  // blocks read from a source since start-up
};
TVXBlockCacheStats BlockCacheStats();
std::int32_t MaxLoadedBlocks();
// Sets the limit (at least 1); tests use small limits. Drops blocks when
// more are loaded than the new limit allows.
void SetMaxLoadedBlocks(std::int32_t limit);
// Blocks per position group (at least 1; groups grow to twice this before
// they are cut). Tests use small sizes so that their chains hold many groups.
std::int32_t BlockGroupSize();
void SetBlockGroupSize(std::int32_t size);
// Creates the cache lock; called by InitFoundations.
void InitBlockCache();

}  // namespace scandroft

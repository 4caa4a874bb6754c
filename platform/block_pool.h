// A pool of 64 KiB blocks of memory for large texts. On a machine where
// every fresh 4 KiB page costs a fault (a virtual machine's most of all),
// filling a few hundred megabytes of text page by page takes seconds; the
// pool carves its blocks from 2 MiB chunks advised to use huge pages, so
// the same fill takes a fault per 32 blocks. A chunk goes back to the
// system when its last block is freed (one empty chunk is kept for the
// next allocation). Safe to use from any thread.
#pragma once

#include <cstddef>
#include <cstdint>

namespace scandroft {

constexpr std::size_t kPoolBlockSize = std::size_t(64) << 10;

// A block of kPoolBlockSize bytes, zero-filled unless the caller is about
// to overwrite all of it (zeroed = false); throws std::bad_alloc.
std::uint8_t* AllocatePoolBlock(bool zeroed = true);
// Frees a block of the pool and returns true; false (nothing done) for
// memory that is not a block of the pool.
bool FreePoolBlock(std::uint8_t* block);
// Bytes mapped by the pool (blocks in use and free ones).
std::size_t PoolMappedBytes();

}  // namespace scandroft

// The allocator of a batch program: one that walks many files, builds up
// its results and exits. On a machine where every fresh page costs a fault
// (a virtual machine's most of all) such a run spends much of its time
// faulting in small pieces of heap.
#pragma once

#include <cstddef>

namespace scandroft {

// Called first thing in main, before any thread starts: every thread
// allocates from the one heap, which grows in steps of HeapReserve bytes
// (address space only; untouched pages cost nothing), keeps what is freed
// for later allocations instead of handing it back, and is advised to use
// huge pages. Under a limit on data or address space the reserve is at
// most an eighth of it, and below 8 MiB nothing changes. Returns false when
// the reserve could not be marked for huge pages.
bool UseBatchAllocation(std::size_t heapReserve = std::size_t(256) << 20);

// Advises the whole 2 MiB pages inside a large block about to be filled
// (a table of millions of entries) to be backed by huge pages, so that
// filling it takes a fault per 2 MiB rather than per 4 KiB. Only a hint:
// returns false when nothing was advised.
bool AdviseHugePages(const void* start, std::size_t bytes);

}  // namespace scandroft

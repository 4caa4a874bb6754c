#include "platform/batch_memory.h"

#include <malloc.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>

namespace scandroft {

namespace {

constexpr std::uintptr_t kHugePage = std::uintptr_t(2) << 20;

// An eighth of the tighter of the limits on data and address space: a
// heap growing by more could fail where small steps would still succeed.
std::size_t FitToLimits(std::size_t reserve) {
  for (int resource : {RLIMIT_DATA, RLIMIT_AS}) {
    rlimit limit {};
    if (::getrlimit(resource, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY)
      reserve = std::min<std::size_t>(reserve, std::size_t(limit.rlim_cur / 8));
  }
  return reserve;
}

}  // namespace

bool UseBatchAllocation(std::size_t heapReserve) {
  heapReserve = FitToLimits(heapReserve);
  // Too little room to gain anything: the allocator stays as it is.
  if (heapReserve < 4 * kHugePage) return false;
  // A thread's own arena grows a page at a time, each step an mprotect and
  // a fault; the one heap below grows by the reserve.
  ::mallopt(M_ARENA_MAX, 1);
  ::mallopt(M_TOP_PAD, int(heapReserve));
  ::mallopt(M_TRIM_THRESHOLD, int(heapReserve * 2));
  // Read buffers and windows come from the heap and are reused, instead of
  // being mapped and unmapped (and faulted in) file after file.
  ::mallopt(M_MMAP_THRESHOLD, 32 << 20);

  // Grow the heap by the reserve now, so that the whole of it can be
  // advised at once: a later extension would be a separate mapping.
  const auto before = reinterpret_cast<std::uintptr_t>(::sbrk(0));
  void* probe = std::malloc(256 << 10);
  // Used, or the compiler drops the pair.
  if (probe) *static_cast<volatile char*>(probe) = 0;
  const auto after = reinterpret_cast<std::uintptr_t>(::sbrk(0));
  std::free(probe);
  if (before == std::uintptr_t(-1) || after <= before) return false;
  return AdviseHugePages(reinterpret_cast<const void*>(before), after - before);
}

bool AdviseHugePages(const void* start, std::size_t bytes) {
  const auto from = reinterpret_cast<std::uintptr_t>(start);
  const std::uintptr_t first = (from + kHugePage - 1) & ~(kHugePage - 1);
  const std::uintptr_t end = (from + bytes) & ~(kHugePage - 1);
  if (end <= first) return false;
  return ::madvise(reinterpret_cast<void*>(first), end - first, MADV_HUGEPAGE) == 0;
}

}  // namespace scandroft

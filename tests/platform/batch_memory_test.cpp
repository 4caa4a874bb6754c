// The batch allocator settings change the whole process, so each check
// runs in a fresh child of its own (threadsafe death tests start the test
// program anew: a forked child would inherit the arenas of earlier tests'
// threads).
#include "platform/batch_memory.h"

#include <sys/resource.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace scandroft::test {
namespace {

// A sanitizer's allocator stands in for the heap these tests look at.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kOwnAllocator = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
constexpr bool kOwnAllocator = false;
#else
constexpr bool kOwnAllocator = true;
#endif
#else
constexpr bool kOwnAllocator = true;
#endif

// Where the program's heap begins: field 47 of /proc/self/stat.
std::uintptr_t HeapStart() {
  std::ifstream stat("/proc/self/stat");
  std::string all((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
  // The fields after the program's name, which ends with the last ")".
  std::istringstream fields(all.substr(all.rfind(')') + 2));
  std::string field;
  for (int i = 3; i < 47 && fields >> field; ++i) {
  }
  std::uintptr_t start = 0;
  fields >> start;
  return start;
}

bool InHeap(const void* p, std::uintptr_t start) {
  const auto at = reinterpret_cast<std::uintptr_t>(p);
  return at >= start && at < reinterpret_cast<std::uintptr_t>(::sbrk(0));
}

// The VmFlags line of the mapping that holds p in /proc/self/smaps.
std::string FlagsOfMapping(const void* p) {
  const auto at = reinterpret_cast<std::uintptr_t>(p);
  std::ifstream smaps("/proc/self/smaps");
  std::string line;
  bool inside = false;
  while (std::getline(smaps, line)) {
    std::uintptr_t lo = 0, hi = 0;
    char dash = 0;
    std::istringstream range(line);
    if (range >> std::hex >> lo >> dash >> hi && dash == '-') inside = at >= lo && at < hi;
    else if (inside && line.rfind("VmFlags:", 0) == 0) return line;
  }
  return {};
}

// Allocations of every size, from the main thread and a worker, land in
// the one heap and come back intact.
void AllocateEverywhere() {
  const std::uintptr_t start = HeapStart();
  if (!start) std::exit(2);
  std::vector<std::unique_ptr<std::vector<char>>> kept;
  bool allInHeap = true;
  auto allocate = [&](std::vector<std::unique_ptr<std::vector<char>>>& into) {
    for (std::size_t size : {16u, 400u, 70000u, 300000u, 2000000u}) {
      into.push_back(std::make_unique<std::vector<char>>(size, char(size)));
      allInHeap = allInHeap && InHeap(into.back()->data(), start);
    }
  };
  allocate(kept);
  std::vector<std::unique_ptr<std::vector<char>>> fromWorker;
  std::thread([&] { allocate(fromWorker); }).join();
  for (auto* list : {&kept, &fromWorker})
    for (const auto& v : *list)
      for (char c : *v)
        if (c != char(v->size())) std::exit(3);
  std::exit(allInHeap ? 0 : 4);
}

TEST(BatchMemory, EveryThreadAllocatesFromTheOneHeap) {
  if (!kOwnAllocator) GTEST_SKIP() << "a sanitizer's allocator";
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        UseBatchAllocation();
        AllocateEverywhere();
      },
      testing::ExitedWithCode(0), "");
}

TEST(BatchMemory, TheHeapReserveIsAdvisedForHugePages) {
  if (!kOwnAllocator) GTEST_SKIP() << "a sanitizer's allocator";
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        const bool advised = UseBatchAllocation(std::size_t(64) << 20);
        // Its far end lies in the advised part, past the heap's first 2 MiB.
        char* p = static_cast<char*>(std::malloc(8 << 20));
        p[(8 << 20) - 1] = 1;
        const std::string flags = FlagsOfMapping(p + (8 << 20) - 1);
        // Without transparent huge pages the advice is refused, and said so.
        const bool huge = flags.find(" hg") != std::string::npos;
        std::exit(advised == huge ? 0 : 5);
      },
      testing::ExitedWithCode(0), "");
}

// Under a limit on the data size a heap reserve beyond it would make every
// growth fail: the reserve shrinks to fit, and small allocations up to near
// the limit still succeed.
TEST(BatchMemory, ALimitOnDataShrinksTheReserve) {
  if (!kOwnAllocator) GTEST_SKIP() << "a sanitizer's allocator";
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        // What the process holds now, from its heap's start to its end,
        // plus the mappings: the limit leaves 96 MiB above that.
        rlimit limit {};
        getrlimit(RLIMIT_DATA, &limit);
        std::ifstream status("/proc/self/status");
        std::string line;
        std::size_t dataKb = 0;
        while (std::getline(status, line))
          if (line.rfind("VmData:", 0) == 0) dataKb = std::stoul(line.substr(7));
        limit.rlim_cur = (dataKb << 10) + (std::size_t(96) << 20);
        if (setrlimit(RLIMIT_DATA, &limit) != 0) std::exit(2);
        UseBatchAllocation();
        std::vector<void*> blocks;
        for (int i = 0; i < 64 * 1024; ++i) {
          void* p = std::malloc(1000);
          if (!p) std::exit(3);
          blocks.push_back(p);
        }
        std::exit(0);
      },
      testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace scandroft::test

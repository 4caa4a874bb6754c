// Reads a large file end to end through buffered editor data opened lazily,
// character by character, and prints the throughput. Peak memory is
// measured from outside (bench/buffered_read.sh runs this under
// /usr/bin/time -v): the block cache keeps it near 64 MB whatever the size.
//
//   buffered_read FILE [FORMAT]     FORMAT: a data format's value, 1 (UTF-8)
#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "foundations/editdata/editor_file.h"
#include "foundations/foundations.h"

using namespace scandroft;

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s FILE [FORMAT]\n", argv[0]);
    return 2;
  }
  InitFoundations();
  const auto format = static_cast<TVXDataFormat>(argc > 2 ? std::atoi(argv[2]) : dfUTF8);
  const auto start = std::chrono::steady_clock::now();
  TVXEditorFile file;
  TVXFileOpenOptions options;
  options.Lazy = true;
  file.LoadFromFile(argv[1], options, format);
  TVXDataCursor c(0);
  file.LocateCursor(c);
  std::uint64_t chars = 0, sum = 0;
  while (c.Position < file.Size) {
    sum += file.ReadNext(c);
    ++chars;
  }
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::printf("%lld bytes, %llu characters (sum %llu) in %.2f s: %.0f MB/s; %d blocks cached\n",
              static_cast<long long>(file.Size), static_cast<unsigned long long>(chars),
              static_cast<unsigned long long>(sum), seconds, file.Size / seconds / 1e6,
              BlockCacheStats().LoadedCount);
  return 0;
}

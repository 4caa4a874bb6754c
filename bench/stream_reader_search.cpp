// Byte search through a large file held by the stream reader data: finds
// every occurrence of a needle forward and then backward, checks them
// against the expected positions and prints the throughput. Peak memory is
// measured from outside (bench/stream_reader_search.sh runs this under
// /usr/bin/time -v).
//
//   stream_reader_search FILE NEEDLE POSITION...
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "foundations/editdata/stream_reader_data.h"
#include "foundations/foundations.h"
#include "platform/streams.h"

using namespace scandroft;

namespace {

void ReportDifference(const std::vector<std::int64_t>& found, const std::vector<std::int64_t>& want) {
  for (std::int64_t p : want)
    if (!std::binary_search(found.begin(), found.end(), p)) std::printf("  missed %lld\n", (long long)p);
  for (std::int64_t p : found)
    if (!std::binary_search(want.begin(), want.end(), p)) std::printf("  unexpected %lld\n", (long long)p);
}

double Seconds(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s FILE NEEDLE POSITION...\n", argv[0]);
    return 2;
  }
  InitFoundations();
  const std::string needle = argv[2];
  const TBytes pattern(needle.begin(), needle.end());
  std::vector<std::int64_t> want;
  for (int i = 3; i < argc; ++i) want.push_back(std::strtoll(argv[i], nullptr, 10));
  std::sort(want.begin(), want.end());

  TFileStream file(argv[1], fmOpenRead);
  const std::int64_t size = file.Size();
  TVXEditorDataStreamReader data(file, 0, size, dfBytes, false);
  const double mb = size / 1e6;
  bool ok = true;

  // Forward: each result is a match's start.
  std::vector<std::int64_t> found;
  auto start = std::chrono::steady_clock::now();
  TVXDataCursor c(0);
  for (;;) {
    const std::int64_t at = data.FindBytes(pattern, c, size);
    if (at < 0) break;
    found.push_back(at);
  }
  const double forward = Seconds(start);
  if (found != want) {
    std::printf("forward search found %zu of %zu needles, or at wrong places\n", found.size(),
                want.size());
    ReportDifference(found, want);
    ok = false;
  }
  std::printf("forward:  %zu needles in %.0f MB, %.2f s, %.0f MB/s\n", found.size(), mb, forward,
              mb / forward);

  // Backward: each result is a match's end.
  found.clear();
  start = std::chrono::steady_clock::now();
  c.Position = size;
  for (;;) {
    const std::int64_t at = data.FindBytes(pattern, c, 0);
    if (at < 0) break;
    found.push_back(at - static_cast<std::int64_t>(pattern.size()));
  }
  const double backward = Seconds(start);
  std::reverse(found.begin(), found.end());
  if (found != want) {
    std::printf("backward search found %zu of %zu needles, or at wrong places\n", found.size(),
                want.size());
    ok = false;
  }
  std::printf("backward: %zu needles in %.0f MB, %.2f s, %.0f MB/s\n", found.size(), mb, backward,
              mb / backward);
  std::printf("%s\n", ok ? "all needles found" : "NEEDLES MISSED");
  return ok ? 0 : 1;
}

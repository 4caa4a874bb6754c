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

void ReportDifference(const std::vector<std::int64_t>& Found, const std::vector<std::int64_t>& Want) {
  for (std::int64_t P : Want)
    if (!std::binary_search(Found.begin(), Found.end(), P)) std::printf("  missed %lld\n", (long long)P);
  for (std::int64_t P : Found)
    if (!std::binary_search(Want.begin(), Want.end(), P)) std::printf("  unexpected %lld\n", (long long)P);
}

double Seconds(std::chrono::steady_clock::time_point Since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - Since).count();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s FILE NEEDLE POSITION...\n", argv[0]);
    return 2;
  }
  InitFoundations();
  const std::string Needle = argv[2];
  const TBytes Pattern(Needle.begin(), Needle.end());
  std::vector<std::int64_t> Want;
  for (int i = 3; i < argc; ++i) Want.push_back(std::strtoll(argv[i], nullptr, 10));
  std::sort(Want.begin(), Want.end());

  TFileStream File(argv[1], fmOpenRead);
  const std::int64_t Size = File.Size();
  TVXEditorDataStreamReader Data(File, 0, Size, dfBytes, false);
  const double MB = Size / 1e6;
  bool Ok = true;

  // Forward: each result is a match's start.
  std::vector<std::int64_t> Found;
  auto Start = std::chrono::steady_clock::now();
  TVXDataCursor C(0);
  for (;;) {
    const std::int64_t At = Data.FindBytes(Pattern, C, Size);
    if (At < 0) break;
    Found.push_back(At);
  }
  const double Forward = Seconds(Start);
  if (Found != Want) {
    std::printf("forward search found %zu of %zu needles, or at wrong places\n", Found.size(),
                Want.size());
    ReportDifference(Found, Want);
    Ok = false;
  }
  std::printf("forward:  %zu needles in %.0f MB, %.2f s, %.0f MB/s\n", Found.size(), MB, Forward,
              MB / Forward);

  // Backward: each result is a match's end.
  Found.clear();
  Start = std::chrono::steady_clock::now();
  C.Position = Size;
  for (;;) {
    const std::int64_t At = Data.FindBytes(Pattern, C, 0);
    if (At < 0) break;
    Found.push_back(At - static_cast<std::int64_t>(Pattern.size()));
  }
  const double Backward = Seconds(Start);
  std::reverse(Found.begin(), Found.end());
  if (Found != Want) {
    std::printf("backward search found %zu of %zu needles, or at wrong places\n", Found.size(),
                Want.size());
    Ok = false;
  }
  std::printf("backward: %zu needles in %.0f MB, %.2f s, %.0f MB/s\n", Found.size(), MB, Backward,
              MB / Backward);
  std::printf("%s\n", Ok ? "all needles found" : "NEEDLES MISSED");
  return Ok ? 0 : 1;
}

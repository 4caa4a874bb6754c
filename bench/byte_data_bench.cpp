// Throughput of the byte searches and of character decoding over byte data
// held in memory: the engine's hexadecimal and ASCII search path and the
// per-character cost of reading every data format; the look over a whole
// file that tells 8-bit text read as UTF-8 before its first replacement.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>

#include "foundations/editdata/big_buffer.h"
#include "foundations/editdata/eight_bit_text.h"

namespace scandroft {
namespace {

constexpr std::size_t kSize = 32 << 20;

// Text-like bytes: letters and spaces, so partial matches are common.
TBytes SampleBytes() {
  std::mt19937 rng(1);
  TBytes d(kSize);
  for (auto& b : d) b = static_cast<std::uint8_t>(rng() % 5 == 0 ? ' ' : 'a' + rng() % 26);
  return d;
}

void BM_FindBytes(benchmark::State& state) {
  const bool forward = state.range(0);
  const bool ignoreCase = state.range(1);
  auto data = TVXEditorDataBigBuffer::Create(SampleBytes(), dfBytes);
  // Starts and ends with a frequent byte, so the scan cannot jump far.
  const TBytes needle = ignoreCase ? TBytes{' ', 'Q', 'U', 'E', 'R', 'Y', ' '}
                                   : TBytes{' ', 'q', 'u', 'e', 'r', 'y', ' '};
  for (auto _ : state) {
    TVXDataCursor c(forward ? 0 : data->Size);
    const std::int64_t r = ignoreCase ? data->FindBytesIgnoreCase(needle, c, forward ? data->Size : 0)
                                      : data->FindBytes(needle, c, forward ? data->Size : 0);
    benchmark::DoNotOptimize(r);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * kSize);
}
BENCHMARK(BM_FindBytes)->ArgsProduct({{1, 0}, {0, 1}})->ArgNames({"forward", "ignorecase"});

void BM_FindAnyBytes(benchmark::State& state) {
  auto data = TVXEditorDataBigBuffer::Create(SampleBytes(), dfBytes);
  const std::vector<TBytes> needles = {{'Q', 'U', 'E'}, {'a', 'b', 'c', 'd', 'e', 'f', 'g'},
                                       {'x', 'y', 'z', '!'}};
  for (auto _ : state) {
    TVXDataCursor c(0);
    std::int64_t other = 0;
    benchmark::DoNotOptimize(data->FindAnyBytes(needles, c, data->Size, other));
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * kSize);
}
BENCHMARK(BM_FindAnyBytes);

// Reading every character of 32 MB forward, in UTF-8 (mixed lengths), UTF-16
// and a double-byte code page.
void BM_ReadNext(benchmark::State& state) {
  const auto format = static_cast<TVXDataFormat>(state.range(0));
  TBytes d;
  const std::string piece = format == dfUTF8     ? "abc \xC3\xA9t\xC3\xA9 \xE4\xB8\xAD\xF0\x9F\x98\x80\n"
                            : format == dfWin932 ? "abc \x82\xA0\x82\x82 \xB1\n"
                                                 : std::string("a\0b\0\xAC\x20\n\0", 8);
  while (d.size() < kSize) d.insert(d.end(), piece.begin(), piece.end());
  auto data = TVXEditorDataBigBuffer::Create(std::move(d), format);
  for (auto _ : state) {
    TVXDataCursor c(0);
    std::uint32_t sum = 0;
    while (c.Position < data->Size) sum += data->ReadNext(c);
    benchmark::DoNotOptimize(sum);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * data->Size);
}
BENCHMARK(BM_ReadNext)->Arg(dfUTF8)->Arg(dfUTF16LE)->Arg(dfWin932);

// Reading code page 932 backward: each step walks back over the run of
// lead-capable bytes before it, so text made only of characters whose
// trail byte can also lead (0x88 0x9F, 0x88 0x88 ...) costs quadratic time
// in the run's length. Normal text breaks the runs at every ASCII byte.
void BM_ReadPreviousWin932(benchmark::State& state) {
  const std::int64_t runLength = state.range(0);
  TBytes d;
  while (static_cast<std::int64_t>(d.size()) < (1 << 20)) {
    for (std::int64_t i = 0; i < runLength; i += 2) d.insert(d.end(), {0x88, 0x9F});
    d.push_back('\n');
  }
  auto data = TVXEditorDataBigBuffer::Create(std::move(d), dfWin932);
  for (auto _ : state) {
    TVXDataCursor c(data->Size);
    std::uint32_t sum = 0;
    while (c.Position > 0) sum += data->ReadPrevious(c);
    benchmark::DoNotOptimize(sum);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * data->Size);
}
BENCHMARK(BM_ReadPreviousWin932)->Arg(64)->Arg(1024)->Arg(16384);

// Real text: the Go sources (mostly ASCII, so read to the end), as they are
// and with each "e" turned into the Latin-1 byte E9 (8-bit, also read to
// the end). 32 MB, or what the tree holds.
TBytes GoSources() {
  TBytes d;
  std::error_code error;
  for (auto it = std::filesystem::recursive_directory_iterator("/usr/share/go-1.19/src", error);
       !error && it != std::filesystem::recursive_directory_iterator() && d.size() < kSize; it.increment(error)) {
    if (!it->is_regular_file() || it->path().extension() != ".go") continue;
    std::ifstream in(it->path(), std::ios::binary);
    d.insert(d.end(), std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  // Without its few characters of several bytes, so the look runs to the
  // end.
  std::erase_if(d, [](std::uint8_t b) { return b >= 0x80; });
  return d;
}

void BM_ReadsAsEightBitText(benchmark::State& state) {
  TBytes d = GoSources();
  if (d.empty()) {
    state.SkipWithError("no Go sources at /usr/share/go-1.19/src");
    return;
  }
  if (state.range(0))
    for (auto& b : d)
      if (b == 'e') b = 0xE9;
  const std::int64_t size = std::int64_t(d.size());
  auto data = TVXEditorDataBigBuffer::Create(std::move(d), dfUTF8);
  for (auto _ : state) benchmark::DoNotOptimize(ReadsAsEightBitText(*data));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * size);
}
BENCHMARK(BM_ReadsAsEightBitText)->Arg(0)->Arg(1)->ArgName("latin1");

}  // namespace
}  // namespace scandroft

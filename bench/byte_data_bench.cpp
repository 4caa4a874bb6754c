// Throughput of the byte searches and of character decoding over byte data
// held in memory: the engine's hexadecimal and ASCII search path and the
// per-character cost of reading every data format.
#include <benchmark/benchmark.h>

#include <random>

#include "foundations/editdata/big_buffer.h"

namespace scandroft {
namespace {

constexpr std::size_t kSize = 32 << 20;

// Text-like bytes: letters and spaces, so partial matches are common.
TBytes SampleBytes() {
  std::mt19937 Rng(1);
  TBytes D(kSize);
  for (auto& B : D) B = static_cast<std::uint8_t>(Rng() % 5 == 0 ? ' ' : 'a' + Rng() % 26);
  return D;
}

void BM_FindBytes(benchmark::State& State) {
  const bool Forward = State.range(0);
  const bool IgnoreCase = State.range(1);
  auto Data = TVXEditorDataBigBuffer::Create(SampleBytes(), dfBytes);
  // Starts and ends with a frequent byte, so the scan cannot jump far.
  const TBytes Needle = IgnoreCase ? TBytes{' ', 'Q', 'U', 'E', 'R', 'Y', ' '}
                                   : TBytes{' ', 'q', 'u', 'e', 'r', 'y', ' '};
  for (auto _ : State) {
    TVXDataCursor C(Forward ? 0 : Data->Size);
    const std::int64_t R = IgnoreCase ? Data->FindBytesIgnoreCase(Needle, C, Forward ? Data->Size : 0)
                                      : Data->FindBytes(Needle, C, Forward ? Data->Size : 0);
    benchmark::DoNotOptimize(R);
  }
  State.SetBytesProcessed(static_cast<std::int64_t>(State.iterations()) * kSize);
}
BENCHMARK(BM_FindBytes)->ArgsProduct({{1, 0}, {0, 1}})->ArgNames({"forward", "ignorecase"});

void BM_FindAnyBytes(benchmark::State& State) {
  auto Data = TVXEditorDataBigBuffer::Create(SampleBytes(), dfBytes);
  const std::vector<TBytes> Needles = {{'Q', 'U', 'E'}, {'a', 'b', 'c', 'd', 'e', 'f', 'g'},
                                       {'x', 'y', 'z', '!'}};
  for (auto _ : State) {
    TVXDataCursor C(0);
    std::int64_t Other = 0;
    benchmark::DoNotOptimize(Data->FindAnyBytes(Needles, C, Data->Size, Other));
  }
  State.SetBytesProcessed(static_cast<std::int64_t>(State.iterations()) * kSize);
}
BENCHMARK(BM_FindAnyBytes);

// Reading every character of 32 MB forward, in UTF-8 (mixed lengths), UTF-16
// and a double-byte code page.
void BM_ReadNext(benchmark::State& State) {
  const auto Format = static_cast<TVXDataFormat>(State.range(0));
  TBytes D;
  const std::string Piece = Format == dfUTF8     ? "abc \xC3\xA9t\xC3\xA9 \xE4\xB8\xAD\xF0\x9F\x98\x80\n"
                            : Format == dfWin932 ? "abc \x82\xA0\x82\x82 \xB1\n"
                                                 : std::string("a\0b\0\xAC\x20\n\0", 8);
  while (D.size() < kSize) D.insert(D.end(), Piece.begin(), Piece.end());
  auto Data = TVXEditorDataBigBuffer::Create(std::move(D), Format);
  for (auto _ : State) {
    TVXDataCursor C(0);
    std::uint32_t Sum = 0;
    while (C.Position < Data->Size) Sum += Data->ReadNext(C);
    benchmark::DoNotOptimize(Sum);
  }
  State.SetBytesProcessed(static_cast<std::int64_t>(State.iterations()) * Data->Size);
}
BENCHMARK(BM_ReadNext)->Arg(dfUTF8)->Arg(dfUTF16LE)->Arg(dfWin932);

// Reading code page 932 backward: each step walks back over the run of
// lead-capable bytes before it, so text made only of characters whose
// trail byte can also lead (0x88 0x9F, 0x88 0x88 ...) costs quadratic time
// in the run's length. Normal text breaks the runs at every ASCII byte.
void BM_ReadPreviousWin932(benchmark::State& State) {
  const std::int64_t RunLength = State.range(0);
  TBytes D;
  while (static_cast<std::int64_t>(D.size()) < (1 << 20)) {
    for (std::int64_t i = 0; i < RunLength; i += 2) D.insert(D.end(), {0x88, 0x9F});
    D.push_back('\n');
  }
  auto Data = TVXEditorDataBigBuffer::Create(std::move(D), dfWin932);
  for (auto _ : State) {
    TVXDataCursor C(Data->Size);
    std::uint32_t Sum = 0;
    while (C.Position > 0) Sum += Data->ReadPrevious(C);
    benchmark::DoNotOptimize(Sum);
  }
  State.SetBytesProcessed(static_cast<std::int64_t>(State.iterations()) * Data->Size);
}
BENCHMARK(BM_ReadPreviousWin932)->Arg(64)->Arg(1024)->Arg(16384);

}  // namespace
}  // namespace scandroft

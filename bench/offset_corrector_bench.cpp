// Offset corrections of a replace with two passes: every match of the
// second pass is mapped back through the records of both, as the results
// of a multi-pass replace are. Time per mapped offset should not grow with
// the number of records.
#include <benchmark/benchmark.h>

#include <vector>

#include "foundations/editdata/offset_corrector.h"

namespace scandroft {
namespace {

void BM_UncorrectAfterTwoPasses(benchmark::State& state) {
  const std::int64_t matches = state.range(0);
  TOffsetCorrector c;
  // First pass: one unit in four becomes two; second pass: the same places
  // lose one again.
  for (std::int64_t i = 0; i < matches; ++i) c.AddReplacement(i * 4, 1, 2);
  for (std::int64_t i = 0; i < matches; ++i) c.AddReplacement(i * 4, 2, 1);
  for (auto _ : state) {
    std::int64_t sum = 0;
    for (std::int64_t i = 0; i < matches; ++i) {
      sum += c.UncorrectDownTo(0, i * 4);
      sum += c.CorrectFrom(matches, i * 3);
    }
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * matches);
}
BENCHMARK(BM_UncorrectAfterTwoPasses)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// A long history of line breaks typed all over a text (a run each), then
// per iteration one more typed and taken back, and one undone for good,
// with the offsets of a page of highlights asked for after each step, as
// a repaint does. Time per step should not grow with the history.
void BM_UndoWithLongHistory(benchmark::State& state) {
  const std::int64_t history = state.range(0);
  TOffsetCorrector c;
  std::vector<TOffsetCorrector::Record> typed;
  std::int64_t size = 1 << 20;
  for (std::int64_t i = 0; i < history; ++i) {
    const std::int64_t at = (i * 7919) % size;
    c.Add(at, 1);
    typed.push_back({at, 1});
    ++size;
  }
  auto page = [&] {
    std::int64_t sum = 0;
    for (std::int64_t o = size / 2; o < size / 2 + 4000; o += 100) sum += c.Correct(o) + c.Uncorrect(o);
    benchmark::DoNotOptimize(sum);
  };
  page();
  for (auto _ : state) {
    c.Add(size / 3, 1);
    page();
    c.Add(size / 3, -1);
    page();
    if (typed.empty()) continue;
    c.Add(typed.back().Position, -typed.back().Delta);
    typed.pop_back();
    --size;
    page();
  }
}
BENCHMARK(BM_UndoWithLongHistory)->Arg(1000)->Arg(20000)->Iterations(500)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace scandroft

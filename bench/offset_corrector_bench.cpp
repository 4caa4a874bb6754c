// Offset corrections of a replace with two passes: every match of the
// second pass is mapped back through the records of both, as the results
// of a multi-pass replace are. Time per mapped offset should not grow with
// the number of records.
#include <benchmark/benchmark.h>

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

}  // namespace
}  // namespace scandroft

// The match editor's highlights: painting one page of 200 highlights after
// 10,000 edits scattered over the file (each highlight offset mapped
// through the corrector's composed maps), and again after each further
// edit (the maps take in the new record), and walking a 20 MB file with 100,000 matches
// from its start to its end with "next match", after opening it.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <random>
#include <string>

#include "foundations/editdata/buffered_data.h"
#include "editor_model/linear_editor.h"
#include "foundations/editdata/offset_corrector.h"
#include "model/action/action.h"
#include "model/model.h"
#include "model/results/results.h"
#include "model/results/results_file.h"
#include "platform/files.h"
#include "tests/editor_model/support/test_view_host.h"
#include "ui/editor/match_highlights.h"
#include "ui/editor/matches_editor.h"
#include "ui/ui.h"
#include "bench/spaced_matches.h"

namespace scandroft {
namespace {


void BM_PageOfHighlightsAfterScatteredEdits(benchmark::State& state) {
  const std::int64_t size = 1 << 20, page = 4000;
  TResultsFile* file = nullptr;
  auto results = SpacedMatches(size, page / 200, file);
  TOffsetCorrector corrector;
  std::mt19937 random(7);
  std::uniform_int_distribution<std::int64_t> where(0, size - 1);
  for (int i = 0; i < state.range(0); ++i) corrector.Add(where(random), i % 2 ? 3 : -1);
  const TMatchesLink link{results.get(), file, smrMatch};
  const std::int64_t start = corrector.Correct(size / 2);
  for (auto _ : state) {
    int highlights = 0;
    WalkHighlights(link, &corrector, start, start + page, [&](std::int64_t, std::int64_t, int k) {
      highlights += k != 0;
    });
    benchmark::DoNotOptimize(highlights);
  }
}
BENCHMARK(BM_PageOfHighlightsAfterScatteredEdits)->Arg(0)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);

// Typing goes on: one more scattered edit before each page is painted, so
// the corrector folds what was added since the last page.
void BM_PageAfterEachFurtherEdit(benchmark::State& state) {
  const std::int64_t size = 1 << 20, page = 4000;
  TResultsFile* file = nullptr;
  auto results = SpacedMatches(size, page / 200, file);
  TOffsetCorrector corrector;
  std::mt19937 random(7);
  std::uniform_int_distribution<std::int64_t> where(0, size - 1);
  for (int i = 0; i < state.range(0); ++i) corrector.Add(where(random), i % 2 ? 3 : -1);
  const TMatchesLink link{results.get(), file, smrMatch};
  const std::int64_t start = corrector.Correct(size / 2);
  int i = 0;
  for (auto _ : state) {
    corrector.Add(where(random), ++i % 2 ? 1 : -1);
    int highlights = 0;
    WalkHighlights(link, &corrector, start, start + page, [&](std::int64_t, std::int64_t, int k) {
      highlights += k != 0;
    });
    benchmark::DoNotOptimize(highlights);
  }
}
BENCHMARK(BM_PageAfterEachFurtherEdit)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);

void BM_OpenAndWalkEveryMatch(benchmark::State& state) {
  InitModel();
  InitUi();
  const std::int64_t size = 20'000'000, matches = 100'000;
  const std::string path = "/tmp/scandroft-match-editor-bench.txt";
  {
    std::string line(99, 'x');
    line += '\n';
    std::string text;
    text.reserve(static_cast<std::size_t>(size));
    while (static_cast<std::int64_t>(text.size()) < size) text += line;
    std::FILE* f = std::fopen(path.c_str(), "wb");
    std::fwrite(text.data(), 1, text.size(), f);
    std::fclose(f);
  }
  TResultsFile* file = nullptr;
  auto results = SpacedMatches(size, size / matches, file);
  test::TTestViewHost host;
  for (auto _ : state) {
    auto editor = TVXCustomEditorControl::New<TScandroftMatchesEditor>(host);
    editor->Resized(host.Size.Width, host.Size.Height);
    editor->OpenFile(path, results.get(), file, smrMatch);
    auto* linear = dynamic_cast<TVXLinearEditor*>(editor->Model());
    std::int64_t steps = 0;
    for (std::int64_t last = -1; linear->GetCaretOffset() != last; ++steps) {
      last = linear->GetCaretOffset();
      editor->GotoMatch(false);
    }
    state.counters["steps"] = static_cast<double>(steps);
  }
  DeleteFile(path);
}
BENCHMARK(BM_OpenAndWalkEveryMatch)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
}  // namespace scandroft

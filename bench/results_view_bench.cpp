// The results text at a million lines, as bench/results_bench.cpp builds
// results: a million files with one match each, and a million matches in
// 10,000 files. Fill: the whole text written (Display 3, grouped by
// file); "bytes_per_line" the heap the text, its runs and objects hold per
// line. End shown: the results view (offscreen) after ShowResults, until
// Ctrl+End has painted the last line. Append: 1,000 more files after
// 10,000 shown, as a running action appends them; and steps of 100 files
// while a million are shown.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>

#include <QApplication>
#include <QTest>

#include "editor_controls/ide/editor_ide.h"
#include "foundations/editdata/big_buffer.h"
#include "model/model.h"
#include "model/results/results.h"
#include "platform/block_pool.h"
#include "ui/qt/results_widgets.h"
#include "ui/results/results_parsers.h"
#include "ui/results/results_views.h"
#include "ui/results/scandroft_data.h"
#include "ui/ui.h"

using namespace scandroft;

namespace {

// Large blocks (the run table) are mapped apart from the heap's arena and
// the text's blocks come from the block pool: all count.
double HeapBytes() {
  const struct mallinfo2 info = mallinfo2();
  return static_cast<double>(info.uordblks + info.hblkhd + PoolMappedBytes());
}

QApplication& App() {
  static QApplication* app = [] {
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    InitModel();
    InitUi();
    static int argc = 1;
    static char name[] = "results_view_bench";
    static char* argv[] = {name, nullptr};
    return new QApplication(argc, argv);
  }();
  return *app;
}

// files files of matchesPerFile matches, each a line "word N" of its own
// section; the first `counted` files counted as the engine counts them.
std::unique_ptr<TScandroftResults> MakeResults(int files, int matchesPerFile) {
  auto results = std::make_unique<TScandroftResults>();
  const std::string line = "the word found here\r\n";
  for (int f = 0; f < files; ++f) {
    TResultsFile* file = results->AddFile(nullptr);
    file->SetFileName("/data/tree/folder" + std::to_string(f / 100) + "/file" +
                      std::to_string(f) + ".txt");
    for (int m = 0; m < matchesPerFile; ++m) {
      TResultsSection* section = file->AddSection(
          TVXEditorDataBigBuffer::CreateFromString(line, dfUTF8), m + 1,
          std::int64_t(m) * 21, std::int64_t(m) * 21 + 21, -1, u"");
      section->AddMatch(-1, u"", std::int64_t(m) * 21 + 4, std::int64_t(m) * 21 + 8, 4, 8);
    }
    results->CountFile(file);
  }
  return results;
}

TResultsOptions Options() {
  TResultsOptions options;
  options.Display = rdoMatchNumber;
  options.Group = rgoFile;
  options.Totals = rtoAfter;
  return options;
}

TScandroftResults& Shared(int files, int matchesPerFile) {
  static std::unique_ptr<TScandroftResults> manyFiles, manyMatches;
  auto& slot = files > 10000 ? manyFiles : manyMatches;
  if (!slot) slot = MakeResults(files, matchesPerFile);
  return *slot;
}

// The view as every benchmark shows it: one size, one font.
void Show(ResultsEditorWidget& view, TSyntaxParserScandroft& parser) {
  view.resize(900, 700);
  view.Control().SetFont(TFontSpec{"DejaVu Sans Mono", 10, 0, clWindowText});
  view.Control().SetParser(&parser);
  view.show();
}

void BM_ResultsFill(benchmark::State& state) {
  InitModel();
  TScandroftResults& results = Shared(static_cast<int>(state.range(0)),
                                      static_cast<int>(state.range(1)));
  double perLine = 0;
  std::int64_t lines = 0;
  int runs = 0;
  for (auto _ : state) {
    const double before = HeapBytes();
    auto data = std::make_unique<TScandroftData>();
    data->SetResults(&results);
    data->SetOptions(Options());
    data->WriteResults(nullptr);
    state.PauseTiming();
    lines = data->Size / 2;  // an estimate refined below
    WideString text;
    data->GetAllText(text);
    lines = 0;
    for (WideChar c : text) lines += c == u'\n';
    runs = data->RunCount();
    perLine = (HeapBytes() - before - static_cast<double>(text.capacity() * 2)) /
              static_cast<double>(lines);
    data.reset();
    state.ResumeTiming();
  }
  state.counters["lines"] = static_cast<double>(lines);
  state.counters["bytes_per_line"] = perLine;
  state.counters["runs_per_line"] = static_cast<double>(runs) / static_cast<double>(lines);
}
BENCHMARK(BM_ResultsFill)->Args({1000000, 1})->Args({10000, 100})->Unit(benchmark::kMillisecond)
    ->Iterations(3);

void BM_ResultsViewEndShown(benchmark::State& state) {
  App();
  TScandroftResults& results = Shared(static_cast<int>(state.range(0)),
                                      static_cast<int>(state.range(1)));
  TSyntaxParserScandroft parser;
  ResultsEditorWidget view;
  Show(view, parser);
  QApplication::processEvents();
  double showMs = 0, endMs = 0;
  for (auto _ : state) {
    state.PauseTiming();
    view.Control().Clear();
    QApplication::processEvents();
    state.ResumeTiming();
    const auto start = std::chrono::steady_clock::now();
    view.Control().ShowResults(&results, Options());
    const auto shown = std::chrono::steady_clock::now();
    QTest::keyClick(view.viewport(), Qt::Key_End, Qt::ControlModifier);
    view.viewport()->repaint();
    showMs = std::chrono::duration<double, std::milli>(shown - start).count();
    endMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - shown)
                .count();
  }
  // show_ms: the text written and its folds set; end_ms: Ctrl+End pressed
  // right after, until the last line is painted.
  state.counters["show_ms"] = showMs;
  state.counters["end_ms"] = endMs;
  state.counters["lines"] = view.Control().IDE().LineRecCount();
  view.Control().SetSyntaxParser(nullptr);
}
BENCHMARK(BM_ResultsViewEndShown)->Args({1000000, 1})->Args({10000, 100})
    ->Unit(benchmark::kMillisecond)->Iterations(3);

// Only Ctrl+End and its paint, on a view that shows the text already.
void BM_ResultsViewCtrlEnd(benchmark::State& state) {
  App();
  TScandroftResults& results = Shared(static_cast<int>(state.range(0)),
                                      static_cast<int>(state.range(1)));
  TSyntaxParserScandroft parser;
  ResultsEditorWidget view;
  Show(view, parser);
  for (auto _ : state) {
    state.PauseTiming();
    view.Control().ShowResults(&results, Options());
    QApplication::processEvents();
    state.ResumeTiming();
    QTest::keyClick(view.viewport(), Qt::Key_End, Qt::ControlModifier);
    view.viewport()->repaint();
  }
  view.Control().SetSyntaxParser(nullptr);
}
BENCHMARK(BM_ResultsViewCtrlEnd)->Args({1000000, 1})->Args({10000, 100})
    ->Unit(benchmark::kMillisecond)->Iterations(3);

// 1,000 files appended to a text that shows 10,000, with the view attached.
void BM_ResultsAppend(benchmark::State& state) {
  App();
  TSyntaxParserScandroft parser;
  ResultsEditorWidget view;
  Show(view, parser);
  for (auto _ : state) {
    state.PauseTiming();
    std::unique_ptr<TScandroftResults> results = MakeResults(10000, 10);
    view.Control().ShowResults(results.get(), Options());
    for (int i = 0; i < 1000; ++i) {
      TResultsFile* file = results->AddFile(nullptr);
      file->SetFileName("/data/more/file" + std::to_string(i) + ".txt");
      const std::string line = "the word found here\r\n";
      for (int m = 0; m < 10; ++m)
        file->AddSection(TVXEditorDataBigBuffer::CreateFromString(line, dfUTF8), m + 1, 0, 21, -1,
                         u"")
            ->AddMatch(-1, u"", 4, 8, 4, 8);
      results->CountFile(file);
    }
    state.ResumeTiming();
    view.Control().RefreshResults();
    view.viewport()->repaint();
    state.PauseTiming();
    view.Control().Clear();
    state.ResumeTiming();
  }
  view.Control().SetSyntaxParser(nullptr);
}
BENCHMARK(BM_ResultsAppend)->Unit(benchmark::kMillisecond)->Iterations(3);

// A run going on while a million files are shown: ten steps of 100 more
// files each, every step appended and painted at the end of the text as
// the view follows the run. Adds to the shared results, so it comes last.
void BM_ResultsAppendToMillion(benchmark::State& state) {
  App();
  TScandroftResults& results = Shared(1000000, 1);
  TSyntaxParserScandroft parser;
  ResultsEditorWidget view;
  Show(view, parser);
  view.Control().ShowResults(&results, Options());
  QTest::keyClick(view.viewport(), Qt::Key_End, Qt::ControlModifier);
  QApplication::processEvents();
  int added = 0;
  double worstMs = 0;
  const std::string line = "the word found here\r\n";
  for (auto _ : state) {
    state.PauseTiming();
    for (int i = 0; i < 100; ++i, ++added) {
      TResultsFile* file = results.AddFile(nullptr);
      file->SetFileName("/data/late/file" + std::to_string(added) + ".txt");
      file->AddSection(TVXEditorDataBigBuffer::CreateFromString(line, dfUTF8), 1, 0, 21, -1, u"")
          ->AddMatch(-1, u"", 4, 8, 4, 8);
      results.CountFile(file);
    }
    state.ResumeTiming();
    const auto start = std::chrono::steady_clock::now();
    view.Control().RefreshResults();
    QTest::keyClick(view.viewport(), Qt::Key_End, Qt::ControlModifier);
    view.viewport()->repaint();
    worstMs = std::max(worstMs, std::chrono::duration<double, std::milli>(
                                    std::chrono::steady_clock::now() - start)
                                    .count());
  }
  state.counters["worst_step_ms"] = worstMs;
  state.counters["lines"] = view.Control().IDE().LineRecCount();
  view.Control().SetSyntaxParser(nullptr);
}
BENCHMARK(BM_ResultsAppendToMillion)->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace

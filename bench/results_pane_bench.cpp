// The results pane with a million matches in 10,000 files (offscreen): the
// window's preview with the pane updating as files arrive against without,
// the GUI thread's longest stall during the run and while the results are
// scrolled, the process's memory, and saving and opening the ".mxr" file.
//
// The tree is written once into a temporary folder: 10,000 files of 100
// lines with one match each.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QKeyEvent>
#include <QTimer>

#include "app/window/action/frame_action.h"
#include "app/window/form/form_scandroft.h"
#include "app/window/results/frame_results.h"
#include "bench/window_bench_support.h"
#include "model/results/results.h"
#include "ui/qt/results_widgets.h"

namespace scandroft {
namespace {

namespace fs = std::filesystem;

constexpr int kFiles = 10000;
constexpr int kLinesPerFile = 100;

std::string Home() { return (fs::temp_directory_path() / "scandroft-pane-bench").string(); }
std::string Tree() { return Home() + "/tree"; }

QApplication& App() { return bench::WindowApp("results_pane_bench", "scandroft-pane-bench"); }

// 10,000 files in 100 folders, each line with one "needle".
void WriteTree() {
  const std::string done = Home() + "/tree.done";
  if (fs::exists(done)) return;
  fs::remove_all(Tree());
  std::string body;
  for (int line = 0; line < kLinesPerFile; ++line)
    body += "line " + std::to_string(line) + " with a needle in the hay\n";
  for (int i = 0; i < kFiles; ++i) {
    const std::string folder = Tree() + "/d" + std::to_string(i / 100);
    if (i % 100 == 0) fs::create_directories(folder);
    std::ofstream(folder + "/f" + std::to_string(i) + ".txt", std::ios::binary) << body;
  }
  std::ofstream(done) << "ok\n";
}

using bench::TStallMeter;
using bench::Wait;

// Resident and peak resident memory of the process, in MB.
double MemoryMB(const char* key) {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind(key, 0) == 0) return std::atof(line.c_str() + std::string(key).size()) / 1024;
  return 0;
}

std::unique_ptr<TFormScandroft> OpenWindow() {
  TWindowOptions options;
  options.Undo.ManagerProgram = UNDO_MANAGER_PROGRAM;
  auto form = std::make_unique<TFormScandroft>(
      std::vector<std::string>{"-folderrecurse", Tree(), "-optarchives", "0", "-search",
                               "-literal", "-searchtext", "needle"},
      options);
  form->resize(1200, 800);
  form->show();
  Wait([&] { return form->Shown(); });
  return form;
}

void Run(TFormScandroft& form) {
  form.FrameAction->ActionPreview->trigger();
  Wait([&] { return !form.Running() && !form.Busy(); });
}

// Arg 0: AutoUpdate off, 1: on.
void BM_PaneRun(benchmark::State& state) {
  App();
  WriteTree();
  auto form = OpenWindow();
  const bool autoUpdate = state.range(0) != 0;
  if (form->FrameResults->AutoUpdate() != autoUpdate) form->FrameResults->ActionAutoUpdate->trigger();
  Run(*form);  // the undo manager connected, the files cached
  TStallMeter meter;
  std::int64_t matches = 0;
  for (auto _ : state) {
    meter.Start();
    Run(*form);
    state.SetIterationTime(meter.Stop());
    matches = form->FrameResults->Results()->MatchCount();
  }
  state.counters["matches"] = static_cast<double>(matches);
  state.counters["longest_stall_ms"] = meter.LongestMilliseconds();
  state.counters["rss_MB"] = MemoryMB("VmRSS:");
  state.counters["peak_rss_MB"] = MemoryMB("VmHWM:");
}
BENCHMARK(BM_PaneRun)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(2);

// Page Down through the results text, each page painted: the longest a
// page took.
void BM_PaneScroll(benchmark::State& state) {
  App();
  WriteTree();
  auto form = OpenWindow();
  Run(*form);
  ResultsEditorWidget* view = form->FrameResults->ResultsView();
  view->setFocus();
  double longest = 0;
  int pages = 0;
  for (auto _ : state) {
    QElapsedTimer clock;
    for (int i = 0; i < 200; ++i) {
      clock.start();
      QKeyEvent press(QEvent::KeyPress, Qt::Key_PageDown, Qt::NoModifier);
      QApplication::sendEvent(view, &press);
      view->repaint();
      QApplication::processEvents();
      longest = std::max(longest, static_cast<double>(clock.nsecsElapsed()) / 1e6);
      ++pages;
    }
  }
  state.counters["pages"] = pages;
  state.counters["longest_page_ms"] = longest;
}
BENCHMARK(BM_PaneScroll)->Unit(benchmark::kMillisecond)->Iterations(1);

// Saving the run's results as ".mxr" (arg 0) and opening it again (1).
void BM_PaneResultsFile(benchmark::State& state) {
  App();
  WriteTree();
  auto form = OpenWindow();
  Run(*form);
  const std::string file = Home() + "/run.mxr";
  form->FrameResults->SaveResultsFile(file);
  for (auto _ : state) {
    if (state.range(0) == 0)
      form->FrameResults->SaveResultsFile(file);
    else if (!form->FrameResults->LoadResultsFile(file))
      return state.SkipWithError("the results file did not open");
  }
  state.counters["file_MB"] = static_cast<double>(fs::file_size(file)) / 1e6;
  state.counters["matches"] = form->FrameResults->Results()->MatchCount();
}
BENCHMARK(BM_PaneResultsFile)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace
}  // namespace scandroft

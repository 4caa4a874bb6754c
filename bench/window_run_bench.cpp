// A run in the main window (offscreen) over the Go sources, beside the same
// run without a window (the program with "-quit", a process of its own):
// the run's time, and the longest the GUI thread went without serving its
// event loop while the run went on (a 1 ms timer's longest gap).
//
// Needs golang-1.19-src. Settings, histories and the undo manager's
// sockets go to a temporary home.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include "app/window/action/frame_action.h"
#include "app/window/form/form_scandroft.h"
#include "app/window/results/frame_results.h"
#include "bench/window_bench_support.h"
#include "model/results/results.h"

namespace scandroft {
namespace {

namespace fs = std::filesystem;

const char kTree[] = "/usr/share/go-1.19/src";

// The searches: a literal with many matches, a regex.
const std::vector<std::vector<std::string>> kSearches = {
    {"-literal", "-searchtext", "return err"},
    {"-regex", "-searchtext", "func \\(\\w+ \\*?\\w+\\) \\w+\\("},
};

std::vector<std::string> Arguments(int search) {
  std::vector<std::string> arguments = {"-folderrecurse", kTree, "-optarchives", "0",
                                        "-search", "-masks", "*.go", "", "0"};
  for (const std::string& a : kSearches[search]) arguments.push_back(a);
  return arguments;
}

QApplication& App() { return bench::WindowApp("window_run_bench", "scandroft-window-bench"); }

using bench::TStallMeter;
using bench::Wait;

void BM_WindowPreview(benchmark::State& state) {
  if (!fs::is_directory(kTree)) return state.SkipWithError("golang-1.19-src is not installed");
  App();
  TWindowOptions options;
  options.Undo.ManagerProgram = UNDO_MANAGER_PROGRAM;
  TFormScandroft form(Arguments(static_cast<int>(state.range(0))), options);
  form.show();
  Wait([&] { return form.Shown(); });
  // Connected once, as a window is before its second run.
  form.FrameAction->ActionPreview->trigger();
  Wait([&] { return !form.Running() && !form.Busy(); });

  TStallMeter meter;
  std::int64_t matches = 0;
  for (auto _ : state) {
    meter.Start();
    form.FrameAction->ActionPreview->trigger();
    Wait([&] { return !form.Running() && !form.Busy(); });
    state.SetIterationTime(meter.Stop());
    matches = form.FrameResults->Results()->MatchCount();
  }
  state.counters["matches"] = static_cast<double>(matches);
  state.counters["longest_stall_ms"] = meter.LongestMilliseconds();
}
BENCHMARK(BM_WindowPreview)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

// The same timer in an idle event loop for a second: what the machine
// alone costs the loop (a loaded machine delays any thread).
void BM_IdleLoop(benchmark::State& state) {
  App();
  TStallMeter meter;
  for (auto _ : state) {
    meter.Start();
    QElapsedTimer second;
    second.start();
    Wait([&] { return second.elapsed() >= 1000; });
    meter.Stop();
  }
  state.counters["longest_stall_ms"] = meter.LongestMilliseconds();
}
BENCHMARK(BM_IdleLoop)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_BatchPreview(benchmark::State& state) {
  if (!fs::is_directory(kTree)) return state.SkipWithError("golang-1.19-src is not installed");
  App();
  std::string command = std::string("'") + SCANDROFT_PROGRAM + "' -quit";
  for (const std::string& a : Arguments(static_cast<int>(state.range(0))))
    command += " '" + a + "'";
  // The summary goes to a file: a compared program never writes to /dev/null.
  command += " -preview > '" + (fs::temp_directory_path() / "scandroft-window-bench/batch.out").string() + "'";
  for (auto _ : state) {
    const int status = std::system(command.c_str());
    if (status != 0) return state.SkipWithError("the batch run failed");
  }
}
BENCHMARK(BM_BatchPreview)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
}  // namespace scandroft

// Arming change watches on a tree of 50,050 folders: a view that keeps
// its listings lists every folder; with watching on, each listing also
// gets a kernel watch. The two runs side by side give the watch's cost.
// Counters: folders watched, the process's memory growth, and the kernel's
// watch records (from /proc/slabinfo, when readable).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "model/selection/file_selection.h"
#include "model/selection/fs_change_thread.h"
#include "model/selection/fs_drive.h"
#include "platform/files.h"

namespace scandroft {
namespace {

constexpr int kTop = 50;
constexpr int kSub = 1000;

// The tree, made once per process in the temporary folder and removed at
// its end.
struct TTree {
  TTree() : Root(IncludeTrailingPathDelimiter(GetTempPath()) + "scandroft-watch-bench-" + std::to_string(getpid())) {
    for (int a = 0; a < kTop; ++a)
      for (int b = 0; b < kSub; ++b) ForceDirectories(Root + "/d" + std::to_string(a) + "/s" + std::to_string(b));
  }
  ~TTree() { std::filesystem::remove_all(Root); }
  std::string Root;
};

const std::string& Tree() {
  static const TTree tree;
  return tree.Root;
}

void ListAll(TFSFolder& folder) {
  folder.Scan(smDisplay);
  for (int i = 0; i < folder.FolderCount(); ++i) ListAll(*folder.Folders(i));
}

double ResidentMB() {
  std::ifstream statm("/proc/self/statm");
  long pages = 0, resident = 0;
  statm >> pages >> resident;
  return resident * static_cast<double>(sysconf(_SC_PAGESIZE)) / (1 << 20);
}

// Active objects and object size of the kernel's inotify watch records.
bool KernelMarks(long& objects, long& size) {
  std::ifstream slab("/proc/slabinfo");
  std::string line;
  while (std::getline(slab, line)) {
    std::istringstream fields(line);
    std::string name;
    long active = 0, total = 0;
    fields >> name >> active >> total >> size;
    if (name == "inotify_inode_mark") {
      objects = active;
      return true;
    }
  }
  return false;
}

void BM_ListTree(benchmark::State& state) {
  const bool watching = state.range(0) != 0;
  const std::string& root = Tree();
  std::size_t watches = 0;
  double memory = 0;
  long marksBefore = 0, marksAfter = 0, markSize = 0;
  for (auto _ : state) {
    const double before = ResidentMB();
    KernelMarks(marksBefore, markSize);
    TScandroftFileSelection selection;
    selection.SetKeepScans(true);
    selection.SetWatching(watching);
    TFSDrive* drive = selection.AddDrive(root);
    ListAll(*drive);
    watches = drive->ChangeThread() ? drive->ChangeThread()->Watcher().Count() : 0;
    memory = ResidentMB() - before;
    KernelMarks(marksAfter, markSize);
    state.PauseTiming();
    benchmark::DoNotOptimize(drive);
    state.ResumeTiming();
  }
  state.counters["folders"] = kTop * kSub + kTop + 1;
  state.counters["watches"] = static_cast<double>(watches);
  state.counters["process_MB"] = memory;
  if (markSize) state.counters["kernel_watch_KB"] = (marksAfter - marksBefore) * markSize / 1024.0;
}
BENCHMARK(BM_ListTree)->Arg(0)->Arg(1)->ArgNames({"watching"})->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
}  // namespace scandroft

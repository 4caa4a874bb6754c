// Opening a large text file in the text model: the time to the first
// painted page, to the last page after a jump to the end of the text, to
// complete tables, and one keystroke at the top once they are complete.
// bench/editor_open_bench.sh generates the files and runs the cases.
//
//   editor_open_bench FILE DATA SCAN CASE
//     DATA  lazy:   the file read lazily in editor file data
//           buffer: the file read whole into read-only data
//     SCAN  on (background above 65,536 bytes) or off (tables built at once)
//     CASE  end:      first page, then CaretEnd over the whole text and the
//                     last page painted
//           complete: first page, then waiting (and serving the main
//                     thread's queue) until the tables are complete, then
//                     keystrokes at the top of the text
//
// Prints one line of figures: the data's opening, then the model's times
// from its attachment to the data; the peak memory is the process's own
// high-water mark (VmHWM), read at the end.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "editor_model/text/editor_text.h"
#include "foundations/editdata/big_buffer.h"
#include "foundations/editdata/editor_file.h"
#include "foundations/foundations.h"
#include "platform/dispatcher.h"
#include "platform/streams.h"
#include "tests/editor_model/support/test_editor_text.h"

namespace scandroft {
namespace {

using Clock = std::chrono::steady_clock;

double Ms(Clock::time_point from, Clock::time_point to) {
  return std::chrono::duration<double, std::milli>(to - from).count();
}

// CPU time of the calling thread and of the process in ms: on a loaded
// machine the wall times wait for a core.
double CpuMs(clockid_t clock) {
  timespec t{};
  clock_gettime(clock, &t);
  return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

// "wall W ms (main thread C ms, process P ms)" since the marks.
struct TMark {
  Clock::time_point Wall = Clock::now();
  double Thread = CpuMs(CLOCK_THREAD_CPUTIME_ID);
  double Process = CpuMs(CLOCK_PROCESS_CPUTIME_ID);
};

void PrintSince(const char* what, const TMark& from) {
  const TMark now;
  std::printf("  %s %.1f ms (cpu main %.1f, all %.1f)", what, Ms(from.Wall, now.Wall),
              now.Thread - from.Thread, now.Process - from.Process);
}

std::string ProcField(const char* name) {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind(name, 0) == 0) {
      const auto digits = line.find_first_of("0123456789");
      return digits == std::string::npos ? "?" : line.substr(digits);
    }
  return "?";
}

void Pump() {
  while (MainThreadDispatcher().CheckSynchronize(0)) {
  }
}

void PaintPage(TVXEditorText& model) {
  model.PaintLine(model.TopLine(), model.TopLine() + model.LinesPerPage());
}

std::unique_ptr<TVXEditorData> Open(const std::string& fileName, bool lazy) {
  if (lazy) {
    auto file = std::make_unique<TVXEditorFile>();
    TVXFileOpenOptions options;
    options.Lazy = true;
    file->LoadFromFile(fileName, options, dfUTF8);
    return file;
  }
  TFileStream stream(fileName, fmOpenRead | fmShareDenyNone);
  return TVXEditorDataBigBuffer::CreateFromStream(stream, stream.Size(), dfUTF8, true);
}

int Run(const std::string& fileName, bool lazy, bool scan, const std::string& kase) {
  test::TTextRig rig(nullptr, {0, 0, 800, 640});
  TVXEditorText& model = *rig.Model;
  model.BackgroundScanThreshold = scan ? kDefaultBackgroundScanThreshold : kNeverInBackground;
  model.SetNumberLines(numLines);
  const TMark opening;
  rig.Data = Open(fileName, lazy);
  std::printf("size %lld", static_cast<long long>(rig.Data->Size));
  PrintSince("open", opening);
  // The model's times count from here.
  const TMark start;
  model.SetData(rig.Data.get());
  PaintPage(model);
  PrintSince("first page", start);
  if (kase == "end") {
    model.CaretEnd(true, false, false, false);
    PaintPage(model);
    PrintSince("end painted", start);
  } else {
    while (!model.TablesComplete()) MainThreadDispatcher().CheckSynchronize(1);
    Pump();
    PrintSince("complete", start);
    if (model.GetReadOnly()) std::printf("  (read-only: no keystroke)");
  }
  if (kase != "end" && !model.GetReadOnly()) {
    // Keystrokes at the top: every line below moves in the tables.
    model.SetCaret(*model.CaretPosFromOffset(0));
    std::vector<double> walls, cpus;
    for (int i = 0; i < 21; ++i) {
      const TMark before;
      model.InsertTypedCharWide(u'x');
      walls.push_back(Ms(before.Wall, Clock::now()));
      cpus.push_back(CpuMs(CLOCK_THREAD_CPUTIME_ID) - before.Thread);
    }
    std::sort(walls.begin(), walls.end());
    std::sort(cpus.begin(), cpus.end());
    std::printf("  keystroke median %.3f ms (cpu %.3f)", walls[walls.size() / 2], cpus[cpus.size() / 2]);
  }
  std::printf("  lines %d  peak %s  rss %s\n", model.LineRecCount() - 1, ProcField("VmHWM").c_str(),
              ProcField("VmRSS").c_str());
  return 0;
}

}  // namespace
}  // namespace scandroft

int main(int argc, char** argv) {
  if (argc != 5) {
    std::fprintf(stderr, "usage: %s FILE lazy|buffer on|off end|complete\n", argv[0]);
    return 2;
  }
  scandroft::InitFoundations();
  try {
    return scandroft::Run(argv[1], std::strcmp(argv[2], "lazy") == 0, std::strcmp(argv[3], "on") == 0,
                          argv[4]);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
}

// The hexadecimal model on large data:
//   - BM_PageBackSparse: a 4 GB sparse file opened lazily, scrolled to its
//     end, then paged back 1,000 times with each page painted. Counters: the
//     process's peak memory and the bytes it read from files meanwhile (a
//     page is 30 rows of 16 bytes, so little beyond the blocks of 1,000
//     pages should be read).
//   - BM_PasteHexText: 50 MB of hexadecimal text ("41 42 ..." in lines of 16
//     pairs) pasted from the clipboard into the digits' column, one undo
//     step; the paste is undone between iterations.
// The file goes to SCANDROFT_BENCH_DIR (default /tmp) and is removed after.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "editor_controls/hex/editor_hex.h"
#include "editor_model/clipboard/clipboard_ext.h"
#include "editor_model/undo.h"
#include "foundations/editdata/editor_file.h"
#include "tests/editor_model/support/counting_canvas.h"
#include "tests/editor_model/support/recording_canvas.h"
#include "tests/editor_model/support/test_editor_text.h"

namespace scandroft {
namespace {

constexpr std::int64_t kSparseSize = 4000000000;
constexpr int kPagesBack = 1000;
constexpr std::size_t kHexTextSize = 50000000;

// Peak resident memory of the process, in MB.
double PeakMegabytes() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

// Bytes the process has read through read calls so far.
double BytesRead() {
  std::ifstream io("/proc/self/io");
  std::string key;
  double value = 0;
  while (io >> key >> value)
    if (key == "rchar:") return value;
  return 0;
}

// A model on a view of 76 cells by 30 rows: 16 bytes a row.
struct THexView {
  THexView() {
    View = std::make_unique<test::TPaintView>(Host);
    View->PageRect = {0, 0, 76 * 8, 30 * 16};
    View->SetCanvas(&Canvas);
    Model = std::make_unique<TVXEditorHex>(View.get());
    Model->Undo = &UndoList;
    View->SetModel(Model.get());
  }
  ~THexView() {
    View->SetModel(nullptr);
    Model.reset();
  }
  test::TTestViewHost Host;
  test::TCountingCanvas Canvas;
  std::unique_ptr<test::TPaintView> View;
  TUndoBase UndoList;
  std::unique_ptr<TVXEditorHex> Model;
};

std::string BenchFile(const char* name) {
  const char* dir = std::getenv("SCANDROFT_BENCH_DIR");
  return std::string(dir ? dir : "/tmp") + "/" + name + "." + std::to_string(getpid());
}

void BM_PageBackSparse(benchmark::State& state) {
  const std::string path = BenchFile("scandroft-hex-sparse");
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  if (fd < 0 || ::ftruncate(fd, kSparseSize) != 0 || ::pwrite(fd, "end", 3, kSparseSize - 3) != 3) {
    if (fd >= 0) ::close(fd);
    state.SkipWithError("cannot make the sparse file");
    return;
  }
  ::close(fd);
  {
    THexView view;
    TVXEditorFile file;
    TVXFileOpenOptions options;
    options.Lazy = true;
    file.LoadFromFile(path, options, dfBytes);
    view.Model->SetData(&file);
    const double readBefore = BytesRead();
    for (auto _ : state) {
      view.Model->Scroll(sdDown, false, true, 0);
      view.Model->InvalidateCaretLine(view.View->PageRect);
      for (int i = 0; i < kPagesBack; ++i) {
        view.Model->Scroll(sdUp, true, false, 0);
        view.Model->InvalidateCaretLine(view.View->PageRect);
      }
      benchmark::DoNotOptimize(view.Canvas.Calls);
    }
    state.counters["top_row"] = static_cast<double>(view.Model->TopRow());
    state.counters["read_MB_per_pass"] =
        (BytesRead() - readBefore) / 1e6 / static_cast<double>(state.iterations());
    state.counters["peak_MB"] = PeakMegabytes();
    view.Model->SetData(nullptr);
  }
  ::unlink(path.c_str());
}
BENCHMARK(BM_PageBackSparse)->Unit(benchmark::kMillisecond)->Iterations(5);

std::string HexText(std::size_t size) {
  static const char* digits = "0123456789ABCDEF";
  std::string text;
  text.reserve(size + 64);
  std::uint32_t value = 12345;
  while (text.size() < size) {
    for (int i = 0; i < 16; ++i) {
      value = value * 1103515245u + 12345u;
      const unsigned byte = (value >> 16) & 0xFF;
      text += digits[byte >> 4];
      text += digits[byte & 15];
      text += i == 15 ? '\n' : ' ';
    }
  }
  return text;
}

void BM_PasteHexText(benchmark::State& state) {
  THexView view;
  TVXEditorFile data;
  data.NewFile(dfBytes);
  view.Model->SetData(&data);
  view.Model->SetCaretTo(true, false, 0);
  const std::string text = HexText(kHexTextSize);
  IClipboardBackend& backend = ClipboardExt().Backend();
  backend.Empty(nullptr);
  backend.Place(cfText, text);
  std::int64_t pasted = 0;
  for (auto _ : state) {
    view.Model->PasteFromClipboard(false);
    state.PauseTiming();
    pasted = data.Size;
    view.UndoList.Undo();
    state.ResumeTiming();
  }
  state.counters["pasted_MB"] = static_cast<double>(pasted) / 1e6;
  state.counters["peak_MB"] = PeakMegabytes();
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
  view.Model->SetData(nullptr);
}
BENCHMARK(BM_PasteHexText)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
}  // namespace scandroft

// The text model's costs on large texts: building the paragraph table
// (the byte-level search against reading every character), finding a line
// by offset, wrapping 10 MB at the view's width, and at the end of a 10 MB
// line: one caret step (placing the caret and its cell), the caret commands
// with the repaint of the page scrolled there, and clicks there.
// SCANDROFT_BENCH_TEXT names a file of real text for BM_ScanFile
// (bench/editor_text_bench.sh makes one from /usr/include).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>

#include "editor_model/text/line_break_scan.h"
#include "foundations/editdata/buffered_data.h"
#include "tests/editor_model/support/test_editor_text.h"

namespace scandroft {
namespace {

constexpr std::size_t kScanSize = 32 << 20;
constexpr std::size_t kTenMegabytes = 10 << 20;

// Prose: words of 1 to 10 letters, a few accented, lines of 0 to 120
// characters, LF breaks.
std::u16string Prose(std::size_t units, int maxLine) {
  std::mt19937 random(5);
  std::u16string text;
  text.reserve(units + 128);
  int line = 0;
  while (text.size() < units) {
    int word = 1 + static_cast<int>(random() % 10);
    for (int i = 0; i < word; ++i)
      text += random() % 40 == 0 ? u'\u00e9' : static_cast<char16_t>(u'a' + random() % 26);
    line += word + 1;
    if (maxLine > 0 && line > static_cast<int>(random() % maxLine)) {
      text += u'\n';
      line = 0;
    } else {
      text += u' ';
    }
  }
  return text;
}

void BM_ScanParagraphs(benchmark::State& state) {
  auto format = static_cast<TVXDataFormat>(state.range(0));
  bool decode = state.range(1) != 0;
  std::u16string text = Prose(format == dfUTF16LE ? kScanSize / 2 : kScanSize, 120);
  auto data = TVXEditorDataBuffered::CreateFromText(text, format);
  std::int64_t records = 0;
  for (auto _ : state) {
    TVXLineBreakScanner scanner(*data, 0, data->Size);
    if (decode) scanner.ForceDecoding();
    TVXLineRec rec;
    records = 0;
    while (scanner.Next(rec)) ++records;
    benchmark::DoNotOptimize(records);
  }
  state.counters["lines"] = static_cast<double>(records);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * data->Size);
}
BENCHMARK(BM_ScanParagraphs)
    ->ArgsProduct({{dfUTF8, dfUTF16LE, dfWin1252}, {0, 1}})
    ->ArgNames({"format", "decode"})
    ->Unit(benchmark::kMillisecond);

// The whole table build of a model (scan, dominant kind, shared line table).
void BM_BuildTables(benchmark::State& state) {
  test::TTextRig rig;
  rig.Load(Prose(kScanSize, 120), dfUTF8);
  for (auto _ : state) rig.Model->BuildParagraphTable(false);
  state.counters["lines"] = rig.Model->LineRecCount() - 1;
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * rig.Data->Size);
}
BENCHMARK(BM_BuildTables)->Unit(benchmark::kMillisecond);

void BM_ScanFile(benchmark::State& state) {
  const char* path = std::getenv("SCANDROFT_BENCH_TEXT");
  if (!path) {
    state.SkipWithError("SCANDROFT_BENCH_TEXT names no file");
    return;
  }
  std::ifstream in(path, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  auto data = TVXEditorDataBuffered::CreateFromBytes(bytes.str(), dfUTF8);
  std::int64_t records = 0;
  for (auto _ : state) {
    TVXLineBreakScanner scanner(*data, 0, data->Size);
    TVXLineRec rec;
    records = 0;
    while (scanner.Next(rec)) ++records;
  }
  state.counters["lines"] = static_cast<double>(records);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * data->Size);
}
BENCHMARK(BM_ScanFile)->Unit(benchmark::kMillisecond);

void BM_LineFromOffset(benchmark::State& state) {
  test::TTextRig rig;
  rig.Load(Prose(kScanSize, 60), dfWin1252);
  std::mt19937_64 random(3);
  std::int64_t size = rig.Data->Size;
  for (auto _ : state) benchmark::DoNotOptimize(rig.Model->LineFromOffset(random() % size));
  state.counters["lines"] = rig.Model->LineRecCount() - 1;
}
BENCHMARK(BM_LineFromOffset);

// Wrapping 10 MB of long paragraphs at 400 pixels, widths from the table.
void BM_PixelWrap(benchmark::State& state) {
  test::TTextRig rig;
  rig.Load(Prose(kTenMegabytes, 2000), dfUTF8);
  rig.Model->SetWordWrap(-1, -1);
  for (auto _ : state) rig.Model->BuildWrapTable(false);
  state.counters["lines"] = rig.Model->LineRecCount() - 1;
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * rig.Data->Size);
}
BENCHMARK(BM_PixelWrap)->Unit(benchmark::kMillisecond);

// What CaretRight does at the end of a 10 MB line: the column one further
// (a walk from the line's start) and the caret's new cell (another walk).
void BM_CaretRightAtTheEndOfALongLine(benchmark::State& state) {
  test::TTextRig rig;
  rig.Load(Prose(kTenMegabytes, 0), dfUTF8);
  std::int64_t end = rig.Data->Size;
  rig.Model->ClampOffset(end - 1);
  for (auto _ : state) {
    TTextCaretPos pos = rig.Model->Caret();
    bool back = pos.Offset == end;
    rig.Model->SetCaretColumn(pos, pos.Column + (back ? -1 : 1), false, true, false);
    rig.Model->SetCaret(pos);
  }
  state.counters["column"] = rig.Model->Caret().Column;
}
BENCHMARK(BM_CaretRightAtTheEndOfALongLine)->Unit(benchmark::kMillisecond);

// A caret command at the end of a 10 MB line as a person gives it: the
// command (position, cell, scrolling to it) and the repaint of the page
// scrolled far right. End runs after a step left, so it moves each time.
void BM_CaretCommandOnALongLine(benchmark::State& state) {
  static const char* const kCommands[][2] = {
      {"CaretRight", "CaretLeft"}, {"CaretLeft", "CaretRight"}, {"CaretLeft", "CaretEnd"}};
  const auto& commands = kCommands[state.range(0)];
  test::TTextRig rig;
  rig.Load(Prose(kTenMegabytes, 0), dfUTF8);
  rig.Model->ClampOffset(rig.Data->Size - 1);
  rig.Run("CaretEnd");
  rig.Run("CaretLeft");
  rig.Model->PaintLine(0, 0);
  for (auto _ : state) {
    for (const char* command : commands) {
      rig.Run(command);
      rig.Model->PaintLine(0, 0);
    }
    rig.Canvas.Clear();
  }
  state.SetLabel(std::string(commands[0]) + "+" + commands[1]);
  state.counters["scroll"] = rig.Model->HorzScroll();
}
BENCHMARK(BM_CaretCommandOnALongLine)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

// A click on the page scrolled to the end of a 10 MB line, at a different x
// each time, and the repaint.
void BM_ClickOnALongLine(benchmark::State& state) {
  test::TTextRig rig;
  rig.Load(Prose(kTenMegabytes, 0), dfUTF8);
  rig.Run("CaretEnd");
  rig.Model->PaintLine(0, 0);
  int x = 0;
  for (auto _ : state) {
    x = (x + 37) % 400;
    auto pos = rig.Model->PointToCaretPos(x, 4, false, false);
    rig.Model->SetCaret(static_cast<const TTextCaretPos&>(*pos));
    rig.Model->PaintLine(0, 0);
    rig.Canvas.Clear();
  }
  state.counters["scroll"] = rig.Model->HorzScroll();
}
BENCHMARK(BM_ClickOnALongLine)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace scandroft

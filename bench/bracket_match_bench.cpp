// Plain bracket matching with the caret on an unmatched "(" at the start of
// 20 MB of code-like text: the scan reads to the end of the data. Reported
// as bytes per second of data read.
#include <benchmark/benchmark.h>

#include <memory>
#include <random>

#include "editor_controls/syntax/bracket_match.h"
#include "foundations/editdata/buffered_data.h"
#include "foundations/editdata/wide_string_data.h"

namespace scandroft {
namespace {

constexpr std::size_t kSize = 20 << 20;

// "(" first, then balanced calls, blocks and indexes.
AnsiString CodeText() {
  static const char* const pieces[] = {"f(x, y[2]);\n", "if (a) { b(); }\n", "  word = 12;\n",
                                       "}\n{\n", "/* (note) */\n"};
  std::mt19937 random(1);
  AnsiString text = "(";
  while (text.size() < kSize) text += pieces[random() % std::size(pieces)];
  return text;
}

void Run(benchmark::State& state, TVXEditorData& data) {
  for (auto _ : state) {
    TBracketRange bracket, match;
    benchmark::DoNotOptimize(FindPlainBracketMatch(data, 0, bracket, match));
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * data.Size);
}

void BM_UnmatchedBracketBytes(benchmark::State& state) {
  static const auto data = TVXEditorDataBuffered::CreateFromBytes(CodeText(), dfBytes);
  Run(state, *data);
}
BENCHMARK(BM_UnmatchedBracketBytes)->Unit(benchmark::kMillisecond);

void BM_UnmatchedBracketUtf16(benchmark::State& state) {
  static TVXEditorDataWideString data = [] {
    const AnsiString text = CodeText();
    return TVXEditorDataWideString(WideString(text.begin(), text.begin() + kSize / 2));
  }();
  Run(state, data);
}
BENCHMARK(BM_UnmatchedBracketUtf16)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace scandroft

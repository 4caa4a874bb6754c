// Colouring schemes: loading every scheme we ship (the preferences list
// them all), hovering over a text with 100,000 action records, and mode-0
// bracket matching from an unmatched "{" at the start of 20 MB; and
// colouring many matches on one long line.
#include <benchmark/benchmark.h>

#include <random>
#include <string>
#include <vector>

#include "editor_controls/schemes/cscs_parser.h"
#include "editor_controls/schemes/cscs_syntax_data.h"
#include "foundations/editdata/buffered_data.h"
#include "platform/files.h"
#include "platform/streams.h"
#include "tests/editor_model/support/test_editor_text.h"

namespace scandroft {
namespace {

// A scheme of one version-4 file: its items as (regex, style, action), one
// bracket pair.
std::string SchemeText(const std::vector<std::pair<std::string, int>>& items, int action,
                       const std::string& open, const std::string& close, int mode) {
  std::string s = "VXCSCS\n4\nBench\n*.b\n\n\n\n\nT\n//\n\n0\n0\n0\nT\n";
  s += std::to_string(items.size()) + "\n";
  for (const auto& [regex, style] : items)
    s += "item\n\n" + regex + "\nF\nF\n" + std::to_string(style) + "\n" + std::to_string(action) +
         "\n\n\n0\nF\n";
  s += "1\n" + open + "\n" + close + "\nT\n" + std::to_string(mode) + "\n0\n";
  return s;
}

void LoadText(TCSCSParser& parser, const std::string& text) {
  TMemoryStream stream;
  stream.Write(text.data(), text.size());
  stream.SetPosition(0);
  parser.LoadFromStream(stream, "bench.vxcscs");
}

void ColourWhole(TCSCSParser& parser, TSyntaxData& syntax, TVXEditorData& data) {
  std::int64_t start = 0, stop = data.Size;
  syntax.BeginParse(data.Size, -1, -1, 0);
  parser.Attach(&syntax, &data);
  parser.Parse(start, stop, 0, data.Size);
  syntax.EndParse(start, stop);
}

void BM_LoadAllSchemes(benchmark::State& state) {
  std::vector<std::string> files;
  for (const TFileInfo& info : ListDirectory(SCANDROFT_SCHEME_DIR))
    files.push_back(std::string(SCANDROFT_SCHEME_DIR) + "/" + info.Name);
  for (auto _ : state) {
    for (const std::string& file : files) {
      TCSCSParser parser;
      parser.LoadFromFile(file);
      benchmark::DoNotOptimize(parser.SubSyntaxes.size());
    }
  }
  state.counters["schemes"] = static_cast<double>(files.size());
}
BENCHMARK(BM_LoadAllSchemes)->Unit(benchmark::kMillisecond);

// The mouse resting on tokens all over a text of 100,000 links, eight to a
// line.
void BM_Hover100000Actions(benchmark::State& state) {
  TCSCSParser parser;
  LoadText(parser, SchemeText({{"#\\d+", 1}}, 4, "(", ")", 0));
  std::string text;
  for (int i = 0; i < 100000; ++i) text += "see #" + std::to_string(i) + (i % 8 == 7 ? "\n" : " and ");
  auto data = TVXEditorDataBuffered::CreateFromBytes(text, dfBytes);
  auto syntax = parser.CreateSyntaxData();
  ColourWhole(parser, *syntax, *data);
  if (dynamic_cast<TCSCSSyntaxData&>(*syntax).Actions.size() != 100000)
    state.SkipWithError("the text does not hold 100,000 actions");
  std::int64_t hovers = 0;
  parser.OnHint = [&](TVXLinearEditor&, TCSCSAction, std::int64_t, std::int64_t,
                      const std::string&, const std::string&, const std::string&) { ++hovers; };
  test::TTextRig rig;
  std::mt19937 random(1);
  std::uniform_int_distribution<std::int64_t> at(0, data->Size - 1);
  for (auto _ : state) benchmark::DoNotOptimize(parser.HintAt(*rig.Model, at(random)));
  state.counters["hits"] = static_cast<double>(hovers) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_Hover100000Actions);

// 20,000 links on one line beside the same on lines of their own: each
// match's search for the required "#" scans on to the line's end afresh.
void BM_ColourLinks(benchmark::State& state) {
  const bool oneLine = state.range(0) == 1;
  TCSCSParser parser;
  LoadText(parser, SchemeText({{"#\\d+", 1}}, 0, "(", ")", 0));
  std::string text;
  for (int i = 0; i < 20000; ++i) text += "see #" + std::to_string(i) + (oneLine ? " and " : "\n");
  auto data = TVXEditorDataBuffered::CreateFromBytes(text, dfBytes);
  for (auto _ : state) {
    auto syntax = parser.CreateSyntaxData();
    ColourWhole(parser, *syntax, *data);
    benchmark::DoNotOptimize(syntax->Count());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * data->Size);
}
BENCHMARK(BM_ColourLinks)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// "{" first, then balanced code: the scan reads to the end of the text.
void BM_Mode0BracketUnmatched20MB(benchmark::State& state) {
  static const char* const pieces[] = {"f(x, y[2]);\n", "if (a) { b(); }\n", "  word = 12;\n",
                                       "}\n{\n", "// (note) {\n"};
  std::mt19937 random(1);
  std::string text = "{";
  while (text.size() < (20u << 20)) text += pieces[random() % std::size(pieces)];
  TCSCSParser parser;
  LoadText(parser, SchemeText({{"//[^\\r\\n]*", 1}, {"\\w+", 2}}, 0, "{", "}", 0));
  auto data = TVXEditorDataBuffered::CreateFromBytes(text, dfBytes);
  auto syntax = parser.CreateSyntaxData();
  ColourWhole(parser, *syntax, *data);
  for (auto _ : state) {
    std::int64_t start = 0, stop = 0, matchStart = 0, matchStop = 0;
    parser.FindBracketMatch(start, stop, matchStart, matchStop);
    if (matchStart >= 0) state.SkipWithError("the bracket found a partner");
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * data->Size);
}
BENCHMARK(BM_Mode0BracketUnmatched20MB)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace scandroft

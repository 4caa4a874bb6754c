// Colouring a regex list box under typing: 5,000 items made from real
// lines (the Go sources under /usr/share/go-1.19/src, escaped as regexes,
// each with a replacement "$0"; synthetic items when they are missing),
// coloured once; then each iteration types or removes one character in the
// middle item and recolours the page around the caret through the parse
// protocol, as the box does before painting. Beside it the whole list read
// afresh per keystroke (what keeping no trees would cost), and a single
// regex box, which reads its whole text each time.
//
// Counter "tokenized": items the front-ends read per keystroke.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "bench/coloured_text.h"
#include "foundations/editdata/wide_string_data.h"
#include "pattern/syntax/regex_grammar.h"
#include "ui/regex/list_parsers.h"

namespace scandroft {
namespace {

constexpr int kItems = 5000;

// Distinct source lines of 12 to 60 characters, in file-name order.
std::vector<std::string> SourceLines() {
  std::vector<std::string> lines;
  const std::filesystem::path root = "/usr/share/go-1.19/src";
  if (!std::filesystem::is_directory(root)) return lines;
  std::vector<std::filesystem::path> files;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(root))
    if (entry.is_regular_file() && entry.path().extension() == ".go") files.push_back(entry.path());
  std::sort(files.begin(), files.end());
  std::set<std::string> seen;
  for (const auto& file : files) {
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);) {
      const std::size_t first = line.find_first_not_of(" \t");
      if (first == std::string::npos) continue;
      line = line.substr(first);
      if (line.size() < 12 || line.size() > 60 || !seen.insert(line).second) continue;
      lines.push_back(line);
      if (int(lines.size()) == kItems) return lines;
    }
  }
  return lines;
}

WideString ListText() {
  std::vector<std::string> lines = SourceLines();
  for (int i = int(lines.size()); i < kItems; ++i)
    lines.push_back("(item" + std::to_string(i) + "|x)+\\d{2}[a-z]*");
  std::string text;
  for (const std::string& line : lines) text += RegexEscapeLiteral(line) + "=$0\r\n";
  return Utf8ToWide(text);
}

std::unique_ptr<TVXEditorData> BoxData(WideStringView text) {
  return std::make_unique<TVXEditorDataWideString>(text);
}

void Configure(TSyntaxParserRegexList& parser) {
  parser.DelimiterReplace = u"=";
  parser.ReplacementsPerRegex = 1;
}

std::uint64_t Tokenized() { return RegexSyntax().TokenizeCount + ReplaceSyntax().TokenizeCount; }

// The caret a few characters into the middle item; a page of 30 lines
// around it.
void BM_ListKeystroke(benchmark::State& state) {
  static const WideString text = ListText();
  TSyntaxParserRegexList parser;
  Configure(parser);
  TColouredText box(parser, BoxData(text));
  std::size_t line = 0;
  for (int i = 0; i < kItems / 2; ++i) line = text.find(u"\r\n", line) + 2;
  const std::int64_t caret = std::int64_t(line + 3) * 2;
  const std::int64_t pageStart = std::max<std::int64_t>(0, caret - 15 * 90);
  const std::uint64_t before = Tokenized();
  for (auto _ : state) {
    box.Edit(caret);
    box.Colour(pageStart, std::min(box.Size(), pageStart + 30 * 90));
  }
  state.counters["tokenized"] =
      benchmark::Counter(double(Tokenized() - before), benchmark::Counter::kAvgIterations);
  state.counters["items"] = kItems;
  state.counters["bytes"] = double(box.Size());
  state.counters["runs"] = box.Runs();
}
BENCHMARK(BM_ListKeystroke)->Unit(benchmark::kMicrosecond);

void BM_ListKeystrokeReadWhole(benchmark::State& state) {
  static const WideString text = ListText();
  TSyntaxParserRegexList parser;
  Configure(parser);
  TColouredText box(parser, BoxData(text));
  const std::uint64_t before = Tokenized();
  for (auto _ : state) {
    box.Edit(box.Size() / 2);
    box.ColourAll();
  }
  state.counters["tokenized"] =
      benchmark::Counter(double(Tokenized() - before), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_ListKeystrokeReadWhole)->Unit(benchmark::kMillisecond);

// A single regex box of 100 characters: read whole per keystroke.
void BM_RegexBoxKeystroke(benchmark::State& state) {
  TSyntaxParserRegex parser;
  TColouredText box(parser, BoxData(u"^(?<name>[A-Z][a-z]+)\\s+(\\d{1,3}(?:,\\d{3})*)(?=\\b)|[^\\w\\s]+?$|\\p{Lu}{2,}(?#end)"));
  for (auto _ : state) {
    box.Edit(20);
    box.Colour(0, box.Size());
  }
  state.counters["runs"] = box.Runs();
}
BENCHMARK(BM_RegexBoxKeystroke)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace scandroft

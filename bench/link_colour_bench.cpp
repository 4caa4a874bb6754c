// Link colouring (web and e-mail addresses) over a whole text: the Go
// sources joined (real text, about one address in 2 KB) and 20,000
// addresses on lines of their own beside the same on one line. Each parse
// looks for its next address from where the last one ended, so the one
// line must cost what the separate lines cost.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "bench/coloured_text.h"
#include "editor_controls/syntax/syntax_parser_url.h"
#include "foundations/editdata/buffered_data.h"

namespace scandroft {
namespace {

constexpr std::size_t kGoText = 16u << 20;

// The first 16 MB of the Go tree's .go files, in path order.
const std::string& GoText() {
  static const std::string text = [] {
    std::string all;
    const std::filesystem::path root = "/usr/share/go-1.19/src";
    std::error_code error;
    std::vector<std::filesystem::path> files;
    for (auto it = std::filesystem::recursive_directory_iterator(root, error);
         !error && it != std::filesystem::recursive_directory_iterator(); it.increment(error))
      if (it->is_regular_file() && it->path().extension() == ".go") files.push_back(it->path());
    std::sort(files.begin(), files.end());
    for (const auto& file : files) {
      std::ifstream in(file, std::ios::binary);
      std::stringstream bytes;
      bytes << in.rdbuf();
      all += bytes.str();
      if (all.size() >= kGoText) break;
    }
    return all;
  }();
  return text;
}

void Colour(benchmark::State& state, const std::string& text) {
  TSyntaxParserURL parser;
  TColouredText coloured(parser, TVXEditorDataBuffered::CreateFromBytes(text, dfUTF8));
  for (auto _ : state) coloured.ColourAll();
  state.counters["runs"] = coloured.Runs();
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * coloured.Size());
}

void BM_ColourLinksGoSources(benchmark::State& state) {
  if (GoText().empty()) {
    state.SkipWithError("no Go sources at /usr/share/go-1.19/src");
    return;
  }
  Colour(state, GoText());
}
BENCHMARK(BM_ColourLinksGoSources)->Unit(benchmark::kMillisecond);

// 20,000 addresses, web and e-mail in turn, with words between.
void BM_ColourLinks20000(benchmark::State& state) {
  const bool oneLine = state.range(0) == 1;
  std::string text;
  for (int i = 0; i < 20000; ++i) {
    text += i % 2 ? "see https://example.org/page" + std::to_string(i) + "?a=1"
                  : "mail user" + std::to_string(i) + "@example.com now";
    text += oneLine ? " and " : "\n";
  }
  state.SetLabel(oneLine ? "one line" : "a line each");
  Colour(state, text);
}
BENCHMARK(BM_ColourLinks20000)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace scandroft

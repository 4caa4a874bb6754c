// Compile time of long regexes and lists: each must grow linearly with its
// length (a list of 100,000 words within a second). The argument is the
// number of words or groups.
#include <benchmark/benchmark.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

#include "pattern/engine/pattern_graph.h"
#include "pattern/syntax/regex_list.h"
#include "pattern/syntax/regex_parser.h"

namespace scandroft {
namespace {

// The fixed seed gives the same words in every run, so times can be compared. Each word has 5 to
// 10 lower-case letters (5 plus 0 to 5); equal words are not filtered out.
std::vector<std::string> Words(std::size_t count) {
  std::mt19937 rng(5);
  std::vector<std::string> words(count);
  for (std::string& w : words)
    for (unsigned n = 5 + rng() % 6; n; --n) w += char('a' + rng() % 26);
  return words;
}

// Handed to each list item as its event; the patterns are only built here, not run over data.
TPatternEventResult Accept(void*, TPatternToken&, TBackTrackInfo&) { return perContinue; }

void BM_CompileList(benchmark::State& state) {
  const std::vector<std::string> words = Words(std::size_t(state.range(0)));
  for (auto _ : state) {
    TRegexParserMulti parser(false, false);
    for (std::size_t k = 0; k < words.size(); ++k)
      parser.ParseItem(false, false, false, TRegexText::FromUtf8(words[k]), TPatternEvent{&Accept, nullptr},
                       reinterpret_cast<void*>(k));
    // The pattern is taken out once, after the last item, and freed at the end of the pass, so
    // freeing it is timed too.
    std::unique_ptr<TPattern> p(parser.ExtractPattern());
    benchmark::DoNotOptimize(p.get());
  }
}

void Compile(benchmark::State& state, const std::string& regex) {
  for (auto _ : state) {
    TRegexParser parser(false, false);
    std::unique_ptr<TPattern> p(parser.Parse(false, false, false, TRegexText::FromUtf8(regex)));
    benchmark::DoNotOptimize(p.get());
  }
}

void BM_CompileAlternation(benchmark::State& state) {
  std::string regex;
  // A bar goes before each word but the first, so no alternative is empty: two words give
  // abcde|fghijk.
  for (const std::string& w : Words(std::size_t(state.range(0)))) regex += (regex.empty() ? "" : "|") + w;
  Compile(state, regex);
}

void BM_CompileGroups(benchmark::State& state) {
  std::string regex;
  for (std::int64_t k = 0; k < state.range(0); ++k) regex += "(a)";
  Compile(state, regex);
}

// If growth is linear, 40,000 words take about 4 times as long as 10,000, and 100,000 about 10
// times.
BENCHMARK(BM_CompileList)->Arg(10000)->Arg(40000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CompileAlternation)->Arg(20000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CompileGroups)->Arg(40000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace scandroft

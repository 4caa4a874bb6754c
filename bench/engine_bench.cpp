// A compiled action part over real text (C headers from /usr/include) and
// over synthetic words: a literal typed as plain text against the same
// literal typed as a regex (which compiles to the same plain search), a
// regex the compiler cannot turn into plain text for comparison, and a
// "%MATCHN%" replacement rebuilt at every one of 10^6 matches.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <random>

#include "engine/matching/compile_context.h"
#include "engine/matching/scandroft_matcher.h"
#include "foundations/editdata/big_buffer.h"
#include "foundations/editdata/buffered_data.h"

namespace scandroft {
namespace {

// Up to 16 MB of headers, in a fixed order.
const AnsiString& Headers() {
  static const AnsiString text = [] {
    std::vector<std::filesystem::path> files;
    std::error_code ec;
    for (auto it = std::filesystem::recursive_directory_iterator("/usr/include", ec);
         it != std::filesystem::recursive_directory_iterator(); it.increment(ec))
      if (it->is_regular_file(ec) && it->path().extension() == ".h") files.push_back(it->path());
    std::sort(files.begin(), files.end());
    AnsiString all;
    for (const auto& f : files) {
      std::ifstream in(f, std::ios::binary);
      all.append(std::istreambuf_iterator<char>(in), {});
      if (all.size() > 16000000) break;
    }
    return all;
  }();
  return text;
}

const AnsiString& Words() {
  static const AnsiString text = [] {
    const char* words[] = {"alpha", "beta", "gamma", "struct", "singing", "walking", "cat", "dogs", "x1"};
    std::mt19937 rng(1);
    AnsiString t;
    while (t.size() < 16000000) {
      t += words[rng() % 9];
      t += (rng() % 12) ? ' ' : '\n';
    }
    return t;
  }();
  return text;
}

std::int64_t CountMatches(TScandroftMatcher& m, TVXEditorData& data) {
  std::int64_t n = 0;
  TVXDataCursor pos(0), limit(data.Size);
  data.LocateCursor(pos);
  data.LocateCursor(limit);
  while (m.FindMatch(data, limit, 0, pos, 0)) {
    ++n;
    pos = m.MatchEnd;
  }
  return n;
}

// Arg 0: the search type (0 plain, 3 regex); the text: 0 headers, 1 words.
void Search(benchmark::State& state, const char16_t* text) {
  TScandroftCompileContext context;
  context.BeginPrepare(true, false);
  TScandroftMatcher m(pkMainPart);
  m.SearchType = TSearchType(state.range(0));
  m.SearchText = text;
  m.CaseSensitive = true;
  m.Compile(context);
  auto data = TVXEditorDataBigBuffer::CreateFromString(state.range(1) ? Words() : Headers(), dfUTF8);
  std::int64_t n = 0;
  for (auto _ : state) benchmark::DoNotOptimize(n = CountMatches(m, *data));
  state.counters["matches"] = double(n);
  state.counters["search_type"] = double(m.SearchType);
  state.SetBytesProcessed(std::int64_t(state.iterations()) * data->Size);
}

void BM_Literal(benchmark::State& state) { Search(state, u"struct"); }
void BM_LiteralUnconvertedRegex(benchmark::State& state) { Search(state, u"(?=s)struct"); }
BENCHMARK(BM_Literal)->ArgsProduct({{0, 3}, {0, 1}})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LiteralUnconvertedRegex)->Args({3, 0})->Args({3, 1})->Unit(benchmark::kMillisecond);

// "a" replaced by "%MATCHN%" at each of 10^6 matches, as the worker does it:
// counters set, texts rebuilt, replacement appended.
void BM_MatchNumberReplacement(benchmark::State& state) {
  TScandroftCompileContext context;
  context.BeginPrepare(true, false);
  TScandroftMatcher m(pkMainPart);
  m.SearchText = u"a";
  m.ReplacementCount = 1;
  m.ReplacementText[0] = u"%MATCHN%";
  m.Compile(context);
  AnsiString text;
  for (int i = 0; i < 1000000; ++i) text += "a ";
  auto data = TVXEditorDataBigBuffer::CreateFromString(text, dfUTF8);
  const TPlaceholderKinds counters = KindSet({pkMatchNumber, pkMatchFileNumber, pkMatchSectionNumber});
  std::int64_t matches = 0;
  for (auto _ : state) {
    TVXEditorDataBuffered out;
    out.SetDataFormat(dfUTF8);
    TVXDataCursor pos(0), limit(data->Size);
    std::int64_t n = 0;
    while (m.FindMatch(*data, limit, 0, pos, 0)) {
      ++n;
      for (auto& p : context.Placeholders().MatchCounters) FormatPlaceholderNumber(*p, n);
      m.UpdatePlaceholderTexts(false, counters);
      m.BuildReplacement(out);
      pos = m.MatchEnd;
    }
    matches += n;
    benchmark::DoNotOptimize(out.Size);
  }
  // Seconds of CPU per match.
  state.counters["per_match"] =
      benchmark::Counter(double(matches), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_MatchNumberReplacement)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace scandroft

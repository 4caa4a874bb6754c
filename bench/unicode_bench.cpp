// Per-character costs of the code-page encoders and decoders and of the
// string tools: all of them sit on the path of every character read or
// written, so each should stay a table lookup without allocation.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>

#include "foundations/unicode/code_pages.h"
#include "foundations/unicode/dbcs_tables.h"
#include "foundations/unicode/string_tools.h"
#include "foundations/unicode/unicode_tables.h"

namespace scandroft {
namespace {

// A mixed text: mostly ASCII, some Latin-1, some CJK and line breaks.
WideString SampleText(std::size_t size) {
  const WideString piece = u"The quick brown fox \u00E9t\u00E9 \u4E2D\u6587 jumps\r\nover\n";
  WideString text;
  while (text.size() < size) text += piece;
  text.resize(size);
  return text;
}

void BM_EncodeWin1252(benchmark::State& state) {
  WideString text = SampleText(1 << 20);
  for (auto _ : state) {
    std::uint8_t sum = 0;
    for (WideChar c : text) sum += EncodeWin1252(c);
    benchmark::DoNotOptimize(sum);
  }
  state.SetBytesProcessed(state.iterations() * text.size());
}
BENCHMARK(BM_EncodeWin1252);

void BM_DecodeWin1251(benchmark::State& state) {
  std::string bytes(1 << 20, '\0');
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 7);
  const WideChar* table = CodePageToUnicode(dfWin1251);
  for (auto _ : state) {
    std::uint32_t sum = 0;
    for (char b : bytes) sum += table[static_cast<std::uint8_t>(b)];
    benchmark::DoNotOptimize(sum);
  }
  state.SetBytesProcessed(state.iterations() * bytes.size());
}
BENCHMARK(BM_DecodeWin1251);

void BM_EncodeWin932(benchmark::State& state) {
  WideString text = SampleText(1 << 20);
  const TUnicodeToDBCS& table = UnicodeToDBCS(dfWin932);
  for (auto _ : state) {
    std::uint32_t sum = 0;
    for (WideChar c : text) sum += table[c];
    benchmark::DoNotOptimize(sum);
  }
  state.SetBytesProcessed(state.iterations() * text.size() * 2);
}
BENCHMARK(BM_EncodeWin932);

void BM_WideLowerCase(benchmark::State& state) {
  WideString text = SampleText(1 << 20);
  for (auto _ : state) benchmark::DoNotOptimize(WideLowerCase(text));
  state.SetBytesProcessed(state.iterations() * text.size() * 2);
}
BENCHMARK(BM_WideLowerCase);

void BM_ToCRLF(benchmark::State& state) {
  WideString text = SampleText(1 << 20);
  for (auto _ : state) benchmark::DoNotOptimize(ToCRLF(text));
  state.SetBytesProcessed(state.iterations() * text.size() * 2);
}
BENCHMARK(BM_ToCRLF);

void BM_TitleCase(benchmark::State& state) {
  WideString text = SampleText(1 << 20);
  for (auto _ : state) benchmark::DoNotOptimize(TitleCase(text));
  state.SetBytesProcessed(state.iterations() * text.size() * 2);
}
BENCHMARK(BM_TitleCase);

}  // namespace
}  // namespace scandroft

// Throughput of FindText: the byte path over UTF-8 and UTF-16 data held in
// memory (big buffer, wide string), against the character path (one
// ReadNext per character) on the same data. Prints MB/s as bytes_per_second.
#include <benchmark/benchmark.h>

#include <random>

#include "foundations/editdata/big_buffer.h"
#include "foundations/editdata/find_text_paths.h"
#include "foundations/editdata/wide_string_data.h"

namespace scandroft {
namespace {

constexpr std::size_t kSize = 100 << 20;

// Text-like: words of lower-case letters, spaces, line breaks and now and
// then an accented letter; the searched text does not occur, so every
// search reads everything.
WideString SampleText(std::size_t units) {
  std::mt19937 rng(1);
  WideString s;
  s.reserve(units);
  while (s.size() < units) {
    const unsigned r = rng() % 64;
    if (r < 9) {
      s += u' ';
    } else if (r == 9) {
      s += u'\n';
    } else if (r == 10) {
      s += u'\u00e9';
    } else {
      s += static_cast<WideChar>(u'a' + rng() % 26);
    }
  }
  s.resize(units);
  return s;
}

std::unique_ptr<TVXEditorData>& Utf8Data() {
  static std::unique_ptr<TVXEditorData> data = [] {
    const WideString s = SampleText(kSize);
    AnsiString bytes;
    bytes.reserve(kSize + kSize / 32);
    for (WideChar c : s) {
      if (c < 0x80) {
        bytes += static_cast<char>(c);
      } else {
        bytes += static_cast<char>(0xC0 | (c >> 6));
        bytes += static_cast<char>(0x80 | (c & 0x3F));
      }
    }
    bytes.resize(kSize);
    return std::unique_ptr<TVXEditorData>(TVXEditorDataBigBuffer::CreateFromString(bytes, dfUTF8));
  }();
  return data;
}

std::unique_ptr<TVXEditorData>& WideData() {
  static std::unique_ptr<TVXEditorData> data =
      std::make_unique<TVXEditorDataWideString>(SampleText(kSize / 2));
  return data;
}

void Run(benchmark::State& state, TVXEditorData& d, bool characters) {
  const bool forward = state.range(0);
  const bool ignoreCase = state.range(1);
  const WideString text = u"scandroft";
  for (auto _ : state) {
    TVXDataCursor c(forward ? 0 : d.Size);
    const std::int64_t limit = forward ? d.Size : 0;
    const std::int64_t r =
        characters ? findtext::FindByCharacters(d, text, c, limit, ignoreCase)
                   : (ignoreCase ? d.FindTextIgnoreCase(text, c, limit) : d.FindText(text, c, limit));
    benchmark::DoNotOptimize(r);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * d.Size);
}

void BM_FindText_UTF8(benchmark::State& state) { Run(state, *Utf8Data(), false); }
void BM_FindText_UTF16(benchmark::State& state) { Run(state, *WideData(), false); }
void BM_FindByCharacters_UTF8(benchmark::State& state) { Run(state, *Utf8Data(), true); }
void BM_FindByCharacters_UTF16(benchmark::State& state) { Run(state, *WideData(), true); }

BENCHMARK(BM_FindText_UTF8)->ArgsProduct({{1, 0}, {0, 1}})->ArgNames({"forward", "ignorecase"})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FindText_UTF16)->ArgsProduct({{1, 0}, {0, 1}})->ArgNames({"forward", "ignorecase"})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FindByCharacters_UTF8)->Args({1, 0})->ArgNames({"forward", "ignorecase"})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FindByCharacters_UTF16)->Args({1, 0})->ArgNames({"forward", "ignorecase"})
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace scandroft

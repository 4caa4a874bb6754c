// Converting a Word document of 5 MB of text: the reader alone and the
// converter, for 16-bit and 8-bit (compressed) text. The text is Go source
// from /usr/share/go-1.19/src when present (lines become paragraphs), else
// generated words. The process's peak resident memory is reported with each
// run ("peak_rss_mb", the maximum so far in this process).
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <sys/resource.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "conversion/converter.h"
#include "conversion/readers/word_document.h"
#include "foundations/editdata/editor_data.h"
#include "platform/files.h"
#include "tests/conversion/document_builders.h"

using namespace scandroft;

namespace {

constexpr std::size_t kTextSize = 5 * 1024 * 1024;

std::string SourceText() {
  std::string text;
  const std::filesystem::path root = "/usr/share/go-1.19/src";
  std::error_code error;
  for (auto it = std::filesystem::recursive_directory_iterator(root, error);
       !error && it != std::filesystem::recursive_directory_iterator() && text.size() < kTextSize;
       it.increment(error)) {
    if (it->path().extension() != ".go") continue;
    std::ifstream in(it->path(), std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    for (char c : bytes.str())
      if (c != '\r' && static_cast<unsigned char>(c) < 128) text += c == '\n' ? '\r' : c;
  }
  for (unsigned n = 0; text.size() < kTextSize; ++n)
    text += "word" + std::to_string(n % 977) + (n % 13 == 0 ? "\r" : " ");
  text.resize(kTextSize);
  return text;
}

// A document of 16- or 8-bit text, in one piece (as a full save writes it)
// or in 500 (as many quick saves leave it).
const std::string& Document(bool compressed, bool manyPieces) {
  static std::string documents[2][2];
  std::string& doc = documents[compressed][manyPieces];
  if (doc.empty()) {
    const WideString text = Utf8ToWide(SourceText());
    const std::size_t pieceSize = manyPieces ? text.size() / 500 + 1 : text.size();
    std::vector<test::TWordPiece> pieces;
    for (std::size_t at = 0; at < text.size(); at += pieceSize)
      pieces.push_back({text.substr(at, pieceSize), compressed});
    doc = test::BuildWord97(pieces);
  }
  return doc;
}

void ReportPeak(benchmark::State& state) {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  state.counters["peak_rss_mb"] = static_cast<double>(usage.ru_maxrss) / 1024.0;
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * kTextSize);
}

void BM_WordReader(benchmark::State& state) {
  const std::string& doc = Document(state.range(0) != 0, state.range(1) != 0);
  for (auto _ : state) {
    TMSWordDocument reader;
    reader.LoadFromBuffer(doc);
    benchmark::DoNotOptimize(reader.Lines().Count());
  }
  ReportPeak(state);
}
// 16- or 8-bit text; one piece or 500.
BENCHMARK(BM_WordReader)
    ->Args({0, 0})
    ->Args({1, 0})
    ->Args({0, 1})
    ->Args({1, 1})
    ->Unit(benchmark::kMillisecond);

void BM_ConvertWord(benchmark::State& state) {
  char pattern[] = "/tmp/convbenchXXXXXX";
  const std::string folder = mkdtemp(pattern);
  const std::string path = folder + "/bench.doc";
  std::ofstream(path, std::ios::binary) << Document(state.range(0) != 0, false);
  TScandroftConverter converter(folder);
  for (auto _ : state) {
    auto data = converter.Convert(path, ckWord, nullptr, {.Keep = state.range(1) != 0});
    benchmark::DoNotOptimize(data->Size);
    if (state.range(1)) converter.DeleteTempFiles();
  }
  ReportPeak(state);
  DeleteFile(path);
  RemoveDir(folder);
}
// 16- and 8-bit text; kept in the cache (written to a temporary file) or not.
BENCHMARK(BM_ConvertWord)->Args({0, 0})->Args({1, 0})->Args({0, 1})->Unit(benchmark::kMillisecond);

}  // namespace

// Converting a Word document of 5 MB of text (the reader alone and the
// converter, for 16-bit and 8-bit text), and an Excel workbook of 500,000
// cells with 100,000 shared strings laid out as text. The text is Go source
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
#include "conversion/sheets/excel_file.h"
#include "conversion/sheets/sheet_text.h"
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
}

void BM_WordReader(benchmark::State& state) {
  const std::string& doc = Document(state.range(0) != 0, state.range(1) != 0);
  for (auto _ : state) {
    TMSWordDocument reader;
    reader.LoadFromBuffer(doc);
    benchmark::DoNotOptimize(reader.Lines().Count());
  }
  ReportPeak(state);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * kTextSize);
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
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * kTextSize);
  DeleteFile(path);
  RemoveDir(folder);
}
// 16- and 8-bit text; kept in the cache (written to a temporary file) or not.
BENCHMARK(BM_ConvertWord)->Args({0, 0})->Args({1, 0})->Args({0, 1})->Unit(benchmark::kMillisecond);

// A BIFF8 workbook of 50,000 rows by 10 columns (500,000 cells: numbers and
// shared strings) with 100,000 shared strings.
const std::string& Workbook() {
  static std::string book;
  if (book.empty()) {
    std::string sst;
    test::PutU32(sst, 100000);
    test::PutU32(sst, 100000);
    std::string strings;
    for (int i = 0; i < 100000; ++i) {
      const std::string text = "string number " + std::to_string(i);
      std::string s;
      test::PutU16(s, static_cast<std::uint32_t>(text.size()));
      s += '\0';
      s += text;
      strings += s;
    }
    // Cut the table into records of at most 8224 bytes at string ends.
    std::string globals;
    std::string current = sst;
    bool first = true;
    for (std::size_t at = 0; at < strings.size();) {
      std::size_t end = at;
      while (end < strings.size()) {
        const std::size_t length = 3 + (static_cast<unsigned char>(strings[end]) |
                                        static_cast<unsigned char>(strings[end + 1]) << 8);
        if (current.size() + (end - at) + length > 8224) break;
        end += length;
      }
      current += strings.substr(at, end - at);
      globals += test::BiffRecord(first ? 0x00FC : 0x003C, current);
      first = false;
      current.clear();
      at = end;
    }
    std::string cells;
    for (std::uint32_t row = 0; row < 50000; ++row) {
      for (std::uint32_t col = 0; col < 10; ++col) {
        std::string data;
        test::PutU16(data, row);
        test::PutU16(data, col);
        test::PutU16(data, 0);
        if (col % 2 == 0) {
          const double value = row * 10.0 + col + 0.5;
          data.append(reinterpret_cast<const char*>(&value), 8);
          cells += test::BiffRecord(0x0203, data);
        } else {
          test::PutU32(data, (row * 10 + col) % 100000);
          cells += test::BiffRecord(0x00FD, data);
        }
      }
    }
    book = test::BuildCompoundFile(
               {{u"Workbook", test::BuildBiffWorkbook(globals, {{"Data", cells}})}})
               .Image;
  }
  return book;
}

void BM_ExcelToText(benchmark::State& state) {
  const std::string& book = Workbook();
  for (auto _ : state) {
    TMSExcel excel;
    excel.LoadFromBuffer(book);
    TConvertColumnHeaders headers;
    benchmark::DoNotOptimize(SpreadsheetToText(excel, headers).size());
  }
  ReportPeak(state);
}
BENCHMARK(BM_ExcelToText)->Unit(benchmark::kMillisecond);

}  // namespace

// Incremental colouring under typing: a text of about a million runs is
// coloured once; then each iteration types or removes one byte near its
// start and recolours the page around the caret through the parse
// protocol, as the syntax-coloured editor does before painting. Beside it
// the naive way, recolouring the whole text per keystroke.
//
// SCANDROFT_BENCH_TEXT=FILE adds the same cases over the first 8 MiB of
// FILE (bench/syntax_data_bench.sh joins /usr/include and the Go sources).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <random>
#include <string>

#include "bench/coloured_text.h"
#include "editor_controls/syntax/syntax_colors.h"
#include "editor_controls/syntax/syntax_data.h"
#include "editor_controls/syntax/syntax_parser.h"
#include "foundations/editdata/buffered_data.h"

namespace scandroft {
namespace {

enum : std::int32_t { kWord = 2, kNumber, kBlank, kBreak, kOther, kStyles };

std::int32_t ClassOf(unsigned char c) {
  if ((c | 0x20) >= 'a' && (c | 0x20) <= 'z') return kWord;
  if (c == '_' || c >= 0x80) return kWord;
  if (c >= '0' && c <= '9') return kNumber;
  if (c == ' ' || c == '\t') return kBlank;
  if (c == '\n') return kBreak;
  return kOther;
}

// Words, numbers, blanks, line breaks and other bytes, restartable at every
// line start.
class TLexParser final : public TSyntaxParser {
 public:
  TLexParser() { LineRestartable = true; }
  int GetSyntaxColorCount() const override { return kStyles; }
  TSyntaxColor& GetSyntaxColors(int index) override { return FColors[index]; }
  std::string GetSyntaxColorNames(int) const override { return "lex"; }
  void AssignColors(const TSyntaxColors&) override {}

  void Parse(std::int64_t& start, std::int64_t& stop, std::int64_t, std::int64_t max) override {
    TSyntaxData& data = *SyntaxData;
    data.GetParseRange(start, stop);
    if (start >= stop) {
      stop = start;
      return;
    }
    // Read a little beyond the window, to the next line start.
    const std::int64_t end = std::min(max, stop + 4096);
    TBytes bytes;
    EditorData->GetRangeBytes(bytes, start, end);
    std::int64_t pos = start;
    for (std::size_t i = 0; i < bytes.size(); ++i, ++pos) {
      if (pos >= stop && i > 0 && bytes[i - 1] == '\n') break;
      const std::int32_t style = ClassOf(bytes[i]);
      // Other bytes are one token each; the rest run on.
      if (style != data.LastStyle || style == kOther) data.AddRun(style, pos);
    }
    stop = pos;
  }

 private:
  TSyntaxColor FColors[kStyles];
};

// Random words, numbers, blanks and punctuation: about a million runs.
AnsiString SyntheticText() {
  static const char* const tokens[] = {"word", "x", "if", "12", "7", " ", "  ", "(", ";", "\n"};
  std::mt19937 random(1);
  AnsiString text;
  int runs = 0;
  std::int32_t last = -1;
  while (runs < 1000000) {
    const char* token = tokens[random() % std::size(tokens)];
    const std::int32_t style = ClassOf(static_cast<unsigned char>(token[0]));
    if (style != last || style == kOther) ++runs;
    last = style;
    text += token;
  }
  return text;
}

AnsiString FileText() {
  const char* name = std::getenv("SCANDROFT_BENCH_TEXT");
  if (!name) return {};
  std::ifstream in(name, std::ios::binary);
  AnsiString text(8 << 20, '\0');
  in.read(text.data(), static_cast<std::streamsize>(text.size()));
  text.resize(static_cast<std::size_t>(in.gcount()));
  return text;
}

// One document with its colouring, and the line starts of its bytes.
class TDocument : public TColouredText {
 public:
  explicit TDocument(const AnsiString& text)
      : TColouredText(Parser(), TVXEditorDataBuffered::CreateFromBytes(text, dfBytes)) {}

  // The line start at or before position.
  std::int64_t LineStart(std::int64_t position) const {
    TBytes bytes;
    const std::int64_t from = std::max<std::int64_t>(0, position - 2000);
    Data().GetRangeBytes(bytes, from, position);
    for (std::size_t i = bytes.size(); i > 0; --i)
      if (bytes[i - 1] == '\n') return from + static_cast<std::int64_t>(i);
    return from;
  }

 private:
  // Keeps nothing between calls: the documents share it.
  static TLexParser& Parser() {
    static TLexParser parser;
    return parser;
  }
};

const AnsiString& TextOf(int source) {
  static const AnsiString synthetic = SyntheticText();
  static const AnsiString file = FileText();
  return source == 0 ? synthetic : file;
}

// A page of about 4 KB that starts at a line start before the caret.
constexpr std::int64_t kPage = 4096;

void BM_EditNearStartOnePage(benchmark::State& state) {
  const AnsiString& text = TextOf(static_cast<int>(state.range(0)));
  if (text.empty()) return state.SkipWithError("SCANDROFT_BENCH_TEXT is not set");
  TDocument document(text);
  std::int64_t k = 0;
  for (auto _ : state) {
    const std::int64_t caret = 1000 + (k++ / 2 * 37) % 3000;
    document.Edit(caret);
    const std::int64_t page = document.LineStart(std::max<std::int64_t>(0, caret - 1500));
    document.Colour(page, std::min(document.Size(), page + kPage));
  }
  state.counters["runs"] = document.Runs();
  state.counters["bytes"] = static_cast<double>(document.Size());
}
BENCHMARK(BM_EditNearStartOnePage)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_EditNearStartWholeText(benchmark::State& state) {
  const AnsiString& text = TextOf(static_cast<int>(state.range(0)));
  if (text.empty()) return state.SkipWithError("SCANDROFT_BENCH_TEXT is not set");
  TDocument document(text);
  std::int64_t k = 0;
  for (auto _ : state) {
    document.Edit(1000 + (k++ / 2 * 37) % 3000);
    document.ColourAll();
  }
  state.counters["runs"] = document.Runs();
}
BENCHMARK(BM_EditNearStartWholeText)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace scandroft

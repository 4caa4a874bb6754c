// One page of a 1 MB file that is a single line, painted by the
// syntax-coloured model (a small word/number/blank colouring, restartable
// at line starts, so the whole line is its window): at the line's start,
// scrolled to its middle (everything to the left is measured, not drawn),
// after typing a character near its start (the line is coloured again),
// and the plain text model beside it. Drawing goes to a canvas that keeps
// nothing.
#include <benchmark/benchmark.h>

#include <memory>
#include <random>

#include "editor_controls/syntax/editor_syntax.h"
#include "editor_controls/syntax/syntax_colors.h"
#include "editor_controls/syntax/syntax_data.h"
#include "foundations/editdata/buffered_data.h"
#include "tests/editor_model/support/test_editor_text.h"

namespace scandroft {
namespace {

constexpr std::size_t kSize = 1 << 20;

AnsiString OneLine() {
  std::mt19937 random(7);
  AnsiString text;
  text.reserve(kSize + 16);
  while (text.size() < kSize) {
    int word = 1 + static_cast<int>(random() % 9);
    bool number = random() % 5 == 0;
    for (int i = 0; i < word; ++i)
      text += number ? static_cast<char>('0' + random() % 10) : static_cast<char>('a' + random() % 26);
    text += random() % 7 == 0 ? "\t" : " ";
  }
  return text;
}

// Letters style 2 (bold), digits style 3, the rest plain.
class TWordColours final : public TSyntaxParser {
 public:
  TWordColours() : FColors(4) {
    LineRestartable = true;
    FColors[2].FGColor = 0x800000;
    FColors[2].Style = fsBold;
    FColors[3].FGColor = 0x0000C0;
  }
  int GetSyntaxColorCount() const override { return static_cast<int>(FColors.size()); }
  TSyntaxColor& GetSyntaxColors(int index) override { return FColors[static_cast<std::size_t>(index)]; }
  std::string GetSyntaxColorNames(int) const override { return "Words"; }
  void AssignColors(const TSyntaxColors&) override {}
  void Parse(std::int64_t& start, std::int64_t& stop, std::int64_t, std::int64_t) override {
    TSyntaxData& data = *SyntaxData;
    data.GetParseRange(start, stop);
    if (start >= stop) return;
    TBytes bytes;
    EditorData->GetRangeBytes(bytes, start, stop);
    std::int32_t last = -1;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
      const unsigned char c = bytes[i];
      const std::int32_t style = c >= 'a' && c <= 'z' ? 2 : c >= '0' && c <= '9' ? 3 : 0;
      if (style != last) data.AddRun(style, start + static_cast<std::int64_t>(i));
      last = style;
    }
  }

 private:
  std::vector<TSyntaxColor> FColors;
};

class TBenchSyntax final : public test::TStubCommands<TVXEditorSyntax> {
 public:
  explicit TBenchSyntax(TVXEditorBaseView* view) : TStubCommands(view) {}

 protected:
  std::unique_ptr<TVXEditorText> NewInstance(TVXEditorBaseView* view) const override {
    return std::make_unique<TBenchSyntax>(view);
  }
};

// A syntax-coloured model on a page of 1000 x 800 pixels (50 lines).
struct TPage {
  test::TTestViewHost Host;
  TVXEditorBaseView View{Host};
  TBenchSyntax Model{&View};
  std::unique_ptr<TVXEditorData> Data = TVXEditorDataBuffered::CreateFromBytes(OneLine(), dfBytes);
  TWordColours Parser;

  TPage() {
    View.PageRect = {0, 0, 1000, 800};
    View.SetModel(&Model);
    Model.SetData(Data.get());
    Model.SetSyntaxParser(&Parser);
  }
  ~TPage() {
    View.SetModel(nullptr);
    Model.SetData(nullptr);
  }
  void Paint() { Model.PaintLine(0, 0); }
};

void BM_PageAtTheStart(benchmark::State& state) {
  TPage page;
  for (auto _ : state) page.Paint();
}
BENCHMARK(BM_PageAtTheStart)->Unit(benchmark::kMicrosecond);

void BM_PageInTheMiddle(benchmark::State& state) {
  TPage page;
  page.Model.SetHorzScroll(static_cast<std::int32_t>(kSize / 2 * 8));
  for (auto _ : state) page.Paint();
  state.counters["x"] = page.Model.HorzScroll();
}
BENCHMARK(BM_PageInTheMiddle)->Unit(benchmark::kMillisecond);

void BM_PageAfterTyping(benchmark::State& state) {
  TPage page;
  for (auto _ : state) {
    page.Data->InsertBytesAt(10, TBytes{'x'});
    page.Paint();
    state.PauseTiming();
    page.Data->DeleteRange(10, 11);
    page.Paint();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_PageAfterTyping)->Unit(benchmark::kMillisecond);

void BM_PlainPageAtTheStart(benchmark::State& state) {
  TPage page;
  page.Model.SetSyntaxParser(nullptr);
  for (auto _ : state) page.Paint();
}
BENCHMARK(BM_PlainPageAtTheStart)->Unit(benchmark::kMicrosecond);

void BM_PlainPageInTheMiddle(benchmark::State& state) {
  TPage page;
  page.Model.SetSyntaxParser(nullptr);
  page.Model.SetHorzScroll(static_cast<std::int32_t>(kSize / 2 * 8));
  for (auto _ : state) page.Paint();
}
BENCHMARK(BM_PlainPageInTheMiddle)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace scandroft

// A text of 1,000,000 lines with 10,000 folds (one every 100 lines, 50
// lines long, every other one collapsed): the page's last line from a top
// line near the end (MoveVisibleLine by LinesPerPage), also right after a
// change of the folds, the visible lines over a page near the end
// (CountVisibleLines), and one page painted.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "editor_controls/ide/editor_ide.h"
#include "editor_controls/ide/folding_view.h"
#include "foundations/editdata/buffered_data.h"
#include "tests/editor_model/support/test_editor_text.h"

namespace scandroft {
namespace {

constexpr int kLines = 1000000;
constexpr int kFolds = 10000;

class TBenchIDE final : public test::TStubCommands<TVXEditorIDE> {
 public:
  explicit TBenchIDE(TVXEditorBaseView* view) : TStubCommands(view) {}

 protected:
  std::unique_ptr<TVXEditorText> NewInstance(TVXEditorBaseView* view) const override {
    return std::make_unique<TBenchIDE>(view);
  }
};

struct TFolded {
  test::TTestViewHost Host;
  TVXEditorFoldingView View{Host};
  std::unique_ptr<TBenchIDE> Model;
  std::unique_ptr<TVXEditorData> Data;

  TFolded() {
    View.PageRect = {0, 0, 1000, 800};
    Model = std::make_unique<TBenchIDE>(&View);
    View.SetModel(Model.get());
    Model->SetNumberLines(numLines);
    AnsiString text;
    for (int i = 0; i < kLines; ++i) text += "line " + std::to_string(i) + "\n";
    Data = TVXEditorDataBuffered::CreateFromBytes(text, dfBytes);
    Model->SetData(Data.get());
    std::vector<std::int64_t> firsts, lasts;
    for (int i = 0; i < kFolds; i += 2) {
      firsts.push_back(std::int64_t(i) * 100);
      lasts.push_back(std::int64_t(i) * 100 + 50);
    }
    Model->ApplyFoldRanges(firsts, lasts, true);
    firsts.clear();
    lasts.clear();
    for (int i = 1; i < kFolds; i += 2) {
      firsts.push_back(std::int64_t(i) * 100);
      lasts.push_back(std::int64_t(i) * 100 + 50);
    }
    Model->ApplyFoldRanges(firsts, lasts, false);
  }
  ~TFolded() {
    View.SetModel(nullptr);
    Model->SetData(nullptr);
  }
};

TFolded& Folded() {
  static TFolded folded;
  return folded;
}

void BM_PageLastLineNearTheEnd(benchmark::State& state) {
  TFolded& f = Folded();
  const std::int32_t top = kLines - 1000;
  for (auto _ : state)
    benchmark::DoNotOptimize(f.Model->MoveVisibleLine(top, f.Model->LinesPerPage(), -1));
}
BENCHMARK(BM_PageLastLineNearTheEnd)->Unit(benchmark::kMicrosecond);

// The same right after the folds changed: the walk takes in the collapsed
// folds up to the page again.
void BM_PageLastLineAfterAFoldChange(benchmark::State& state) {
  TFolded& f = Folded();
  const std::int32_t top = kLines - 1000;
  for (auto _ : state) {
    f.Model->FoldsChanged();
    benchmark::DoNotOptimize(f.Model->MoveVisibleLine(top, f.Model->LinesPerPage(), -1));
  }
}
BENCHMARK(BM_PageLastLineAfterAFoldChange)->Unit(benchmark::kMicrosecond);

void BM_CountVisibleLinesToTheEnd(benchmark::State& state) {
  TFolded& f = Folded();
  for (auto _ : state)
    benchmark::DoNotOptimize(f.Model->CountVisibleLines(kLines - 2000, kLines - 1000));
}
BENCHMARK(BM_CountVisibleLinesToTheEnd)->Unit(benchmark::kMicrosecond);

void BM_PaintOnePageNearTheEnd(benchmark::State& state) {
  TFolded& f = Folded();
  f.Model->SetTopLine(kLines - 1000);
  for (auto _ : state) f.Model->InvalidateCaretLine(f.View.PageRect);
}
BENCHMARK(BM_PaintOnePageNearTheEnd)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace scandroft

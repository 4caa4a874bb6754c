// Printing a text of many lines on a device that only counts what it is
// given (600 dpi, letter, 1-inch margins, 54 lines of 10 points a page):
//   - BM_PrintAll/N: every page of an N-line text, from BeginDoc to EndDoc.
//   - BM_Paginate/N: the page list rebuilt after a margin change.
// Both should grow linearly in the lines; the complexity fit says so.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "editor_controls/print/editor_printer.h"
#include "foundations/editdata/buffered_data.h"
#include "tests/editor_model/support/counting_canvas.h"
#include "tests/editor_model/support/fixed_metrics.h"
#include "tests/editor_model/support/test_editor_text.h"

namespace scandroft {
namespace {

class TCountingDevice final : public IPrintDevice {
 public:
  test::TCountingCanvas Canvas;
  std::int64_t Pages = 0;

  TPrintMetrics Metrics() const override {
    return {600, 600, {5100, 6600}, {150, 150, 4950, 6450}};
  }
  std::vector<std::string> FontNames() const override { return {"Courier New"}; }
  std::unique_ptr<IFontMetrics> UseFont(const TFontSpec& font) override {
    auto metrics = std::make_unique<test::TFixedMetrics>(font.Name, font.Size);
    metrics->SetStyleWidth(0, 50).SetStyleWidth(fsBold, 50).SetLineHeight(100);
    return metrics;
  }
  void BeginDoc(const WideString&) override { Pages = 1; }
  void NewPage() override { ++Pages; }
  void EndDoc() override {}
  void Abort() override {}
  ICanvas& PageCanvas() override { return Canvas; }
};

struct TPrintSetUp {
  TCountingDevice Device;
  TFontMetricList Cache;
  TVXEditorPrinter Printer{Device, nullptr, &Cache};
  std::unique_ptr<test::TTestEditorText> Model;
  std::unique_ptr<TVXEditorData> Data;

  explicit TPrintSetUp(int lines) {
    std::string text;
    for (int i = 1; i <= lines; ++i)
      text += "line " + std::to_string(i) + " of a printed source file, with\ttabs and words\n";
    Model = std::make_unique<test::TTestEditorText>(&Printer);
    Data = TVXEditorDataBuffered::CreateFromBytes(text, dfUTF8);
    Model->SetData(Data.get());
    Printer.SetEditor(Model.get());
  }
  ~TPrintSetUp() {
    Printer.SetEditor(nullptr);
    Model.reset();  // before its data
  }
};

void BM_PrintAll(benchmark::State& state) {
  TPrintSetUp setUp(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    setUp.Printer.PrintPages(1, setUp.Printer.PageCount());
    benchmark::DoNotOptimize(setUp.Device.Canvas.Calls);
  }
  state.counters["pages"] = static_cast<double>(setUp.Device.Pages);
  state.SetItemsProcessed(state.iterations() * state.range(0));
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_PrintAll)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

void BM_Paginate(benchmark::State& state) {
  TPrintSetUp setUp(static_cast<int>(state.range(0)));
  bool wide = false;
  for (auto _ : state) {
    wide = !wide;
    setUp.Printer.SetMargins(1.0f, wide ? 1.5f : 1.0f, 1.0f, 1.0f);
    benchmark::DoNotOptimize(setUp.Printer.PageCount());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_Paginate)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

}  // namespace
}  // namespace scandroft

// A print device for tests and benchmarks: a sheet of settable size and
// resolution whose pages are paint logs ("fill ...", "text ..." lines of the
// recording canvas), with the job's calls in a log of their own.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "editor_controls/print/print_device.h"
#include "tests/editor_model/support/fixed_metrics.h"
#include "tests/editor_model/support/recording_canvas.h"

namespace scandroft::test {

class TRecordingPrintDevice final : public IPrintDevice {
 public:
  using TSetUpMetrics = std::function<void(TFixedMetrics&, const TFontSpec&)>;

  // A letter sheet (8.5 x 11 in) at 100 dpi with unprintable edges of 0.25 in
  // left and top, 0.2 in right and bottom.
  TRecordingPrintDevice();

  // Font metrics: characters Size x 4 pixels wide, lines Size x 8 high
  // (Courier-like proportions), unless SetUpMetrics says otherwise.
  TSetUpMetrics SetUpMetrics;
  TPrintMetrics Sheet;
  std::vector<std::string> Fonts{"Courier New", "DejaVu Sans Mono", "Liberation Mono"};
  // BeginDoc raises EPrintError when set.
  bool FailBegin = false;

  // "begin Title", "page 2", "end", "abort", "font Courier New 10".
  std::vector<std::string> Jobs;
  // One paint log per page of the last job.
  std::vector<std::vector<std::string>> Pages;
  // The fonts handed out, the last one measuring now.
  TFixedMetrics* LastMetrics = nullptr;

  std::string JobsText() const;
  // The text lines of page n (0-based) as their strings only, one a line.
  std::string PageTexts(std::size_t page) const;

  TPrintMetrics Metrics() const override { return Sheet; }
  std::vector<std::string> FontNames() const override { return Fonts; }
  std::unique_ptr<IFontMetrics> UseFont(const TFontSpec& font) override;
  void BeginDoc(const WideString& title) override;
  void NewPage() override;
  void EndDoc() override;
  void Abort() override;
  ICanvas& PageCanvas() override;

 private:
  void StartPage();

  std::unique_ptr<TRecordingCanvas> FCanvas;
  bool FOpen = false;
};

}  // namespace scandroft::test

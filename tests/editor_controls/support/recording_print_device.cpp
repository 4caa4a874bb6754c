/*
 * Stands in for a printer by writing down what it is asked to do. Job calls go to Jobs, while each
 * page gets a string list of its own in Pages that a fresh recording canvas fills. BeginDoc has to
 * come first and opens page one itself; NewPage, EndDoc and PageCanvas throw EPrintError while no
 * job is open. EndDoc and Abort close the job but keep Pages, so the output can be read until the
 * next BeginDoc clears it.
 */
#include "tests/editor_controls/support/recording_print_device.h"

#include "platform/format.h"

namespace scandroft::test {

TRecordingPrintDevice::TRecordingPrintDevice() {
  Sheet.DpiX = 100;
  Sheet.DpiY = 100;
  Sheet.Paper = {850, 1100};
  Sheet.Printable = {25, 25, 830, 1080};
}

std::string TRecordingPrintDevice::JobsText() const {
  std::string text;
  for (const std::string& line : Jobs) text += line + "\n";
  return text;
}

std::string TRecordingPrintDevice::PageTexts(std::size_t page) const {
  std::string text;
  if (page >= Pages.size()) return text;
  for (const std::string& line : Pages[page]) {
    if (line.rfind("text ", 0) != 0) continue;
    // The outermost quotes are taken, so quotes inside the printed text stay part of it.
    std::size_t open = line.find('"');
    std::size_t close = line.rfind('"');
    if (open == std::string::npos || close <= open) continue;
    text += line.substr(open + 1, close - open - 1) + "\n";
  }
  return text;
}

std::unique_ptr<IFontMetrics> TRecordingPrintDevice::UseFont(const TFontSpec& font) {
  Jobs.push_back(Format("font %s %d", {font.Name, font.Size}));
  auto metrics = std::make_unique<TFixedMetrics>(font.Name, font.Size);
  metrics->SetStyleWidth(0, font.Size * 4)
      .SetStyleWidth(fsBold, font.Size * 4)
      .SetStyleWidth(fsItalic, font.Size * 4)
      .SetStyleWidth(fsBold | fsItalic, font.Size * 4)
      .SetLineHeight(font.Size * 8);
  if (SetUpMetrics) SetUpMetrics(*metrics, font);
  // A borrowed pointer: the caller owns the metrics, so this is good only while the caller keeps
  // them.
  LastMetrics = metrics.get();
  return metrics;
}

void TRecordingPrintDevice::BeginDoc(const WideString& title) {
  if (FailBegin) throw EPrintError("The printer is not ready");
  if (FOpen) throw EPrintError("A print job is already running");
  Jobs.push_back("begin " + WideToUtf8(title));
  Pages.clear();
  FOpen = true;
  StartPage();
}

void TRecordingPrintDevice::NewPage() {
  if (!FOpen) throw EPrintError("No print job is running");
  // The new page is not in Pages yet, hence the + 1: with one page done this logs "page 2".
  Jobs.push_back(Format("page %d", {static_cast<int>(Pages.size()) + 1}));
  StartPage();
}

void TRecordingPrintDevice::EndDoc() {
  if (!FOpen) throw EPrintError("No print job is running");
  Jobs.push_back("end");
  FOpen = false;
}

void TRecordingPrintDevice::Abort() {
  Jobs.push_back("abort");
  FOpen = false;
}

ICanvas& TRecordingPrintDevice::PageCanvas() {
  if (!FOpen) throw EPrintError("No print job is running");
  return *FCanvas;
}

void TRecordingPrintDevice::StartPage() {
  Pages.emplace_back();
  // The canvas writes into the list at the back of Pages. Growing Pages can move the lists, so
  // each page needs a new canvas made after the growth.
  FCanvas = std::make_unique<TRecordingCanvas>(&Pages.back());
}

}  // namespace scandroft::test

// Results printed through the print preview into a PDF file: the pages
// poppler reads back and their look at 60 dpi against committed
// references (tests/ui/data/print/).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <QApplication>
#include <QPageSize>
#include <QPrinter>
#include <QSpinBox>

#include "editor_controls/print/editor_printer.h"
#include "editor_controls/print/qt/print_preview.h"
#include "editor_controls/print/qt/qt_print_device.h"
#include "model/results/results.h"
#include "tests/editor_controls/print/qt/print_qt_pdf.h"
#include "tests/editor_controls/qt/qt_test_app.h"
#include "tests/support/temp_dir.h"
#include "tests/ui/results_fixture.h"
#include "ui/prefs/prefs.h"
#include "ui/results/results_printer.h"
#include "ui/results/scandroft_data.h"

namespace scandroft {
namespace {

// Sample results are laid out by the results printer on the preview's own printer, then sent to a
// PDF by the preview's print handler. The file is checked by page count, by the text of page one
// and by an image of each page.
TEST(ResultsPrintQt, ResultsPrintThroughThePreviewIntoAPdf) {
  test::TestApp();
  InitPrefs();
  test::TTempDir dir;
  const std::string pdf = dir / "results.pdf";
  TResultsSample sample;
  BuildReplaceSample(sample);
  TScandroftPrefs prefs;
  // The font is fixed because the pages are compared with stored images; another font would change
  // widths and line breaks.
  prefs.EditFont.Name = "DejaVu Sans Mono";
  prefs.EditFont.Size = 10;

  TVXEditorPrintPreview preview;
  std::vector<std::string> stops;
  preview.OnStopMessage = [&](const std::string&, const std::string& text) {
    stops.push_back(text);
  };
  preview.Device().SetOutputFile(QString::fromStdString(pdf));
  preview.Device().Printer().setPageSize(QPageSize(QPageSize::A5));
  // The page size was set on the QPrinter directly, so the device and then the editor printer are
  // told to take it up before the results are laid out.
  preview.Device().PrinterChanged();
  preview.Printer().UpdatePrinterMetrics();
  preview.Printer().HeaderLeft = u"Scandroft Results";
  preview.Printer().HeaderRight = u"Page %P of %N";
  // Kept outside the block, since the checks on the PDF need it after the results printer is gone.
  int pages = 0;
  {
    // The block keeps this printer alive through the preview and the printing, and ends it before
    // the preview it refers to.
    TScandroftResultsPrinter printer(preview.Printer());
    prefs.PreparePrintResults(printer);
    EXPECT_EQ(printer.WordWrap(), -1);
    EXPECT_EQ(printer.WordWrapIndent(), 10);
    EXPECT_EQ(preview.Printer().Font().Name, "DejaVu Sans Mono");
    TResultsOptions options;
    options.Display = rdoMatchContextNumber;
    options.Group = rgoFile;
    options.Totals = rtoAfter;
    options.Replace = rroSeparate;
    printer.PrintResults(&sample.Action, sample.Results.get(), options);
    EXPECT_TRUE(printer.ResultsData().FoldStarts().empty()) << "folds are dropped";
    preview.show();
    QApplication::processEvents();
    pages = preview.Printer().PageCount();
    preview.SpinFrom->setValue(1);
    // The range covers all pages, which is why the PDF must have exactly as many as the preview
    // counted.
    preview.SpinTo->setValue(pages);
    preview.BtnPrintClick();
    preview.hide();
  }
  EXPECT_TRUE(stops.empty());
  // Page one is read below, so an empty result has to stop the test here.
  ASSERT_GE(pages, 1);
  ASSERT_EQ(test::PdfPageCount(pdf), pages);
  const std::string first = test::PdfPageText(pdf, 1);
  EXPECT_NE(first.find("Scandroft Results"), std::string::npos) << first;
  EXPECT_NE(first.find("/data/notes.txt"), std::string::npos) << first;
  const std::vector<std::string> pngs = test::RenderPdfPages(pdf, dir.Path());
  ASSERT_EQ(static_cast<int>(pngs.size()), pages);
  // The vector counts from 0 and the reference names from 1: pngs[0] is compared with
  // results-1.png.
  for (int i = 0; i < pages; ++i)
    test::ExpectPngMatches(pngs[i], "results-" + std::to_string(i + 1) + ".png");
}

}  // namespace
}  // namespace scandroft

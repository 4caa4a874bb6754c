// The printer of the print views: a high-resolution QPrinter, writing PDF
// when the system has no printer (or when a file is asked for).
//
// The painter's origin is the corner of the printable area, as the print
// device's page canvas wants it; PDF reaches every edge of the sheet, so
// there the corner is the sheet's.
//
// A PDF file is written beside its target and takes the target's place
// only once it is whole: a job that fails (a folder that cannot be
// written, a write that is lost) raises EPrintError and leaves an older
// file of that name as it was.
#pragma once

#include <memory>
#include <string>

#include <QPainter>

#include "editor_controls/print/print_device.h"

class QPrinter;
class QString;

namespace scandroft {

class TQtCanvas;

class TQtPrintDevice final : public IPrintDevice {
 public:
  TQtPrintDevice();
  ~TQtPrintDevice() override;
  TQtPrintDevice(const TQtPrintDevice&) = delete;
  TQtPrintDevice& operator=(const TQtPrintDevice&) = delete;

  // The printer the set-up dialog edits; the printer view reads the
  // metrics again after it.
  QPrinter& Printer() { return *FPrinter; }
  // Prints into a PDF file from now on.
  void SetOutputFile(const QString& fileName);
  // The printer's page layout changed (a set-up dialog): the origin goes
  // back to the printable corner.
  void PrinterChanged();
  bool Printing() const { return FPainter.isActive(); }

  TPrintMetrics Metrics() const override;
  std::vector<std::string> FontNames() const override;
  std::unique_ptr<IFontMetrics> UseFont(const TFontSpec& font) override;
  void BeginDoc(const WideString& title) override;
  void NewPage() override;
  void EndDoc() override;
  void Abort() override;
  ICanvas& PageCanvas() override;

 private:
  std::unique_ptr<QPrinter> FPrinter;
  TFontSpec FFont;
  QPainter FPainter;
  std::unique_ptr<TQtCanvas> FCanvas;
  // The PDF file the job asked for, and the file being written meanwhile.
  QString FTarget;
  std::string FPartial;

  void DropPartial();
  void CommitPartial();
};

}  // namespace scandroft

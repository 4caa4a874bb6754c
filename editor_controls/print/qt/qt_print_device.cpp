/*
 * Runs the print views' jobs on a QPrinter. BeginDoc starts a QPainter on the printer and wraps it
 * in the canvas that PageCanvas hands out; NewPage moves on to the next sheet, and EndDoc or Abort
 * closes the job. While a job writes to a named PDF file, FTarget holds the wanted name and
 * FPartial the file being written; an empty FTarget means there is nothing to move or delete.
 * CommitPartial and DropPartial end that state and give the printer its own output name back.
 */
#include "editor_controls/print/qt/qt_print_device.h"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>

#include <unistd.h>

#include <QFontDatabase>
#include <QMarginsF>
#include <QPageLayout>
#include <QPrinter>
#include <QPrinterInfo>

#include "editor_controls/print/qt/print_font.h"
#include "editor_controls/qt/qt_canvas.h"
#include "platform/files.h"

namespace scandroft {

namespace {

bool IsPdf(const QPrinter& printer) { return printer.outputFormat() == QPrinter::PdfFormat; }

int Pixels(qreal value) { return static_cast<int>(std::lround(value)); }

// A PDF file ends with its end-of-file marker (and at most a line break).
bool EndsLikePdf(const std::string& path) {
  // The last 8 bytes hold the 5-character marker and up to 3 bytes after it: of a 1000-byte file,
  // bytes 992 to 999 are searched. A failed tellg gives -1, which the size test turns into false.
  std::ifstream file(path, std::ios::binary);
  if (!file) return false;
  file.seekg(0, std::ios::end);
  const std::streamoff size = file.tellg();
  if (size < 16) return false;
  file.seekg(size - 8);
  const std::string tail((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  return tail.find("%%EOF") != std::string::npos;
}

}  // namespace

TQtPrintDevice::TQtPrintDevice() : FPrinter(std::make_unique<QPrinter>(QPrinter::HighResolution)) {
  if (QPrinterInfo::availablePrinters().isEmpty()) FPrinter->setOutputFormat(QPrinter::PdfFormat);
  PrinterChanged();
}

TQtPrintDevice::~TQtPrintDevice() {
  // Ending the painter alone would leave the partial file on the disk; Abort deletes it as well.
  if (FPainter.isActive()) Abort();
}

void TQtPrintDevice::SetOutputFile(const QString& fileName) {
  FPrinter->setOutputFormat(QPrinter::PdfFormat);
  FPrinter->setOutputFileName(fileName);
  PrinterChanged();
}

// The page is painted from the printable corner: a printer keeps its own
// margins, PDF none. The text's margins are the printer view's business.
void TQtPrintDevice::PrinterChanged() {
  FPrinter->setFullPage(false);
  // This is a copy, so the changes count once setPageLayout takes it back. Metrics relies on
  // standard mode: there the page rectangle leaves the margins out.
  QPageLayout layout = FPrinter->pageLayout();
  layout.setMode(QPageLayout::StandardMode);
  layout.setMargins(IsPdf(*FPrinter) ? QMarginsF() : layout.minimumMargins());
  FPrinter->setPageLayout(layout);
}

TPrintMetrics TQtPrintDevice::Metrics() const {
  const QRectF paper = FPrinter->paperRect(QPrinter::DevicePixel);
  const QRectF page = FPrinter->pageRect(QPrinter::DevicePixel);
  TPrintMetrics m;
  m.DpiX = FPrinter->logicalDpiX();
  m.DpiY = FPrinter->logicalDpiY();
  m.Paper = {Pixels(paper.width()), Pixels(paper.height())};
  const int left = Pixels(page.left() - paper.left());
  const int top = Pixels(page.top() - paper.top());
  // Right and bottom add the rounded size to the rounded corner, so the width stays the rounded
  // page width: a left of 10.4 and a width of 100.4 give 10 and 110, though the edge itself,
  // 110.8, would round to 111.
  m.Printable = {left, top, left + Pixels(page.width()), top + Pixels(page.height())};
  return m;
}

std::vector<std::string> TQtPrintDevice::FontNames() const {
  std::vector<std::string> names;
  for (const QString& family : QFontDatabase::families()) names.push_back(family.toStdString());
  return names;
}

std::unique_ptr<IFontMetrics> TQtPrintDevice::UseFont(const TFontSpec& font) {
  // Kept for BeginDoc, which builds the canvas from it, so a job's font has to be set before the
  // job begins.
  FFont = font;
  return std::make_unique<TQtPrintFontMetrics>(font, *FPrinter);
}

void TQtPrintDevice::BeginDoc(const WideString& title) {
  FPrinter->setDocName(QString::fromStdU16String(title));
  const QString target = IsPdf(*FPrinter) ? FPrinter->outputFileName() : FPrinter->printerName();
  if (IsPdf(*FPrinter) && !target.isEmpty()) {
    FTarget = target;
    try {
      const std::string path = ResolveWriteTarget(target.toStdString());
      // A device or a pipe is never replaced by a file.
      std::error_code error;
      // A target that does not exist yet sets the error code and passes; what is refused is
      // something that exists and is not a regular file.
      const auto type = std::filesystem::status(path, error).type();
      if (!error && type != std::filesystem::file_type::regular)
        throw EPrintError("it is not a regular file");
      const int fd = CreateTempFileBeside(path, FPartial);
      ::close(fd);
    } catch (const std::exception& e) {
      // With FTarget empty again, a later DropPartial does nothing.
      FTarget.clear();
      throw EPrintError("Cannot print to \"%s\": %s", {target.toStdString(), e.what()});
    }
    FPrinter->setOutputFileName(QString::fromStdString(FPartial));
  }
  if (!FPainter.begin(FPrinter.get())) {
    DropPartial();
    throw EPrintError("Cannot print to \"%s\".", {target.toStdString()});
  }
  FCanvas = std::make_unique<TQtCanvas>(FPainter, PrintQFont(FFont, FPrinter->logicalDpiY()));
}

void TQtPrintDevice::DropPartial() {
  if (FTarget.isEmpty()) return;
  DeleteFile(FPartial);
  FPrinter->setOutputFileName(FTarget);
  FTarget.clear();
  FPartial.clear();
}

void TQtPrintDevice::CommitPartial() {
  if (FTarget.isEmpty()) return;
  // Copied first, because DropPartial clears FTarget and the messages still need the name.
  const std::string target = FTarget.toStdString();
  // The engine does not report lost writes: what reached the file tells.
  if (!EndsLikePdf(FPartial)) {
    DropPartial();
    throw EPrintError("Cannot write \"%s\": the printed file is incomplete.", {target});
  }
  try {
    MoveFileReplacing(FPartial, ResolveWriteTarget(target));
  } catch (const std::exception& e) {
    DropPartial();
    throw EPrintError("Cannot write \"%s\": %s", {target, e.what()});
  }
  FPrinter->setOutputFileName(FTarget);
  FTarget.clear();
  FPartial.clear();
}

void TQtPrintDevice::NewPage() {
  if (!FPrinter->newPage()) throw EPrintError("The printer refused a new page.");
}

void TQtPrintDevice::EndDoc() {
  // The canvas draws through the painter, so it goes first. The painter has to end before
  // CommitPartial, since the end of the PDF is written then.
  FCanvas.reset();
  if (FPainter.isActive() && !FPainter.end()) {
    DropPartial();
    throw EPrintError("The print job did not finish.");
  }
  CommitPartial();
}

void TQtPrintDevice::Abort() {
  FCanvas.reset();
  FPrinter->abort();
  if (FPainter.isActive()) FPainter.end();
  DropPartial();
}

ICanvas& TQtPrintDevice::PageCanvas() {
  if (!FCanvas) throw EInvalidOperation("No page is being printed.");
  return *FCanvas;
}

}  // namespace scandroft

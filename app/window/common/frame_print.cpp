// The one print preview that the results and editor panes print through.
// Without a printer the device writes a PDF file, so printing never stops
// for want of a printer.
#include "app/window/common/frame_print.h"

#include <QDir>
#include <QPrinter>

#include "editor_controls/print/editor_printer.h"
#include "editor_controls/print/qt/print_preview.h"
#include "editor_controls/print/qt/qt_print_device.h"
#include "ui/messenger/messenger.h"

namespace scandroft {

TVXEditorPrintPreview& SharedPrintPreview(QWidget& window) {
  auto* preview = window.findChild<TVXEditorPrintPreview*>("PrintPreview");
  if (preview) return *preview;
  preview = new TVXEditorPrintPreview(&window);
  preview->setObjectName("PrintPreview");
  preview->OnStopMessage = [](const std::string& caption, const std::string& text) {
    TMessenger messenger;
    messenger.Caption = caption;
    messenger.BitmapType = 3;
    messenger.ExecuteText(text);
  };
  QPrinter& printer = preview->Device().Printer();
  if (printer.outputFormat() == QPrinter::PdfFormat && printer.outputFileName().isEmpty()) {
    // No printer: a PDF in the home folder unless the set-up names another.
    preview->Device().SetOutputFile(QDir::home().filePath("Scandroft.pdf"));
    preview->Device().PrinterChanged();
  }
  preview->Printer().UpdatePrinterMetrics();
  return *preview;
}

}  // namespace scandroft

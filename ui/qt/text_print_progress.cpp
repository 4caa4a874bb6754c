/*
 * Wraps a blocking print in a progress dialog by taking over the printer's page event for the
 * length of the call. The page handler moves the bar, lets Qt deliver a click on Cancel and then
 * calls the handler that was there before. An abort surfaces as EAbort and becomes false.
 */
#include "ui/qt/text_print_progress.h"

#include <QCoreApplication>
#include <QProgressDialog>

#include "ui/print/text_printer.h"

namespace scandroft {

bool PrintTextWithProgress(TTextPrinter& printer, const std::vector<WideString>& lines,
                           const WideString& title, QWidget* parent) {
  QProgressDialog progress(QCoreApplication::translate("TextPrint", "Printing..."),
                           QCoreApplication::translate("TextPrint", "Cancel"), 0, 1, parent);
  progress.setWindowTitle(QCoreApplication::translate("TextPrint", "Printing"));
  progress.setWindowModality(Qt::WindowModal);
  progress.setMinimumDuration(400);
  progress.setAutoReset(false);
  QObject::connect(&progress, &QProgressDialog::canceled, [&printer] { printer.AbortPrint(); });
  const TPrintPageEvent saved = printer.OnPrintPage;
  printer.OnPrintPage = [&](TTextPrinter& sender, int page, int pages) {
    progress.setMaximum(pages);
    // As page 3 of 10 begins, two pages are done, so the bar shows 2.
    progress.setValue(page - 1);
    progress.setLabelText(QCoreApplication::translate("TextPrint", "Printing page %1 of %2")
                              .arg(page)
                              .arg(pages));
    QCoreApplication::processEvents();
    if (saved) saved(sender, page, pages);
    if (progress.wasCanceled()) sender.AbortPrint();
  };
  // The handler holds references to locals of this function, so it must come off the printer on
  // every way out, exceptions included.
  struct TRestore {
    TTextPrinter& Printer;
    TPrintPageEvent Saved;
    ~TRestore() { Printer.OnPrintPage = Saved; }
  } restore{printer, saved};
  try {
    printer.Print(lines, title);
  } catch (const EAbort&) {
    return false;
  }
  progress.setValue(progress.maximum());
  return true;
}

}  // namespace scandroft

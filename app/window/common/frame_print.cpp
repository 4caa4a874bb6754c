// Printing from the results and editor panes through the one print
// preview of the window. Without a printer the device writes a PDF file,
// so printing never stops for want of a printer.
#include <QDir>

#include "app/window/common/frame_print.h"
#include "app/window/editor/frame_editor.h"
#include "app/window/form/form_scandroft.h"
#include "app/window/results/frame_results.h"
#include "editor_controls/print/editor_printer.h"
#include "editor_controls/print/qt/print_preview.h"
#include "editor_controls/print/qt/qt_print_device.h"
#include "editor_model/text/editor_text.h"
#include "editor_model/viewable_editor.h"
#include "foundations/editdata/editor_file.h"
#include "model/results/results.h"
#include "ui/editor/matches_editor.h"
#include "ui/messenger/messenger.h"
#include "ui/prefs/prefs.h"
#include "ui/qt/matches_editor_widget.h"
#include "ui/results/results_printer.h"

#include <QPrinter>

namespace scandroft {

TVXEditorPrintPreview& SharedPrintPreview(TFormScandroft& form) {
  auto* preview = form.findChild<TVXEditorPrintPreview*>("PrintPreview");
  if (preview) return *preview;
  preview = new TVXEditorPrintPreview(&form);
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

void TFrameResults::PrintResults() {
  if (!FResults) return;
  TVXEditorPrintPreview& preview = SharedPrintPreview(Form());
  TVXEditorPrinter& printer = preview.Printer();
  auto model = std::make_unique<TScandroftResultsPrinter>(printer);
  Prefs()->PreparePrintResults(*model);
  model->PrintResults(FAction.get(), FResults, FOptions);
  printer.Title = u"Scandroft Results";
  printer.SetSelection(nullptr);
  printer.SetEditor(model.get());
  struct TDetach {
    TVXEditorPrinter& Printer;
    ~TDetach() { Printer.SetEditor(nullptr); }
  } detach{printer};
  preview.exec();
}

void TFrameEditor::PrintEditor() {
  TScandroftMatchesEditor& editor = MatchesEditor();
  TVXViewableEditor* model = editor.Model();
  if (!model || editor.FileData().Size == 0) return;
  TVXEditorPrintPreview& preview = SharedPrintPreview(Form());
  TVXEditorPrinter& printer = preview.Printer();
  // The clone paints with the editor's colours: print ones meanwhile.
  editor.ApplyPrintColors();
  struct TRestore {
    TScandroftMatchesEditor& Editor;
    TVXEditorPrinter& Printer;
    std::unique_ptr<TVXViewableEditor> Clone;
    ~TRestore() {
      Printer.SetEditor(nullptr);
      Printer.SetSelection(nullptr);
      Clone.reset();
      Editor.ApplyScreenColors();
    }
  } restore{editor, printer, nullptr};
  Prefs()->ApplyPrinterFont(printer);
  restore.Clone = model->Clone(&printer);
  printer.SetSelection(model->HasSelection() ? &model->GetSelection() : nullptr);
  if (auto* text = dynamic_cast<TVXEditorText*>(restore.Clone.get())) text->SetWordWrap(-1, 0);
  const std::string name = FileName().empty() ? std::string("Untitled") : FileName();
  printer.Title = u"Scandroft - " + Utf8ToWide(name);
  printer.SetEditor(restore.Clone.get());
  preview.exec();
}

}  // namespace scandroft

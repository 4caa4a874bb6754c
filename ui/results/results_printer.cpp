/*
 * Lays out results text for a printer by acting as its editor. The object owns its own results
 * data and parser, attaches them and itself on construction, and PrintResults then writes the
 * results into that data with their colour runs.
 */
#include "ui/results/results_printer.h"

#include "editor_controls/print/editor_printer.h"
#include "editor_controls/syntax/syntax_data.h"
#include "ui/results/results_parsers.h"
#include "ui/results/scandroft_data.h"

namespace scandroft {

namespace {

// A copy for the editor's own uses (NewInstance): plain syntax text.
class TPlainSyntax final : public TVXEditorSyntax {
 public:
  explicit TPlainSyntax(TVXEditorBaseView* view) : TVXEditorSyntax(view) {}

 protected:
  std::unique_ptr<TVXEditorText> NewInstance(TVXEditorBaseView* view) const override {
    return std::make_unique<TPlainSyntax>(view);
  }
};

}  // namespace

TScandroftResultsPrinter::TScandroftResultsPrinter(TVXEditorPrinter& printer)
    : TVXEditorSyntax(&printer),
      FPrinter(printer),
      FData(std::make_unique<TScandroftData>()),
      FParser(std::make_unique<TSyntaxParserScandroft>()) {
  ReadOnly = true;
  SetData(FData.get());
  SetSyntaxParser(FParser.get());
  printer.SetEditor(this);
}

TScandroftResultsPrinter::~TScandroftResultsPrinter() {
  // Detaches everything while the members still exist, so no pointer to them remains behind. The
  // printer must outlive this object.
  FPrinter.SetEditor(nullptr);
  SetSyntaxParser(nullptr);
  SetData(nullptr);
}

std::unique_ptr<TVXEditorText> TScandroftResultsPrinter::NewInstance(
    TVXEditorBaseView* view) const {
  // A second results printer would make itself the printer's editor in its constructor, so a plain
  // syntax text is returned.
  return std::make_unique<TPlainSyntax>(view);
}

void TScandroftResultsPrinter::PrintResults(const TScandroftAction* action,
                                            TScandroftResults* results,
                                            const TResultsOptions& options) {
  // Results, options and the target for colour runs must be in place before WriteResults uses
  // them.
  FData->SetResults(results);
  FData->SetOptions(options);
  FData->SetColorRuns(dynamic_cast<TSyntaxDataStatic*>(GetSyntaxData()));
  FData->WriteResults(action);
  FData->ClearFoldRanges();
}

}  // namespace scandroft

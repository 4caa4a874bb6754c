// Printing results: a syntax-coloured model on a printer's view with a
// results text and a colouring parser of its own. Toolkit-free: the print
// preview hands its printer in.
#pragma once

#include <memory>

#include "editor_controls/syntax/editor_syntax.h"
#include "model/types/results_options.h"

namespace scandroft {

class TScandroftAction;
class TScandroftData;
class TScandroftResults;
class TSyntaxParserScandroft;
class TVXEditorPrinter;

class TScandroftResultsPrinter : public TVXEditorSyntax {
 public:
  // The model on printer's view; attached to the printer until destroyed.
  explicit TScandroftResultsPrinter(TVXEditorPrinter& printer);
  ~TScandroftResultsPrinter() override;

  TVXEditorPrinter& Printer() const { return FPrinter; }
  TScandroftData& ResultsData() const { return *FData; }
  TSyntaxParserScandroft& Parser() const { return *FParser; }

  // The text of results with the heading of action (fold ranges dropped).
  // Fonts, colours, tabs and wrap come first (PreparePrintResults).
  void PrintResults(const TScandroftAction* action, TScandroftResults* results,
                    const TResultsOptions& options);

 protected:
  std::unique_ptr<TVXEditorText> NewInstance(TVXEditorBaseView* view) const override;

 private:
  TVXEditorPrinter& FPrinter;
  std::unique_ptr<TScandroftData> FData;
  std::unique_ptr<TSyntaxParserScandroft> FParser;
};

}  // namespace scandroft

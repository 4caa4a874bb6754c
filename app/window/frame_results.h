// TFrameResults: the results pane. It shows a run's progress while it goes
// and owns what a run found once it ends: the results, the run's file
// selection and a copy of its action. Here: progress, a summary and the
// found lines as text; the results view with its options comes with the
// pane's own work.
#pragma once

#include <memory>
#include <string>

#include "app/window/frame.h"
#include "model/types/results_options.h"

class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QTimer;

namespace scandroft {

class TScandroftAction;
class TScandroftCommandLine;
class TScandroftCore;
class TScandroftFileSelection;
class TScandroftResults;

class TFrameResults : public TFrame {
 public:
  explicit TFrameResults(TFormScandroft& form);
  ~TFrameResults() override;

  // The core's progress events, and whether the pane wants results while
  // the run goes on.
  void WireCoreEvents(TScandroftCore& core);
  // Takes a run's results and file selection (replacing what it held) and
  // a copy of its action, and shows them.
  void RefreshResults(std::unique_ptr<TScandroftFileSelection> selection,
                      std::unique_ptr<TScandroftResults> results, const TScandroftAction& action);
  // A results file named on the command line; false (told in the
  // assistant) when it cannot be opened.
  bool OpenResultsFile(const std::string& fileName);
  // The command line's results options, with the objects it loaded.
  void SetResultsOptions(TScandroftCommandLine& line);
  void SetDisplayOptions(const TResultsOptions& options);

  TScandroftResults* Results() const { return FResults.get(); }
  TScandroftFileSelection* FileSelection() const { return FSelection.get(); }
  TScandroftAction* Action() const { return FAction.get(); }
  const TResultsOptions& Options() const { return FOptions; }
  // The summary shown above the lines ("3 files, 2 with matches, ...").
  QString Summary() const;

 private:
  void ShowProgress();
  void ShowResults();

  std::unique_ptr<TScandroftResults> FResults;
  std::unique_ptr<TScandroftFileSelection> FSelection;
  std::unique_ptr<TScandroftAction> FAction;
  TResultsOptions FOptions;
  // Where the run is, as the last reports said.
  std::string FProgressName;
  std::int64_t FTotal = 0;
  std::int64_t FPosition = 0;
  bool FSearching = false;
  bool FProgressChanged = false;
  QTimer* FProgressTimer = nullptr;
  QLabel* FLabelProgress = nullptr;
  QProgressBar* FProgress = nullptr;
  QLabel* FSummary = nullptr;
  QPlainTextEdit* FLines = nullptr;
};

}  // namespace scandroft

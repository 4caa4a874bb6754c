/*
 * Shows how far a run has come and, once it ends, what it found. During a run the core's events
 * only fill a few progress fields, and a timer copies them to the widgets. Afterwards
 * RefreshResults takes over the results and selection, copies the action, and redraws the summary
 * and the lines; a results file takes the same way in. WireCoreEvents must be called on a core
 * before its run starts, or no progress appears.
 */
#include "app/window/frame_results.h"

#include <algorithm>

#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QTimer>
#include <QVBoxLayout>

#include "app/batch/batch_output.h"
#include "app/cmdline/command_line.h"
#include "app/panes/load_errors.h"
#include "app/window/form_scandroft.h"
#include "app/window/frame_assistant.h"
#include "engine/run/scandroft_core.h"
#include "model/action/action.h"
#include "model/results/results.h"
#include "model/selection/file_selection.h"
#include "model/stored/stored_files.h"
#include "platform/exceptions.h"

namespace scandroft {

namespace {

// The text view is for reading, not for a million lines.
constexpr int kShownLines = 1000;

}  // namespace

TFrameResults::TFrameResults(TFormScandroft& form) : TFrame(form, "FrameResults") {
  FLabelProgress = new QLabel;
  FLabelProgress->setObjectName("LabelProgress");
  FProgress = new QProgressBar;
  FProgress->setObjectName("Progress");
  FProgress->setRange(0, 100);
  FProgress->setMaximumWidth(200);
  FSummary = new QLabel;
  FSummary->setObjectName("LabelSummary");
  FLines = NewTextView("ResultsView",
                       "Results|What the last run found: \"file:section:text\" per section with "
                       "matches, \"file:count\" per file without sections, and each file's "
                       "error.");
  auto* progress = new QHBoxLayout;
  progress->setContentsMargins(6, 2, 6, 2);
  progress->addWidget(FLabelProgress, 1);
  progress->addWidget(FProgress);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addLayout(progress);
  layout->addWidget(FSummary);
  layout->addWidget(FLines, 1);
  FSummary->setContentsMargins(6, 2, 6, 2);
  FLabelProgress->hide();
  FProgress->hide();
  // A child of the pane, so it goes with it. The timer ticks every 100 ms, but only between
  // OnProgressStart and OnProgressDone.
  FProgressTimer = new QTimer(this);
  FProgressTimer->setInterval(100);
  connect(FProgressTimer, &QTimer::timeout, this, [this] { ShowProgress(); });
  ShowResults();
}

TFrameResults::~TFrameResults() = default;

void TFrameResults::ShowProgress() {
  // Most ticks may find nothing new; the flag spares the widgets a repaint. It is lowered before
  // the fields are read.
  if (!FProgressChanged) return;
  FProgressChanged = false;
  if (FProgressName.empty()) {
    FLabelProgress->setText("Starting");
  } else {
    FLabelProgress->setText(QString(FSearching ? "Searching %1" : "Globbing %1")
                                .arg(QString::fromStdString(FProgressName)));
  }
  // A file that grew while it was searched must not pass 100 %.
  const std::int64_t percent =
      FSearching ? std::min<std::int64_t>(100, FPosition * 100 / std::max<std::int64_t>(FTotal, 1))
                 : 0;
  // Multiplying before dividing keeps the fraction: 50 of 200 gives 5000 / 200 = 25, where 50 /
  // 200 would already be 0. A position of 250 of 200 gives 125, cut to 100. A total of 0 counts as
  // 1, so an empty search cannot divide by zero. During globbing the bar stays at 0.
  FProgress->setValue(static_cast<int>(percent));
  FLabelProgress->show();
  FProgress->show();
}

// The worker waits while each report runs, so a report only notes where
// the run is; the widgets follow a few times a second.
void TFrameResults::WireCoreEvents(TScandroftCore& core) {
  core.OnProgressStart = [this] {
    FTotal = FPosition = 0;
    FSearching = false;
    FProgressName.clear();
    FProgressChanged = true;
    // Called directly because the first tick comes only 100 ms later. The name was just emptied,
    // so the label reads "Starting".
    ShowProgress();
    FProgressTimer->start();
  };
  core.OnProgressGlob = [this](const std::string& folder) {
    FProgressName = folder;
    FSearching = false;
    FProgressChanged = true;
  };
  // Does not raise FProgressChanged: the total alone alters no text, and it is used at the next
  // folder or file report.
  core.OnProgressPosition = [this](std::int64_t total) { FTotal = total; };
  core.OnProgressSearch = [this](const std::string& fileName, std::int64_t position) {
    FProgressName = fileName;
    FPosition = position;
    FSearching = true;
    FProgressChanged = true;
  };
  core.OnProgressDone = [this](bool) {
    // Stopped before the widgets are hidden. A later tick with FProgressChanged still set would
    // run ShowProgress, which shows them again.
    FProgressTimer->stop();
    FLabelProgress->hide();
    FProgress->hide();
  };
  core.AutoUpdate = false;
}

void TFrameResults::RefreshResults(std::unique_ptr<TScandroftFileSelection> selection,
                                   std::unique_ptr<TScandroftResults> results,
                                   const TScandroftAction& action) {
  // The two assignments destroy the objects held so far, so pointers obtained earlier from
  // FileSelection() and Results() are invalid from here on. FAction is filled in place instead, so
  // a pointer from Action() stays good once it exists.
  FSelection = std::move(selection);
  FResults = std::move(results);
  if (!FAction) FAction = std::make_unique<TScandroftAction>();
  FAction->Assign(action);
  ShowResults();
}

bool TFrameResults::OpenResultsFile(const std::string& fileName) {
  std::unique_ptr<TScandroftFileSelection> selection;
  std::unique_ptr<TScandroftAction> action;
  std::unique_ptr<TScandroftResults> results;
  TResultsOptions options;
  try {
    // Everything is loaded into locals first; after a failure the pane still shows its former
    // results with their former options.
    LoadResultsFile(fileName, selection, action, results, options);
  } catch (const Exception& e) {
    Form().FrameAssistant->ShowError("Unable to Open Scandroft Results",
                                     StoredFileLoadError(e, fileName, leMessageFirst));
    return false;
  }
  FOptions = options;
  // The load may leave the action null, but RefreshResults needs an object to copy from, so a
  // default one stands in.
  if (!action) action = std::make_unique<TScandroftAction>();
  RefreshResults(std::move(selection), std::move(results), *action);
  return true;
}

void TFrameResults::SetResultsOptions(TScandroftCommandLine& line) {
  SetDisplayOptions(line.DisplayOptions);
}

void TFrameResults::SetDisplayOptions(const TResultsOptions& options) { FOptions = options; }

QString TFrameResults::Summary() const {
  // The state before the first run or loaded file, when there is no object to summarize.
  if (!FResults) return "No action has run yet.";
  QString text = QString::fromStdString(SummaryLine(SummarizeResults(*FResults)));
  // A run can end in an error and still have results, so the error is added after the counts and
  // does not replace them.
  if (FResults->ErrorType() != etNone)
    text += " - " + QString::fromStdString(FResults->ErrorMessage());
  return text;
}

void TFrameResults::ShowResults() {
  FSummary->setText(Summary());
  QStringList lines;
  if (FResults) {
    ForEachListingLine(*FResults, [&](const WideString& line) {
      // With exactly 1000 lines all are shown and no "..." follows. A further line is replaced by
      // "..." and false is returned, to ask for no more.
      if (lines.size() == kShownLines) {
        lines << "...";
        return false;
      }
      lines << QString::fromStdU16String(line);
      return true;
    });
  }
  FLines->setPlainText(lines.join('\n'));
}

}  // namespace scandroft

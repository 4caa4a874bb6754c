#include "app/batch/batch_run.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>

#include "app/batch/batch_output.h"
#include "app/batch/compile_errors.h"
#include "app/batch/selection_checks.h"
#include "app/batch/undo_record_check.h"
#include "app/cmdline/command_line.h"
#include "conversion/converter.h"
#include "engine/run/batch_runner.h"
#include "model/action/action.h"
#include "model/library/library.h"
#include "model/results/results.h"
#include "model/results/results_file.h"
#include "model/selection/file_selection.h"
#include "model/stored/stored_files.h"
#include "model/undo/undo_action.h"
#include "model/undo/undo_client.h"
#include "model/undo/undo_history.h"
#include "model/undo/undo_protocol.h"
#include "model/undo/undo_run_record.h"
#include "platform/environment.h"
#include "platform/exceptions.h"
#include "platform/files.h"
#include "platform/gio/gio_network_browser.h"
#include "platform/network_browse.h"
#include "platform/settings.h"
#include "platform/settings_location.h"
#include "platform/streams.h"
#include "ui/action/target_types.h"
#include "ui/results/scandroft_data.h"
#include "ui/controls/about_info.h"
#include "ui/messenger/messenger.h"
#include "ui/prefs/prefs.h"

namespace scandroft {

namespace {

volatile std::sig_atomic_t StopRequested = 0;

void OnStopSignal(int) { StopRequested = 1; }

// A finished run's results and file tree, kept until the process ends: the
// exit returns their pages at once, where freeing a large results set node
// by node costs about a twentieth of the run. Held from a static, so a leak
// checker sees them reachable; a later run in the same process frees the
// earlier one's.
void KeepUntilExit(TRunOutcome& outcome) {
  struct THeld {
    std::unique_ptr<TScandroftResults> Results;
    std::unique_ptr<TScandroftFileSelection> FileSelection;
  };
  static THeld* held = new THeld;
  // The results point into the tree: they go first, as in the outcome.
  held->Results = std::move(outcome.Results);
  held->FileSelection = std::move(outcome.FileSelection);
}

void Tell(const std::string& caption, const std::string& text, int bitmapType = 3) {
  TMessenger messenger;
  messenger.Caption = caption;
  messenger.BitmapType = bitmapType;
  messenger.ExecuteText(text);
}

// The parts of the action that ask for whole words with a regular
// expression, which never applies it: "", or their names.
std::string WholeWordsIgnoredIn(const TScandroftAction& a) {
  std::string parts;
  auto add = [&](bool asked, TSearchType type, const char* name) {
    if (!asked || !IsRegexSearchType(type)) return;
    parts += parts.empty() ? name : std::string(" and ") + name;
  };
  add(a.WholeWords, a.SearchType, "the search");
  add(a.ExtraEnabled && a.AllowsExtraProcessing() && a.ExtraWholeWords, a.ExtraSearchType,
      "the extra processing");
  add(a.HasSections() && a.SectionWholeWords, a.SectionSearchType, "the file sectioning");
  return parts;
}

class TBatchRun {
 public:
  int Run(const std::vector<std::string>& arguments);

 private:
  bool StartUp();
  bool OpenFiles();
  bool TakeSelection();
  bool ValidateSelection();
  void TellWhyNetworkCannotBeBrowsed();
  int RunAction(TExecutionMode mode);
  bool UndoRecordCanBeKept();
  // kept: the record is in the history or in a file beside it.
  bool RecordUndo(std::unique_ptr<TUndoAction> record, bool& kept);
  bool Save(const TScandroftFileSelection& selection, TScandroftResults& results,
            const std::string& warning = {});

  TScandroftCommandLine FLine;
  std::unique_ptr<TMemIniFile> FStore;
  std::string FHistoryFile;
  std::unique_ptr<TScandroftAction> FAction;
  std::unique_ptr<TScandroftFileSelection> FSelection;
  std::unique_ptr<TScandroftResults> FResults;
  std::unique_ptr<TScandroftUndoClient> FUndoClient;
};

int TBatchRun::Run(const std::vector<std::string>& arguments) {
  FLine.Parse(arguments);
  if (!FLine.ErrorMessage.empty()) {
    Tell(kCommandLineErrorTitle, FLine.ErrorMessage);
    return 2;
  }
  if (!StartUp() || !OpenFiles()) return 2;
  if (FLine.Preview) return RunAction(emPreview);
  if (FLine.Execute) return RunAction(emExecute);
  if (FLine.Quick) return RunAction(emQuick);
  // Without a run, a results file and a save name convert the results.
  if (!FLine.SaveFile.empty() && FResults && FSelection && FAction)
    return Save(*FSelection, *FResults) ? 0 : 1;
  Tell("Nothing to do",
       "The command line asks for no preview, execution or quick execution, and names no results "
       "to save.");
  return 2;
}

bool TBatchRun::StartUp() {
  if (FindUndoManagerProgram().empty()) {
    Tell(kMissingManagerTitle, MissingManagerText());
    return false;
  }
  try {
    FStore = OpenSettings();
    Prefs()->LoadPrefs(*FStore);
  } catch (const Exception& e) {
    Tell("Cannot load the settings", e.Message());
    return false;
  }
  // The run goes on with what could be read; the user hears why the other
  // settings are the defaults.
  if (!FStore->LoadError().empty()) Tell("Damaged settings", FStore->LoadError() + ".", 4);
  FHistoryFile = FLine.UndoHistoryFile;
  if (FHistoryFile.empty()) {
    FHistoryFile = FStore->ReadString("Undo", "UndoFile", DefaultUndoHistoryFile());
    const std::size_t slash = FHistoryFile.rfind('/');
    if (FHistoryFile.empty() || slash == std::string::npos ||
        !DirectoryExists(FHistoryFile.substr(0, slash + 1)))
      FHistoryFile = DefaultUndoHistoryFile();
  }
  return true;
}

// The main window's order: editor file, library, results (unless results
// options were given), action, selection, results options.
bool TBatchRun::OpenFiles() {
  try {
    if (!FLine.EditorFile.empty())
      Tell("Scandroft", FLine.EditorFile + ": files open in the editor only in the main window.",
           4);
    if (!FLine.LibraryFile.empty()) {
      std::unique_ptr<TScandroftLibrary> library;
      LoadLibraryFile(FLine.LibraryFile, library);  // checked; a library chooses no action
    }
    if (!FLine.ResultsOptionsGiven) FLine.LoadPendingResults();
    if (FLine.Action || !FLine.ActionFile.empty()) FLine.GetAction();
    if (!TakeSelection()) return false;
    // Results options given with a results file: the file still opens.
    if (FLine.ResultsOptionsGiven) FLine.LoadPendingResults();
  } catch (const Exception& e) {
    Tell("Cannot open the file", e.Message());
    return false;
  }
  FAction = std::move(FLine.Action);
  FResults = std::move(FLine.Results);
  return true;
}

bool TBatchRun::TakeSelection() {
  if (FLine.FileSelection || !FLine.FileSelectionFile.empty()) FLine.GetFileSelection();
  FSelection = std::move(FLine.FileSelection);
  if (!FLine.ContextFolder.empty()) {
    if (!FSelection) FSelection = std::make_unique<TScandroftFileSelection>();
    if (!DirectoryExists(FLine.ContextFolder)) {
      Tell("Cannot open the folder", FLine.ContextFolder + " is not a folder.");
      return false;
    }
    AddFolder(*FSelection, FLine.ContextFolder, FLine.ContextFolderRecurse);
  }
  return true;
}

bool TBatchRun::ValidateSelection() {
  TSelectionProblem problem;
  if (FSelection)
    problem = FindSelectionProblem(*FSelection);
  else
    problem.Kind = spNothingMarked;
  switch (problem.Kind) {
    case spNone: return true;
    case spNothingMarked:
      Tell("No files included in the search",
           "Please mark one or more files or folders to include them in the search: name a "
           "folder, a file selection, or an action file that holds one.");
      return false;
    case spInvalidMask: Tell("Invalid file mask", problem.Message); return false;
  }
  return false;
}

// Said once before the run, which then reports each share it cannot read;
// the check itself never waits on a missing daemon.
void TBatchRun::TellWhyNetworkCannotBeBrowsed() {
  if (!FSelection || !MarksUnmountedShares(*FSelection)) return;
  if (!NetworkBrowser()) InstallGioNetworkBrowser();
  const std::string why = NetworkBrowser()->Unavailable();
  if (!why.empty()) Tell("Network", why, 4);
}

int TBatchRun::RunAction(TExecutionMode mode) {
  if (!FAction) {
    Tell("Nothing to do", "The command line names no action file and builds no action.");
    return 2;
  }
  if (!ValidateSelection()) return 2;
  TellWhyNetworkCannotBeBrowsed();
  const std::string wholeWords = WholeWordsIgnoredIn(*FAction);
  if (!wholeWords.empty())
    Tell("Scandroft", "Whole words applies to literal searches only: the regular expression of " +
                          wholeWords + " is searched as written (\\b marks a word boundary).",
         4);
  SelectTargetType(*FAction);
  if (mode != emPreview && !UndoRecordCanBeKept()) return 2;
  TScandroftConverter converter;
  TScandroftCore core;
  core.Converter = &converter;
  core.UndoHistoryFile = FHistoryFile;
  core.KeepConvertedTexts = false;
  // Only files with results are listed or counted one by one.
  core.KeepFilesWithoutResults = !FLine.SaveFile.empty() && SavesResultsFile(FLine.SaveFile);
  try {
    core.SetAction(*FAction);
    core.SetFileSelection(*FSelection);
    FSelection->ClearResults();
    core.Prepare();
  } catch (const Exception& e) {
    if (std::optional<TPrepareError> error = DescribePrepareError(e, *FAction))
      Tell(error->Title, error->Message);
    else
      Tell("Cannot run the action", e.Message());
    return 2;
  }
  StopRequested = 0;
  auto oldInt = std::signal(SIGINT, OnStopSignal);
  auto oldTerm = std::signal(SIGTERM, OnStopSignal);
  TRunOutcome outcome = RunBatch(core, mode, [] { return StopRequested != 0; });
  std::signal(SIGINT, oldInt);
  std::signal(SIGTERM, oldTerm);

  int status = 0;
  const TScandroftResults& results = *outcome.Results;
  if (outcome.Aborted) {
    // An abort that came after the last file leaves whole results unmarked.
    Tell("Scandroft", results.Aborted() ? AbortedNote(results) : "The run was aborted.", 5);
    status = 1;
  }
  if (results.ErrorType() != etNone) {
    // The results' own words: a bare file name says nothing of what failed.
    std::string text = WideToUtf8(RunErrorText(results.ErrorType(), results.ErrorMessage()));
    for (std::size_t at; (at = text.find("\r\n")) != std::string::npos;) text.erase(at, 1);
    Tell("Scandroft", text.empty() ? results.ErrorMessage() : text);
    status = 1;
  }
  for (int i = 0; i < results.FileCount(); ++i) {
    const TResultsFile& file = *results.Files(i);
    if (file.ErrorType() != etNone)
      std::fprintf(stderr, "%s: %s\n", ListingName(file.FileName()).c_str(),
                   ListingMessage(file.ErrorMessage()).c_str());
    // What a document's reading passed over: said, but no error.
    for (const AnsiString& notice : file.Notices())
      std::fprintf(stderr, "%s: %s\n", ListingName(file.FileName()).c_str(),
                   ListingMessage(notice).c_str());
  }
  const TResultsSummary summary = SummarizeResults(results);
  if (summary.Errors > 0) status = 1;
  std::string warning;
  if (mode != emQuick && results.MatchCount() > kResultsMatchLimit && !FAction->UsesGroupMatches()) {
    warning = kMatchLimitWarning;
    Tell("Scandroft", warning, 4);
  }
  if (outcome.UndoRecord) {
    bool kept = false;
    if (!RecordUndo(std::move(outcome.UndoRecord), kept)) status = 1;
    // Kept elsewhere, the record on disk goes; lost, it waits to be taken in.
    if (kept && outcome.RunRecord) outcome.RunRecord->Remove();
  } else if (outcome.RunRecord) {
    outcome.RunRecord->Remove();  // no file was changed after all
  }
  if (!FLine.SaveFile.empty() && !Save(*outcome.FileSelection, *outcome.Results, warning))
    status = 1;
  // The counts of a stopped run are not the whole answer.
  std::printf("%s%s\n", SummaryLine(summary).c_str(),
              results.Aborted() ? " (incomplete: aborted)" : "");
  std::fflush(stdout);
  KeepUntilExit(outcome);
  return status;
}

// A run that changes files needs the private folder the undo manager is
// reached through: without it the changes could not be undone, so the run
// does not start.
bool TBatchRun::UndoRecordCanBeKept() {
  const std::string problem = UndoRecordProblem(*FAction);
  if (problem.empty()) return true;
  Tell("Undo history", "The action was not run: it would change files whose undo record could "
                       "not be kept.\n\n" + problem);
  return false;
}

// The manager, started now, takes the record; when it refuses, or cannot
// be reached after one wait, the record goes to a new history file beside
// the chosen one.
bool TBatchRun::RecordUndo(std::unique_ptr<TUndoAction> record, bool& kept) {
  kept = false;
  try {
    // Only a run that changed files starts the manager.
    if (!FUndoClient) {
      TUndoClientOptions options;
      options.RecordsOnly = true;
      // Said once: the record waits for a busy manager instead of going to a
      // history of its own; the run record on disk keeps it if we are stopped.
      options.OnBusy = [told = false](int done) mutable {
        if (told) return;
        told = true;
        std::fprintf(stderr,
                     "Scandroft: the undo manager is busy with another request (%d files done); "
                     "the action's undo record waits for it.\n",
                     done);
      };
      FUndoClient = std::make_unique<TScandroftUndoClient>(
          FHistoryFile, TUndoNotifyEvent(),
          [](TScandroftUndoClient&, const std::string& text, std::string& pending, bool) {
            Tell("Undo history", text);
            pending.clear();
          },
          options);
    }
    if (FUndoClient->WaitUntilReady()) {
      std::unique_ptr<TMemoryStream> refused = FUndoClient->AddUndoRecord(std::move(record));
      if (!refused) return kept = true;
      record = ReadRefusedRecord(FHistoryFile, *refused);
    }
    if (!record) throw Exception("the undo record was lost");
    const std::string saved = SaveRecordBeside(FHistoryFile, std::move(record));
    kept = true;
    Tell("Undo history", "The undo manager did not take the action's undo record; it was saved to " +
                             saved + ".", 5);
  } catch (const Exception& e) {
    Tell("Undo history", "The action's undo record could not be kept: " + e.Message());
  }
  return false;
}

bool TBatchRun::Save(const TScandroftFileSelection& selection, TScandroftResults& results,
                     const std::string& warning) {
  try {
    SaveRunResults(FLine.SaveFile, FLine.SaveFormat, selection, *FAction, results,
                   FLine.DisplayOptions, warning);
    return true;
  } catch (const Exception& e) {
    Tell("Cannot save the results", e.Message());
    return false;
  }
}

}  // namespace

int RunBatchCommandLine(const std::vector<std::string>& arguments) {
  TBatchRun run;
  return run.Run(arguments);
}

std::string MissingManagerText(const TScandroftLinks& links) {
  std::string text =
      "The file ScandroftUndoManager is missing.  This file is an essential part of "
      "Scandroft.\n\nPlease reinstall Scandroft from the package it came with.";
  if (!links.PackagePage.empty())
    text += "  You can download the package from " + links.PackagePage;
  return text;
}

std::string MissingManagerText() {
  TScandroftLinks links;
  try {
    links.Load(*OpenSettings());
  } catch (const Exception&) {
    // Unreadable settings are told about when the program starts; the
    // message names the usual address meanwhile.
  }
  return MissingManagerText(links);
}

bool StartsBatchRun(const std::vector<std::string>& arguments, bool noDisplay) {
  return noDisplay || CommandLineAsksToQuit(arguments);
}

bool NoDisplay() {
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) {
    const char* value = std::getenv(name);
    if (value && *value) return false;
  }
  return true;
}

}  // namespace scandroft

// TFrameResults: the results pane. It shows what the last run found (or a
// results file the user opened) as coloured folding text with six option
// boxes, and the progress of a running action with Abort beside it.
//
// Ownership: during a run the pane only points at the core's results and
// file selection; the run's end hands them over and the pane owns them.
// Whenever the pane drops its results it first unlinks them from the
// editor pane and empties its views, which point into them.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "app/panes/results_options.h"
#include "app/panes/results_progress.h"
#include "app/window/common/frame.h"
#include "model/types/results_options.h"

class QComboBox;
class QMenu;
class QLabel;
class QSplitter;
class QTimer;
class QToolButton;
class QWidget;

namespace scandroft {

class ResultsEditorWidget;
class TDravikProgress;
class TFSFile;
class TFileHistoryMenu;
class TFormHistoryMenu;
class TPaneFavorites;
class TPopupExternalEditors;
class TResultsFile;
class TResultsMatch;
class TScandroftAction;
class TScandroftCommandLine;
class TScandroftCore;
class TScandroftFileSelection;
class TScandroftResults;
class TSyntaxParserScandroft;

class TFrameResults : public TFrame {
 public:
  explicit TFrameResults(TFormScandroft& form);
  ~TFrameResults() override;

  void LoadSettings(const TCustomIniFile& store) override;
  void SaveSettings(TCustomIniFile& store) const override;
  void ApplyPreferences() override;
  void UpdateCommands() override;

  // The core's progress events, and whether the pane wants results while
  // the run goes on.
  void WireCoreEvents(TScandroftCore& core);
  // The run ended: takes over its results and file selection (the same
  // objects it may show already) and a copy of its action.
  void RefreshResults(std::unique_ptr<TScandroftFileSelection> selection,
                      std::unique_ptr<TScandroftResults> results, const TScandroftAction& action);
  // A results file, asking while it is missing; false when it was not
  // opened (a load error told in the assistant).
  bool OpenResultsFile(const std::string& fileName);
  // Reads a results file; on an error nothing changes and the assistant
  // explains it.
  bool LoadResultsFile(const std::string& fileName);
  // Writes the shown results as a results file / their text as UTF-8.
  void SaveResultsFile(const std::string& fileName);
  void ExportResults(const std::string& fileName);
  // The command line's results options, with the objects it loaded.
  void SetResultsOptions(TScandroftCommandLine& line);
  void SetDisplayOptions(const TResultsOptions& options);
  void FocusResults();
  // The window's external-editors menu for the results (not owned): built
  // for what the caret is on each time it pops up.
  void SetExternalEditorsMenu(TPopupExternalEditors* menu);
  // Drops the shown results (the commands' Clear).
  void ClearResults();
  // One option box changed to item value, as if the user chose it.
  void OptionChanged(TResultsOptionBox box, int value);
  // Writes both views again with the current options.
  void Rebuild();
  // Opens what the caret of the results view is on in the editor pane.
  void EditAtCaret();
  // The external editors' menu is about to show: the file, match, line
  // and column at the caret (line and column 0 unless sections are lines).
  struct TCaretTarget {
    TResultsFile* File = nullptr;
    TResultsMatch* Match = nullptr;
    TFSFile* Node = nullptr;  // the target when the file has one, else the source
    std::string Path;
    std::int64_t Start = 0, Stop = 0;
    std::int32_t Line = 0, Column = 0;
  };
  TCaretTarget CaretTarget() const;
  // Fills the external-editors menu for the caret's file.
  void PrepareExternalEditors();

  TScandroftResults* Results() const { return FResults; }
  TScandroftFileSelection* FileSelection() const { return FSelection; }
  TScandroftAction* Action() const { return FAction.get(); }
  const TResultsOptions& Options() const { return FOptions; }
  bool Stale() const { return FStale; }
  bool AutoUpdate() const { return FAutoUpdate; }
  const std::string& ResultsFileName() const { return FResultsFileName; }
  ResultsEditorWidget* ResultsView() const { return FResultsView; }
  ResultsEditorWidget* DetailsView() const { return FDetailsView; }
  TDravikProgress* Progress() const { return FProgress; }
  TSyntaxParserScandroft& Parser() const { return *FParser; }
  // The results view's text (CR LF as written).
  std::u16string ViewText() const;

  QAction* ActionAbort = nullptr;
  QAction* ActionAutoUpdate = nullptr;
  QAction* ActionClear = nullptr;
  QAction* ActionEditor = nullptr;
  QAction* ActionQuillon = nullptr;
  QAction* ActionExport = nullptr;
  QAction* ActionOpen = nullptr;
  QAction* ActionPrint = nullptr;
  QAction* ActionSave = nullptr;
  QAction* ActionUpdate = nullptr;
  QAction* ActionWordWrap = nullptr;
  QAction* ActionCopy = nullptr;
  QAction* ActionCopyAppend = nullptr;
  QAction* ActionSelectAll = nullptr;
  QAction* ActionErrorCopy = nullptr;
  QAction* ActionErrorCopyAppend = nullptr;
  QAction* ActionErrorSelectAll = nullptr;
  // Results files opened lately (section "ResultsHistory").
  TFileHistoryMenu& FileHistory() const { return *FFileHistory; }
  QMenu* PopupHistory = nullptr;
  // The history's maintain dialog, made on first use (null before).
  TFormHistoryMenu* HistoryDialog() const { return FHistoryDialog; }
  void MaintainHistory();
  // The context menus of the results view and of the details view.
  QMenu* PopupResults = nullptr;
  QMenu* PopupResultsDetails = nullptr;
  // Favourite results files (section "ResultsFavorites").
  TPaneFavorites& Favorites() const { return *FFavorites; }
  QAction* ActionFavorites = nullptr;
  QComboBox* ComboDisplay = nullptr;
  QComboBox* ComboGroup = nullptr;
  QComboBox* ComboTotals = nullptr;
  QComboBox* ComboSortFiles = nullptr;
  QComboBox* ComboSortMatches = nullptr;
  QComboBox* ComboReplace = nullptr;
  // Ticks for the redraw rule; tests put a clock of their own here.
  std::function<std::uint64_t()> TickCount;

 private:
  void BuildCommands();
  void BuildHistory();
  void BuildPopups();
  void QuillonAtCaret();
  QWidget* BuildOptions();
  QWidget* BuildProgress();
  void ShowProgress();
  void ProgressNewResults();
  // Takes the core's current results and selection (during a run).
  void TakeCoreResults();
  // Replaces what is shown: the old objects are unlinked and freed unless
  // they are the core's; owned ones are kept from here on.
  void ReplaceResults(TScandroftResults* results, std::unique_ptr<TScandroftResults>&& owned);
  void ReplaceSelection(TScandroftFileSelection* selection,
                        std::unique_ptr<TScandroftFileSelection>&& owned);
  void AppendResults();
  void AdjustOptions();
  void OptionsToControls();
  // Names the shown results' file ("" for none) in the window's caption.
  void SetResultsFileName(const std::string& fileName);
  void ShowDetails();
  void HookParser();
  void WordWrap(bool on);
  void PrintResults();
  void OpenCommand();
  void SaveCommand();
  void ExportCommand();
  TResultsFacts Facts() const;
  bool CoreRunning() const;
  bool IsCoreResults(const TScandroftResults* results) const;
  bool IsCoreSelection(const TScandroftFileSelection* selection) const;

  TScandroftResults* FResults = nullptr;
  std::unique_ptr<TScandroftResults> FOwnedResults;
  TScandroftFileSelection* FSelection = nullptr;
  std::unique_ptr<TScandroftFileSelection> FOwnedSelection;
  std::unique_ptr<TScandroftAction> FAction;
  std::unique_ptr<TSyntaxParserScandroft> FParser;
  std::unique_ptr<TFileHistoryMenu> FFileHistory;
  std::unique_ptr<TPaneFavorites> FFavorites;
  TResultsOptions FOptions;
  std::string FResultsFileName;
  bool FStale = false;
  bool FAutoUpdate = true;
  bool FFilling = false;
  TRedrawPacer FPacer;
  // Where the run is, as the last reports said; the bar follows a few
  // times a second.
  std::string FProgressName;
  std::int64_t FTotal = 0;
  std::int64_t FPosition = 0;
  std::uint64_t FStartTick = 0;
  bool FSearching = false;
  bool FProgressChanged = false;
  QTimer* FProgressTimer = nullptr;
  QWidget* FProgressRow = nullptr;
  TDravikProgress* FProgress = nullptr;
  QToolButton* FAbortButton = nullptr;
  QSplitter* FSplitter = nullptr;
  ResultsEditorWidget* FResultsView = nullptr;
  ResultsEditorWidget* FDetailsView = nullptr;
  QToolButton* FEditorButton = nullptr;
  TFormHistoryMenu* FHistoryDialog = nullptr;
  QAction* FOpenWith = nullptr;
  TPopupExternalEditors* FExternalEditors = nullptr;
};

}  // namespace scandroft

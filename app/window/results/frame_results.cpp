/*
 * Shows the results of a run or of a results file in a main view, with a details view below it,
 * the option boxes, a progress row and the commands around them. During a run the core's events
 * drive it: the start empties the views, reports note the progress for a timer to paint, and new
 * results are taken, appended or rebuilt. FResults and FSelection are plain pointers to objects
 * owned by the core or by FOwnedResults and FOwnedSelection, so the views must let go before the
 * results die. FStale says that the text lags behind the results or options; Rebuild clears it.
 */
#include "app/window/results/frame_results.h"

#include <QAction>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QSplitter>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/window/assistant/frame_assistant.h"
#include "app/window/common/frame_print.h"
#include "app/window/common/pane_favorites.h"
#include "app/window/common/popup_external_editors.h"
#include "app/window/common/theme_icon.h"
#include "app/window/editor/frame_editor.h"
#include "app/window/form/form_scandroft.h"
#include "editor_controls/ide/editor_ide.h"
#include "editor_controls/print/editor_printer.h"
#include "editor_controls/print/qt/print_preview.h"
#include "engine/run/scandroft_core.h"
#include "model/action/action.h"
#include "model/results/results.h"
#include "model/selection/file_selection.h"
#include "model/selection/fs_item.h"
#include "platform/datetime.h"
#include "platform/files.h"
#include "platform/settings.h"
#include "ui/colors/results_colors.h"
#include "ui/history/history_menu.h"
#include "ui/prefs/prefs.h"
#include "ui/qt/dravik_progress_widget.h"
#include "ui/qt/history_qt.h"
#include "ui/qt/menus_qt.h"
#include "ui/qt/results_widgets.h"
#include "ui/qt/undo_popups.h"
#include "ui/results/results_parsers.h"
#include "ui/results/results_printer.h"
#include "ui/results/results_views.h"
#include "ui/results/scandroft_data.h"

namespace scandroft {

// The order of the steps matters. The tool bar needs the actions and menus of BuildCommands and
// BuildHistory, BuildProgress puts ActionAbort on its button, OptionsToControls fills the boxes
// made by BuildOptions, and BuildPopups attaches its menus to the two views.
TFrameResults::TFrameResults(TFormScandroft& form)
    : TFrame(form, "FrameResults"),
      FAction(std::make_unique<TScandroftAction>()),
      FParser(std::make_unique<TSyntaxParserScandroft>()) {
  TickCount = [] { return GetTickCount64(); };
  // Designed defaults; the stored settings replace them.
  FOptions.Display = rdoMatchContextNumber;
  FOptions.Group = rgoFile;
  FOptions.Totals = rtoAfterGroup;
  FOptions.SortFiles = rsfAlphaInc;
  FOptions.SortMatches = rsmNone;
  FOptions.Replace = rroInline;
  BuildCommands();
  BuildHistory();

  FResultsView = new ResultsEditorWidget;
  FResultsView->setObjectName("ResultsView");
  // Both views share this one parser, so one set of click handlers and one set of colours serves
  // them both.
  FResultsView->Control().SetParser(FParser.get());
  FResultsView->Control().SetScrollBars(TScrollStyle::ssBoth);
  SetControlHint(FResultsView,
                 "Results|What the last run found, or the results file you opened.  Double-click "
                 "a file name, section or match to open it in the editor.");
  FDetailsView = new ResultsEditorWidget;
  FDetailsView->setObjectName("DetailsView");
  FDetailsView->Control().SetParser(FParser.get());
  // Its messages are sentences: cut at the pane's edge they say nothing.
  FDetailsView->Control().SetWordWrap(-1);
  FDetailsView->Control().SetScrollBars(TScrollStyle::ssVertical);
  SetControlHint(FDetailsView,
                 "Details|The messages of files that could not be processed, or where a grouped "
                 "match was collected.");
  FSplitter = new QSplitter(Qt::Vertical);
  FSplitter->setObjectName("SplitterDetails");
  FSplitter->setChildrenCollapsible(false);
  FSplitter->addWidget(FResultsView);
  FSplitter->addWidget(FDetailsView);
  FSplitter->setStretchFactor(0, 1);
  FSplitter->setSizes({400, 100});
  FDetailsView->hide();
  // Three lines are enough to see that a run found something; a taller
  // least height would take the action pane's room in the first layout.
  FResultsView->setMinimumHeight(fontMetrics().height() * 3);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(2);
  auto* bar = new QToolBar;
  bar->setObjectName("BarResults");
  bar->setIconSize(QSize(16, 16));
  bar->setToolButtonStyle(Qt::ToolButtonIconOnly);
  bar->addWidget(MakeUndoListButton(ActionOpen, PopupHistory, bar));
  bar->addWidget(MakeUndoListButton(ActionFavorites, FFavorites->Menu(), bar));
  for (QAction* a : {ActionSave, ActionExport, ActionPrint, ActionClear}) bar->addAction(a);
  bar->addSeparator();
  for (QAction* a : {ActionUpdate, ActionAutoUpdate, ActionWordWrap}) bar->addAction(a);
  // The external-editors menu drops down beside it once the window hands
  // it over.
  FEditorButton = MakeUndoListButton(ActionEditor, nullptr, bar);
  FEditorButton->setPopupMode(QToolButton::DelayedPopup);
  FEditorButton->setObjectName("ButtonEditor");
  bar->addWidget(FEditorButton);
  bar->addAction(ActionQuillon);
  layout->addWidget(bar);
  layout->addWidget(BuildOptions());
  layout->addWidget(BuildProgress());
  layout->addWidget(FSplitter, 1);
  OptionsToControls();
  HookParser();
  BuildPopups();

  FProgressTimer = new QTimer(this);
  // In milliseconds: the bar is painted at most about ten times a second, however many reports
  // come in.
  FProgressTimer->setInterval(100);
  connect(FProgressTimer, &QTimer::timeout, this, [this] { ShowProgress(); });
}

TFrameResults::~TFrameResults() {
  // The views point into the results; they go first.
  FResultsView->Control().Clear();
  FDetailsView->Control().Clear();
  // The parser is a member and dies with this object's members, while the views are child widgets
  // that Qt deletes later, in the QWidget destructor. Detaching it keeps them from holding a dead
  // parser in between.
  FResultsView->Control().SetParser(nullptr);
  FDetailsView->Control().SetParser(nullptr);
}

void TFrameResults::BuildCommands() {
  ActionAbort = AddCommand("ActionAbort", "&Abort", "Abort|Stop the running action.",
                           [this] { Form().AbortAction(); });
  ActionAbort->setIcon(ThemeIcon("process-stop", QStyle::SP_BrowserStop));
  ActionAbort->setShortcut(QKeySequence(Qt::Key_Escape));
  // Escape aborts only while the focus is in a widget this action was added to or in one of its
  // children, so it keeps its usual meaning in the other panes.
  ActionAbort->setShortcutContext(Qt::WidgetWithChildrenShortcut);
  ActionUpdate = AddCommand(
      "ActionUpdate", "&Update", "Update|Show the results with the options chosen now.", [this] {
        // During a run the views are not written from here: the wish is left with the core in
        // ForceResults. Otherwise the results already held are written again with the current
        // options.
        TScandroftCore* core = Form().Core();
        if (CoreRunning())
          core->ForceResults = true;
        else if (FResults)
          Rebuild();
      });
  ActionUpdate->setIcon(ThemeIcon("view-refresh", QStyle::SP_BrowserReload));
  ActionAutoUpdate = AddCommand(
      "ActionAutoUpdate", "A&uto Update",
      "Auto Update|Show the results while an action runs, and at once after each option change.",
      [this] {
        FAutoUpdate = ActionAutoUpdate->isChecked();
        // Passed on at once, so that a run in progress follows the change; WireCoreEvents hands
        // the setting to a core when it is wired.
        if (TScandroftCore* core = Form().Core()) core->AutoUpdate = FAutoUpdate;
      });
  ActionAutoUpdate->setCheckable(true);
  ActionAutoUpdate->setChecked(true);
  ActionAutoUpdate->setIcon(ThemeIcon("media-playlist-repeat", QStyle::SP_BrowserReload));
  ActionWordWrap = AddCommand("ActionWordWrap", "&Word Wrap",
                              "Word Wrap|Wrap long lines at the edge of the pane.",
                              [this] { WordWrap(ActionWordWrap->isChecked()); });
  ActionWordWrap->setCheckable(true);
  ActionWordWrap->setIcon(ThemeIcon("format-justify-left", QStyle::SP_FileDialogDetailedView));
  ActionClear = AddCommand("ActionClear", "C&lear", "Clear|Forget the results shown.",
                           [this] { ClearResults(); });
  ActionClear->setIcon(ThemeIcon("edit-clear", QStyle::SP_DialogResetButton));
  ActionOpen = AddCommand("ActionOpen", "&Open Results...",
                          "Open Results|Show results saved in a Scandroft results file.",
                          [this] { OpenCommand(); });
  ActionOpen->setIcon(ThemeIcon("document-open", QStyle::SP_DialogOpenButton));
  ActionSave = AddCommand(
      "ActionSave", "&Save Results...",
      "Save Results|Save the results with their action and file selection, to open them later.",
      [this] { SaveCommand(); });
  ActionSave->setIcon(ThemeIcon("document-save", QStyle::SP_DialogSaveButton));
  ActionExport = AddCommand("ActionExport", "&Export...",
                            "Export|Save the text of the results as a UTF-8 text file.",
                            [this] { ExportCommand(); });
  ActionExport->setIcon(ThemeIcon("document-export", QStyle::SP_FileIcon));
  ActionPrint = AddCommand("ActionPrint", "&Print...", "Print|Print the results.",
                           [this] { PrintResults(); });
  ActionPrint->setIcon(ThemeIcon("document-print", QStyle::SP_FileIcon));
  ActionEditor = AddCommand(
      "ActionEditor", "&Edit in Scandroft",
      "Edit in Scandroft|Open the file or match at the caret in the editor pane.",
      [this] { EditAtCaret(); });
  ActionEditor->setIcon(ThemeIcon("accessories-text-editor", QStyle::SP_FileIcon));
  ActionQuillon = AddCommand(
      "ActionQuillon", "Edit with &Quillon Pro",
      "Quillon Pro|Open the file or match at the caret in Quillon Pro.",
      [this] { QuillonAtCaret(); });
  ActionQuillon->setIcon(ThemeIcon("document-edit", QStyle::SP_FileIcon));
  // The commands below capture this helper by value, because it is a local that ends with this
  // function while they live on.
  const auto copy = [](ResultsEditorWidget* view, bool append) {
    view->Control().IDE().CopyToClipboard(append);
  };
  ActionCopy = AddCommand("ActionCopy", "&Copy", "Copy|Copy the selected results.",
                          [this, copy] { copy(FResultsView, false); });
  ActionCopyAppend =
      AddCommand("ActionCopyAppend", "Copy Appe&nd",
                 "Copy Append|Add the selected results to the text on the clipboard.",
                 [this, copy] { copy(FResultsView, true); });
  ActionSelectAll = AddCommand("ActionSelectAll", "Select &All", "Select All|Select all results.",
                               [this] { FResultsView->Control().IDE().SelectAll(); });
  ActionErrorCopy = AddCommand("ActionErrorCopy", "&Copy", "Copy|Copy the selected details.",
                               [this, copy] { copy(FDetailsView, false); });
  ActionErrorCopyAppend =
      AddCommand("ActionErrorCopyAppend", "Copy Appe&nd",
                 "Copy Append|Add the selected details to the text on the clipboard.",
                 [this, copy] { copy(FDetailsView, true); });
  ActionErrorSelectAll =
      AddCommand("ActionErrorSelectAll", "Select &All", "Select All|Select all details.",
                 [this] { FDetailsView->Control().IDE().SelectAll(); });
  // Qt looks for a widget-context shortcut on the widgets that hold the action; adding it to the
  // frame makes Escape work from the views and boxes too.
  addActions({ActionAbort, ActionUpdate});
}

void TFrameResults::BuildHistory() {
  FFileHistory = NewFileHistory("(no results files opened)", "Open Results|Open this results file.",
                                [this](const std::string& name) { return OpenResultsFile(name); });
  FFileHistory->SMaintain = "&Maintain List...";
  FFileHistory->SMaintainHint = "Maintain List|Reorder the results files of the list, open or remove them.";
  FFileHistory->OnMaintain = [this] { RunGuarded([this] { MaintainHistory(); }); };
  // A file gone since is passed over in silence; the dialog stays in front.
  FFileHistory->OnMaintainOpen = [this](const std::vector<THistoryRow>& rows) {
    // Only the first row handed over is opened, even when there are several.
    if (rows.empty() || !FileExists(rows[0].Text)) return;
    RunGuarded([&] { LoadResultsFile(rows[0].Text); });
  };
  PopupHistory = new QMenu(this);
  PopupHistory->setObjectName("PopupResultsHistory");
  AttachMenu(*PopupHistory, 0, [this] { return FFileHistory->MenuItems(); });
  // The name is asked for through a callback, so it is the current one at each call; it is empty
  // for results that did not come from a file.
  FFavorites = std::make_unique<TPaneFavorites>(
      this, "PopupResultsFavorites", [this] { return FResultsFileName; },
      [this](const std::string& name) { OpenResultsFile(name); });
  ActionFavorites = AddCommand("ActionFavorites", "&Favorites...",
                               "Favorites|Organize your favourite results files.",
                               [this] { FFavorites->Maintain(); });
  ActionFavorites->setIcon(ThemeIcon("bookmarks", QStyle::SP_DirIcon));
}

void TFrameResults::MaintainHistory() {
  if (!FHistoryDialog) {
    FHistoryDialog = new TFormHistoryMenu(this);
    FHistoryDialog->setObjectName("FormResultsHistory");
    FHistoryDialog->setWindowTitle("Results Files");
  }
  FHistoryDialog->Maintain(*FFileHistory);
}

QWidget* TFrameResults::BuildOptions() {
  auto* panel = new QWidget;
  panel->setObjectName("PanelOptions");
  auto* grid = new QGridLayout(panel);
  grid->setContentsMargins(6, 0, 6, 0);
  grid->setHorizontalSpacing(8);
  grid->setVerticalSpacing(1);
  struct TBox {
    const char* Label;
    const char* Name;
    const char* Caption;
    const char* Hint;
    QComboBox** Combo;
  };
  // The order must match TResultsOptionBox: the index in this table is cast to that type, both to
  // fetch the items of a box and to say which option changed. Swapping two rows alone would give a
  // box the items of another.
  const TBox boxes[6] = {
      {"LabelDisplay", "ComboDisplay", "&Display:",
       "Display|How much of each match to show: totals, file names, matches, or matches in their "
       "context, with or without line numbers.",
       &ComboDisplay},
      {"LabelGroup", "ComboGroup", "&Group:",
       "Group|Show the matches per file, or group identical matches.", &ComboGroup},
      {"LabelTotals", "ComboTotals", "&Totals:",
       "Totals|Where the match counts go: before or after all results, per group, or both.",
       &ComboTotals},
      {"LabelSortFiles", "ComboSortFiles", "Sort &files:",
       "Sort files|The order of the files: by name, by number of matches or by date.",
       &ComboSortFiles},
      {"LabelSortMatches", "ComboSortMatches", "Sort &matches:",
       "Sort matches|The order of the matches: as found, alphabetically or by frequency.",
       &ComboSortMatches},
      {"LabelReplace", "ComboReplace", "&Replacements:",
       "Replacements|Whether to show the matches, their replacements, or both.", &ComboReplace},
  };
  for (int i = 0; i < 6; ++i) {
    const TBox& box = boxes[i];
    auto* combo = new QComboBox;
    combo->setObjectName(box.Name);
    for (const std::string& item : ResultsOptionItems(TResultsOptionBox(i)))
      combo->addItem(QString::fromStdString(item));
    combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    combo->setMinimumContentsLength(8);
    SetControlHint(combo, box.Hint);
    auto* label = new QLabel(box.Caption);
    label->setObjectName(box.Label);
    label->setBuddy(combo);
    // Three columns of two rows, each column as wide as the others.
    const int row = (i / 3) * 2, column = i % 3;
    // The label sits above its box. For i = 4 the row is (4 / 3) * 2 = 2 and the column 4 % 3 = 1,
    // so the label goes to row 2 and the box to row 3 of the middle column.
    grid->addWidget(label, row, column);
    grid->addWidget(combo, row + 1, column);
    grid->setColumnStretch(column, 1);
    *box.Combo = combo;
    // Qt sends activated when the user picks an item, even the one already chosen, but not for
    // setCurrentIndex, so filling the boxes from the options does not come back as a change.
    connect(combo, &QComboBox::activated, this,
            [this, i](int index) { RunGuarded([&] { OptionChanged(TResultsOptionBox(i), index); }); });
  }
  return panel;
}

QWidget* TFrameResults::BuildProgress() {
  FProgressRow = new QWidget;
  FProgressRow->setObjectName("PanelProgress");
  auto* row = new QHBoxLayout(FProgressRow);
  row->setContentsMargins(6, 2, 6, 2);
  FProgress = new TDravikProgress;
  FProgress->setObjectName("ProgressResults");
  FAbortButton = new QToolButton;
  FAbortButton->setObjectName("ButtonAbort");
  FAbortButton->setDefaultAction(ActionAbort);
  FAbortButton->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  row->addWidget(FProgress, 1);
  row->addWidget(FAbortButton);
  FProgressRow->hide();
  return FProgressRow;
}

void TFrameResults::ApplyPreferences() {
  const TScandroftPrefs& prefs = *Prefs();
  prefs.ApplyToResultsView(FResultsView->Control());
  prefs.ApplyToResultsView(FDetailsView->Control());
  FParser->AssignColors(prefs.GetResultsColors());
  FResultsView->update();
  FDetailsView->update();
}

bool TFrameResults::CoreRunning() const {
  const TScandroftCore* core = Form().Core();
  return core && core->Running;
}

bool TFrameResults::IsCoreResults(const TScandroftResults* results) const {
  // True while the core still owns these results, which is what keeps Clear disabled for them in
  // UpdateCommands. Null results, or no core, give false.
  const TScandroftCore* core = Form().Core();
  return results && core && core->Results.get() == results;
}

bool TFrameResults::IsCoreSelection(const TScandroftFileSelection* selection) const {
  const TScandroftCore* core = Form().Core();
  return selection && core && core->FileSelection.get() == selection;
}

void TFrameResults::UpdateCommands() {
  const bool running = CoreRunning();
  const bool busy = Form().Busy();
  const bool hasText = FResultsView->Control().Data().Size > 0;
  ActionAbort->setEnabled(running);
  // Update has something to do in two cases: the text shown is out of date, or a run is going on
  // whose results can be asked for early.
  ActionUpdate->setEnabled((FResults && FStale) || running);
  ActionAutoUpdate->setChecked(FAutoUpdate);
  ActionClear->setEnabled(FResults && !IsCoreResults(FResults) && !busy);
  ActionOpen->setEnabled(!running && !busy);
  ActionSave->setEnabled(FResults && !running);
  ActionExport->setEnabled(hasText && !running);
  ActionPrint->setEnabled(hasText && !running);
  const bool atFile = hasText && CaretTarget().File != nullptr;
  ActionEditor->setEnabled(atFile);
  ActionQuillon->setEnabled(atFile);
}

// Gathered anew at each call from the action and results held now, so both must be set before the
// options are adjusted to them. FResults may still be null, as when an option is changed before
// the first run.
TResultsFacts TFrameResults::Facts() const { return TResultsFacts::Of(*FAction, FResults); }

// ---- the run ---------------------------------------------------------------

// The worker waits while each report runs, so a report only notes where
// the run is; the bar follows a few times a second.
void TFrameResults::WireCoreEvents(TScandroftCore& core) {
  core.OnProgressStart = [this] {
    // Forgets the redraw timing of the last run, which says nothing about how long the new results
    // take to write.
    FPacer.Reset();
    FTotal = FPosition = 0;
    FSearching = false;
    FProgressName.clear();
    FStartTick = TickCount();
    FProgress->SetProgress(0);
    FProgress->SetSecondsDone(0);
    FProgress->SetCaption(std::string());
    FProgressRow->show();
    FProgressTimer->start();
    // The last run's matches under a new run's bar would read as its own.
    ReplaceResults(nullptr, nullptr);
    // There is no text left to append to, so the first results of the new run have to be written
    // in full.
    FStale = true;
    UpdateCommands();
    if (Form().ActionViewResults) Form().ActionViewResults->trigger();
  };
  core.OnProgressGlob = [this](const std::string& folder) {
    FProgressName = folder;
    FSearching = false;
    FProgressChanged = true;
  };
  core.OnProgressPosition = [this](std::int64_t total) {
    FTotal = total;
    FProgressName.clear();
    // The clock starts again once the total is known, so the seconds shown count from here and
    // leave out the globbing before.
    FStartTick = TickCount();
    FProgressChanged = true;
  };
  core.OnProgressSearch = [this](const std::string& fileName, std::int64_t position) {
    FProgressName = fileName;
    FPosition = position;
    FSearching = true;
    FProgressChanged = true;
  };
  core.OnProgressResults = [this] { ProgressNewResults(); };
  core.OnProgressDone = [this](bool) {
    FProgressTimer->stop();
    FProgressRow->hide();
  };
  core.AutoUpdate = FAutoUpdate;
}

void TFrameResults::ShowProgress() {
  // Without a new report since the last tick nothing is repainted, so the seconds, too, move on
  // only when a report has come in.
  if (!FProgressChanged) return;
  FProgressChanged = false;
  if (FProgressName.empty())
    FProgress->SetCaption(std::string());
  else
    FProgress->SetCaption((FSearching ? "Searching " : "Globbing ") + FProgressName);
  // While globbing there is no position to compare with a total, so the bar stays at 0.
  FProgress->SetProgress(FSearching ? ProgressPercent(FPosition, FTotal) : 0);
  FProgress->SetSecondsDone(static_cast<int>((TickCount() - FStartTick) / 1000));
}

void TFrameResults::ProgressNewResults() {
  TScandroftCore* core = Form().Core();
  if (!core) return;
  const std::uint64_t now = TickCount();
  // RedrawStep chooses from whether the core's results are another object than those shown,
  // whether the text is stale, whether the options allow appending, and the pacer's view of the
  // time. Waiting leaves the views as they are, so the text may lag behind the run for a while.
  switch (RedrawStep(core->Results.get() != FResults, FStale, CanAppendResults(FOptions), FPacer,
                     now)) {
    case rdsTakeResults:
      // Makes TakeCoreResults end in a full rebuild whatever the options are, even if the results
      // object itself should not differ.
      FStale = true;
      TakeCoreResults();
      // Has to follow TakeCoreResults, which sets FSelection and FResults and, through
      // ReplaceResults, makes the editor drop its old matches.
      Form().FrameEditor->SetResults(FSelection, FResults);
      break;
    case rdsAppend: AppendResults(); break;
    case rdsRebuild: {
      Rebuild();
      // The clock is read a second time: the pacer gets the start and the end of the rebuild, and
      // so what it cost.
      FPacer.Rebuilt(now, TickCount());
      break;
    }
    case rdsWait: break;
  }
  UpdateCommands();
}

// Shows the core's results while the core keeps owning them, hence the null owners passed below.
// The caller makes sure that there is a core. RefreshResults later moves the ownership here, if it
// is given the same objects.
void TFrameResults::TakeCoreResults() {
  TScandroftCore* core = Form().Core();
  if (core->Results.get() != FResults) {
    ReplaceResults(core->Results.get(), nullptr);
    // Facts reads both FAction and FResults, so the options can be adjusted only after both have
    // been replaced.
    FAction->Assign(*core->Action);
    AdjustOptions();
    FStale = true;
  }
  if (core->FileSelection.get() != FSelection) ReplaceSelection(core->FileSelection.get(), nullptr);
  // Appending just extends the text already there. It needs a view that is up to date and options
  // under which new matches go at the end; with Auto Update off the whole text is written again.
  if (!FAutoUpdate || FStale || !CanAppendResults(FOptions))
    Rebuild();
  else
    AppendResults();
}

// Takes over results and selection for good. Objects not shown yet replace the old ones; objects
// already shown, borrowed from the core, only change owner. The last step writes the text, as a
// continuation where possible.
void TFrameResults::RefreshResults(std::unique_ptr<TScandroftFileSelection> selection,
                                   std::unique_ptr<TScandroftResults> results,
                                   const TScandroftAction& action) {
  if (results.get() != FResults) {
    // The second parameter is an rvalue reference, so std::move alone moves nothing and
    // results.get() is valid whichever argument is evaluated first. Taking the pointer by value
    // there would break this.
    ReplaceResults(results.get(), std::move(results));
    FAction->Assign(action);
    AdjustOptions();
    FStale = true;
  } else if (results) {
    // The address stays the same, so the pointers held by the views and the editor remain good and
    // nothing has to be cleared.
    FOwnedResults = std::move(results);
  }
  if (selection.get() != FSelection)
    ReplaceSelection(selection.get(), std::move(selection));
  else if (selection)
    FOwnedSelection = std::move(selection);
  // Also drops the name of a results file, so a caller that wants one shown for these results must
  // set it after this call.
  SetResultsFileName(std::string());
  if (!FResults) return;
  if (!FAutoUpdate || FStale || !CanAppendResults(FOptions))
    Rebuild();
  else
    AppendResults();
  UpdateCommands();
}

void TFrameResults::ReplaceResults(TScandroftResults* results,
                                   std::unique_ptr<TScandroftResults>&& owned) {
  // The editor and both views point into the old results: they let go
  // before the results can die.
  Form().FrameEditor->ClearMatches();
  FResultsView->Control().Clear();
  FDetailsView->Control().Clear();
  ShowDetails();
  // The old results live on in this local until FResults points to the new ones, so the member
  // does not dangle at any moment. The owner is null when the core keeps the results.
  std::unique_ptr<TScandroftResults> old = std::move(FOwnedResults);
  FResults = results;
  FOwnedResults = std::move(owned);
  old.reset();
}

void TFrameResults::ReplaceSelection(TScandroftFileSelection* selection,
                                     std::unique_ptr<TScandroftFileSelection>&& owned) {
  // The same hand-over as in ReplaceResults: the old selection dies only after FSelection has
  // moved on.
  std::unique_ptr<TScandroftFileSelection> old = std::move(FOwnedSelection);
  FSelection = selection;
  FOwnedSelection = std::move(owned);
  old.reset();
}

// ---- writing the views -----------------------------------------------------

void TFrameResults::HookParser() {
  // Clicks on a file, section or single match go to the editor. A grouped match with collected
  // matches lists them in the details view instead, and goes to the editor when it has none. Each
  // assignment replaces the handler before it, so the repeated call from Rebuild does not make a
  // click act twice.
  FParser->OnClickFile = [this](TResultsFile* file, TResultsClickKind kind) {
    RunGuarded([&] { Form().FrameEditor->EditResultsFile(file, static_cast<int>(kind)); });
  };
  FParser->OnClickSection = [this](TResultsSection* section) {
    RunGuarded([&] { Form().FrameEditor->EditResultsSection(section); });
  };
  FParser->OnClickMatch = [this](TResultsMatch* match, bool inTarget) {
    RunGuarded([&] { Form().FrameEditor->EditResultsMatch(match, inTarget); });
  };
  FParser->OnClickFileMatch = [this](TResultsUniqueFileMatch* unique) {
    RunGuarded([&] {
      if (unique->HasMatches()) {
        // The details view is shared with the file messages: the collected matches stay there
        // until Rebuild, or an append to a run with errors, writes the messages again.
        FDetailsView->Control().ShowCollected(FResults, FOptions, unique);
        ShowDetails();
        FDetailsView->setFocus();
      } else {
        Form().FrameEditor->EditUniqueFileMatch(unique);
      }
    });
  };
  FParser->OnClickGlobalMatch = [this](TResultsUniqueGlobalMatch* unique) {
    RunGuarded([&] {
      if (unique->HasMatches()) {
        FDetailsView->Control().ShowCollectedCounts(FResults, FOptions, unique);
        ShowDetails();
        FDetailsView->setFocus();
      } else {
        Form().FrameEditor->EditUniqueGlobalMatch(unique);
      }
    });
  };
}

// Writes both views from the results and brings them up to date. Without results it does nothing
// and leaves FStale as it is.
void TFrameResults::Rebuild() {
  if (!FResults) return;
  HookParser();
  // Options that do not suit the action and results are changed before anything is written, and
  // the boxes are then refilled, so that they show what the text was really made with.
  const TResultsOptions coerced = RebuildOptions(FOptions, Facts());
  if (!(coerced == FOptions)) {
    FOptions = coerced;
    OptionsToControls();
  }
  FStale = false;
  FResultsView->Control().ShowResults(FResults, FOptions);
  FDetailsView->Control().ShowFileMessages(FResults, FOptions);
  ShowDetails();
}

// Needs results, and a main view already built from them with the current options; the callers
// check this through FStale and CanAppendResults.
void TFrameResults::AppendResults() {
  FResultsView->Control().RefreshResults();
  // With neither errors nor an abort the details view is left alone, so collected matches the user
  // is reading are not wiped by each append.
  if (FResults->HasErrors() || FResults->Aborted())
    FDetailsView->Control().ShowFileMessages(FResults, FOptions);
  ShowDetails();
}

void TFrameResults::ShowDetails() {
  FDetailsView->setVisible(FDetailsView->Control().Data().Size > 0);
}

void TFrameResults::AdjustOptions() {
  // The scandroft:: prefix is needed: inside the class the plain name finds this member, which
  // takes no arguments, and hides the free function.
  FOptions = scandroft::AdjustOptions(FOptions, Facts());
  OptionsToControls();
}

void TFrameResults::OptionsToControls() {
  // While this is set OptionChanged returns at once, so setting the boxes one by one cannot be
  // taken for choices of the user with half of the options still old.
  FFilling = true;
  // The option values serve directly as item indexes, so the items of each box must stay in the
  // order of their enum.
  ComboDisplay->setCurrentIndex(FOptions.Display);
  ComboGroup->setCurrentIndex(FOptions.Group);
  ComboTotals->setCurrentIndex(FOptions.Totals);
  ComboSortFiles->setCurrentIndex(FOptions.SortFiles);
  ComboSortMatches->setCurrentIndex(FOptions.SortMatches);
  ComboReplace->setCurrentIndex(FOptions.Replace);
  FFilling = false;
}

void TFrameResults::OptionChanged(TResultsOptionBox box, int value) {
  if (FFilling) return;
  // The change is worked out against the facts and may come back different from what was picked,
  // or with other options altered as well. The boxes are therefore refilled from the answer, which
  // also undoes a choice that was not accepted.
  const TOptionChange change = ApplyOptionChange(FOptions, box, value, Facts());
  FOptions = change.Options;
  OptionsToControls();
  if (change.Hint == ohError)
    Form().FrameAssistant->ShowError(change.Title, change.Message);
  else if (change.Hint == ohReset)
    Form().FrameAssistant->ResetHint();
  // During a run the views are left to the progress reports: FStale tells the next one that the
  // text needs rewriting. With Auto Update off it enables Update, provided there are results.
  if (FResults && FAutoUpdate && !CoreRunning())
    Rebuild();
  else
    FStale = true;
  UpdateCommands();
}

void TFrameResults::WordWrap(bool on) {
  // The details view always wraps.
  TScandroftResultsEditor& control = FResultsView->Control();
  control.SetWordWrap(on ? -1 : 0);
  control.SetWordWrapIndent(on ? 10 : 0);
  // Wrapped lines do not run past the edge, so the horizontal bar is needed only without wrapping.
  control.SetScrollBars(on ? TScrollStyle::ssVertical : TScrollStyle::ssBoth);
  // Changes nothing when the command itself called; for another caller it brings the check mark
  // into step.
  ActionWordWrap->setChecked(on);
}

void TFrameResults::BuildPopups() {
  PopupResults = new QMenu(this);
  PopupResults->setObjectName("PopupResults");
  PopupResults->addActions({ActionCopy, ActionCopyAppend, ActionSelectAll});
  PopupResults->addSeparator();
  PopupResults->addActions({ActionEditor, ActionQuillon});
  // Before it pops up the commands follow the caret, which a right click
  // has just moved.
  connect(PopupResults, &QMenu::aboutToShow, this, [this] { UpdateCommands(); });
  FResultsView->SetPopupMenu(PopupResults);
  PopupResultsDetails = new QMenu(this);
  PopupResultsDetails->setObjectName("PopupResultsDetails");
  PopupResultsDetails->addActions({ActionErrorCopy, ActionErrorCopyAppend, ActionErrorSelectAll});
  FDetailsView->SetPopupMenu(PopupResultsDetails);
}

// Can be called again, or with null to take the menu away. The button then goes back to a plain
// one without an arrow, and the pop-up menu loses its entry for the old menu.
void TFrameResults::SetExternalEditorsMenu(TPopupExternalEditors* menu) {
  FExternalEditors = menu;
  FEditorButton->setMenu(menu);
  FEditorButton->setPopupMode(menu ? QToolButton::MenuButtonPopup : QToolButton::DelayedPopup);
  // Removed before a new one is inserted, or a second call would leave two such entries.
  if (FOpenWith) {
    PopupResults->removeAction(FOpenWith);
    FOpenWith = nullptr;
  }
  if (!menu) return;
  menu->OnPopup = [this] { PrepareExternalEditors(); };
  // Into the editor pane with the file's results record, so its matches
  // show.
  menu->OnEditInScandroft = [this](const std::string& fileName, TFSItem* item) {
    // Gives null for no item or one that is not a file; the file is then opened without a results
    // record and without a syntax role.
    auto* node = dynamic_cast<TFSFile*>(item);
    TFrameEditor& editor = *Form().FrameEditor;
    if (!editor.OpenFile(fileName, node ? node->ResultsFile() : nullptr,
                         node ? node->SyntaxRole() : smrNone))
      return;
    if (Form().ActionViewEditor) Form().ActionViewEditor->trigger();
    editor.setFocus();
  };
  // The action is kept because it is the only handle by which a later call can take the submenu
  // out again.
  FOpenWith = PopupResults->insertMenu(ActionQuillon, menu);
  FOpenWith->setText("Open &With");
}

void TFrameResults::SetResultsFileName(const std::string& fileName) {
  FResultsFileName = fileName;
  // The caption follows the form's own results frame; an object that is not, or not yet, in
  // FrameResults leaves it alone.
  if (Form().FrameResults == this) Form().UpdateCaption();
}

void TFrameResults::FocusResults() {
  if (FResults) FResultsView->setFocus();
}

std::u16string TFrameResults::ViewText() const {
  WideString text;
  FResultsView->Control().Data().GetAllText(text);
  return text;
}

void TFrameResults::PrintResults() {
  if (!FResults) return;
  TVXEditorPrintPreview& preview = SharedPrintPreview(Form());
  TVXEditorPrinter& printer = preview.Printer();
  auto model = std::make_unique<TScandroftResultsPrinter>(printer);
  Prefs()->PreparePrintResults(*model);
  // The printout is made from the results and the current options, not from the text in the view,
  // so it can differ from the screen while that is stale.
  model->PrintResults(FAction.get(), FResults, FOptions);
  printer.Title = u"Scandroft Results";
  // The printer belongs to the shared preview, so a selection left by an earlier print must not
  // limit this one.
  printer.SetSelection(nullptr);
  printer.SetEditor(model.get());
  // The model ends with this function but the shared printer lives on. Declared after the model,
  // this guard is destroyed before it and takes the pointer back first, even when the preview
  // leaves by an exception.
  struct TDetach {
    TVXEditorPrinter& Printer;
    ~TDetach() { Printer.SetEditor(nullptr); }
  } detach{printer};
  preview.exec();
}

}  // namespace scandroft

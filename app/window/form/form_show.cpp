// FormShow: what happens once the window is first on screen: the designed
// layout kept, the settings loaded, the welcome text, and what the command
// line names opened in a fixed order, with at most one run started.
#include <algorithm>
#include <iterator>

#include <QAction>
#include <QGuiApplication>
#include <QResizeEvent>
#include <QDockWidget>
#include <QMenuBar>
#include <QToolBar>
#include <QShowEvent>
#include <QTabBar>
#include <QTimer>

#include "app/cmdline/command_line.h"
#include "app/panes/html_text.h"
#include "app/window/action/frame_action.h"
#include "app/window/assistant/frame_assistant.h"
#include "app/window/editor/frame_editor.h"
#include "app/window/file_selector/frame_file_selector.h"
#include "app/window/form/form_scandroft.h"
#include "app/window/library/frame_library.h"
#include "app/window/results/frame_results.h"
#include "app/window/undo/frame_undo.h"
#include "model/action/action.h"
#include "model/selection/file_selection.h"
#include "platform/settings.h"
#include "ui/messenger/messenger.h"

namespace scandroft {

void TFormScandroft::showEvent(QShowEvent* event) {
  QMainWindow::showEvent(event);
  if (event->spontaneous() || !FDesignedLayout.isNull()) return;
  FitDesignedSizes();
  FDesignedLayout = saveState();
  // After the first paint, so that a run started from the command line has
  // a window to report in.
  QTimer::singleShot(0, this, [this] { RunGuarded([this] { FormShow(); }); });
}

// The designed panels' sizes for the window's size. Sizes take only once
// the window is laid out. The action pane gets what the action shows
// without scrolling and the results the rest: a plain search leaves them
// most of the height, a search-and-replace takes more (RefitActionPane).
void TFormScandroft::FitDesignedSizes() {
  resizeDocks({PanelFileSelector, PanelAction}, {width() * 3 / 10, width() * 7 / 10},
              Qt::Horizontal);
  resizeDocks({PanelFileSelector, PanelAssistant}, {height() * 6 / 10, height() * 4 / 10},
              Qt::Vertical);
  FitActionPane();
}

// Qt shares out sizes that do not add up to the room: give what there is.
int TFormScandroft::ActionRoom() const {
  return height() - menuBar()->sizeHint().height() - ToolbarMain->sizeHint().height();
}

namespace {

// A tab behind another stays visible, out of the window.
bool InSight(const QDockWidget* panel) {
  return panel->isVisible() && !panel->isFloating() && panel->x() >= 0 && panel->y() >= 0;
}

// Shares out left in proportion to the heights the panels have, none under
// its least height while the others can spare it.
QList<int> ShareOut(const QList<QDockWidget*>& panels, int left) {
  int had = 0;
  for (const QDockWidget* panel : panels) had += std::max(panel->height(), 1);
  QList<int> sizes;
  for (const QDockWidget* panel : panels) sizes << left * std::max(panel->height(), 1) / had;
  for (qsizetype i = 0; i < panels.size(); ++i) {
    int lack = panels[i]->minimumSizeHint().height() - sizes[i];
    for (qsizetype j = 0; j < panels.size() && lack > 0; ++j) {
      const int spare = sizes[j] - panels[j]->minimumSizeHint().height();
      if (j == i || spare <= 0) continue;
      const int take = std::min(spare, lack);
      sizes[j] -= take;
      sizes[i] += take;
      lack -= take;
    }
  }
  return sizes;
}

}  // namespace

QList<QDockWidget*> TFormScandroft::PanelsBelowAction() const {
  const Qt::DockWidgetArea area = dockWidgetArea(PanelAction);
  if (!InSight(PanelAction) || !InSight(PanelResults) || dockWidgetArea(PanelResults) != area)
    return {};
  const QRect a = PanelAction->geometry();
  QList<QDockWidget*> below;
  for (QDockWidget* panel : {PanelFileSelector, PanelLibrary, PanelResults, PanelEditor, PanelUndo,
                             PanelAssistant}) {
    const QRect r = panel->geometry();
    if (InSight(panel) && dockWidgetArea(panel) == area && r.top() > a.bottom() &&
        r.left() == a.left() && r.right() == a.right())
      below << panel;
  }
  std::sort(below.begin(), below.end(),
            [](QDockWidget* x, QDockWidget* y) { return x->y() < y->y(); });
  if (below.isEmpty() || below.front() != PanelResults) return {};
  return below;
}

// Tabbed with other panels, the pane has their tab bar under it, within
// the height it is given.
int TFormScandroft::ActionTabsHeight(const QList<QDockWidget*>& below) const {
  if (below.isEmpty() || tabifiedDockWidgets(PanelAction).isEmpty()) return 0;
  const QRect a = PanelAction->geometry(), r = below.front()->geometry();
  for (const QTabBar* bar : findChildren<QTabBar*>(Qt::FindDirectChildrenOnly)) {
    const QRect t = bar->geometry();
    if (bar->isVisible() && t.top() > a.bottom() && t.bottom() < r.top() && t.left() <= a.right() &&
        t.right() >= a.left())
      return t.height();
  }
  return 0;
}

int TFormScandroft::ActionFitHeight(const TActionHeights& heights, int room,
                                    const QList<QDockWidget*>& below) const {
  const int tabs = ActionTabsHeight(below);
  const int title = PanelAction->fontMetrics().height() + 8 + tabs;
  // The panels below keep a quarter, and no less than their least heights
  // with their tabs and the splitters, which Qt would take back from the
  // pane.
  int around = below.isEmpty() ? 0 : room - PanelAction->height() - tabs;
  int least = below.isEmpty() ? PanelResults->minimumSizeHint().height() : 0;
  for (const QDockWidget* panel : below) {
    around -= panel->height();
    least += panel->minimumSizeHint().height();
  }
  const int most = std::min(room * 3 / 4, room - around - least);
  if (heights.Whole + title <= most) return heights.Whole + title;
  if (heights.Rows + title <= most) return heights.Rows + title;
  // Cut between two rows, not through a box.
  const auto end = std::upper_bound(heights.RowEnds.begin(), heights.RowEnds.end(), most - title);
  return end == heights.RowEnds.begin() ? most : *std::prev(end) + title;
}

// The panels below share what the action leaves as they shared it before,
// so a splitter the user moved between them keeps its proportion.
void TFormScandroft::FitActionPane() {
  const QList<QDockWidget*> below = PanelsBelowAction();
  const int room = ActionRoom();
  const int action = ActionFitHeight(FrameAction->Heights(), room, below);
  QList<QDockWidget*> docks = {PanelAction};
  QList<int> sizes = {action};
  if (below.isEmpty()) {
    // Not laid out yet (the first show): the designed place.
    docks << PanelResults;
    sizes << room - action;
  } else {
    // Their sizes hold their tab bars, and Qt takes the splitters out.
    docks << below;
    sizes << ShareOut(below, room - action);
  }
  FActionFitPending = true;
  resizeDocks(docks, sizes, Qt::Vertical);
  FActionFitted = true;
  // Once the docks are laid out again.
  QTimer::singleShot(0, this, [this] {
    FActionFitPending = false;
    FActionFitWindow = size();
  });
}

// The pane follows what the action shows only while it stands above the
// results where the last fit put it: a splitter the user moved, or another
// layout, stays where it is.
void TFormScandroft::RefitActionPane() {
  if (FActionFitted && !PanelsBelowAction().isEmpty()) FitActionPane();
}

// Only a splitter dragged by the user ends the fit (the layouts end it
// themselves): the pane also changes height at the window's own size when
// a style, a font or the toolbars change, or when the window system
// settles the window late at start-up, and the fit must outlive those.
bool TFormScandroft::eventFilter(QObject* watched, QEvent* event) {
  if (watched == PanelAction && event->type() == QEvent::Resize && FActionFitted &&
      !FActionFitPending) {
    const auto* resize = static_cast<QResizeEvent*>(event);
    if (size() != FActionFitWindow)
      FActionFitWindow = size();
    else if (QGuiApplication::mouseButtons() != Qt::NoButton &&
             resize->oldSize().height() != resize->size().height())
      FActionFitted = false;
  }
  return QMainWindow::eventFilter(watched, event);
}

void TFormScandroft::FormShow() {
  // A close asked meanwhile (a signal) follows once FormShow is done.
  struct TMarkShown {
    TFormScandroft& Form;
    ~TMarkShown() {
      Form.FShown = true;
      if (Form.FCloseWhenIdle) Form.CloseWhenIdle();
    }
  } markShown{*this};
  LoadSettings();
  FrameAssistant->ShowWelcome();
  // After the welcome, which would hide it: every setting the file held is
  // back at its default, and the user should know why and where the old
  // file went.
  if (FStore && !FStore->LoadError().empty())
    FrameAssistant->ShowError("Damaged settings", EscapeHtml(FStore->LoadError() + "."));
  auto line = std::make_unique<TScandroftCommandLine>();
  line->Parse(FCommandLine);
  if (!line->ErrorMessage.empty()) {
    TMessenger messenger;
    messenger.Caption = kCommandLineErrorTitle;
    messenger.BitmapType = 3;
    messenger.ExecuteText(line->ErrorMessage);
    return;
  }
  const bool applied = ApplyCommandLine(*line);
  // What the command line or its action file shows, at the size the
  // window has now.
  RefitActionPane();
  if (applied) StartCommandLineRun(*line);
}

// Each pane reports its own failure; a failure of the results, action or
// selection file stops what follows it and the run.
bool TFormScandroft::ApplyCommandLine(TScandroftCommandLine& line) {
  bool ok = true;
  if (!line.UndoHistoryFile.empty())
    RunGuarded([&] { FrameUndo->OpenUndoFile(line.UndoHistoryFile); });
  // The file named is what the user came for: its tab goes in front.
  if (!line.EditorFile.empty() && FrameEditor->OpenFile(line.EditorFile)) {
    PanelEditor->show();
    PanelEditor->raise();
  }
  if (!line.LibraryFile.empty()) FrameLibrary->OpenLibraryFile(line.LibraryFile);
  if (!line.ResultsOptionsGiven && !line.ResultsFile.empty())
    ok = FrameResults->OpenResultsFile(line.ResultsFile);
  if (line.Action)
    FrameAction->SetAction(*line.Action);
  else if (!line.ActionFile.empty() && ok)
    ok = FrameAction->OpenActionFile(line.ActionFile);
  if (line.FileSelection)
    FrameFileSelector->SetSelection(*line.FileSelection, true);
  else if (!line.FileSelectionFile.empty() && ok)
    ok = FrameFileSelector->OpenFileSelectionFile(line.FileSelectionFile);
  else if (!line.ContextFolder.empty())
    FrameFileSelector->AddFolder(line.ContextFolder, line.ContextFolderRecurse);
  if (line.ResultsOptionsGiven) FrameResults->SetResultsOptions(line);
  return ok;
}

// Through the action pane's command, as if the user had started it. A
// window never quits after a run: a start with "quit" is a batch run.
void TFormScandroft::StartCommandLineRun(TScandroftCommandLine& line) {
  QAction* command = line.Preview   ? FrameAction->ActionPreview
                     : line.Execute ? FrameAction->ActionExecute
                     : line.Quick   ? FrameAction->ActionQuickExecute
                                    : nullptr;
  if (!command) return;
  FCommandSaveFile = line.SaveFile;
  FCommandSaveFormat = line.SaveFormat;
  command->trigger();
}

}  // namespace scandroft

// TFormScandroft: the main window. Seven dock panels hold the panes (file
// selector, action, library, results, editor, undo, assistant), nested
// freely, with no central widget in view. The window brings the program up
// (FormCreate in the constructor, FormShow once it is first shown) and
// down (close, destructor), runs actions from the action pane and hands
// what a run leaves to the panes.
//
// Everything runs on the GUI thread; the core's worker reaches it through
// the dispatcher, which the Qt event loop serves.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include <QByteArray>
#include <QMainWindow>
#include <QPointer>

#include "foundations/unicode/data_format.h"
#include "model/types/enums.h"
#include "model/undo/undo_client.h"
#include "platform/messages/message_window.h"
#include "ui/controls/about_info.h"

class QComboBox;
class QDockWidget;
class QKeyEvent;
class QMenu;
class QToolBar;

namespace scandroft {

// The class name by which other copies find a live main window.
inline constexpr char kMainWindowClass[] = "TFormScandroft";

class INetworkLogin;
class TFormHelp;
class TFormScandroftPrefs;
class TFrame;
class TFrameAction;
struct TActionHeights;
class TFrameAssistant;
class TFrameEditor;
class TFrameFileSelector;
class TFrameLibrary;
class TFrameResults;
class TFrameUndo;
class TPopupExternalEditors;
class TMemIniFile;
class TScandroftCommandLine;
class TScandroftConverter;
class TScandroftCore;
class TToolbarLink;
struct TRunOutcome;

struct TWindowOptions {
  // The undo manager the undo pane starts (tests name the built one).
  TUndoClientOptions Undo;
};

class TFormScandroft : public QMainWindow {
 public:
  // FormCreate. commandLine: the program's arguments, applied by FormShow.
  explicit TFormScandroft(std::vector<std::string> commandLine = {},
                          TWindowOptions options = {});
  // FormDestroy: the core, then the converter (which deletes its
  // temporary files).
  ~TFormScandroft() override;

  // ---- running an action ----
  // Validates and hands over the selection and the action, connects the
  // undo manager, prepares (a compile error puts the user on the faulty
  // text) and starts the run.
  void ExecuteAction(TExecutionMode mode);
  // Stops the run; a run the command line started then saves nothing.
  void AbortAction();
  bool Running() const;
  // A command waits in a local event loop (for the undo manager): run
  // commands and closing wait for it to end.
  bool Busy() const { return FBusy > 0; }
  // Held while a command may wait in a local event loop: meanwhile no run
  // starts and the window does not close; a close asked meanwhile follows.
  class TBusy {
   public:
    explicit TBusy(TFormScandroft& form);
    ~TBusy();
    TBusy(const TBusy&) = delete;
    TBusy& operator=(const TBusy&) = delete;

   private:
    TFormScandroft& FForm;
  };
  TScandroftCore* Core() const { return FCore.get(); }
  TScandroftConverter& Converter() const { return *FConverter; }

  // ---- start-up and shut-down ----
  // Whether FormShow has run.
  bool Shown() const { return FShown; }
  // The saved dock arrangement waits for the window to reach the size it
  // was saved at.
  bool DocksPending() const { return !FPendingDocks.isEmpty(); }
  // SIGINT or SIGTERM: the run is aborted unasked, the window closes once
  // it ended, the settings are saved.
  void StopBySignal();
  // The enabled state of every pane's commands.
  void UpdateCommands();
  // The letters the menu bar's Alt keys take (lower case): no pane uses them.
  QString MenuBarMnemonics() const;
  // Those and the letters the other panes show: Alt keys are the window's,
  // so a pane takes them only when it has no other.
  QString MnemonicsOutside(const QWidget* pane) const;
  // The letters a pane takes only when it has no other: the action pane,
  // where typing starts, chooses first and shuns none; the others shun
  // what the rest of the window shows.
  QString MnemonicsShunned(const QWidget* pane) const;
  // Every pane's Alt keys again, the action pane's first.
  void AssignAllMnemonics();

  // ---- commands ----
  // A link of the assistant: "pane.Control" shows the pane and focuses the
  // control; "help.topic" shows help.
  void ShowTopic(const std::string& link);
  // The help window (made on first use) shows page ("repeat.html#limit").
  void ShowHelp(const std::string& page);
  // Null until the help was first shown.
  TFormHelp* HelpWindow() const;
  // Where the help window reads its pages (beside the program, or the
  // installed ones); a test may point it elsewhere before the first help.
  std::string HelpPagesFolder;
  // The control named name (any case) below parent, each parent's children
  // searched from the last to the first; null when there is none.
  static QWidget* FindControlByName(const QString& name, QWidget* parent);
  // The editor pane opens fileName (after asking to save its own), then
  // shows itself with the focus; false when the file did not open.
  bool OpenFileInEditor(const std::string& fileName);
  // The run buttons' links on the action pane's toolbar, each null when
  // the toolbar shows none.
  void FindActionButtonLinks(TToolbarLink*& executeLink, TToolbarLink*& quickLink) const;
  // The library pane's search text goes to the top of the search box's
  // items (moved there, or added, dropping the oldest beyond the maximum),
  // and the box shows it.
  void AddLibrarySearchHistory(const std::string& text);
  // The caption and the taskbar title from the files the panes have open;
  // the panes call it whenever they open, save or clear a file.
  void UpdateCaption();
  // The preferences reach every pane: fonts, colours, carets.
  void ApplyPreferences();
  // The preferences dialog (made on first use): on OK applied and saved.
  void PrefsCommand();
  TFormScandroftPrefs* PrefsDialog() const { return FPrefsDialog; }
  // The keys the window routes itself, asked for each key that reaches
  // focus (a control of this window): first as a shortcut override
  // (execute false), then as the key press (execute true). True when the
  // window took the key.
  bool BarManagerShortCut(QKeyEvent& event, QWidget* focus, bool execute);
  // widget lies in this window or one of its floating panels.
  bool OwnsWidget(const QWidget* widget) const;
  // The web and mail addresses of the Help menu (section "Links").
  const TScandroftLinks& Links() const { return FLinks; }

  // ---- the panes and their dock panels ----
  TFrameFileSelector* FrameFileSelector = nullptr;
  TFrameAction* FrameAction = nullptr;
  TFrameLibrary* FrameLibrary = nullptr;
  TFrameResults* FrameResults = nullptr;
  TFrameEditor* FrameEditor = nullptr;
  TFrameUndo* FrameUndo = nullptr;
  TFrameAssistant* FrameAssistant = nullptr;
  QDockWidget* PanelFileSelector = nullptr;
  QDockWidget* PanelAction = nullptr;
  QDockWidget* PanelLibrary = nullptr;
  QDockWidget* PanelResults = nullptr;
  QDockWidget* PanelEditor = nullptr;
  QDockWidget* PanelUndo = nullptr;
  QDockWidget* PanelAssistant = nullptr;
  // The external-editors menus: the file selector's, and the results
  // pane's, which the editor pane borrows.
  TPopupExternalEditors* PopupExternalEditorsFileSelector = nullptr;
  TPopupExternalEditors* PopupExternalEditorsResults = nullptr;
  // Each shows its panel and makes it the active one.
  QAction* ActionViewFileSelector = nullptr;
  QAction* ActionViewAction = nullptr;
  QAction* ActionViewLibrary = nullptr;
  QAction* ActionViewResults = nullptr;
  QAction* ActionViewEditor = nullptr;
  QAction* ActionViewUndo = nullptr;
  QAction* ActionViewAssistant = nullptr;
  QAction* ActionExit = nullptr;
  QAction* ActionNewInstance = nullptr;
  QAction* ActionPrefs = nullptr;
  // Help: the topics say that help is not available; web pages, support
  // and about.
  QAction* ActionHelpContents = nullptr;
  QAction* ActionHelpStart = nullptr;
  QAction* ActionHelpExamples = nullptr;
  QAction* ActionHelpKeyboard = nullptr;
  QAction* ActionHelpCommandLine = nullptr;
  QAction* ActionHelpRegexQuick = nullptr;
  QAction* ActionHelpRegex = nullptr;
  QAction* ActionHelpWeb = nullptr;
  QAction* ActionHelpVersion = nullptr;
  QAction* ActionHelpSupport = nullptr;
  QAction* ActionHelpAbout = nullptr;
  // The window's own toolbar: the panes and the library search box.
  QToolBar* ToolbarMain = nullptr;
  // Typing highlights the text in the library; Enter finds the next
  // stored action that holds it.
  QComboBox* ComboLibrarySearch = nullptr;
  // Layouts and looks.
  QAction* ActionViewRestore = nullptr;
  QAction* ActionViewSideBySide = nullptr;
  QAction* ActionViewWidescreen = nullptr;
  QAction* ActionViewDualMonitorTabbed = nullptr;
  QAction* ActionViewDualMonitorSide = nullptr;
  QAction* ActionViewOffice = nullptr;
  QAction* ActionViewLargeIcons = nullptr;

  // Re-docks the seven panels in one of the fixed layouts, then the welcome.
  void ApplyDockLayout(int layout);
  // The layout the window was designed with, as kept at its first show.
  void RestoreDesignedLayout();
  bool OfficeLook() const { return FOfficeLook; }
  void SetOfficeLook(bool on);
  bool LargeIcons() const { return FLargeIcons; }
  void SetLargeIcons(bool on);

 protected:
  bool event(QEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  QDockWidget* AddPanel(const char* name, const QString& title, TFrame* frame);
  QAction* AddViewCommand(const char* name, const QString& caption, const std::string& hint,
                          QDockWidget* panel, std::function<void()> before = {});
  void BuildDesignedLayout();
  void BuildMenus();
  void BuildMainToolbar();
  void LoadLibrarySearchHistory();
  void SaveLibrarySearchHistory();
  void BuildPrefsCommand(QMenu* file);
  void BuildHelpMenu();
  void InstallShortCutRouter();
  QDockWidget* PanelOf(const QWidget* widget) const;
  // The control last focused in the panel, or else its first one in the
  // tab order, takes the focus, so typing goes to the pane just shown.
  void FocusPane(QDockWidget* panel);
  void RememberFocus(QWidget* now);
  QList<TFrame*> Frames() const;
  void FormShow();
  void FitDesignedSizes();
  // The action pane's height (its title with it) out of room shared with
  // the panels below it: the whole action, or else its rows down to the
  // comments, as far as those keep a quarter.
  int ActionFitHeight(const TActionHeights& heights, int room,
                      const QList<QDockWidget*>& below) const;
  void FitActionPane();
  // The height the action's column shares out.
  int ActionRoom() const;
  // The height of the tab bar under the action pane, 0 without one.
  int ActionTabsHeight(const QList<QDockWidget*>& below) const;
  // The panels in sight below the action pane across its column, top down,
  // the results first (the designed way, or with the editor under them);
  // none when the action pane stands elsewhere.
  QList<QDockWidget*> PanelsBelowAction() const;
  void RefitActionPane();
  bool ApplyCommandLine(TScandroftCommandLine& line);
  void StartCommandLineRun(TScandroftCommandLine& line);
  void LoadSettings();
  void SaveSettings();
  void BuildLayoutCommands(QMenu* view);
  QList<QToolBar*> PaneToolBars() const;
  void BuildToolbarsMenu(QMenu* view);
  void PutToolBarsBack();
  void UpdateDualMonitorCommands();
  void LoadWindowState();
  void SaveWindowState();
  // Restores the pending arrangement once the window has its saved size,
  // or at once with force (the window cannot have that size).
  void RestorePendingDocks(bool force);
  void NewInstance();
  void ApplicationActivate();
  void ActionFinished(TRunOutcome outcome);
  // Asks whether to run although the undo record could not be kept (why:
  // problem); true for Yes.
  bool RunWithoutUndo(const std::string& problem);
  void SaveCommandLineResults();
  void CloseWhenIdle();

  std::vector<std::string> FCommandLine;
  // Names this window to other copies of the program ("/uninstall" refuses
  // while one lives).
  std::unique_ptr<TMessageWindow> FClassWindow;
  std::unique_ptr<TScandroftConverter> FConverter;
  std::unique_ptr<TScandroftCore> FCore;
  std::unique_ptr<TMemIniFile> FStore;
  // The toolbars' and the docks' stores; null when refused at loading, so
  // closing never replaces them.
  std::unique_ptr<TMemIniFile> FToolbarStore;
  std::unique_ptr<TMemIniFile> FDockingStore;
  TFormScandroftPrefs* FPrefsDialog = nullptr;
  // Over a modal dialog the help belongs to that dialog, which may free it.
  QPointer<TFormHelp> FHelpWindow;
  // The login question this window installed for the network.
  INetworkLogin* FNetworkLogin = nullptr;
  TScandroftLinks FLinks;
  bool FOfficeLook = false;
  bool FLargeIcons = false;
  QByteArray FDesignedLayout;
  QByteArray FPendingDocks;
  QSize FPendingDocksSize;
  std::map<const QDockWidget*, QPointer<QWidget>> FLastFocus;
  bool FShown = false;
  // The action pane stands at the height fitted to its action (none of the
  // user's splitters or layouts since), and the window's size then; the
  // pane's own resizes while a fit settles are not the user's.
  bool FActionFitted = false;
  bool FActionFitPending = false;
  QSize FActionFitWindow;
  int FBusy = 0;
  // Set by a stop signal or a close answered Yes during a run: the window
  // closes as soon as nothing runs or waits.
  bool FCloseWhenIdle = false;
  bool FStopRequested = false;
  // The results file a command-line run saves, and its format.
  std::string FCommandSaveFile;
  TVXDataFormat FCommandSaveFormat = dfUTF8;
};

}  // namespace scandroft

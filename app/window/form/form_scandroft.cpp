#include "app/window/form/form_scandroft.h"

#include <vector>

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDockWidget>
#include <QGuiApplication>
#include <QKeySequence>
#include <QMenuBar>
#include <QStatusTipEvent>
#include <QTimer>

#include "app/panes/help_topics.h"
#include "app/window/action/frame_action.h"
#include "app/window/assistant/frame_assistant.h"
#include "app/window/common/icons.h"
#include "app/window/common/mnemonics.h"
#include "app/window/common/popup_external_editors.h"
#include "app/window/editor/frame_editor.h"
#include "app/window/file_selector/frame_file_selector.h"
#include "app/window/library/frame_library.h"
#include "app/window/results/frame_results.h"
#include "app/window/undo/frame_undo.h"
#include "conversion/converter.h"
#include "editor_model/view/editor_shortcuts.h"
#include "engine/run/scandroft_core.h"
#include "model/library/library.h"
#include "model/qt/network_login_form.h"
#include "model/undo/undo_action.h"
#include "platform/environment.h"
#include "platform/gio/gio_network_browser.h"
#include "platform/exceptions.h"
#include "platform/settings.h"
#include "platform/settings_location.h"
#include "ui/messenger/messenger.h"
#include "ui/prefs/prefs.h"
#include "ui/qt/screen_fit.h"

namespace scandroft {

namespace {

// The login questions of the open windows, oldest first (main thread
// only): the newest answers for the network, and a window that closes
// hands that over to the newest left.
std::vector<INetworkLogin*>& WindowLogins() {
  static std::vector<INetworkLogin*> logins;
  return logins;
}

void TellError(const std::string& caption, const std::string& text) {
  TMessenger messenger;
  messenger.Caption = caption;
  messenger.BitmapType = 3;
  messenger.ExecuteText(text);
}

}  // namespace

// FormCreate.
TFormScandroft::TFormScandroft(std::vector<std::string> commandLine, TWindowOptions options)
    : FCommandLine(std::move(commandLine)), FConverter(std::make_unique<TScandroftConverter>()) {
  setObjectName("FormScandroft");
  setWindowTitle("Scandroft");
  setWindowIcon(Icons().Icon(icResults));
  // This window, its dialogs, floating panels and the help window.
  KeepWindowsOnScreen();
  HelpPagesFolder = HelpFolder(ProgramFolder());
  // A network server that refuses the file selector asks through this
  // window for a login (offscreen nobody is asked).
  FNetworkLogin = new TFormNetworkLogin(this);
  WindowLogins().push_back(FNetworkLogin);
  SetNetworkLogin(FNetworkLogin);
  // Servers and shares are browsed through the desktop's network layer.
  if (!NetworkBrowser()) InstallGioNetworkBrowser();
  FrameFileSelector = new TFrameFileSelector(*this);
  FrameAction = new TFrameAction(*this);
  FrameLibrary = new TFrameLibrary(*this);
  FrameResults = new TFrameResults(*this);
  FrameEditor = new TFrameEditor(*this);
  FrameUndo = new TFrameUndo(*this, std::move(options.Undo));
  FrameAssistant = new TFrameAssistant(*this);
  PopupExternalEditorsFileSelector = new TPopupExternalEditors(this, "PopupExternalEditorsFileSelector");
  PopupExternalEditorsResults = new TPopupExternalEditors(this, "PopupExternalEditorsResults");
  for (TPopupExternalEditors* menu : {PopupExternalEditorsFileSelector, PopupExternalEditorsResults}) {
    menu->OnEditInScandroft = [this](const std::string& fileName, TFSItem*) {
      OpenFileInEditor(fileName);
    };
    menu->OnRunError = [this](const std::string& title, const std::string& message) {
      FrameAssistant->ShowError(title, message);
    };
  }
  FrameAction->OnActionFileNameChanged = [this] { UpdateCaption(); };
  // An action checked by the action pane goes to the library shown.
  FrameAction->OnAddToLibrary = [this](const TScandroftAction& action) {
    PanelLibrary->show();
    PanelLibrary->raise();
    FrameLibrary->AddAction(TScandroftLibraryAction::Clone(action));
  };
  FrameFileSelector->SetExternalEditorsMenu(PopupExternalEditorsFileSelector);
  FrameResults->SetExternalEditorsMenu(PopupExternalEditorsResults);
  FrameEditor->SetExternalEditorsMenu(PopupExternalEditorsResults);
  PanelFileSelector = AddPanel("PanelFileSelector", "File Selector", FrameFileSelector);
  PanelAction = AddPanel("PanelAction", "Action", FrameAction);
  PanelLibrary = AddPanel("PanelLibrary", "Library", FrameLibrary);
  PanelResults = AddPanel("PanelResults", "Results", FrameResults);
  PanelEditor = AddPanel("PanelEditor", "Editor", FrameEditor);
  PanelUndo = AddPanel("PanelUndo", "Undo History", FrameUndo);
  PanelAssistant = AddPanel("PanelAssistant", "Assistant", FrameAssistant);

  ActionViewFileSelector = AddViewCommand("ActionViewFileSelector", "&File Selector",
      "File Selector|Shows the file selector, where you choose the files and folders to search.",
      PanelFileSelector);
  ActionViewAction = AddViewCommand("ActionViewAction", "&Action",
      "Action|Shows the action pane, where you say what to search for and what to do with it.",
      PanelAction);
  ActionViewLibrary = AddViewCommand("ActionViewLibrary", "&Library",
      "Library|Shows the library of stored actions.", PanelLibrary, [this] {
        if (!PanelLibrary->toggleViewAction()->isChecked()) FrameLibrary->ReloadIfChanged();
      });
  ActionViewResults = AddViewCommand("ActionViewResults", "&Results",
      "Results|Shows the results of the last run.", PanelResults);
  ActionViewEditor = AddViewCommand("ActionViewEditor", "&Editor",
      "Editor|Shows the built-in editor.", PanelEditor);
  ActionViewUndo = AddViewCommand("ActionViewUndo", "&Undo History",
      "Undo History|Shows the executed actions, which you can undo.", PanelUndo, [this] {
        FrameUndo->ConnectUndoManager(false);
        FrameUndo->RefreshHistory();
      });
  ActionViewAssistant = AddViewCommand("ActionViewAssistant", "A&ssistant",
      "Assistant|Shows the assistant, which explains what is under the mouse or has the focus.",
      PanelAssistant);
  BuildMainToolbar();
  BuildDesignedLayout();
  BuildMenus();
  AssignAllMnemonics();
  // The pane named its run buttons before the window could find them.
  FrameAction->UpdateActionTypeCaptions();
  InstallShortCutRouter();

  connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) { RememberFocus(now); });
  connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
    if (state == Qt::ApplicationActive) RunGuarded([this] { ApplicationActivate(); });
  });
  MakeHtmlHints(findChildren<QAction*>());
  // Ctrl+Shift+E belongs to the external editor; Ctrl+G is the usual "go
  // back" key of the built-in one.
  TVXEditorShortCuts& keys = EditorShortCuts();
  keys.SetShortCut(escBeginSelection, scNone);
  keys.SetShortCut(escEndSelection, scNone);
  keys.SetShortCut(escGoToPrevEditPos, scCtrl | KeyOfLetter('G'));
  FrameEditor->OnSaveUndo = [this](std::unique_ptr<TUndoAction> record) {
    FrameUndo->AddEditorSave(std::move(record));
  };
  try {
    FClassWindow = std::make_unique<TMessageWindow>([](TMessage&) {}, kMainWindowClass);
  } catch (const Exception&) {
    // Without a message folder other copies cannot see us; nothing else needs it.
  }
  resize(1180, 760);
  UpdateCommands();
}

// FormDestroy.
TFormScandroft::~TFormScandroft() {
  // A question put in place by someone else since stays.
  std::vector<INetworkLogin*>& logins = WindowLogins();
  std::erase(logins, FNetworkLogin);
  if (NetworkLogin() == FNetworkLogin) SetNetworkLogin(logins.empty() ? nullptr : logins.back());
  // The editor lets go of the results before they can go.
  FrameEditor->ClearMatches();
  if (FCore) {
    // A run still going (the window destroyed without closing) ends
    // without handing its products to panes that are going away.
    FCore->ActionFinished = nullptr;
    FCore->Abort();
    FCore.reset();
  }
  FConverter.reset();
}

QDockWidget* TFormScandroft::AddPanel(const char* name, const QString& title, TFrame* frame) {
  auto* panel = new QDockWidget(title, this);
  panel->setObjectName(name);
  panel->setWidget(frame);
  return panel;
}

QAction* TFormScandroft::AddViewCommand(const char* name, const QString& caption,
                                        const std::string& hint, QDockWidget* panel,
                                        std::function<void()> before) {
  auto* action = new QAction(caption, this);
  action->setObjectName(name);
  SetDesignHint(action, hint);
  connect(action, &QAction::triggered, this, [this, panel, before = std::move(before)] {
    RunGuarded([&] {
      if (before) before();
      panel->show();
      panel->raise();
      FocusPane(panel);
    });
  });
  return action;
}

// Side by side: file selector over the assistant on the left, the action
// over the results (with editor, library and undo as tabs) on the right.
void TFormScandroft::BuildDesignedLayout() {
  setDockNestingEnabled(true);
  setDockOptions(dockOptions() | QMainWindow::AllowTabbedDocks | QMainWindow::AnimatedDocks);
  addDockWidget(Qt::LeftDockWidgetArea, PanelFileSelector);
  splitDockWidget(PanelFileSelector, PanelAssistant, Qt::Vertical);
  addDockWidget(Qt::RightDockWidgetArea, PanelAction);
  splitDockWidget(PanelAction, PanelResults, Qt::Vertical);
  tabifyDockWidget(PanelResults, PanelEditor);
  tabifyDockWidget(PanelEditor, PanelLibrary);
  tabifyDockWidget(PanelLibrary, PanelUndo);
  PanelResults->raise();
}

void TFormScandroft::BuildMenus() {
  QMenu* file = menuBar()->addMenu("&File");
  ActionNewInstance = file->addAction("&New Instance");
  ActionNewInstance->setObjectName("ActionNewInstance");
  SetDesignHint(ActionNewInstance, "New Instance|Starts another Scandroft window, with the settings of this one.");
  connect(ActionNewInstance, &QAction::triggered, this, [this] { RunGuarded([this] { NewInstance(); }); });
  BuildPrefsCommand(file);
  file->addSeparator();
  ActionExit = file->addAction("E&xit");
  ActionExit->setObjectName("ActionExit");
  ActionExit->setShortcut(QKeySequence("Ctrl+Q"));
  SetDesignHint(ActionExit, "Exit|Closes Scandroft.");
  connect(ActionExit, &QAction::triggered, this, [this] { close(); });
  QMenu* view = menuBar()->addMenu("&View");
  view->addActions({ActionViewFileSelector, ActionViewAction, ActionViewLibrary, ActionViewResults,
                    ActionViewEditor, ActionViewUndo, ActionViewAssistant});
  BuildLayoutCommands(view);
  BuildToolbarsMenu(view);
  // The assistant's words send the user to "the File Selector menu": it is
  // the pane's pop-up menu, on the menu bar too.
  QMenu* selector = FrameFileSelector->PopupFileSelector();
  selector->setTitle("File Se&lector");
  menuBar()->addMenu(selector);
  connect(selector, &QMenu::aboutToShow, FrameFileSelector, [this] { FrameFileSelector->UpdateCommands(); });
  QMenu* action = menuBar()->addMenu("&Action");
  action->addActions({FrameAction->ActionPreview, FrameAction->ActionExecute,
                      FrameAction->ActionQuickExecute, FrameAction->ActionAbort});
  action->addSeparator();
  action->addActions({FrameAction->ActionOpen, FrameAction->ActionSave,
                      FrameAction->ActionFavorites, FrameAction->ActionLibrary,
                      FrameAction->ActionClear});
  // The pane's editing commands act on its focused box; the boxes keep
  // their own keys.
  QMenu* edit = action->addMenu("E&dit");
  edit->addActions({FrameAction->ActionUndo, FrameAction->ActionRedo, FrameAction->ActionCut,
                    FrameAction->ActionCopy, FrameAction->ActionPaste,
                    FrameAction->ActionSelectAll, FrameAction->ActionInsertFile,
                    FrameAction->ActionPlaceholders, FrameAction->ActionZelmora});
  connect(action, &QMenu::aboutToShow, FrameAction, [this] { FrameAction->UpdateEditCommands(); });
  BuildHelpMenu();
}

QString TFormScandroft::MenuBarMnemonics() const {
  QString letters;
  for (QAction* menu : menuBar()->actions())
    if (const QChar c = MnemonicOf(menu->text()); !c.isNull()) letters += c;
  return letters;
}

QString TFormScandroft::MnemonicsShunned(const QWidget* pane) const {
  return pane == FrameAction ? QString() : MnemonicsOutside(pane);
}

void TFormScandroft::AssignAllMnemonics() {
  for (TFrame* frame : Frames())
    if (!frame) return;
  AssignMnemonics(FrameAction, MenuBarMnemonics());
  for (TFrame* frame : Frames())
    if (frame != FrameAction) AssignMnemonics(frame, MenuBarMnemonics(), MnemonicsShunned(frame));
}

QString TFormScandroft::MnemonicsOutside(const QWidget* pane) const {
  QString letters = MenuBarMnemonics();
  for (TFrame* frame : Frames())
    if (frame && frame != pane) letters += MnemonicsShown(frame);
  return letters;
}

QList<TFrame*> TFormScandroft::Frames() const {
  return {FrameFileSelector, FrameAction, FrameLibrary, FrameResults,
          FrameEditor,       FrameUndo,   FrameAssistant};
}

void TFormScandroft::UpdateCommands() {
  for (TFrame* frame : Frames())
    if (frame) frame->UpdateCommands();
}

bool TFormScandroft::event(QEvent* event) {
  // The hints of what the mouse is over (an empty one when it leaves).
  if (event->type() == QEvent::StatusTip) {
    const QString tip = static_cast<QStatusTipEvent*>(event)->tip();
    if (!tip.isEmpty() && FrameAssistant) FrameAssistant->ApplicationHint(tip);
    return true;
  }
  return QMainWindow::event(event);
}

void TFormScandroft::ApplicationActivate() {
  if (PanelLibrary->toggleViewAction()->isChecked()) FrameLibrary->ReloadIfChanged();
  if (PanelUndo->toggleViewAction()->isChecked()) FrameUndo->RefreshHistory();
}

// FormCloseQuery and FormClose.
void TFormScandroft::closeEvent(QCloseEvent* event) {
  if (Busy()) {
    FCloseWhenIdle = true;
    event->ignore();
    return;
  }
  if (Running() && !FCloseWhenIdle) {
    TMessenger question;
    question.Caption = "Scandroft";
    question.BitmapType = 2;
    question.Buttons[0] = {"&Yes", mrYes, false, false, true, true};
    question.Buttons[1] = {"&No", mrNo, true, true, true, true};
    const int answer =
        question.ExecuteText("An action is running.  Abort it and close Scandroft?");
    if (answer != mrYes) {
      event->ignore();
      return;
    }
    FCloseWhenIdle = true;
  }
  // The run may have ended while the question was open.
  if (Running()) {
    AbortAction();
    event->ignore();
    return;
  }
  // Unsaved edits are asked about, the editor's first. A stop signal asks
  // nothing: the editor's edits are dropped (and named on standard error),
  // the library's saved where they have a file of their own. One that comes
  // while a question is up closes the window after it.
  const bool stopped = FStopRequested;
  FCloseWhenIdle = false;
  bool editorClosed = true, libraryClosed = true;
  {
    TBusy busy(*this);
    RunGuarded([&] { editorClosed = FrameEditor->CanClose(!stopped); });
    if (editorClosed)
      RunGuarded([&] { libraryClosed = FrameLibrary->CanClose(!stopped); });
  }
  if (!stopped && (!editorClosed || !libraryClosed || FStopRequested)) {
    event->ignore();
    return;
  }
  RunGuarded([this] { SaveSettings(); });
  event->accept();
}

// Not before FormShow: the settings it loads are the ones closing saves.
void TFormScandroft::CloseWhenIdle() {
  if (!FShown || Busy() || Running()) return;
  QTimer::singleShot(0, this, [this] { close(); });
}

void TFormScandroft::StopBySignal() {
  FStopRequested = true;
  FCloseWhenIdle = true;
  if (Running())
    AbortAction();
  else
    CloseWhenIdle();
}

void TFormScandroft::LoadSettings() {
  try {
    FStore = OpenSettings();
  } catch (const Exception& e) {
    TellError("Cannot load the settings", e.Message());
  }
  if (FStore) {
    Prefs()->LoadPrefs(*FStore);
    FLinks.Load(*FStore);
    LoadLibrarySearchHistory();
    TPopupExternalEditors::SetQuillonProgram(FStore->ReadString("ExternalEditors", "QuillonProgram", ""));
    for (TFrame* frame : Frames()) frame->LoadSettings(*FStore);
  }
  ApplyPreferences();
  LoadWindowState();
  // A history pane the layout shows lists its history from the start. A
  // connection that cannot be made now is tried again, and told, by the
  // pane's command and before a run.
  if (PanelUndo->toggleViewAction()->isChecked()) {
    try {
      FrameUndo->ConnectUndoManager(false);
    } catch (const Exception&) {
    }
  }
  UpdateCaption();
}

// A store that could not be read is never written: it would replace
// settings nobody saw.
void TFormScandroft::SaveSettings() {
  if (FStore) {
    SaveLibrarySearchHistory();
    for (TFrame* frame : Frames()) frame->SaveSettings(*FStore);
    Prefs()->SavePrefs(*FStore);
  }
  SaveWindowState();
  if (FStore) FStore->UpdateFile();
}

}  // namespace scandroft

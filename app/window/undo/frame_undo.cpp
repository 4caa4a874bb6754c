/*
 * Runs the undo pane: the record of an executed action or editor save goes to the client, and what
 * the client reports back is drawn as list rows and a detail view. The client is created on first
 * need by ConnectUndoManager and answers through callbacks: HistoryChanged refills the list, while
 * NoUndoFile asks the user for another file. Both wake whichever WaitFor is blocking on a local
 * event loop. A row is tied to its action by position and by Id, so a stale row selects nothing.
 * FUndoingId, FWipingId, FFilling and FChoosingFile carry state between commands, callbacks and
 * refills.
 */
#include "app/window/undo/frame_undo.h"

#include <QEventLoop>
#include <QHeaderView>
#include <QMenu>
#include <QStyle>
#include <QSplitter>
#include <QTimer>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "app/batch/batch_output.h"
#include "app/panes/html_text.h"
#include "app/panes/undo_rules.h"
#include "app/window/action/frame_action.h"
#include "app/window/assistant/frame_assistant.h"
#include "app/window/common/icons.h"
#include "app/window/editor/frame_editor.h"
#include "app/window/file_selector/frame_file_selector.h"
#include "app/window/form/form_scandroft.h"
#include "editor_model/viewable_editor.h"
#include "model/action/action.h"
#include "model/selection/file_selection.h"
#include "model/stored/stored_files.h"
#include "model/undo/undo_action.h"
#include "model/undo/undo_history.h"
#include "platform/datetime.h"
#include "platform/exceptions.h"
#include "platform/files.h"
#include "platform/settings.h"
#include "platform/streams.h"
#include "ui/messenger/file_chooser.h"
#include "ui/messenger/messenger.h"
#include "ui/colors/results_colors.h"
#include "ui/prefs/prefs.h"
#include "ui/qt/results_widgets.h"
#include "ui/results/results_parsers.h"
#include "ui/results/results_views.h"

namespace scandroft {

namespace {

constexpr char kCaption[] = "Undo History";
// Each row keeps its action's Id under this role in column 0. FillList writes it, and
// SelectedAction and SelectedId read it back.
constexpr int kIdRole = Qt::UserRole;

int Tell(const std::string& text, int bitmapType) {
  TMessenger messenger;
  messenger.Caption = kCaption;
  messenger.BitmapType = bitmapType;
  return messenger.ExecuteText(text);
}

// MsgUndoFail: Save gives 1; Retry, the third button, is shown only where
// waiting again makes sense.
int AskUndoFail(const std::string& text, bool retryVisible) {
  TMessenger messenger;
  messenger.Caption = kCaption;
  messenger.BitmapType = 2;
  messenger.Buttons[0] = {"&Save...", mrOk, true, false, true, true};
  messenger.Buttons[2] = {"&Retry", mrRetry, false, true, true, retryVisible};
  return messenger.ExecuteText(text);
}

// MsgUndoError: choose another file (1), keep the history in use (2), or
// try the same file again.
int AskUndoError(const std::string& text) {
  TMessenger messenger;
  messenger.Caption = kCaption;
  messenger.BitmapType = 3;
  messenger.Buttons[0] = {"&Select File...", mrOk, true, false, true, true};
  messenger.Buttons[1] = {"&Retry", mrRetry, false, false, true, true};
  messenger.Buttons[2] = {"&Cancel", mrCancel, false, true, true, true};
  return messenger.ExecuteText(text);
}

std::vector<TFileFilter> HistoryFilters() {
  return {{"Scandroft Undo History", "*.mxu"}, {"All files", "*"}};
}

// The slash stays on the result: "/home/u/a.mxu" gives "/home/u/", and a bare "a.mxu" gives an
// empty string.
std::string FolderOf(const std::string& fileName) {
  const std::size_t slash = fileName.rfind('/');
  return slash == std::string::npos ? std::string() : fileName.substr(0, slash + 1);
}

}  // namespace

// The date and every state word show whole, in whatever font the list has.
void TFrameUndo::FitListColumns() {
  // Column widths are measured rather than fixed: the widest text of the column, its heading
  // included, plus the header margin on both sides and two average characters. The Action column
  // is left out because the last section stretches.
  const QFontMetrics metrics(FList->font());
  const int padding = 2 * FList->style()->pixelMetric(QStyle::PM_HeaderMargin) + metrics.averageCharWidth() * 2;
  int date = metrics.horizontalAdvance(FList->headerItem()->text(0));
  // This sample has the same shape as the "yyyy-mm-dd hh:nn:ss" format FillList uses, so a change
  // to that format needs a matching change here.
  date = std::max(date, metrics.horizontalAdvance("8888-88-88 88:88:88"));
  int state = metrics.horizontalAdvance(FList->headerItem()->text(1));
  // Status values 0 to 5, each with and without the unchecked mark, give twelve texts to measure.
  // A new status value needs a higher bound, or its text may be cut off.
  for (int status = 0; status < 6; ++status)
    for (bool unchecked : {false, true})
      state = std::max(state, metrics.horizontalAdvance(
                                  QString::fromStdString(UndoStateText(status, unchecked))));
  FList->setColumnWidth(0, date + padding);
  FList->setColumnWidth(1, state + padding);
}

// The order of construction matters. BuildCommands comes first because the popup menu and the
// toolbar both take the actions it creates, and FillList comes after FView exists because it ends
// in ShowSelected, which draws into the view. No client exists yet, so that first fill leaves the
// list empty.
TFrameUndo::TFrameUndo(TFormScandroft& form, TUndoClientOptions options)
    : TFrame(form, "FrameUndo"), FOptions(std::move(options)),
      FHistoryFileName(DefaultUndoHistoryFile()),
      FParser(std::make_unique<TSyntaxParserUndo>()) {
  BuildCommands();
  FList = new QTreeWidget;
  FList->setObjectName("List");
  FList->setColumnCount(3);
  FList->setHeaderLabels({"Date", "Undo", "Action"});
  FList->setRootIsDecorated(false);
  FList->setUniformRowHeights(true);
  FList->setSelectionMode(QAbstractItemView::SingleSelection);
  FList->header()->setStretchLastSection(true);
  FitListColumns();
  FList->setContextMenuPolicy(Qt::CustomContextMenu);
  SetControlHint(FList, "Undo history|The executed actions, newest first, with how far each "
                        "can still be undone.  Right-click for the commands.");
  // This signal also fires when FillList clears the rows or sets the current one; ListSelectItem
  // ignores those calls through FFilling.
  connect(FList, &QTreeWidget::currentItemChanged, this,
          [this](QTreeWidgetItem* current) { ListSelectItem(current); });
  auto* popup = new QMenu(this);
  popup->setObjectName("PopupMenu");
  popup->addActions({ActionUndo, ActionUse});
  popup->addSeparator();
  popup->addActions({ActionSelect, ActionClean});
  popup->addSeparator();
  popup->addActions({ActionDelete, ActionWipe});
  connect(FList, &QWidget::customContextMenuRequested, this, [this, popup](const QPoint& at) {
    // The timer below may be up to 250 ms behind, so the enabled states are brought up to date
    // just before the menu shows.
    UpdateCommands();
    popup->popup(FList->viewport()->mapToGlobal(at));
  });

  FView = new UndoEditorWidget;
  FView->setObjectName("UndoView");
  FView->setFocusPolicy(Qt::StrongFocus);
  FView->Control().SetParser(FParser.get());
  SetControlHint(FView, "Undo details|The files the selected action changed, with their "
                        "backups.  Double-click a file name to open it in the editor.");
  FParser->OnClickFile = [this](TUndoFile* file, TResultsClickKind kind) {
    OpenRecordFile(file, kind);
  };
  FSplitter = new QSplitter(Qt::Vertical);
  FSplitter->setObjectName("Splitter");
  FSplitter->setChildrenCollapsible(false);
  FSplitter->addWidget(FList);
  FSplitter->addWidget(FView);
  FSplitter->setStretchFactor(1, 1);
  FSplitter->setSizes({120, 200});

  auto* bar = new QToolBar;
  bar->setObjectName("BarUndo");
  bar->setIconSize(QSize(16, 16));
  bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
  // The toolbar shares its QAction objects with the popup menu, so one setEnabled in
  // UpdateCommands changes both.
  bar->addActions({ActionUndo, ActionUse});
  bar->addSeparator();
  bar->addActions({ActionSelect, ActionClean});
  bar->addSeparator();
  bar->addActions({ActionDelete, ActionWipe});
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(2);
  layout->addWidget(bar);
  layout->addWidget(FSplitter, 1);
  FillList();
  // The client turns ready again without telling (a refresh answered with
  // no change), so the commands follow it as an idle update would.
  auto* update = new QTimer(this);
  update->setInterval(250);
  connect(update, &QTimer::timeout, this, [this] {
    if (isVisible()) UpdateCommands();
  });
  update->start();
}

TFrameUndo::~TFrameUndo() {
  // The view shows actions of the client's history.
  FView->Control().Clear();
  // The view is a child widget and is deleted by the base class destructor, after FParser, a
  // member, is already gone. Detaching the parser here keeps the view from holding a dangling
  // pointer in between.
  FView->Control().SetParser(nullptr);
}

// The handlers check the selection and the client again instead of relying on the enabled state.
// Undo, delete, wipe and clean only send a request and leave the list alone; the rows change when
// the client calls back.
void TFrameUndo::BuildCommands() {
  ActionUndo = AddCommand("ActionUndo", "&Undo", "Undo|Restores the files the selected action "
                          "changed from their backups.", [this] {
    const TUndoAction* action = SelectedAction();
    if (!action || !FClient) return;
    // The Id is set before ShowSelected so that the view already draws the action as being undone
    // when the request goes out. HistoryChanged sets it back to 0.
    FUndoingId = action->Id;
    ShowSelected();
    FClient->UndoAction(action->Id);
    UpdateCommands();
  });
  ActionUndo->setIcon(Icons().Icon(icUndo));
  ActionUse = AddCommand("ActionUse", "U&se", "Use|Puts the selected action and its file "
                         "selection into the action pane and the file selector.", [this] {
    const TUndoAction* action = SelectedAction();
    if (!action || !action->ActionDef) return;
    // A record may come without a file selection; the file selector then keeps the one it has, and
    // only the action is replaced.
    if (action->FileSelection) Form().FrameFileSelector->SetSelection(*action->FileSelection);
    Form().FrameAction->SetAction(*action->ActionDef);
    Form().ActionViewAction->trigger();
  });
  ActionSelect = AddCommand("ActionSelect", "Se&lect History...", "Select history|Switches to "
                            "another undo history file.", [this] {
    if (!FClient) return;
    // While the dialog is open its event loop still delivers events, and this flag makes
    // RefreshHistory return false until a file is chosen or the dialog is cancelled.
    FChoosingFile = true;
    std::string name = FClient->HistoryFileName();
    const bool chosen = ChooseUndoFile(name);
    FChoosingFile = false;
    if (chosen) FClient->SelectHistoryFile(name);
    UpdateCommands();
  });
  ActionClean = AddCommand("ActionClean", "&Clean History", "Clean history|Removes the actions "
                           "that can no longer be undone from the history.", [this] {
    if (FClient) FClient->CleanHistory();
    UpdateCommands();
  });
  ActionDelete = AddCommand("ActionDelete", "&Delete Action", "Delete action|Removes the "
                            "selected action from the history; its backup files stay.", [this] {
    const TUndoAction* action = SelectedAction();
    if (action && FClient) FClient->DeleteAction(action->Id);
    UpdateCommands();
  });
  ActionWipe = AddCommand("ActionWipe", "Delete &Backups", "Delete backup files|Deletes the "
                          "backup files of the selected action, which then cannot be undone.",
                          [this] {
    const TUndoAction* action = SelectedAction();
    if (!action || !FClient) return;
    // Works as FUndoingId does for undo: marked first, drawn, then requested, and cleared by the
    // next history.
    FWipingId = action->Id;
    ShowSelected();
    FClient->DeleteBackups(action->Id);
    UpdateCommands();
  });
}

void TFrameUndo::LoadSettings(const TCustomIniFile& store) {
  // FHistoryFileName serves as the fallback when the key is absent. A name without a slash, such
  // as "a.mxu", counts as unusable just like one whose folder no longer exists. The result is
  // handed to the client when that is created, so loading settings later does not switch a running
  // one.
  std::string name = store.ReadString("Undo", "UndoFile", FHistoryFileName);
  const std::size_t slash = name.rfind('/');
  if (name.empty() || slash == std::string::npos || !DirectoryExists(name.substr(0, slash + 1)))
    name = DefaultUndoHistoryFile();
  FHistoryFileName = name;
}

void TFrameUndo::SaveSettings(TCustomIniFile& store) const {
  // Without a client nothing is written, so a session that never connected leaves the stored name
  // as it was.
  if (FClient) store.WriteString("Undo", "UndoFile", FClient->HistoryFileName());
}

void TFrameUndo::ApplyPreferences() {
  const TScandroftPrefs& prefs = *Prefs();
  prefs.ApplyToUndoView(FView->Control());
  FParser->AssignColors(prefs.GetResultsColors());
  FView->update();
}

const std::string& TFrameUndo::HistoryFileName() const {
  return FClient && !FClient->HistoryFileName().empty() ? FClient->HistoryFileName()
                                                        : FHistoryFileName;
}

// Three names count as in use: the one the client was started with, even after a switch to another
// file, the client's current one, and the one it is still asking for. Empty names are skipped so
// that they are never compared.
bool TFrameUndo::IsHistoryInUse(const std::string& fileName) const {
  if (SameFileName(fileName, FHistoryFileName)) return true;
  return FClient && ((!FClient->HistoryFileName().empty() &&
                      SameFileName(fileName, FClient->HistoryFileName())) ||
                     (!FClient->PendingFileName().empty() &&
                      SameFileName(fileName, FClient->PendingFileName())));
}

// Collects the facts into a TUndoPaneState and leaves the decision to UndoCommandsEnabled. Only
// Use has an extra condition here: it stays off while the form is running an action, since it
// would replace the action and selection in the other panes.
void TFrameUndo::UpdateCommands() {
  TUndoPaneState state;
  state.Connected = FClient && FClient->IsReady() && !Form().Busy();
  const TUndoAction* action = SelectedAction();
  state.Selected = action != nullptr;
  if (action) {
    state.SelectedStatus = action->Status;
    state.SelectedHasAction = action->ActionDef != nullptr;
  }
  const TScandroftUndo* history = FClient ? FClient->History() : nullptr;
  state.HistoryCount = history ? history->Count() : 0;
  const TUndoCommands enabled = UndoCommandsEnabled(state);
  ActionUndo->setEnabled(enabled.Undo);
  ActionUse->setEnabled(enabled.Use && !Form().Running());
  ActionSelect->setEnabled(enabled.Select);
  ActionClean->setEnabled(enabled.Clean);
  ActionDelete->setEnabled(enabled.Delete);
  ActionWipe->setEnabled(enabled.Wipe);
}

// Returns without entering a loop when done() already holds. Otherwise three things can end the
// loop: the deadline, the 50 ms poll, or a call of FWake. The result comes from asking done() once
// more, so a condition met just as the time runs out still counts as success.
bool TFrameUndo::WaitFor(const std::function<bool()>& done, int milliseconds) {
  if (done()) return true;
  QEventLoop loop;
  QTimer deadline;
  deadline.setSingleShot(true);
  QObject::connect(&deadline, &QTimer::timeout, &loop, &QEventLoop::quit);
  // The client's events end the wait at once; the poll covers the states
  // no event reports (a request answered without a history).
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
    if (done()) loop.quit();
  });
  // Waits can nest, because the loop delivers events that may start another one. The outer wake
  // function is put aside and restored afterwards; meanwhile the outer wait still has its own poll
  // timer. The new function refers to locals of this call, so it must not stay in FWake after the
  // return.
  auto previous = std::move(FWake);
  FWake = [&] {
    if (done()) loop.quit();
  };
  {
    TFormScandroft::TBusy busy(Form());
    deadline.start(milliseconds);
    poll.start(50);
    loop.exec();
  }
  FWake = std::move(previous);
  return done();
}

void TFrameUndo::ConnectUndoManager(bool wait) {
  if (!FClient) {
    // Checks that moved statuses refresh the list; an undo or wipe shown as
    // running still runs.
    if (!FOptions.OnStatusesChanged)
      FOptions.OnStatusesChanged = [this](TScandroftUndoClient&) {
        FillList();
        UpdateCommands();
      };
    // With this set, actions may arrive without their file lists, which is why ShowSelected asks
    // for them by Id.
    FOptions.FilesOnRequest = true;
    FClient = std::make_unique<TScandroftUndoClient>(
        FHistoryFileName, [this](TScandroftUndoClient&) { HistoryChanged(); },
        [this](TScandroftUndoClient&, const std::string& text, std::string& pending,
               bool modifying) { NoUndoFile(text, pending, modifying); },
        FOptions);
  }
  // FHistoryReceived is never reset, so after the first history later calls return here at once,
  // even if the client is busy. Callers that need it ready must check IsReady themselves.
  if (!wait || FHistoryReceived) return;
  // An error left from an earlier attempt would otherwise end this wait immediately.
  FErrorReported = false;
  WaitFor([this] { return FHistoryReceived || FErrorReported; }, kWaitMilliseconds);
  if (FErrorReported) Abort();
  if (!FHistoryReceived)
    throw Exception("Unable to connect to the undo manager.  Try closing and restarting Scandroft.");
}

void TFrameUndo::OpenUndoFile(const std::string& fileName) {
  // Waits for the first history before switching; the exceptions of a failed connection pass on to
  // the caller.
  ConnectUndoManager(true);
  if (FClient->IsReady()) FClient->SelectHistoryFile(fileName);
}

bool TFrameUndo::RefreshHistory() {
  return !FChoosingFile && FClient && FHistoryReceived && FClient->RefreshHistory();
}

// The flags and Ids are updated before FillList, because ShowSelected reads them to decide whether
// the action is drawn as running. FWake comes last, so a waiting caller resumes with the list and
// commands already current.
void TFrameUndo::HistoryChanged() {
  FHistoryReceived = true;
  FErrorReported = false;
  FUndoingId = 0;
  FWipingId = 0;
  FillList();
  UpdateCommands();
  if (FWake) FWake();
}

// The answer goes back to the client through pendingFileName. Retry leaves the name alone, a
// chosen file replaces it, and Cancel, offered only when not modifying, puts back the history in
// use. For example, if "/u/a.mxu" failed and the user picks Select File but cancels the dialog,
// the name still equals the failed one and is cleared.
void TFrameUndo::NoUndoFile(const std::string& text, std::string& pendingFileName,
                            bool modifying) {
  FErrorReported = true;
  const std::string message =
      "An undo history file is required for Scandroft to be able to execute actions and store "
      "undo information.  Please retry loading the file, or select a new file to save the undo "
      "history to.\r\n\r\n" + text;
  // Whatever is answered, a wait for this request ends now.
  if (FWake) FWake();
  const std::string failed = pendingFileName;
  int answer;
  if (modifying) {
    answer = AskUndoFail(message, true);
    if (answer == mrOk) ChooseUndoFile(pendingFileName);
  } else {
    answer = AskUndoError(message);
    if (answer == mrOk)
      ChooseUndoFile(pendingFileName);
    else if (answer == mrCancel && FClient)
      pendingFileName = FClient->HistoryFileName();
  }
  // The same file again only on Retry: otherwise a file nobody replaced
  // would be asked for, and fail, for ever.
  if (answer != mrRetry && pendingFileName == failed) pendingFileName.clear();
}

// A cancelled dialog leaves fileName untouched, which NoUndoFile relies on to notice that nothing
// was replaced.
bool TFrameUndo::ChooseUndoFile(std::string& fileName) {
  TFileChoice choice;
  choice.Title = "Select Undo History";
  choice.Filters = HistoryFilters();
  choice.DefaultExtension = "mxu";
  if (!fileName.empty()) {
    choice.Folder = FolderOf(fileName);
    choice.FileName = fileName;
  } else if (Prefs()->UseMyDocsFolder) {
    choice.Folder = Prefs()->MyDocsFolder;
  }
  if (!ChooseFileToOpen(choice)) return false;
  fileName = choice.FileName;
  return true;
}

// Loops until the record is handed over or saved by the user. It waits for IsReady rather than for
// a first history, since a running undo can keep the client busy for longer than the 10 seconds of
// one wait. The record is moved away only once the client is ready, so after a timeout it is still
// whole for another round or for saving.
void TFrameUndo::AddActionToHistory(std::unique_ptr<TUndoAction> record) {
  for (;;) {
    ConnectUndoManager(false);
    if (WaitFor([this] { return FClient->IsReady(); }, kWaitMilliseconds)) {
      std::unique_ptr<TMemoryStream> refused = FClient->AddUndoRecord(std::move(record));
      if (!refused) return;
      AskUndoFail("The undo manager could not add the action to the undo history.  Possibly an "
                  "older version of the undo manager is active.  Try reinstalling Scandroft to "
                  "make sure the undo manager is up to date.\r\n\r\nPlease select a new undo "
                  "history file that Scandroft can save this action to directly.", false);
      // The record was consumed by AddUndoRecord, so it is rebuilt from the stream that came back
      // with the refusal.
      SaveRecordToFile(ReadRefusedRecord(HistoryFileName(), *refused));
      return;
    }
    const int answer = AskUndoFail(
        "The undo manager is taking a long time to become ready to add the action to the undo "
        "history.\r\n\r\nIf you've just told the undo manager to undo or delete the backup file "
        "of an action, click the Retry button to wait a little longer.\r\n\r\nIf not, click the "
        "Save button to select a new undo history file that Scandroft can save this action to "
        "directly.", true);
    if (answer == mrOk) {
      SaveRecordToFile(std::move(record));
      return;
    }
  }
}

// The record becomes the only action of a temporary history, which stays intact through every
// round of the loop: a refused name, a declined replacement or a failed write leads back to the
// file dialog with nothing lost.
void TFrameUndo::SaveRecordToFile(std::unique_ptr<TUndoAction> record) {
  TScandroftUndo history;
  history.AddAction(std::move(record));
  const std::string inUse = HistoryFileName();
  for (;;) {
    TFileChoice choice;
    choice.Title = "Save Undo Record";
    choice.Filters = HistoryFilters();
    choice.DefaultExtension = "mxu";
    choice.Folder = FolderOf(inUse);
    // The pane asks itself, so the history in use is never offered.
    choice.ConfirmOverwrite = false;
    if (!ChooseFileToSave(choice)) {
      // Nobody chose: the record must not be lost, nor the user held in a
      // dialog that returns for ever.
      TMessenger question;
      question.Caption = kCaption;
      question.BitmapType = 2;
      question.Buttons[0] = {"&Choose File...", mrRetry, false, false, true, true};
      question.Buttons[1] = {"&Keep Beside History", mrOk, true, true, true, true};
      // Any answer but Choose File, closing the question included, takes the path that saves
      // beside the history.
      if (question.ExecuteText(
              "The undo record of the executed action is not saved yet.  Without it the action "
              "cannot be undone.\r\n\r\nClick Choose File to pick a file for it, or Keep Beside "
              "History to save it in a new file beside the undo history.") == mrRetry)
        continue;
      try {
        // ExtractAction empties the temporary history, so this branch has to leave the loop
        // whatever the outcome.
        const std::string saved = SaveRecordBeside(inUse, history.ExtractAction(0));
        Tell("The action's undo record was saved to " + saved + ".", 4);
      } catch (const Exception& e) {
        Tell(e.Message(), 3);
      }
      return;
    }
    // Checked before the question about replacing, so that the history in use cannot be
    // overwritten by answering Yes.
    if (IsHistoryInUse(choice.FileName)) {
      Tell(choice.FileName + " is the undo history in use.  Saving the record there would "
           "replace the whole history by this one action.\r\n\r\nPlease choose another file.", 3);
      continue;
    }
    if (FileExists(choice.FileName)) {
      TMessenger question;
      question.Caption = kCaption;
      question.BitmapType = 2;
      question.Buttons[0] = {"&Yes", mrYes, false, false, true, true};
      question.Buttons[1] = {"&No", mrNo, true, true, true, true};
      if (question.ExecuteText(choice.FileName + " already exists.\r\n\r\nReplace it with a new "
                               "undo history holding only this action?") != mrYes)
        continue;
    }
    try {
      SaveUndoFile(choice.FileName, history);
      return;
    } catch (const Exception& e) {
      Tell(e.Message(), 3);
    }
  }
}

// Unlike AddActionToHistory, this neither retries nor offers a file to save to, because the edited
// file itself is already saved. Each way of failing is turned into a reason, and an empty reason
// means the record was accepted.
void TFrameUndo::AddEditorSave(std::unique_ptr<TUndoAction> record) {
  std::string reason;
  try {
    ConnectUndoManager(true);
    if (!FClient->IsReady())
      reason = "the undo manager was busy";
    else if (FClient->AddUndoRecord(std::move(record)))
      reason = "the undo manager refused the record";
  } catch (const EAbort&) {
    // EAbort means NoUndoFile has already shown the details, so a general reason is enough here.
    reason = "the undo history could not be opened";
  } catch (const std::exception& e) {
    reason = e.what();
  }
  if (reason.empty()) return;
  Form().FrameAssistant->ShowError(
      "Save Not Recorded for Undo",
      "The file was saved, but the save could not be added to the undo history (" +
          EscapeHtml(reason) + "), so it cannot be undone from the undo pane.");
}

// Row i stands for history action i, but the history can change before the list is refilled. The
// Id stored in the row must therefore match the action at that position; otherwise nullptr is
// returned rather than a different action.
const TUndoAction* TFrameUndo::SelectedAction() const {
  const TScandroftUndo* history = FClient ? FClient->History() : nullptr;
  QTreeWidgetItem* item = FList->currentItem();
  if (!history || !item) return nullptr;
  const int index = FList->indexOfTopLevelItem(item);
  if (index < 0 || index >= history->Count()) return nullptr;
  const TUndoAction& action = history->Actions(index);
  return action.Id == item->data(0, kIdRole).toInt() ? &action : nullptr;
}

// Reads the Id from the row itself, so it works even when the history no longer matches the list.
// 0 stands for no selection.
std::int32_t TFrameUndo::SelectedId() const {
  QTreeWidgetItem* item = FList->currentItem();
  return item ? item->data(0, kIdRole).toInt() : 0;
}

// The selected row's index and Id are read before clear() destroys the items. UndoRowToSelect then
// picks the new row from them and the new Ids, which are in row order; a negative result selects
// none.
void TFrameUndo::FillList() {
  const int rememberedIndex = FList->currentItem() ? FList->indexOfTopLevelItem(FList->currentItem()) : -1;
  const std::int32_t rememberedId = SelectedId();
  const TScandroftUndo* history = FClient ? FClient->History() : nullptr;
  std::vector<std::int32_t> ids;
  // Without this flag, clearing and reselecting would run ListSelectItem, which asks the manager
  // for a refresh, and that could lead to yet another fill. ShowSelected is called once at the end
  // instead.
  FFilling = true;
  FList->setUpdatesEnabled(false);
  FList->clear();
  if (history) {
    QList<QTreeWidgetItem*> rows;
    for (int i = 0; i < history->Count(); ++i) {
      const TUndoAction& action = history->Actions(i);
      auto* row = new QTreeWidgetItem(
          {QString::fromStdString(FormatDateTime("yyyy-mm-dd hh:nn:ss", action.Date)),
           QString::fromStdString(UndoStateText(action.Status, action.Unchecked)),
           QString::fromStdString(action.GetCaption())});
      row->setData(0, kIdRole, action.Id);
      rows << row;
      ids.push_back(action.Id);
    }
    FList->addTopLevelItems(rows);
  }
  const int row = UndoRowToSelect(rememberedIndex, rememberedId, ids);
  if (row >= 0) FList->setCurrentItem(FList->topLevelItem(row));
  FList->setUpdatesEnabled(true);
  FFilling = false;
  ShowSelected();
}

// SelectedAction returns nullptr without a client, so FClient can be used freely once there is an
// action. The action is shown right away even if its files have only just been requested.
void TFrameUndo::ShowSelected() {
  const TUndoAction* action = SelectedAction();
  // A large history comes without file lists: the selected one is fetched.
  if (action && !action->HasFiles()) FClient->RequestActionFiles(action->Id);
  if (action)
    FView->Control().ShowAction(*action, action->Id == FWipingId, action->Id == FUndoingId);
  else
    FView->Control().Clear();
  ViewToTop();
  FView->update();
}

void TFrameUndo::ViewToTop() {
  TScandroftUndoEditor& view = FView->Control();
  // The caret moves first and the scroll positions are set last, so any scrolling caused by the
  // caret move is overridden.
  view.SetCaretOffset(0);
  if (TVXViewableEditor* model = view.Model()) {
    model->SetVertScrollPos(0);
    model->SetHorzScrollPos(0);
  }
}

void TFrameUndo::showEvent(QShowEvent* event) {
  TFrame::showEvent(event);
  ViewToTop();
}

// Selecting a row also asks whether the history has changed. When the current row goes away, the
// view is cleared but no refresh is requested.
void TFrameUndo::ListSelectItem(QTreeWidgetItem* current) {
  if (FFilling) return;
  ShowSelected();
  if (current) RefreshHistory();
  UpdateCommands();
}

void TFrameUndo::OpenRecordFile(TUndoFile* file, int which) {
  if (!file) return;
  // Any kind other than rckFile and rckTarget opens the backup file. If the record has no such
  // name or the editor cannot open it, the window stays on the undo pane.
  const std::string& name =
      which == rckFile ? file->SourceFile : which == rckTarget ? file->TargetFile : file->BackupFile;
  if (name.empty() || !Form().FrameEditor->OpenFile(name)) return;
  Form().ActionViewEditor->trigger();
  Form().FrameEditor->setFocus();
}

}  // namespace scandroft

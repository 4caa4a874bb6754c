/*
 * Connects the program to the undo manager, lists its history and hands it a record of each run.
 * The client is created on first need by ConnectUndoManager and answers through two callbacks,
 * HistoryChanged and NoUndoFile. These set FHistoryReceived or FErrorReported and call FWake,
 * which is how a caller blocked in WaitFor learns of the answer. Settings must be loaded before
 * the first connection, because the client is given the history file's name when it is created.
 */
#include "app/window/frame_undo.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QPlainTextEdit>
#include <QTimer>
#include <QVBoxLayout>

#include "app/batch/batch_output.h"
#include "app/window/form_scandroft.h"
#include "model/undo/undo_action.h"
#include "model/undo/undo_history.h"
#include "platform/datetime.h"
#include "platform/exceptions.h"
#include "platform/files.h"
#include "platform/settings.h"
#include "platform/streams.h"
#include "ui/messenger/messenger.h"

namespace scandroft {

namespace {

void Tell(const std::string& text, int bitmapType) {
  TMessenger messenger;
  messenger.Caption = "Undo History";
  messenger.BitmapType = bitmapType;
  messenger.ExecuteText(text);
}

}  // namespace

TFrameUndo::TFrameUndo(TFormScandroft& form, TUndoClientOptions options)
    : TFrame(form, "FrameUndo"), FOptions(std::move(options)),
      FHistoryFileName(DefaultUndoHistoryFile()) {
  FList = NewTextView("List", "Undo history|The executed actions, newest first, as the undo "
                             "manager keeps them.");
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(FList);
  FillList();
}

TFrameUndo::~TFrameUndo() = default;

void TFrameUndo::LoadSettings(const TCustomIniFile& store) {
  std::string name = store.ReadString("Undo", "UndoFile", FHistoryFileName);
  const std::size_t slash = name.rfind('/');
  // Falls back to the default for an empty name, a name without a folder, or a folder that is
  // gone. For "/data/u/h.undo" the part tested is "/data/u/"; the history file itself need not
  // exist.
  if (name.empty() || slash == std::string::npos || !DirectoryExists(name.substr(0, slash + 1)))
    name = DefaultUndoHistoryFile();
  FHistoryFileName = name;
}

void TFrameUndo::SaveSettings(TCustomIniFile& store) const {
  // Without a client no name is written. With one, its own name is stored, since OpenUndoFile may
  // have moved it to another file than FHistoryFileName.
  if (FClient) store.WriteString("Undo", "UndoFile", FClient->HistoryFileName());
}

// Blocks the caller until done() holds or the time is up, while a nested event loop keeps events
// flowing; without that loop the client's callbacks could not be delivered to the waiting code.
// Three things can end the loop: FWake, the 50 ms poll and the deadline.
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
  // Waits can nest, as an event handled in the inner loop may start another one. The outer wait's
  // wake function is set aside here and put back afterwards. It must not stay in place, since it
  // refers to this call's local loop and done.
  auto previous = std::move(FWake);
  FWake = [&] {
    if (done()) loop.quit();
  };
  {
    // The window counts as busy for just the length of the nested loop, so the user cannot start a
    // run from inside a wait.
    TFormScandroft::TBusy busy(Form());
    deadline.start(milliseconds);
    poll.start(50);
    loop.exec();
  }
  FWake = std::move(previous);
  // Asked again and not deduced from what ended the loop, so an answer that arrives together with
  // the deadline still counts.
  return done();
}

void TFrameUndo::ConnectUndoManager(bool wait) {
  if (!FClient) {
    FClient = std::make_unique<TScandroftUndoClient>(
        FHistoryFileName, [this](TScandroftUndoClient&) { HistoryChanged(); },
        [this](TScandroftUndoClient&, const std::string& text, std::string& pending,
               bool modifying) { NoUndoFile(text, pending, modifying); },
        FOptions);
  }
  // Once a first history has come, later calls return here at once. With wait false the client is
  // only created, and the caller does its own waiting.
  if (!wait || FHistoryReceived) return;
  // An error left from an earlier attempt would satisfy the condition below immediately.
  FErrorReported = false;
  WaitFor([this] { return FHistoryReceived || FErrorReported; }, kWaitMilliseconds);
  // NoUndoFile has already told the user about this error, so it is kept apart from the timeout
  // below, which brings its own message.
  if (FErrorReported) Abort();
  if (!FHistoryReceived)
    throw Exception("Unable to connect to the undo manager.  Try closing and restarting Scandroft.");
}

void TFrameUndo::OpenUndoFile(const std::string& fileName) {
  ConnectUndoManager(true);
  if (FClient->IsReady()) FClient->SelectHistoryFile(fileName);
}

bool TFrameUndo::RefreshHistory() {
  // Evaluated from left to right: without a client, or before its first history, the result is
  // false and the client is not asked.
  return FClient && FHistoryReceived && FClient->RefreshHistory();
}

void TFrameUndo::HistoryChanged() {
  FHistoryReceived = true;
  FErrorReported = false;
  // The flags and the list are brought up to date before the wake, so the waiting code resumes
  // with both in place.
  FillList();
  if (FWake) FWake();
}

void TFrameUndo::NoUndoFile(const std::string& text, std::string& pendingFileName, bool) {
  FErrorReported = true;
  Tell("An undo history file is required for Scandroft to be able to execute actions and store "
       "undo information.  Please retry loading the file, or select a new file to save the undo "
       "history to.\r\n\r\n" + text, 3);
  // Choosing another history comes with the pane's commands; the request
  // is not repeated meanwhile.
  pendingFileName.clear();
  if (FWake) FWake();
}

// Loops until the record has a home: accepted by the manager, or saved to a file after a refusal
// or at the user's choice. Any answer but Save starts another wait. The record is moved away only
// on paths that return, so each new round still holds it.
void TFrameUndo::AddActionToHistory(std::unique_ptr<TUndoAction> record) {
  for (;;) {
    // No waiting in this call: its timeout throws, and an exception here would destroy the record.
    // The wait below returns false instead and leads to the question.
    ConnectUndoManager(false);
    if (WaitFor([this] { return FClient->IsReady(); }, kWaitMilliseconds)) {
      // Null means accepted. Otherwise the stream holds what was refused, and the record is
      // rebuilt from it, since the original has been moved into the client.
      std::unique_ptr<TMemoryStream> refused = FClient->AddUndoRecord(std::move(record));
      if (!refused) return;
      Tell("The undo manager could not add the action to the undo history.  Possibly an older "
           "version of the undo manager is active.  Try reinstalling Scandroft to make sure the "
           "undo manager is up to date.", 3);
      SaveRecordToFile(ReadRefusedRecord(FHistoryFileName, *refused));
      return;
    }
    TMessenger question;
    question.Caption = "Undo History";
    question.BitmapType = 2;
    question.Buttons[0] = {"&Retry", mrRetry, false, false, true, true};
    question.Buttons[1] = {"&Save", mrOk, true, true, true, true};
    const int answer = question.ExecuteText(
        "The undo manager is taking a long time to become ready to add the action to the undo "
        "history.\r\n\r\nIf you've just told the undo manager to undo or delete the backup file "
        "of an action, click the Retry button to wait a little longer.\r\n\r\nIf not, click the "
        "Save button to select a new undo history file that Scandroft can save this action to "
        "directly.");
    if (answer == mrOk) {
      SaveRecordToFile(std::move(record));
      return;
    }
  }
}

void TFrameUndo::SaveRecordToFile(std::unique_ptr<TUndoAction> record) {
  // Until the pane lets the user choose the file, the record goes beside
  // the history in use, so it is never lost.
  const std::string saved = SaveRecordBeside(FHistoryFileName, std::move(record));
  Tell("The action's undo record was saved to " + saved + ".", 4);
}

void TFrameUndo::AddEditorSave(std::unique_ptr<TUndoAction> record) {
  // No exception leaves this method, so a failed connection cannot disturb the editor save that
  // led here.
  try {
    ConnectUndoManager(true);
    if (FClient->IsReady()) FClient->AddUndoRecord(std::move(record));
  } catch (...) {
  }
}

void TFrameUndo::FillList() {
  QStringList lines;
  // No client, a client without a history and a history with no entries all end in the same
  // "empty" text. That lets the constructor call this before any connection exists.
  const TScandroftUndo* history = FClient ? FClient->History() : nullptr;
  if (history) {
    for (int i = 0; i < history->Count(); ++i) {
      const TUndoAction& action = history->Actions(i);
      lines << QString::fromStdString(FormatDateTime("yyyy-mm-dd hh:nn:ss", action.Date) + "  " +
                                      action.GetCaption());
    }
  }
  FList->setPlainText(lines.isEmpty() ? QString("The undo history is empty.") : lines.join('\n'));
}

}  // namespace scandroft

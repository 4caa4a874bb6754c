#include "app/window/form/window_program.h"

#include <csignal>
#include <memory>
#include <mutex>

#include <QApplication>

#include "app/batch/batch_run.h"
#include "app/desktop/folder_verbs.h"
#include "app/window/common/file_chooser_dialog.h"
#include "app/window/form/form_scandroft.h"
#include "editor_controls/qt/qt_clipboard.h"
#include "editor_controls/qt/qt_dispatcher_pump.h"
#include "editor_controls/qt/qt_errors.h"
#include "editor_model/clipboard/clipboard_ext.h"
#include "model/undo/undo_protocol.h"
#include "platform/environment.h"
#include "platform/messages/message_window.h"
#include "platform/signal_wait.h"
#include "ui/messenger/messenger.h"
#include "ui/qt/messenger_form.h"

namespace scandroft {

namespace {

// SIGINT and SIGTERM are received on a thread of their own from before
// Qt starts any thread; each is handed to the window on the GUI thread.
// One that comes before the window exists is kept for it.
class TStopSignals {
 public:
  TStopSignals()
      : FWait({SIGINT, SIGTERM}, [this](int) { Received(); }) {}

  void Attach(TFormScandroft* form) {
    std::lock_guard<std::mutex> lock(FLock);
    FForm = form;
    if (FForm && FPending) Post();
  }

 private:
  void Received() {
    std::lock_guard<std::mutex> lock(FLock);
    FPending = true;
    if (FForm) Post();
  }
  void Post() {
    QMetaObject::invokeMethod(FForm, [form = FForm] { form->StopBySignal(); },
                              Qt::QueuedConnection);
  }

  std::mutex FLock;
  TFormScandroft* FForm = nullptr;
  bool FPending = false;
  TSignalWait FWait;
};

}  // namespace

void ReportErrorToMessenger(const std::string& message) {
  TMessenger messenger;
  messenger.Caption = "Scandroft";
  messenger.BitmapType = 3;
  messenger.ExecuteText(message);
}

int RunUninstall(bool display) {
  if (FindWindow(kMainWindowClass) == 0) {
    UnregisterFolderContextMenu(UserDataFolder());
    return 1;
  }
  TMessenger messenger;
  messenger.Caption = "Uninstall Scandroft";
  messenger.BitmapType = 3;
  const std::string text =
      "Scandroft cannot be uninstalled while it is still running.  If you really want to "
      "uninstall Scandroft, please close all Scandroft windows first.";
  if (!display) {
    messenger.ExecuteText(text);
    return 0;
  }
  static int argc = 1;
  static char name[] = "Scandroft";
  static char* argv[] = {name, nullptr};
  QApplication app(argc, argv);
  TMessengerFormPresenter presenter;
  SetMessengerPresenter(&presenter);
  messenger.ExecuteText(text);
  SetMessengerPresenter(nullptr);
  return 0;
}

int RunWindowProgram(const std::vector<std::string>& arguments) {
  TStopSignals stopSignals;
  // Qt reads no options of ours: the command line is the program's.
  static int argc = 1;
  static char name[] = "Scandroft";
  static char* argv[] = {name, nullptr};
  QApplication app(argc, argv);
  QApplication::setApplicationName("Scandroft");
  InstallClipboardExt(std::make_unique<TClipboardExt>(std::make_unique<QtClipboardBackend>()));
  PumpDispatcherFromQt();
  TQtErrorReport previousReport = SetQtErrorReport(ReportErrorToMessenger);
  // Offscreen no one sees a dialog: questions then take the standard-error
  // form's default answer, as in batch runs.
  TMessengerFormPresenter presenter;
  const bool dialogs = QGuiApplication::platformName() != "offscreen";
  if (dialogs) SetMessengerPresenter(&presenter);
  TFileChooserDialog chooser;
  SetFileChooser(&chooser);

  int status = 2;
  if (FindUndoManagerProgram().empty()) {
    TMessenger messenger;
    messenger.Caption = kMissingManagerTitle;
    messenger.BitmapType = 3;
    messenger.ExecuteText(MissingManagerText());
  } else {
    auto form = std::make_unique<TFormScandroft>(arguments);
    stopSignals.Attach(form.get());
    form->show();
    status = app.exec();
    stopSignals.Attach(nullptr);
    form.reset();
  }
  SetFileChooser(nullptr);
  if (dialogs) SetMessengerPresenter(nullptr);
  SetQtErrorReport(std::move(previousReport));
  StopPumpingDispatcher();
  // The clipboard's content was handed over at aboutToQuit.
  InstallClipboardExt(nullptr);
  return status;
}

}  // namespace scandroft

// actionshots OUT_DIR GO_SRC UNDO_MANAGER: the main window over Go's bufio
// package refuses a regex list whose third item is empty; the window with
// the action pane (the item selected) and the assistant's explanation is
// saved as a PNG file.
#include <cstdio>
#include <string>

#include <QApplication>
#include <QElapsedTimer>
#include <QThread>

#include "app/window/form_scandroft.h"
#include "app/window/frame_action.h"
#include "app/window/frame_assistant.h"
#include "editor_controls/qt/qt_dispatcher_pump.h"
#include "foundations/foundations.h"
#include "model/action/action.h"
#include "model/model.h"
#include "ui/prefs/prefs.h"
#include "ui/ui.h"

namespace {

using namespace scandroft;

void Settle(const std::function<bool()>& done = [] { return true; }) {
  QElapsedTimer timer;
  timer.start();
  while (!done() && timer.elapsed() < 30000) {
    QApplication::processEvents(QEventLoop::AllEvents, 20);
    QThread::msleep(10);
  }
  for (int i = 0; i < 20; ++i) {
    QApplication::processEvents(QEventLoop::AllEvents, 20);
    QThread::msleep(20);
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fputs("usage: actionshots OUT_DIR GO_SRC UNDO_MANAGER\n", stderr);
    return 2;
  }
  const std::string out = argv[1], go = argv[2];
  TWindowOptions options;
  options.Undo.ManagerProgram = argv[3];
  InitFoundations();
  InitModel();
  InitUi();
  QApplication app(argc, argv);
  PumpDispatcherFromQt();
  bool ok = true;
  {
    TFormScandroft form({"-folderrecurse", go + "/bufio"}, options);
    form.resize(1280, 800);
    form.show();
    Settle([&] { return form.Shown() && !form.Busy(); });
    TScandroftAction action;
    action.ActionType = atReplace;
    action.SearchType = stRegexList;
    action.SearchTexts = {u"(\\w+)\\.Reader", u"NewReader\\(", u""};
    action.Replacements = {u"\\1.Scanner", u"NewScanner(", u""};
    action.TextEnabled = {true, false, true};
    action.TextLabels = {"Types", "Constructors", "Methods"};
    action.CaseSensitive = true;
    action.Comments = u"Readers become scanners.";
    form.FrameAction->SetAction(action);
    form.FrameAction->ActionPreview->trigger();
    Settle([&] { return !form.Busy() && !form.Running(); });
    const QString file = QString::fromStdString(out + "/action-pane-check.png");
    ok = form.grab().save(file);
    if (!ok) std::fprintf(stderr, "actionshots: cannot write %s\n", file.toUtf8().constData());
  }
  StopPumpingDispatcher();
  return ok ? 0 : 1;
}

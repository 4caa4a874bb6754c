// paneshots OUT_DIR GO_SRC UNDO_MANAGER: the main window replaces "Unwrap" by "Unpack"
// in a preview over Go's errors package; the results pane, the pane while
// a run asks, the editor pane on a match and the results history's
// maintain dialog are saved as PNG files.
#include <cstdio>
#include <string>

#include <QApplication>
#include <QDockWidget>
#include <QElapsedTimer>
#include <QThread>
#include <QTimer>

#include "app/window/form_scandroft.h"
#include "app/window/frame_editor.h"
#include "app/window/frame_results.h"
#include "editor_controls/qt/qt_dispatcher_pump.h"
#include "engine/run/scandroft_core.h"
#include "foundations/foundations.h"
#include "model/model.h"
#include "model/results/results.h"
#include "model/selection/fs_item.h"
#include "ui/history/history_menu.h"
#include "ui/prefs/prefs.h"
#include "ui/qt/history_qt.h"
#include "ui/ui.h"

namespace {

using namespace scandroft;

void WaitUntil(const std::function<bool()>& done) {
  QElapsedTimer timer;
  timer.start();
  while (!done() && timer.elapsed() < 30000) {
    QApplication::processEvents(QEventLoop::AllEvents, 20);
    QThread::msleep(10);
  }
}

void Settle() {
  for (int i = 0; i < 20; ++i) {
    QApplication::processEvents(QEventLoop::AllEvents, 20);
    QThread::msleep(20);
  }
}

// The pane's panel floated at a readable size, then grabbed.
bool Shot(QDockWidget* panel, const std::string& file) {
  panel->setFloating(true);
  panel->resize(960, 560);
  panel->move(10, 10);
  panel->show();
  panel->raise();
  Settle();
  const bool ok = panel->grab().save(QString::fromStdString(file));
  if (!ok) std::fprintf(stderr, "paneshots: cannot write %s\n", file.c_str());
  panel->setFloating(false);
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fputs("usage: paneshots OUT_DIR GO_SRC UNDO_MANAGER\n", stderr);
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
    TFormScandroft form({"-folderrecurse", go + "/errors", "-masks", "*.go", "*_test.go", "0",
                         "-replace", "-literal", "-searchtext", "Unwrap", "-replacetext",
                         "Unpack", "-preview"},
                        options);
    form.resize(1280, 800);
    form.show();
    WaitUntil([&] { return form.Shown() && !form.Running() && form.FrameResults->Results(); });
    Prefs()->EditFont.Name = "DejaVu Sans Mono";
    Prefs()->EditFont.Size = 10;
    form.FrameResults->ApplyPreferences();
    form.FrameEditor->ApplyPreferences();
    ok = Shot(form.PanelResults, out + "/results-pane.png") && ok;

    // The editor on the first match of wrap.go.
    TScandroftResults* results = form.FrameResults->Results();
    for (int i = 0; results && i < results->FileCount(); ++i) {
      TResultsFile* file = results->Files(i);
      if (file->SectionCount() == 0 || !file->SourceFile() ||
          file->SourceFile()->Name() != "wrap.go")
        continue;
      form.FrameEditor->EditResultsMatch(file->Sections(0)->Matches(0), false);
      break;
    }
    ok = Shot(form.PanelEditor, out + "/editor-pane.png") && ok;

    // The results pane's history maintain dialog, one entry chosen.
    TFileHistoryMenu& history = form.FrameResults->FileHistory();
    for (const char* name : {"/home/user/results/go-errors-wrap.mxr",
                             "/home/user/results/unwrap-preview.mxr",
                             "/home/user/results/todo-comments.mxr"})
      history.Add(name);
    QTimer::singleShot(300, [&] {
      TFormHistoryMenu* dialog = form.FrameResults->HistoryDialog();
      if (!dialog) return;
      dialog->List()->item(1)->setSelected(true);
      Settle();
      const std::string file = out + "/results-history-maintain.png";
      if (!dialog->grab().save(QString::fromStdString(file))) {
        std::fprintf(stderr, "paneshots: cannot write %s\n", file.c_str());
        ok = false;
      }
      dialog->reject();
    });
    history.OnMaintain();
  }
  StopPumpingDispatcher();
  return ok ? 0 : 1;
}

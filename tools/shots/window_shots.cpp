/*
 * Runs a screenshot callback between start-up and shutdown, and gives it steps to use on the main
 * window. The callback works while the application object lives and Qt pumps the dispatcher. Its
 * result becomes the exit status.
 */
#include "tools/shots/window_shots.h"

#include <cstdio>
#include <filesystem>

#include <QApplication>
#include <QDockWidget>

#include "app/window/editor/frame_editor.h"
#include "app/window/results/frame_results.h"
#include "editor_controls/qt/qt_dispatcher_pump.h"
#include "foundations/foundations.h"
#include "model/model.h"
#include "model/results/results.h"
#include "model/selection/fs_item.h"
#include "tools/shots/shots.h"
#include "ui/prefs/prefs.h"
#include "ui/ui.h"

namespace scandroft {

int RunWindowShots(int argc, char** argv, const char* input,
                   const std::function<bool(const TShotArguments&)>& shoot) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: %s OUT_DIR %s UNDO_MANAGER\n",
                 std::filesystem::path(argv[0]).filename().c_str(), input);
    return 2;
  }
  TShotArguments arguments;
  // The arguments are copied before QApplication is built, since Qt removes those it recognises
  // from argc and argv.
  arguments.Out = argv[1];
  arguments.Input = argv[2];
  arguments.Options.Undo.ManagerProgram = argv[3];
  InitFoundations();
  InitModel();
  InitUi();
  QApplication app(argc, argv);
  PumpDispatcherFromQt();
  const bool ok = shoot(arguments);
  StopPumpingDispatcher();
  return ok ? 0 : 1;
}

void UseShotFont(TFormScandroft& form) {
  // The font goes into the preferences first, because ApplyPreferences is what brings it to the
  // two frames.
  Prefs()->EditFont.Name = "DejaVu Sans Mono";
  Prefs()->EditFont.Size = 10;
  form.FrameResults->ApplyPreferences();
  form.FrameEditor->ApplyPreferences();
}

bool PanelShot(QDockWidget* panel, const std::string& path, int width, int height) {
  // Floated before sizing: while docked, the main window's layout decides the panel's size and
  // place.
  panel->setFloating(true);
  panel->resize(width, height);
  panel->move(10, 10);
  panel->show();
  panel->raise();
  const bool ok = SaveShot(*panel, path);
  // Docks the panel again even when saving failed.
  panel->setFloating(false);
  return ok;
}

TResultsFile* FirstMatchedFile(TFormScandroft& form, const std::string& name) {
  TScandroftResults* results = form.FrameResults->Results();
  // Without results the loop never runs and null is returned.
  for (int i = 0; results && i < results->FileCount(); ++i) {
    TResultsFile* file = results->Files(i);
    if (file->SectionCount() > 0 && file->SourceFile() && file->SourceFile()->Name() == name)
      return file;
  }
  return nullptr;
}

}  // namespace scandroft

// mainshots OUT_DIR FIXTURES UNDO_MANAGER: the main window over a copy of
// the main road's fixture files, saved as PNG files at the window's size:
// main-search.png (a preview's matches in the results and editor panes),
// main-replace.png (the undo pane listing the executed replace),
// main-error.png (a regex error in the assistant, its text selected), and
// the library and undo panes alone (library-pane.png, undo-pane.png).
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>

#include <QApplication>
#include <QComboBox>
#include <QDockWidget>
#include <QElapsedTimer>
#include <QTest>
#include <QThread>
#include <QTreeWidget>

#include "app/panes/dock_layouts.h"
#include "app/window/form_scandroft.h"
#include "app/window/frame_action.h"
#include "app/window/frame_editor.h"
#include "app/window/frame_library.h"
#include "app/window/frame_results.h"
#include "app/window/frame_undo.h"
#include "editor_controls/qt/editor_control_widget.h"
#include "editor_controls/qt/qt_dispatcher_pump.h"
#include "foundations/foundations.h"
#include "model/library/library.h"
#include "model/model.h"
#include "model/results/results.h"
#include "model/selection/fs_item.h"
#include "model/stored/stored_files.h"
#include "platform/strings.h"
#include "ui/prefs/prefs.h"
#include "ui/ui.h"

namespace {

using namespace scandroft;
namespace fs = std::filesystem;

bool WaitUntil(const std::function<bool()>& done) {
  QElapsedTimer timer;
  timer.start();
  while (!done() && timer.elapsed() < 30000) {
    QApplication::processEvents(QEventLoop::AllEvents, 20);
    QThread::msleep(10);
  }
  return done();
}

void Settle() {
  for (int i = 0; i < 25; ++i) {
    QApplication::processEvents(QEventLoop::AllEvents, 20);
    QThread::msleep(20);
  }
}

bool Save(QWidget& widget, const std::string& file) {
  Settle();
  const bool ok = widget.grab().save(QString::fromStdString(file));
  std::fprintf(ok ? stdout : stderr, ok ? "%s\n" : "mainshots: cannot write %s\n", file.c_str());
  return ok;
}

// The pane's panel floated at a readable size, grabbed, docked again.
bool PanelShot(QDockWidget* panel, const std::string& file) {
  panel->setFloating(true);
  panel->resize(720, 420);
  panel->move(10, 10);
  panel->show();
  panel->raise();
  const bool ok = Save(*panel, file);
  panel->setFloating(false);
  return ok;
}

std::unique_ptr<TScandroftLibraryAction> Stored(const char16_t* comments, const char* search,
                                                TSearchType type) {
  auto action = std::make_unique<TScandroftLibraryAction>();
  action->Comments = comments;
  action->SearchText = Utf8ToWide(search);
  action->SearchType = type;
  return action;
}

TResultsFile* FirstMatchedFile(TFormScandroft& form, const std::string& name) {
  TScandroftResults* results = form.FrameResults->Results();
  for (int i = 0; results && i < results->FileCount(); ++i) {
    TResultsFile* file = results->Files(i);
    if (file->SectionCount() > 0 && file->SourceFile() && file->SourceFile()->Name() == name)
      return file;
  }
  return nullptr;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fputs("usage: mainshots OUT_DIR FIXTURES UNDO_MANAGER\n", stderr);
    return 2;
  }
  const std::string out = argv[1];
  char pattern[] = "/tmp/mainshots-XXXXXX";
  if (!mkdtemp(pattern)) return 1;
  const std::string work = pattern, road = work + "/project";
  fs::copy(argv[2], road, fs::copy_options::recursive);
  TWindowOptions options;
  options.Undo.ManagerProgram = argv[3];
  InitFoundations();
  InitModel();
  InitUi();
  QApplication app(argc, argv);
  PumpDispatcherFromQt();
  bool ok = true;
  {
    TFormScandroft form({"-folderrecurse", road, "-replace", "-literal", "-searchtext", "needle",
                         "-replacetext", "pin", "-backup", "3", "0"},
                        options);
    form.resize(1180, 760);
    form.show();
    ok = WaitUntil([&] { return form.Shown() && !form.Running() && !form.Busy(); }) && ok;
    Prefs()->EditFont.Name = "DejaVu Sans Mono";
    Prefs()->EditFont.Size = 10;
    form.FrameResults->ApplyPreferences();
    form.FrameEditor->ApplyPreferences();

    // A preview: the results and the editor on a match, side by side.
    form.ApplyDockLayout(static_cast<int>(TDockLayout::SideBySide));
    form.FrameAction->ActionPreview->trigger();
    ok = WaitUntil([&] { return !form.Running() && form.FrameResults->Results(); }) && ok;
    if (TResultsFile* notes = FirstMatchedFile(form, "notes.txt"))
      form.FrameEditor->EditResultsMatch(notes->Sections(0)->Matches(0), false);
    form.ActionViewResults->trigger();
    form.ActionViewEditor->trigger();
    ok = Save(form, out + "/main-search.png") && ok;
    form.RestoreDesignedLayout();

    // The replace executed: the undo pane lists it.
    form.FrameAction->ActionExecute->trigger();
    ok = WaitUntil([&] { return !form.Running() && !form.Busy(); }) && ok;
    form.ActionViewUndo->trigger();
    ok = WaitUntil([&] { return form.FrameUndo->List()->topLevelItemCount() == 1; }) && ok;
    form.FrameUndo->List()->setFocus();
    ok = Save(form, out + "/main-replace.png") && ok;
    ok = PanelShot(form.PanelUndo, out + "/undo-pane.png") && ok;

    // The library: a few stored actions, one selected, a search typed.
    TScandroftLibrary library;
    library.Add(Stored(u"Find web links\r\nhttp, https and ftp addresses in any text file.",
                       "(https?|ftp)://[^\\s\"'<>]+", stRegex));
    library.Add(Stored(u"Trailing blanks\r\nSpaces and tabs at the ends of lines.", "[ \\t]+$",
                       stRegex));
    library.Add(Stored(u"TODO notes\r\nEvery TODO and FIXME with its text.",
                       "\\b(TODO|FIXME)\\b.*", stRegex));
    library.Add(Stored(u"Needles\r\nThe word of the main road's fixture files.", "needle",
                       stLiteral));
    const std::string libraryFile = work + "/My actions.mxl";
    SaveLibraryFile(libraryFile, library);
    form.FrameLibrary->LoadLibraryFile(libraryFile, false);
    form.FrameLibrary->SelectIndex(0);
    form.ComboLibrarySearch->setEditText("links");
    ok = PanelShot(form.PanelLibrary, out + "/library-pane.png") && ok;
    // The search box in the window's toolbar, its text marked in the pane.
    form.ActionViewLibrary->trigger();
    ok = Save(form, out + "/main-library-search.png") && ok;

    // A regex that does not compile: the assistant says why.
    form.ActionViewAction->trigger();
    form.FrameAction->ComboSearchType->setCurrentIndex(stRegex);
    QWidget* search = form.FrameAction->EditSearchText;
  search->setFocus();
  QTest::keyClick(search, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClicks(search, "ne(edle");
    form.FrameAction->ActionPreview->trigger();
    ok = WaitUntil([&] { return !form.Running() && !form.Busy(); }) && ok;
    ok = Save(form, out + "/main-error.png") && ok;
  }
  StopPumpingDispatcher();
  fs::remove_all(work);
  return ok ? 0 : 1;
}

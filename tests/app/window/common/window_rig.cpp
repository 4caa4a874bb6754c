/*
 * Sets up one shared test process environment on first use, then opens windows in it and drives or
 * inspects them. OpenWindow runs the setup itself, so a test needs InitWindowTests directly only
 * when it touches the model, the UI or TestHome before its first window. The waits spin a nested
 * Qt event loop, which lets timers and queued calls run while the test stands still. The last two
 * helpers only read, one the disk and the other the window's results, so wait for the window to be
 * idle before calling them.
 */
#include "tests/app/window/common/window_rig.h"

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QEventLoop>
#include <QMenu>
#include <QTimer>
#include <gtest/gtest.h>

#include "app/window/form/window_program.h"
#include "app/window/results/frame_results.h"
#include "editor_controls/qt/qt_dispatcher_pump.h"
#include "editor_controls/qt/qt_errors.h"
#include "model/model.h"
#include "model/results/results.h"
#include "model/results/results_file.h"
#include "model/selection/fs_item.h"
#include "tests/editor_controls/qt/qt_test_app.h"
#include "tests/support/file_io.h"
#include "tests/support/temp_dir.h"
#include "ui/ui.h"

namespace scandroft::test {

namespace fs = std::filesystem;

namespace {

// Doubles as the "already set up" flag: null before InitWindowTests and again after the teardown.
TTempDir* Home = nullptr;

class THomeEnvironment final : public testing::Environment {
 public:
  // Stops the pump first, so that Qt no longer runs dispatcher calls once the home is gone.
  void TearDown() override {
    StopPumpingDispatcher();
    delete Home;
    Home = nullptr;
  }
};

}  // namespace

void InitWindowTests() {
  if (Home) return;
  Home = new TTempDir;
  const std::string home = Home->Path();
  fs::create_directories(home + "/.config");
  fs::create_directories(home + "/.local/share");
  fs::create_directories(home + "/run");
  // The XDG rules want the runtime folder open to its owner alone (0700).
  fs::permissions(home + "/run", fs::perms::owner_all);
  // These must be set before the model, the UI and the Qt application start below, or those could
  // pick up the real user's folders.
  setenv("HOME", home.c_str(), 1);
  setenv("XDG_CONFIG_HOME", (home + "/.config").c_str(), 1);
  setenv("XDG_DATA_HOME", (home + "/.local/share").c_str(), 1);
  setenv("XDG_RUNTIME_DIR", (home + "/run").c_str(), 1);
  // Googletest takes ownership of the environment and deletes it.
  testing::AddGlobalTestEnvironment(new THomeEnvironment);
  InitModel();
  InitUi();
  TestApp();
  PumpDispatcherFromQt();
  SetQtErrorReport(ReportErrorToMessenger);
}

const std::string& TestHome() { return Home->Path(); }

TScriptedPresenter::TScriptedPresenter() { SetMessengerPresenter(this); }
// Puts back null, not an earlier presenter, so two of these must not overlap.
TScriptedPresenter::~TScriptedPresenter() { SetMessengerPresenter(nullptr); }

int TScriptedPresenter::Present(const TMessenger& messenger, std::string& editText,
                                int& choiceIndex) {
  Shown.push_back(messenger.Caption + "\n" + messenger.Text());
  // The message is recorded above even when no scripted answer is left. A scripted answer leaves
  // editText and choiceIndex as they came in.
  if (Answers.empty()) return FDefault.Present(messenger, editText, choiceIndex);
  const int answer = Answers.front();
  Answers.erase(Answers.begin());
  return answer;
}

bool TScriptedPresenter::Saw(const std::string& part) const {
  for (const std::string& shown : Shown)
    if (shown.find(part) != std::string::npos) return true;
  return false;
}

// The condition is tested repeatedly, and once more after it first holds, so it must bear being
// called again. With a condition that never holds, this simply runs the loop for the given time.
bool WaitUntil(const std::function<bool()>& done, int milliseconds) {
  if (done()) return true;
  QEventLoop loop;
  QTimer poll, deadline;
  QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
    if (done()) loop.quit();
  });
  QObject::connect(&deadline, &QTimer::timeout, &loop, &QEventLoop::quit);
  deadline.setSingleShot(true);
  poll.start(2);
  deadline.start(milliseconds);
  loop.exec();
  // Asked afresh, so a condition that came true just as the deadline fired still counts.
  return done();
}

std::unique_ptr<TFormScandroft> OpenWindow(const std::vector<std::string>& arguments,
                                           const std::string& managerProgram) {
  InitWindowTests();
  TWindowOptions options;
  options.Undo.ManagerProgram = managerProgram;
  auto form = std::make_unique<TFormScandroft>(arguments, options);
  // The pages of the tree: the tests' binaries stand in no program folder.
  form->HelpPagesFolder = std::string(SCANDROFT_SOURCE_DIR) + "/docs/help/";
  form->show();
  return form;
}

bool WaitIdle(TFormScandroft& form, int milliseconds) {
  return WaitUntil([&] { return form.Shown() && !form.Running() && !form.Busy() && !form.DocksPending(); },
                   milliseconds);
}

std::string PoppedUpMenu(const std::function<void()>& open) {
  QStringList shown;
  // A pop-up menu runs its own loop: it is read from inside that loop.
  QTimer::singleShot(0, [&shown] {
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    if (!menu) return;
    shown.append(menu->objectName());
    for (QAction* action : menu->actions()) {
      if (action->isSeparator()) continue;
      // A checked but disabled "Save" reads "(Save [x])".
      const QString text = action->text() + (action->isChecked() ? " [x]" : "");
      shown.append(action->isEnabled() ? text : "(" + text + ")");
    }
    // Ends the menu's own loop, so a blocking open() can return.
    menu->close();
  });
  open();
  // If open() returned without running a loop, the timer is still pending; it fires here, while
  // the list it refers to is alive.
  QApplication::processEvents();
  return shown.join('|').toStdString();
}

void RightClick(QWidget* target) {
  const QPoint at(5, 5);
  QContextMenuEvent event(QContextMenuEvent::Mouse, at, target->mapToGlobal(at));
  // Delivered synchronously: the handler has finished, and any menu loop it ran has ended, on
  // return.
  QApplication::sendEvent(target, &event);
}

std::string CheckOriginalOrReplaced(const std::string& folder, const std::string& original,
                                    const std::string& replaced, int& replacedCount) {
  std::string faults;
  replacedCount = 0;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    const std::string path = entry.path().string();
    const std::string name = entry.path().filename().string();
    if (name.find("Scandroft~Temp~") != std::string::npos) faults += "temporary file " + path + "\n";
    // Backups are not judged by themselves but through the file they stand beside.
    if (!entry.is_regular_file() || entry.path().extension() == ".bak") continue;
    const std::string bytes = ReadFile(path);
    const bool hasBackup = fs::exists(path + ".bak");
    // Tested before the original, so if both texts are equal every such file counts as replaced
    // and needs a backup.
    if (bytes == replaced) {
      ++replacedCount;
      if (!hasBackup || ReadFile(path + ".bak") != original) faults += "no backup of " + path + "\n";
    } else if (bytes != original) {
      faults += "neither old nor new: " + path + "\n";
    } else if (hasBackup && ReadFile(path + ".bak") != original) {
      faults += "a wrong backup beside " + path + "\n";
    }
  }
  return faults;
}

TResultsFile* ResultsFileOf(TFormScandroft& form, const std::string& path) {
  TScandroftResults* results = form.FrameResults->Results();
  // Null results skip the loop; the path must match exactly, and the first match wins.
  for (int i = 0; results && i < results->FileCount(); ++i)
    if (results->Files(i)->SourceFile() && results->Files(i)->SourceFile()->GetPath(false) == path)
      return results->Files(i);
  return nullptr;
}

}  // namespace scandroft::test

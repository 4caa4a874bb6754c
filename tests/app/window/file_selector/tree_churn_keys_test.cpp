// Keys typed through the X server (xdotool, as a person types) into the
// Search box while a thread churns a folder that the file selector shows
// open: every character arrives, in order. Needs an X display:
// tools/window_acceptance.sh runs it under Xvfb; offscreen it is skipped.
#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include <QApplication>
#include <QProcess>
#include <QStandardPaths>
#include <QTreeView>
#include <gtest/gtest.h>

#include "app/window/action/frame_action.h"
#include "app/window/file_selector/file_selector_tree.h"
#include "app/window/file_selector/frame_file_selector.h"
#include "editor_controls/control/hex_editor_control.h"
#include "foundations/editdata/editor_file.h"
#include "editor_controls/qt/editor_control_widget.h"
#include "model/selection/file_selection.h"
#include "platform/strings.h"
#include "tests/app/window/common/window_rig.h"
#include "tests/support/temp_dir.h"

namespace scandroft::test {
namespace {

namespace fs = std::filesystem;

std::string TextOf(FileEditorWidget& box) {
  WideString text;
  box.Control().FileData().GetAllText(text);
  return WideToUtf8(text);
}

TEST(TreeChurnKeys, EveryCharacterTypedWhileAnOpenFolderChurnsArrivesInOrder) {
  InitWindowTests();
  if (QGuiApplication::platformName() != "xcb")
    GTEST_SKIP() << "needs real key events on an X display (tools/window_acceptance.sh runs it under Xvfb)";
  const QString xdotool = QStandardPaths::findExecutable("xdotool");
  if (xdotool.isEmpty()) {
    if (std::getenv("SCANDROFT_CI")) FAIL() << "xdotool is not installed";
    GTEST_SKIP() << "xdotool is not installed";
  }
  TTempDir dir;
  fs::create_directories(dir / "churn/kept");
  for (int i = 0; i < 40; ++i) dir.Write("churn/f" + std::to_string(100 + i) + ".txt", "x");
  std::unique_ptr<TFormScandroft> form = OpenWindow({});
  ASSERT_TRUE(WaitIdle(*form));
  TFrameFileSelector& pane = *form->FrameFileSelector;
  TFSItem* churn = pane.FileSelection().FindItem(dir / "churn", false, true, false);
  ASSERT_TRUE(pane.SelectItem(churn));
  const QModelIndex churnIndex = pane.Model()->FindOrAddNode(churn);
  pane.Tree()->expand(churnIndex);
  ASSERT_TRUE(WaitUntil([&] { return pane.Model()->rowCount(churnIndex) == 41; }, 10000));

  FileEditorWidget& box = *form->FrameAction->EditSearchText;
  form->activateWindow();
  form->raise();
  box.setFocus();
  ASSERT_TRUE(WaitUntil([&] { return QApplication::activeWindow() == form.get() && box.hasFocus(); }, 10000));

  // Files and folders come and go without a pause, in the open folder and
  // in the folder open below it.
  std::atomic<bool> stop{false};
  std::thread churner([&] {
    std::error_code error;
    for (int i = 0; !stop; ++i) {
      for (const char* where : {"churn/", "churn/kept/"}) {
        const std::string base = dir / (where + std::to_string(i));
        dir.Write(std::string(where) + "n" + std::to_string(i) + ".txt", "y");
        fs::create_directory(base + "d", error);
        if (i >= 8) {
          fs::remove(dir / (where + std::string("n") + std::to_string(i - 8) + ".txt"), error);
          fs::remove(dir / (where + std::to_string(i - 8) + "d"), error);
        }
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  });
  const std::string sentence = "Settings abc mississippi: the quick brown fox jumps 0123456789";
  QProcess type;
  type.start(xdotool, {"type", "--delay", "25", QString::fromStdString(sentence)});
  const bool typed = WaitUntil([&] { return type.state() == QProcess::NotRunning; }, 60000);
  stop = true;
  churner.join();
  ASSERT_TRUE(typed) << "xdotool did not finish";
  ASSERT_EQ(type.exitCode(), 0) << type.readAllStandardError().toStdString();
  EXPECT_TRUE(WaitUntil([&] { return TextOf(box) == sentence; }, 5000)) << TextOf(box);
}

}  // namespace
}  // namespace scandroft::test

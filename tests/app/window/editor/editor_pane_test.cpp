// The editor pane in the window, offscreen, driven by QTest keys on the
// real widgets: what is typed turns Save and Undo on at once and Ctrl+S
// writes it; closing the window asks about unsaved edits first, and a stop
// signal saves nothing but names the file on standard error.
#include <filesystem>

#include <QAction>
#include <QApplication>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <gtest/gtest.h>

#include "app/window/editor/frame_editor.h"
#include "app/window/library/frame_library.h"
#include "app/window/results/frame_results.h"
#include "model/results/results.h"
#include "model/results/results_file.h"
#include "model/selection/fs_item.h"
#include "tests/app/window/common/window_rig.h"
#include "tests/support/file_io.h"
#include "tests/support/temp_dir.h"
#include "ui/qt/matches_editor_widget.h"

namespace scandroft::test {
namespace {

namespace fs = std::filesystem;

class EditorPaneTest : public ::testing::Test {
 protected:
  void SetUp() override {
    InitWindowTests();
    FFile = FDir.Path() + "/a.txt";
    WriteFile(FFile, "abc\n");
  }
  void TearDown() override {
    if (FForm) FForm->close();
    FForm.reset();
  }

  // The window over arguments, the editor pane in front with the focus.
  void Open(const std::vector<std::string>& arguments) {
    FForm = OpenWindow(arguments);
    ASSERT_TRUE(WaitIdle(*FForm));
    QApplication::setActiveWindow(FForm.get());
    FForm->ActionViewEditor->trigger();
    FEditor = FForm->FrameEditor->Editor();
    FEditor->setFocus();
    ASSERT_TRUE(WaitUntil([&] { return FEditor->hasFocus(); }, 5000));
  }

  // The pane's toolbar button of a command.
  QToolButton* Button(QAction* command) const {
    for (QToolBar* bar : FForm->FrameEditor->findChildren<QToolBar*>())
      if (auto* button = qobject_cast<QToolButton*>(bar->widgetForAction(command))) return button;
    for (QToolButton* button : FForm->FrameEditor->findChildren<QToolButton*>())
      if (button->defaultAction() == command) return button;
    return nullptr;
  }

  TTempDir FDir;
  std::string FFile;
  TScriptedPresenter FPresenter;
  std::unique_ptr<TFormScandroft> FForm;
  QWidget* FEditor = nullptr;
};

// No pop-up menu is opened anywhere: the state follows the keys alone.
TEST_F(EditorPaneTest, TypingTurnsSaveAndUndoOnAndCtrlSWritesTheFile) {
  Open({FFile});
  TFrameEditor& pane = *FForm->FrameEditor;
  ASSERT_EQ(pane.FileName(), FFile);
  QToolButton* save = Button(pane.ActionSave);
  ASSERT_NE(save, nullptr);
  EXPECT_FALSE(pane.ActionSave->isEnabled());
  EXPECT_FALSE(pane.ActionUndo->isEnabled());

  QTest::keyClick(FEditor, Qt::Key_X);
  EXPECT_TRUE(pane.Modified());
  EXPECT_TRUE(pane.ActionSave->isEnabled()) << "Save follows the first typed key";
  EXPECT_TRUE(save->isEnabled());
  EXPECT_TRUE(pane.ActionUndo->isEnabled());
  EXPECT_FALSE(pane.ActionRedo->isEnabled());

  QTest::keyClick(FEditor, Qt::Key_S, Qt::ControlModifier);
  ASSERT_TRUE(WaitIdle(*FForm));
  EXPECT_EQ(ReadFile(FFile), "xabc\n");
  EXPECT_FALSE(pane.Modified());
  EXPECT_FALSE(pane.ActionSave->isEnabled());

  // Undo past the save point: modified again, Redo on.
  QTest::keyClick(FEditor, Qt::Key_Z, Qt::ControlModifier);
  EXPECT_TRUE(pane.Modified());
  EXPECT_TRUE(pane.ActionSave->isEnabled());
  EXPECT_TRUE(pane.ActionRedo->isEnabled());

  // The selection turns Delete on and off.
  EXPECT_FALSE(pane.ActionDelete->isEnabled());
  QTest::keyClick(FEditor, Qt::Key_Right, Qt::ShiftModifier);
  EXPECT_TRUE(pane.ActionDelete->isEnabled());
  QTest::keyClick(FEditor, Qt::Key_Right);
  EXPECT_FALSE(pane.ActionDelete->isEnabled());

  // The toolbar's button saves too.
  QTest::mouseClick(save, Qt::LeftButton);
  ASSERT_TRUE(WaitIdle(*FForm));
  EXPECT_EQ(ReadFile(FFile), "abc\n");
  EXPECT_FALSE(save->isEnabled());
}

// A preview's match replaced in the editor: the edit is saved by Ctrl+S.
TEST_F(EditorPaneTest, AReplacementMadeInTheEditorIsSavedByCtrlS) {
  WriteFile(FFile, "a needle\n");
  Open({"-folder", FDir.Path(), "-replace", "-literal", "-searchtext", "needle", "-replacetext",
        "pin", "-preview"});
  TFrameEditor& pane = *FForm->FrameEditor;
  TScandroftResults* results = FForm->FrameResults->Results();
  ASSERT_NE(results, nullptr);
  ASSERT_EQ(results->FileCount(), 1);
  pane.EditResultsMatch(results->Files(0)->Sections(0)->Matches(0), false);
  ASSERT_EQ(pane.FileName(), FFile);
  FEditor->setFocus();
  ASSERT_TRUE(WaitUntil([&] { return FEditor->hasFocus(); }, 5000));
  pane.UpdateCommands();
  ASSERT_TRUE(pane.ActionReplace->isEnabled());
  EXPECT_FALSE(pane.ActionSave->isEnabled());
  pane.ActionReplace->trigger();
  EXPECT_TRUE(pane.ActionSave->isEnabled());
  EXPECT_TRUE(pane.ActionUndo->isEnabled());
  QTest::keyClick(FEditor, Qt::Key_S, Qt::ControlModifier);
  ASSERT_TRUE(WaitIdle(*FForm));
  EXPECT_EQ(ReadFile(FFile), "a pin\n");
}

// Every way of closing the window asks about the edits first: Yes saves
// and closes, No closes without saving, Cancel keeps the window and the
// edits.
TEST_F(EditorPaneTest, ClosingTheWindowAsksAboutUnsavedEdits) {
  enum TWay { wClose, wExit, wCtrlQ };
  struct Case {
    const char* Name;
    TWay Way;
    int Answer;
    bool Closed;
    const char* OnDisk;
  };
  const Case cases[] = {
      {"close, yes", wClose, mrYes, true, "xabc\n"},
      {"close, no", wClose, mrNo, true, "abc\n"},
      {"close, cancel", wClose, mrCancel, false, "abc\n"},
      {"File > Exit, yes", wExit, mrYes, true, "xabc\n"},
      {"Ctrl+Q, cancel", wCtrlQ, mrCancel, false, "abc\n"},
      {"Ctrl+Q, no", wCtrlQ, mrNo, true, "abc\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    WriteFile(FFile, "abc\n");
    Open({FFile});
    QTest::keyClick(FEditor, Qt::Key_X);
    FPresenter.Shown.clear();
    FPresenter.Answers = {c.Answer};
    switch (c.Way) {
      case wClose: FForm->close(); break;
      case wExit: FForm->ActionExit->trigger(); break;
      case wCtrlQ: QTest::keyClick(FEditor, Qt::Key_Q, Qt::ControlModifier); break;
    }
    ASSERT_TRUE(WaitUntil([&] { return !FForm->isVisible() || FPresenter.Answers.empty(); }, 5000));
    ASSERT_TRUE(WaitIdle(*FForm));
    EXPECT_TRUE(FPresenter.Saw("The file " + FFile + " has been modified.")) << c.Name;
    EXPECT_EQ(FPresenter.Shown.size(), 1u);
    EXPECT_EQ(!FForm->isVisible(), c.Closed);
    EXPECT_EQ(ReadFile(FFile), c.OnDisk);
    if (!c.Closed) {
      EXPECT_TRUE(FForm->FrameEditor->Modified()) << "the edits stay";
      FPresenter.Answers = {mrNo};
    }
    FForm->close();
    FForm.reset();
  }
}

// An untouched editor, or one whose edits were saved, closes unasked.
TEST_F(EditorPaneTest, NothingToSaveClosesWithoutAQuestion) {
  Open({FFile});
  QTest::keyClick(FEditor, Qt::Key_X);
  QTest::keyClick(FEditor, Qt::Key_S, Qt::ControlModifier);
  ASSERT_TRUE(WaitIdle(*FForm));
  FPresenter.Shown.clear();
  FForm->close();
  EXPECT_FALSE(FForm->isVisible());
  EXPECT_TRUE(FPresenter.Shown.empty());
}

// A stop signal asks nobody and saves nothing; standard error names the
// file whose edits were dropped.
TEST_F(EditorPaneTest, AStopSignalSavesNothingAndNamesTheUnsavedFile) {
  Open({FFile});
  QTest::keyClick(FEditor, Qt::Key_X);
  FPresenter.Shown.clear();
  testing::internal::CaptureStderr();
  FForm->StopBySignal();
  const bool closed = WaitUntil([&] { return !FForm->isVisible(); }, 5000);
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_TRUE(closed);
  EXPECT_TRUE(FPresenter.Shown.empty());
  EXPECT_EQ(ReadFile(FFile), "abc\n");
  EXPECT_NE(err.find(FFile), std::string::npos) << err;
  EXPECT_NE(err.find("not saved"), std::string::npos) << err;
}

}  // namespace
}  // namespace scandroft::test

// The action pane's check before a run, its histories, commands and
// action files, in the window.
#include <filesystem>

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QTest>
#include <gtest/gtest.h>

#include "app/window/frame_action.h"
#include "app/window/frame_assistant.h"
#include "app/window/frame_results.h"
#include "app/window/frame_search_list.h"
#include "editor_controls/control/hex_editor_control.h"
#include "editor_controls/qt/editor_control_widget.h"
#include "foundations/editdata/editor_file.h"
#include "model/action/action.h"
#include "tests/app/window/window_rig.h"
#include "tests/support/file_io.h"
#include "tests/support/temp_dir.h"
#include "ui/history/history_menu.h"

namespace scandroft::test {
namespace {

// Drives the action pane of a real window opened on a temporary folder holding two small text
// files, and checks both the pane's state and the files on disk. Actions reach the pane either
// whole through SetAction or as keystrokes in its edit boxes, and the preview and execute commands
// then run them. Each run works in the background of the event loop, so WaitIdle has to come
// between a trigger and the checks on its outcome. The helper here reads back the full text of an
// edit box.
WideString BoxText(FileEditorWidget* box) {
  WideString text;
  box->Control().FileData().GetAllText(text);
  return text;
}

class ActionPaneFilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    InitWindowTests();
    std::filesystem::create_directories(FDir / "tree");
    FDir.Write("tree/a.txt", "a needle\n");
    FDir.Write("tree/b.txt", "needle, needle\n");
    FForm = OpenWindow({"-folder", FDir / "tree"});
    // A fatal failure here keeps the test body from running against a window that is still busy.
    ASSERT_TRUE(WaitIdle(*FForm));
  }
  TFrameAction& Pane() { return *FForm->FrameAction; }

  // Members are destroyed in reverse order, so the window goes first, while the presenter and the
  // folder it was opened on still exist.
  TTempDir FDir;
  TScriptedPresenter FPresenter;
  std::unique_ptr<TFormScandroft> FForm;
};

TEST_F(ActionPaneFilesTest, ARefusedActionIsExplainedItsEmptyItemSelectedAndNothingRuns) {
  TScandroftAction list;
  list.ActionType = atSearch;
  list.SearchType = stRegexList;
  // The four lists run parallel by index: item 2 is enabled, blank and labelled "Dates", so it is
  // the one to be refused.
  list.SearchTexts = {u"a", u"b", u""};
  list.TextEnabled = {true, false, true};
  list.TextLabels = {"", "", "Dates"};
  list.Replacements = {u"", u"", u""};
  Pane().SetAction(list);
  // Starting on row 0 makes the later check for row 2 prove that the refusal moved the selection.
  Pane().ListSearch->List->setCurrentRow(0);
  Pane().ActionPreview->trigger();
  ASSERT_TRUE(WaitIdle(*FForm));
  EXPECT_TRUE(FForm->FrameAssistant->ShowingError());
  const std::string text = FForm->FrameAssistant->Text().toStdString();
  EXPECT_NE(text.find("Search text cannot be blank"), std::string::npos) << text;
  EXPECT_NE(text.find("step \"Dates\" in the search list"), std::string::npos) << text;
  EXPECT_EQ(Pane().ListSearch->List->currentRow(), 2);
  EXPECT_EQ(Pane().ListSearch->EditCaption->text(), "Dates") << Pane().Action().TextLabels.size() << "/" << Pane().ListSearch->ItemIndex;
  EXPECT_EQ(FForm->FrameResults->Results(), nullptr);
  // A refused action must leave no trace in the history either.
  EXPECT_EQ(Pane().SearchTextHistory(TFrameAction::ptMain).Count(), 0);
}

// An action typed into the pane over a folder named on the command line:
// a preview changes nothing, the toolbar's Execute changes the files, and
// the run's search text lands in the history.
TEST_F(ActionPaneFilesTest, ATypedActionPreviewsThenExecutesFromTheToolbar) {
  TFormScandroft* form = FForm.get();
  TFrameAction& f = *form->FrameAction;
  f.ComboActionType->setCurrentIndex(2);  // replace
  f.ComboSearchType->setCurrentIndex(stLiteral);
  f.EditSearchText->setFocus();
  QTest::keyClicks(f.EditSearchText, "needle");
  f.EditReplaceText->setFocus();
  QTest::keyClicks(f.EditReplaceText, "pin");
  // This choice is what produces the a.txt.bak checked after the run.
  f.ComboBackupType->setCurrentIndex(btSingleBak);
  EXPECT_EQ(f.Action().SearchText, u"needle");
  EXPECT_EQ(f.Action().Replacement, u"pin");

  f.ActionPreview->trigger();
  ASSERT_TRUE(WaitIdle(*form));
  ASSERT_NE(form->FrameResults->Results(), nullptr);
  EXPECT_FALSE(form->FrameAssistant->ShowingError()) << form->FrameAssistant->Text().toStdString();
  EXPECT_EQ(ReadFile(FDir / "tree/a.txt"), "a needle\n");
  EXPECT_EQ(ReadFile(FDir / "tree/b.txt"), "needle, needle\n");
  ASSERT_EQ(f.SearchTextHistory(TFrameAction::ptMain).Count(), 1);

  f.ActionExecute->trigger();
  ASSERT_TRUE(WaitIdle(*form));
  EXPECT_EQ(ReadFile(FDir / "tree/a.txt"), "a pin\n");
  // Both matches on the line are replaced, not just the first.
  EXPECT_EQ(ReadFile(FDir / "tree/b.txt"), "pin, pin\n");
  EXPECT_EQ(ReadFile(FDir / "tree/a.txt.bak"), "a needle\n");
  // The same search text is one entry; choosing it brings the part back.
  THistoryMenu& history = f.SearchTextHistory(TFrameAction::ptMain);
  ASSERT_EQ(history.Count(), 1);
  // Loading a default action first means the values checked below can only have come from the
  // history entry.
  TScandroftAction cleared;
  f.SetAction(cleared);
  history.OnHistory(0);
  EXPECT_EQ(f.Action().SearchType, stLiteral);
  EXPECT_EQ(f.Action().SearchText, u"needle");
  EXPECT_EQ(BoxText(f.EditSearchText), u"needle");
}

}  // namespace
}  // namespace scandroft::test

// The action pane's "Organize List..." dialog over its list of action
// files, in the window: rows moved and removed, a file opened from it, OK
// writing the list that a restart reads back, Cancel changing nothing.
#include <filesystem>

#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include "app/window/action/frame_action.h"
#include "app/window/assistant/frame_assistant.h"
#include "model/action/action.h"
#include "tests/app/window/common/scripted_chooser.h"
#include "tests/app/window/common/window_rig.h"
#include "tests/support/temp_dir.h"
#include "ui/history/history_menu.h"
#include "ui/qt/history_qt.h"

namespace scandroft::test {
namespace {

namespace fs = std::filesystem;

std::vector<std::string> HistoryTexts(const TCustomHistoryMenu& history) {
  std::vector<std::string> texts;
  for (int i = 0; i < history.Count(); ++i) texts.push_back(history.Items(i));
  return texts;
}

void SelectRows(TFormHistoryMenu& dialog, std::initializer_list<int> rows) {
  dialog.List()->clearSelection();
  for (int row : rows) dialog.List()->item(row)->setSelected(true);
}

class ActionHistoryDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    InitWindowTests();
    OpenForm();
    // The home is the process's: start from an empty list.
    Pane().FileHistory().Clear();
    // Five action files saved from the pane, "a" first: the list holds
    // them newest first.
    for (const char* name : {"a", "b", "c", "d", "e"}) {
      TScandroftAction action;
      action.SearchText = WideString(u"search ") + Utf8ToWide(name);
      action.Comments = Utf8ToWide(std::string("action ") + name);
      Pane().SetAction(action);
      const std::string file = Name(name);
      FChooser.SaveAnswers = {file};
      Pane().ActionSave->trigger();
      ASSERT_EQ(Pane().ActionFileName(), file);
    }
    ASSERT_EQ(HistoryTexts(Pane().FileHistory()), Names({"e", "d", "c", "b", "a"}));
  }
  void TearDown() override {
    // Later tests of the process find the list empty, as they would alone.
    if (FForm) {
      Pane().FileHistory().Clear();
      FForm->close();
      FForm.reset();
    }
    SetFileChooser(nullptr);
  }

  void OpenForm() {
    FForm = OpenWindow({});
    ASSERT_TRUE(WaitIdle(*FForm));
    SetFileChooser(&FChooser);
  }
  TFrameAction& Pane() { return *FForm->FrameAction; }
  std::string Name(const char* name) const { return FDir / (std::string(name) + ".mxa"); }
  std::vector<std::string> Names(std::initializer_list<const char*> names) const {
    std::vector<std::string> out;
    for (const char* name : names) out.push_back(Name(name));
    return out;
  }
  // Runs the pane's organize command; inside its modal loop, with the
  // dialog, does what the user does.
  void Organize(const std::function<void(TFormHistoryMenu&)>& user) {
    bool ran = false;
    QTimer::singleShot(0, [&] {
      auto* dialog = Pane().findChild<TFormHistoryMenu*>();
      ASSERT_NE(dialog, nullptr);
      ran = true;
      user(*dialog);
      // Whatever the user left open ends the loop (a failed check above
      // returns early).
      if (dialog->isVisible()) dialog->reject();
    });
    Pane().FileHistory().OnMaintain();
    ASSERT_TRUE(ran);
  }

  TTempDir FDir;
  TScriptedPresenter FPresenter;
  TScriptedChooser FChooser;
  std::unique_ptr<TFormScandroft> FForm;
};

TEST_F(ActionHistoryDialogTest, RowsMovedAndRemovedAreTheListAfterOkAndAfterARestart) {
  fs::remove(Name("a"));
  Organize([&](TFormHistoryMenu& dialog) {
    EXPECT_EQ(dialog.RowTexts(), Names({"e", "d", "c", "b", "a"}));
    // Nothing selected: nothing to move, remove or open.
    EXPECT_FALSE(dialog.BtnUp()->isEnabled());
    EXPECT_FALSE(dialog.BtnRemove()->isEnabled());
    EXPECT_FALSE(dialog.BtnOpen()->isEnabled());
    // One action file opens at a time.
    SelectRows(dialog, {1, 3});
    EXPECT_FALSE(dialog.BtnOpen()->isEnabled());
    EXPECT_TRUE(dialog.BtnUp()->isEnabled());
    dialog.BtnUp()->click();
    EXPECT_EQ(dialog.RowTexts(), Names({"d", "b", "e", "c", "a"}));
    SelectRows(dialog, {2});
    QTest::keyClick(dialog.List(), Qt::Key_Delete);
    EXPECT_EQ(dialog.RowTexts(), Names({"d", "b", "c", "a"}));
    SelectRows(dialog, {2});
    dialog.BtnDown()->click();
    EXPECT_EQ(dialog.RowTexts(), Names({"d", "b", "a", "c"}));
    // Opened from the dialog: the pane loads it, the dialog stays.
    SelectRows(dialog, {1});
    ASSERT_TRUE(dialog.BtnOpen()->isEnabled());
    dialog.BtnOpen()->click();
    EXPECT_EQ(Pane().ActionFileName(), Name("b"));
    EXPECT_EQ(Pane().Action().SearchText, u"search b");
    EXPECT_TRUE(dialog.isVisible());
    // A file gone from the disk is passed over without a word.
    SelectRows(dialog, {2});
    dialog.BtnOpen()->click();
    EXPECT_EQ(Pane().ActionFileName(), Name("b"));
    EXPECT_TRUE(FPresenter.Shown.empty()) << FPresenter.Shown.front();
    EXPECT_FALSE(FForm->FrameAssistant->ShowingError());
    dialog.accept();
  });
  const std::vector<std::string> organized = Names({"d", "b", "a", "c"});
  EXPECT_EQ(HistoryTexts(Pane().FileHistory()), organized);

  // The list as organized is the one the next start reads.
  FForm->close();
  FForm.reset();
  OpenForm();
  EXPECT_EQ(HistoryTexts(Pane().FileHistory()), organized);
  // Its entries open their files.
  Pane().FileHistory().OnHistory(3);
  EXPECT_EQ(Pane().ActionFileName(), Name("c"));
  EXPECT_EQ(Pane().Action().Comments, u"action c");
}

TEST_F(ActionHistoryDialogTest, CancelLeavesTheListAsItWasAndTheNextOrganizeStartsFromIt) {
  const std::vector<std::string> before = HistoryTexts(Pane().FileHistory());
  struct Case {
    const char* Name;
    std::function<void(TFormHistoryMenu&)> End;
  };
  const Case cases[] = {
      {"Cancel", [](TFormHistoryMenu& dialog) { dialog.reject(); }},
      {"Escape", [](TFormHistoryMenu& dialog) { QTest::keyClick(dialog.List(), Qt::Key_Escape); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    Organize([&](TFormHistoryMenu& dialog) {
      // The dialog is kept: it starts again from the list, not from what
      // was done in it last time.
      EXPECT_EQ(dialog.RowTexts(), before);
      SelectRows(dialog, {4});
      dialog.MoveUp(true);
      SelectRows(dialog, {0, 1});
      dialog.RemoveSelected();
      EXPECT_EQ(dialog.RowTexts(), Names({"d", "c", "b"}));
      c.End(dialog);
      EXPECT_FALSE(dialog.isVisible());
    });
    EXPECT_EQ(HistoryTexts(Pane().FileHistory()), before);
  }
  // Nothing but the list's own order is stored.
  FForm->close();
  FForm.reset();
  OpenForm();
  EXPECT_EQ(HistoryTexts(Pane().FileHistory()), before);
}

}  // namespace
}  // namespace scandroft::test

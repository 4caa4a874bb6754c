// The toolbar's undo and redo drop-down menus, offscreen.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QTest>
#include <QToolButton>

#include "tests/editor_controls/qt/qt_test_app.h"
#include "ui/qt/undo_popups.h"

namespace scandroft::test {
namespace {

// A step that does nothing when undone or redone, since the tests look only at counts and
// captions. Its number appears in the description, from which the menu entry "Undo step 19" is
// made.
class TFakeStep final : public TUndoItem {
 public:
  explicit TFakeStep(int number) : FNumber(number) {}
  std::string GetCaption() const override { return "step"; }
  std::string GetDescription() const override { return "step " + std::to_string(FNumber); }
  // Null refuses merging, so twenty added steps stay twenty entries.
  TUndoItem* Merge(TUndoItem&) override { return nullptr; }
  void Undo() override {}
  void Redo() override {}

 private:
  int FNumber;
};

// What the menu shows when opened, as the user opens it.
QList<QAction*> Open(QMenu& menu) {
  // The menu is filled as it opens, so its actions are read after popup() and before hide().
  // Opening it again may replace them: take the list anew each time.
  menu.popup(QPoint(0, 0));
  QTest::qWait(1);
  QList<QAction*> actions = menu.actions();
  menu.hide();
  return actions;
}

class UndoPopupsTest : public ::testing::Test {
 protected:
  UndoPopupsTest() {
    TestApp();
    for (int i = 0; i < 20; ++i) Undo.AddUndoItem(std::make_unique<TFakeStep>(i));
  }
  TUndo Undo;
};

TEST_F(UndoPopupsTest, ListsSteps19To4AndAClickOn4Undoes16) {
  QMenu menu;
  Undo.SetPopupUndo(&menu);
  QList<QAction*> actions = Open(menu);
  // The menu stops at 16 of the 20 steps, newest first: 19 down to 4.
  ASSERT_EQ(actions.size(), 16);
  EXPECT_EQ(actions.front()->text(), "Undo step 19");
  EXPECT_EQ(actions.back()->text(), "Undo step 4");
  EXPECT_EQ(actions.back()->toolTip(), "Undo step 4");
  // Opened again: each step once.
  actions = Open(menu);
  ASSERT_EQ(actions.size(), 16);
  // Undoes the chosen step and every newer one, 19 to 4, which leaves steps 0 to 3.
  actions.back()->trigger();
  EXPECT_EQ(Undo.UndoCount(), 4);
  EXPECT_EQ(Undo.RedoCount(), 16);

  QMenu redoMenu;
  Undo.SetPopupRedo(&redoMenu);
  actions = Open(redoMenu);
  ASSERT_EQ(actions.size(), 16);
  EXPECT_EQ(actions.front()->text(), "Redo step 4");
  // The second entry is step 5, so steps 4 and 5 are redone and the undo count goes from 4 to 6.
  actions[1]->trigger();
  EXPECT_EQ(Undo.UndoCount(), 6);
}

TEST_F(UndoPopupsTest, AnEmptyListShowsTheDisabledEntry) {
  TUndo empty;
  QMenu menu;
  empty.SetPopupUndo(&menu);
  const QList<QAction*> actions = Open(menu);
  ASSERT_EQ(actions.size(), 1);
  EXPECT_FALSE(actions[0]->isEnabled());
  EXPECT_EQ(actions[0]->text(), "&Undo <nothing>");
  EXPECT_EQ(actions[0]->toolTip(), "At the moment there is nothing that can be undone");
  EXPECT_EQ(actions[0]->statusTip(), "At the moment there is nothing that can be undone");
}

TEST_F(UndoPopupsTest, MenusDetachWhenReplacedOrDestroyed) {
  QMenu first, second;
  Undo.SetPopupUndo(&first);
  EXPECT_EQ(Open(first).size(), 16);
  Undo.SetPopupUndo(&second);
  EXPECT_EQ(Undo.PopupUndo(), &second);
  EXPECT_TRUE(first.actions().isEmpty());  // emptied, not freed
  EXPECT_TRUE(Open(first).isEmpty());      // and no longer filled
  {
    // Destroyed at the end of this block while still attached; the TUndo must then forget it, or
    // PopupRedo() would return a dangling pointer.
    QMenu doomed;
    Undo.SetPopupRedo(&doomed);
  }
  EXPECT_EQ(Undo.PopupRedo(), nullptr);
  Undo.SetPopupRedo(nullptr);  // nothing left to detach
}

TEST_F(UndoPopupsTest, TheToolButtonDropsTheMenuDownFromItsArrow) {
  QAction action("Undo");
  QMenu menu;
  // Without a parent the button belongs to the unique_ptr. It is declared after the action and the
  // menu, so it is destroyed before them.
  std::unique_ptr<QToolButton> button(MakeUndoListButton(&action, &menu, nullptr));
  EXPECT_EQ(button->popupMode(), QToolButton::MenuButtonPopup);
  EXPECT_EQ(button->menu(), &menu);
  EXPECT_EQ(button->defaultAction(), &action);
}

}  // namespace
}  // namespace scandroft::test

// The context menus of the editing boxes and of the editor pane, offscreen,
// driven by QTest keys and mouse buttons: their commands follow the box's
// state, and Undo chosen from the menu undoes the edit before the click.
#include <QAbstractScrollArea>
#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include "app/window/action/frame_action.h"
#include "app/window/editor/frame_editor.h"
#include "editor_controls/control/editor_control.h"
#include "editor_controls/qt/editor_control_widget.h"
#include "foundations/editdata/editor_data.h"
#include "tests/app/window/common/window_rig.h"
#include "tests/support/file_io.h"
#include "tests/support/temp_dir.h"
#include "ui/qt/matches_editor_widget.h"

namespace scandroft::test {
namespace {

// The box's text.
std::string TextOf(EditorControlWidget* box) {
  WideString text;
  box->Control().GetData()->GetAllText(text);
  return WideToUtf8(text);
}

class ContextMenusTest : public ::testing::Test {
 protected:
  void SetUp() override {
    InitWindowTests();
    // A replace shows the replacement box.
    FForm = OpenWindow({"-replace"});
    ASSERT_TRUE(WaitIdle(*FForm));
    QApplication::setActiveWindow(FForm.get());
  }
  void TearDown() override {
    FForm->close();
    FForm.reset();
  }

  // A right click into box as the window system tells it (press, release,
  // then the context-menu event): the menu's items as PoppedUpMenu lists
  // them. The item named choose, when given, is then clicked.
  std::string RightClick(EditorControlWidget* box, const char* choose = nullptr) {
    // The window has the focus back after the last menu.
    QApplication::setActiveWindow(FForm.get());
    QWidget* viewport = box->viewport();
    const QPoint at(viewport->width() - 4, viewport->height() / 2);
    QStringList shown;
    QTimer::singleShot(0, [&] {
      auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
      if (!menu) return;
      shown.append(menu->objectName());
      QAction* chosen = nullptr;
      for (QAction* action : menu->actions()) {
        if (action->isSeparator()) continue;
        shown.append(action->isEnabled() ? action->text() : "(" + action->text() + ")");
        if (choose && action->objectName() == choose) chosen = action;
      }
      if (!chosen) {
        menu->close();
        return;
      }
      // The pointer travels onto the item (a menu takes no click from a
      // pointer that has not moved since it opened), then clicks.
      const QPoint center = menu->actionGeometry(chosen).center();
      const auto send = [menu](QEvent::Type type, QPoint at, Qt::MouseButton button) {
        const Qt::MouseButtons held = type == QEvent::MouseButtonPress ? button : Qt::NoButton;
        QMouseEvent event(type, at, menu->mapToGlobal(at), button, held, Qt::NoModifier);
        QApplication::sendEvent(menu, &event);
      };
      for (int dx = 8; dx >= 0; --dx) send(QEvent::MouseMove, center + QPoint(dx, 0), Qt::NoButton);
      send(QEvent::MouseButtonPress, center, Qt::LeftButton);
      send(QEvent::MouseButtonRelease, center, Qt::LeftButton);
      if (menu->isVisible()) {
        ADD_FAILURE() << "the click on " << choose << " left the menu open";
        menu->close();
      }
    });
    QTest::mousePress(viewport, Qt::RightButton, {}, at);
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, viewport->mapToGlobal(at));
    QApplication::sendEvent(viewport, &event);
    QTest::mouseRelease(viewport, Qt::RightButton, {}, at);
    QApplication::processEvents();
    return shown.join('|').toStdString();
  }

  void Focus(QWidget* box) {
    QApplication::setActiveWindow(FForm.get());
    box->setFocus();
    ASSERT_TRUE(WaitUntil([&] { return box->hasFocus(); }, 5000));
  }

  TScriptedPresenter FPresenter;
  std::unique_ptr<TFormScandroft> FForm;
};

// In the Search, a Replace and the Comments box: untouched and empty, the
// menu offers no Undo, Cut, Copy or Select All; after select all and cut
// by keys, the menu's Undo brings the text back.
TEST_F(ContextMenusTest, TheBoxesMenusFollowTheTextAndUndoTheCut) {
  TFrameAction& pane = *FForm->FrameAction;
  FForm->ActionViewAction->trigger();
  for (EditorControlWidget* box :
       {static_cast<EditorControlWidget*>(pane.EditSearchText),
        static_cast<EditorControlWidget*>(pane.EditReplaceText),
        static_cast<EditorControlWidget*>(pane.EditComments)}) {
    SCOPED_TRACE(box->objectName().toStdString());
    ASSERT_EQ(TextOf(box), "");
    const std::string untouched = RightClick(box);
    for (const char* off : {"(&Undo)", "(&Redo)", "(Cu&t)", "(&Copy)", "(Select &All)"})
      EXPECT_NE(untouched.find(off), std::string::npos) << off << " in " << untouched;
    Focus(box);
    QTest::keyClicks(box, "abc");
    QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
    const std::string selected = RightClick(box);
    for (const char* on : {"&Undo", "Cu&t", "&Copy", "Select &All"})
      EXPECT_EQ(selected.find("(" + std::string(on) + ")"), std::string::npos) << on << " in " << selected;
    QTest::keyClick(box, Qt::Key_X, Qt::ControlModifier);
    ASSERT_EQ(TextOf(box), "");
    const std::string cut = RightClick(box, "ActionUndo");
    EXPECT_NE(cut.find("(Cu&t)"), std::string::npos) << cut;
    EXPECT_NE(cut.find("(Select &All)"), std::string::npos) << cut;
    EXPECT_EQ(TextOf(box), "abc") << "the menu's Undo undid the cut";
  }
}

// The editor's menu names the cut, not a cursor move, and undoes it.
TEST_F(ContextMenusTest, TheEditorsMenuUndoesTheCut) {
  TTempDir dir;
  const std::string file = dir.Path() + "/a.txt";
  WriteFile(file, "one two\n");
  ASSERT_TRUE(FForm->OpenFileInEditor(file));
  MatchesEditorWidget* editor = FForm->FrameEditor->Editor();
  Focus(editor);
  QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClick(editor, Qt::Key_X, Qt::ControlModifier);
  ASSERT_EQ(TextOf(editor), "");
  const std::string menu = RightClick(editor, "ActionUndo");
  EXPECT_NE(menu.find("|&Undo delete selection|"), std::string::npos) << menu;
  EXPECT_EQ(menu.find("cursor move"), std::string::npos) << menu;
  EXPECT_NE(menu.find("(Cu&t)"), std::string::npos) << menu;
  EXPECT_EQ(TextOf(editor), "one two\n");
}

}  // namespace
}  // namespace scandroft::test

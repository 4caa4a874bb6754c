// The window's keyboard routing, offscreen, keys sent by QTest: the pane
// holding the focus decides what Ctrl+S, Ctrl+N, F11 and their kin do; the
// focused control keeps its own editing keys; a rival window shortcut on
// the same keys never fires.
#include <functional>
#include <map>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDockWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <QToolButton>
#include <QTreeView>
#include <QWindow>
#include <gtest/gtest.h>

#include "app/window/action/frame_action.h"
#include "app/window/assistant/frame_assistant.h"
#include "app/window/common/mnemonics.h"
#include "app/window/editor/frame_editor.h"
#include "app/window/file_selector/frame_file_selector.h"
#include "app/window/library/frame_library.h"
#include "app/window/results/frame_results.h"
#include "app/window/undo/frame_undo.h"
#include "editor_controls/control/editor_control.h"
#include "editor_controls/qt/editor_control_widget.h"
#include "foundations/editdata/editor_file.h"
#include "tests/app/window/common/window_rig.h"
#include "tests/editor_controls/qt/qt_test_app.h"
#include "tests/support/temp_dir.h"
#include "ui/editor/matches_editor.h"

namespace scandroft::test {
namespace {

// The editor widgets have no meta-object of their own: findChild cannot
// tell them from other scroll areas.
QWidget* FirstEditorIn(QWidget* pane) {
  for (QWidget* widget : pane->findChildren<QWidget*>())
    if (dynamic_cast<EditorControlWidget*>(widget)) return widget;
  return nullptr;
}

class WindowKeysTest : public ::testing::Test {
 protected:
  void SetUp() override {
    InitWindowTests();
    FForm = OpenWindow({});
    ASSERT_TRUE(WaitIdle(*FForm));
    FForm->show();
    QApplication::setActiveWindow(FForm.get());
    // A window-wide command on the routed keys and on one key nobody routes.
    FRival = new QAction("Rival", FForm.get());
    FRival->setObjectName("Rival");
    FRival->setShortcuts({QKeySequence("Ctrl+S"), QKeySequence("Ctrl+N"), QKeySequence("Ctrl+O"),
                          QKeySequence("Ctrl+C"), QKeySequence("Ctrl+Y"), QKeySequence("F11"),
                          QKeySequence("Ctrl+J"), QKeySequence(Qt::Key_Backspace)});
    FForm->addAction(FRival);
  }
  void TearDown() override {
    FForm->close();
    FForm.reset();
  }

  // Every command of the window records its trigger instead of working.
  void CutOffCommands() {
    for (QAction* action : FForm->findChildren<QAction*>()) {
      QObject::disconnect(action, &QAction::triggered, nullptr, nullptr);
      QObject::connect(action, &QAction::triggered, FForm.get(),
                       [this, action] { FFired.push_back(action); });
    }
  }

  // The key pressed with the focus on focus: the names of the commands
  // fired, each with its pane ("Results/ActionWordWrap"; "window/..." for
  // the window's own).
  std::vector<std::string> Press(QWidget* focus, Qt::Key key, Qt::KeyboardModifiers modifiers) {
    for (QAction* action : FForm->findChildren<QAction*>()) action->setEnabled(true);
    focus->setFocus();
    EXPECT_TRUE(WaitUntil([&] { return focus->hasFocus(); }, 2000)) << focus->objectName().toStdString();
    FFired.clear();
    QTest::keyClick(focus, key, modifiers);
    std::vector<std::string> names;
    for (QAction* action : FFired) {
      QObject* owner = action->parent();
      while (owner && owner != FForm.get() && !owner->objectName().startsWith("Frame"))
        owner = owner->parent();
      const std::string where = owner == FForm.get() ? "window" : owner->objectName().toStdString();
      names.push_back(where + "/" + action->objectName().toStdString());
    }
    return names;
  }

  TScriptedPresenter FPresenter;
  std::unique_ptr<TFormScandroft> FForm;
  QAction* FRival = nullptr;
  std::vector<QAction*> FFired;
};

TEST_F(WindowKeysTest, ThePaneHoldingTheFocusDecidesAndNoRivalShortcutFires) {
  CutOffCommands();
  FForm->FrameAssistant->HTMLabel()->setFocusPolicy(Qt::StrongFocus);
  QWidget* tree = FForm->FrameFileSelector->findChild<QTreeView*>("Tree");
  QWidget* results = FForm->FrameResults->findChild<QWidget*>("ResultsView");
  QWidget* editor = FirstEditorIn(FForm->FrameEditor);
  QWidget* actionBox = FForm->FrameAction->EditSearchText;
  QWidget* assistant = FForm->FrameAssistant->HTMLabel();
  ASSERT_TRUE(tree && results && editor);
  // The action pane's own file commands join this table as the pane
  // names them; until then its keys do nothing.
  const bool actionSaves = FForm->FrameAction->findChild<QAction*>("ActionSave") != nullptr;
  using V = std::vector<std::string>;
  const struct {
    QWidget* Focus;
    Qt::Key Key;
    Qt::KeyboardModifiers Modifiers;
    V Fired;
  } cases[] = {
      {tree, Qt::Key_N, Qt::ControlModifier, {"FrameFileSelector/ActionClear"}},
      {tree, Qt::Key_O, Qt::ControlModifier, {"FrameFileSelector/ActionOpen"}},
      {tree, Qt::Key_S, Qt::ControlModifier, {"FrameFileSelector/ActionSave"}},
      {tree, Qt::Key_E, Qt::ControlModifier, {"FrameFileSelector/ActionEditor"}},
      {tree, Qt::Key_E, Qt::ControlModifier | Qt::ShiftModifier, {"FrameFileSelector/ActionQuillon"}},
      {tree, Qt::Key_F11, Qt::NoModifier, {}},
      {tree, Qt::Key_P, Qt::ControlModifier, {}},
      {results, Qt::Key_F11, Qt::NoModifier, {"FrameResults/ActionWordWrap"}},
      {results, Qt::Key_S, Qt::ControlModifier, {"FrameResults/ActionSave"}},
      {results, Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier, {"FrameResults/ActionExport"}},
      {results, Qt::Key_N, Qt::ControlModifier, {"FrameResults/ActionClear"}},
      {results, Qt::Key_P, Qt::ControlModifier, {"FrameResults/ActionPrint"}},
      {editor, Qt::Key_F11, Qt::NoModifier, {"FrameEditor/ActionWordWrap"}},
      {editor, Qt::Key_F11, Qt::ShiftModifier, {"FrameEditor/ActionNumberLines"}},
      {editor, Qt::Key_F11, Qt::ControlModifier | Qt::ShiftModifier, {"FrameEditor/ActionAutoIndent"}},
      {editor, Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier, {"FrameEditor/ActionSaveAs"}},
      {editor, Qt::Key_N, Qt::ControlModifier, {"FrameEditor/ActionNew"}},
      {editor, Qt::Key_E, Qt::ControlModifier, {}},
      // Backspace belongs to the editor, whatever a window command holds.
      {editor, Qt::Key_Backspace, Qt::NoModifier, {}},
      {actionBox, Qt::Key_S, Qt::ControlModifier, actionSaves ? V{"FrameAction/ActionSave"} : V{}},
      {actionBox, Qt::Key_F11, Qt::NoModifier, {}},
      {assistant, Qt::Key_S, Qt::ControlModifier, {}},
      {assistant, Qt::Key_F11, Qt::NoModifier, {}},
      {assistant, Qt::Key_N, Qt::ControlModifier | Qt::ShiftModifier, {"window/ActionNewInstance"}},
      {results, Qt::Key_F1, Qt::NoModifier, {"window/ActionHelpContents"}},
      {tree, Qt::Key_F5, Qt::NoModifier, {"FrameAction/ActionPreview"}},
      {editor, Qt::Key_F9, Qt::NoModifier, {"FrameAction/ActionExecute"}},
      {assistant, Qt::Key_F9, Qt::ShiftModifier, {"FrameAction/ActionQuickExecute"}},
      // Nobody routes Ctrl+J: the rival shows that shortcuts do reach the
      // window in this test.
      {tree, Qt::Key_J, Qt::ControlModifier, {"window/Rival"}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(Press(c.Focus, c.Key, c.Modifiers), c.Fired)
        << c.Focus->objectName().toStdString() << " key " << QKeySequence(c.Key | c.Modifiers).toString().toStdString();
}

TEST_F(WindowKeysTest, FocusedControlsKeepTheirEditingKeysWhateverTheMenusHold) {
  TQtClipboardScope clipboard;
  TTempDir dir;
  // Ctrl+C in an action box copies.
  auto* box = FForm->FrameAction->EditSearchText;
  box->setFocus();
  ASSERT_TRUE(WaitUntil([&] { return box->hasFocus(); }, 2000));
  QTest::keyClicks(box, "needle");
  QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClick(box, Qt::Key_C, Qt::ControlModifier);
  EXPECT_EQ(QApplication::clipboard()->text().toStdString(), "needle");
  // Ctrl+A, Ctrl+X in a line edit of the file selector.
  auto* path = FForm->FrameFileSelector->findChild<QLineEdit*>("EditPath");
  path->setFocus();
  ASSERT_TRUE(WaitUntil([&] { return path->hasFocus(); }, 2000));
  path->setText("/some/where");
  QTest::keyClick(path, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClick(path, Qt::Key_X, Qt::ControlModifier);
  EXPECT_EQ(path->text().toStdString(), "");
  EXPECT_EQ(QApplication::clipboard()->text().toStdString(), "/some/where");
  // Ctrl+Y in the editor deletes the caret's line.
  ASSERT_TRUE(FForm->OpenFileInEditor(dir.Write("lines.txt", "one\ntwo\n")));
  QWidget* editor = FirstEditorIn(FForm->FrameEditor);
  editor->setFocus();
  ASSERT_TRUE(WaitUntil([&] { return editor->hasFocus(); }, 2000));
  QTest::keyClick(editor, Qt::Key_Y, Qt::ControlModifier);
  WideString text;
  FForm->FrameEditor->MatchesEditor().FileData().GetAllText(text);
  EXPECT_TRUE(text == u"two\n") << std::string(text.begin(), text.end());
  int rivals = 0;
  QObject::connect(FRival, &QAction::triggered, [&] { ++rivals; });
  // Backspace deletes the character before the caret.
  QTest::keyClick(editor, Qt::Key_End);
  QTest::keyClick(editor, Qt::Key_Backspace);
  FForm->FrameEditor->MatchesEditor().FileData().GetAllText(text);
  EXPECT_TRUE(text == u"tw\n") << std::string(text.begin(), text.end());
  QTest::keyClick(editor, Qt::Key_C, Qt::ControlModifier);
  QTest::keyClick(editor, Qt::Key_Y, Qt::ControlModifier);
  EXPECT_EQ(rivals, 0);
}

// Backspace closes the open menu and nothing else: the menu bar's menus,
// a submenu (its parent menu stays) and a pane's pop-up; any other key is
// the menu's own. No window command on Backspace fires meanwhile.
TEST_F(WindowKeysTest, BackspaceClosesTheOpenMenuAndOnlyIt) {
  int rivals = 0;
  QObject::connect(FRival, &QAction::triggered, [&] { ++rivals; });
  QMenu* view = nullptr;
  for (QAction* a : FForm->menuBar()->actions())
    if (a->text() == "&View") view = a->menu();
  auto* toolbars = FForm->findChild<QMenu*>("MenuToolbars");
  ASSERT_TRUE(view && toolbars);
  auto open = [](QMenu* menu) {
    menu->popup(QPoint(40, 40));
    return WaitUntil([&] { return menu->isVisible(); }, 2000);
  };
  // The menu keeps its other keys.
  ASSERT_TRUE(open(view));
  QTest::keyClick(view, Qt::Key_Down);
  EXPECT_TRUE(view->isVisible());
  QTest::keyClick(view, Qt::Key_Backspace);
  EXPECT_TRUE(WaitUntil([&] { return !view->isVisible(); }, 2000));
  // A submenu closes alone.
  ASSERT_TRUE(open(view));
  view->setActiveAction(toolbars->menuAction());
  QTest::keyClick(view, Qt::Key_Right);
  ASSERT_TRUE(WaitUntil([&] { return toolbars->isVisible(); }, 2000));
  QTest::keyClick(toolbars, Qt::Key_Backspace);
  EXPECT_TRUE(WaitUntil([&] { return !toolbars->isVisible(); }, 2000));
  EXPECT_TRUE(view->isVisible());
  QTest::keyClick(view, Qt::Key_Backspace);
  EXPECT_TRUE(WaitUntil([&] { return !view->isVisible(); }, 2000));
  // A pop-up menu of a pane.
  auto* popup = new QMenu(FForm->FrameResults);
  popup->addAction("One");
  ASSERT_TRUE(open(popup));
  QTest::keyClick(popup, Qt::Key_Backspace);
  EXPECT_TRUE(WaitUntil([&] { return !popup->isVisible(); }, 2000));
  EXPECT_EQ(rivals, 0);
}

// Tab leaves the action pane's text boxes, Shift+Tab comes back, and
// Ctrl+Tab types the tab; F10 opens the menu bar from any of them.
TEST_F(WindowKeysTest, TabMovesOnFromTheTextBoxesAndCtrlTabTypesATab) {
  TFrameAction& action = *FForm->FrameAction;
  FForm->ActionViewAction->trigger();
  const struct {
    EditorControlWidget* Box;
    std::function<WideString()> Text;
  } boxes[] = {
      {action.EditSearchText, [&] {
         WideString text;
         action.EditSearchText->Control().FileData().GetAllText(text);
         return text;
       }},
      {action.EditComments, [&] { return action.EditComments->Control().Text(); }},
  };
  for (const auto& b : boxes) {
    SCOPED_TRACE(b.Box->objectName().toStdString());
    b.Box->setFocus();
    ASSERT_TRUE(WaitUntil([&] { return b.Box->hasFocus(); }, 2000));
    QTest::keyClick(b.Box, Qt::Key_Tab);
    EXPECT_FALSE(b.Box->hasFocus());
    EXPECT_EQ(b.Text(), u"");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_TRUE(b.Box->hasFocus());
    QTest::keyClick(b.Box, Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_TRUE(b.Box->hasFocus());
    EXPECT_EQ(b.Text(), u"\t");

    QTest::keyClick(b.Box, Qt::Key_F10);
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_NE(menu, nullptr) << "F10 opened no menu";
    EXPECT_EQ(menu->title(), "&File");
    menu->close();
    EXPECT_TRUE(WaitUntil([&] { return !QApplication::activePopupWidget(); }, 2000));
  }
}

// The view commands hand the focus to the pane they show: its first
// control, or the one last focused there, so typing goes on in it.
TEST_F(WindowKeysTest, AViewCommandFocusesThePaneItShows) {
  TFrameAction& action = *FForm->FrameAction;
  FForm->ActionViewFileSelector->trigger();
  ASSERT_TRUE(WaitUntil([&] { return FForm->FrameFileSelector->isAncestorOf(QApplication::focusWidget()); }, 2000));
  FForm->ActionViewAction->trigger();
  ASSERT_TRUE(WaitUntil([&] { return action.isAncestorOf(QApplication::focusWidget()); }, 2000));
  EXPECT_NE(QApplication::focusWidget()->focusPolicy() & Qt::TabFocus, 0);
  // The search box focused, then another pane, then back: the box again.
  action.EditSearchText->setFocus();
  ASSERT_TRUE(WaitUntil([&] { return action.EditSearchText->hasFocus(); }, 2000));
  FForm->ActionViewResults->trigger();
  ASSERT_TRUE(WaitUntil([&] { return FForm->FrameResults->isAncestorOf(QApplication::focusWidget()); }, 2000));
  FForm->ActionViewAction->trigger();
  ASSERT_TRUE(WaitUntil([&] { return action.EditSearchText->hasFocus(); }, 2000));
  QTest::keyClicks(QApplication::focusWidget(), "typed");
  WideString text;
  action.EditSearchText->Control().FileData().GetAllText(text);
  EXPECT_EQ(text, u"typed");
}

// Every labelled box and every check box or button a pane shows has an
// Alt key of its own, none that the menu bar takes; the search box's
// reaches it.
TEST_F(WindowKeysTest, EveryLabelledBoxHasAnAltKeyOfItsOwnInItsPane) {
  const QString menuLetters = FForm->MenuBarMnemonics();
  EXPECT_EQ(menuLetters.size(), FForm->menuBar()->actions().size());
  auto check = [&](QWidget* pane, const std::string& where) {
    std::map<QChar, std::string> owners;
    for (QWidget* w : pane->findChildren<QWidget*>()) {
      if (!w->isVisibleTo(pane)) continue;
      QString caption;
      if (auto* label = qobject_cast<QLabel*>(w)) {
        if (!label->buddy()) continue;
        caption = label->text();
        EXPECT_FALSE(MnemonicOf(caption).isNull()) << where << ": " << caption.toStdString();
      } else if (auto* button = qobject_cast<QAbstractButton*>(w)) {
        if (qobject_cast<QToolButton*>(w)) continue;
        caption = button->text();
      } else {
        continue;
      }
      const QChar letter = MnemonicOf(caption);
      if (letter.isNull()) continue;
      EXPECT_FALSE(menuLetters.contains(letter)) << where << ": " << caption.toStdString();
      auto [it, fresh] = owners.emplace(letter, caption.toStdString());
      EXPECT_TRUE(fresh) << where << ": " << caption.toStdString() << " and " << it->second;
    }
  };
  for (QWidget* frame : std::initializer_list<QWidget*>{
           FForm->FrameFileSelector, FForm->FrameAction, FForm->FrameLibrary, FForm->FrameResults,
           FForm->FrameEditor, FForm->FrameUndo, FForm->FrameAssistant})
    check(frame, frame->objectName().toStdString());
  // Each action type shows other boxes.
  TFrameAction& action = *FForm->FrameAction;
  FForm->ActionViewAction->trigger();
  for (int type = 0; type < action.ComboActionType->count(); ++type) {
    action.ComboActionType->setCurrentIndex(type);
    action.CheckExtraProcessing->setChecked(type >= 2);
    check(&action, "action type " + std::to_string(type));
  }
  const QChar search = MnemonicOf(action.LabelSearchText->text());
  ASSERT_FALSE(search.isNull());
  FForm->ActionViewFileSelector->trigger();
  ASSERT_TRUE(WaitUntil([&] { return FForm->FrameFileSelector->isAncestorOf(QApplication::focusWidget()); }, 2000));
  // Through the window, as the display sends it; a letter another pane
  // shares too is reached at the second press, as Qt takes turns.
  for (int press = 0; press < 2 && !action.EditSearchText->hasFocus(); ++press) {
    QTest::keyClick(FForm->windowHandle(), Qt::Key(Qt::Key_A + (search.unicode() - 'a')), Qt::AltModifier);
    WaitUntil([&] { return action.EditSearchText->hasFocus(); }, 1000);
  }
  EXPECT_TRUE(action.EditSearchText->hasFocus());
}

// The menu bar's letters: one per menu, so that Alt and the letter opens
// it at once.
TEST_F(WindowKeysTest, EveryMenuBarLetterOpensOneMenu) {
  std::map<QChar, std::string> owners;
  for (QAction* menu : FForm->menuBar()->actions()) {
    if (!menu->isVisible()) continue;
    const std::string caption = menu->text().toStdString();
    const QChar letter = MnemonicOf(menu->text());
    EXPECT_FALSE(letter.isNull()) << caption;
    if (letter.isNull()) continue;
    auto [it, fresh] = owners.emplace(letter, caption);
    EXPECT_TRUE(fresh) << caption << " and " << it->second;
  }
}

// Inside each menu, the window's pop-ups too, every item has a letter of
// its own: one press picks it.
TEST_F(WindowKeysTest, EveryItemOfAMenuHasALetterOfItsOwn) {
  std::vector<std::string> clashes;
  auto check = [&](QMenu* menu, const std::string& where) {
    std::map<QChar, std::string> owners;
    for (QAction* item : menu->actions()) {
      if (item->isSeparator() || !item->isVisible()) continue;
      const std::string caption = item->text().toStdString();
      const QChar letter = MnemonicOf(item->text());
      if (letter.isNull()) continue;
      auto [it, fresh] = owners.emplace(letter, caption);
      if (!fresh) clashes.push_back(where + ": " + caption + " and " + it->second);
    }
  };
  for (QMenu* menu : FForm->findChildren<QMenu*>())
    check(menu, menu->objectName().toStdString() + " " + menu->title().toStdString());
  std::string all;
  for (const std::string& clash : clashes) all += clash + "\n";
  EXPECT_TRUE(clashes.empty()) << all;
}

}  // namespace
}  // namespace scandroft::test

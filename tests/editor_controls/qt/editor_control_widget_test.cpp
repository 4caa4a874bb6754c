/*
 * Sends synthetic keys to a file control and a string control hosted as Qt widgets in a real
 * dialog, then compares the stored text, the focused widget and the presses of the default button
 * with what is expected. TDialogRig builds and shows the dialog, puts the focus on the first
 * widget and counts the presses. A test sets options on the controls, sends keys to the widgets
 * and reads the text back through TextOf, so the Qt side and the control behind it both take part.
 * Focus, scroll bars and painting depend on Qt events, so pending events are processed before the
 * checks that need them.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include <QApplication>
#include <QDialog>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>

#include "editor_controls/control/editor_control.h"
#include "editor_controls/control/hex_editor_control.h"
#include "editor_controls/hex/hex_positions.h"
#include "editor_controls/qt/editor_control_widget.h"
#include "editor_model/text/editor_text.h"
#include "foundations/editdata/editor_file.h"
#include "foundations/editdata/wide_string_data.h"
#include "platform/strings.h"
#include "tests/editor_controls/qt/qt_test_app.h"

namespace scandroft {
namespace {

// Reads the text from the control's data, not from what is painted, and converts it to UTF-8 for
// comparison with plain literals. Line breaks come through as stored, so Enter before "ab" reads
// "\r\nab".
std::string TextOf(TVXCustomEditorControl& control) {
  WideString text;
  control.GetData()->GetAllText(text);
  return WideToUtf8(text);
}

// A dialog with a file control, a string control and a default button.
class TDialogRig {
 public:
  TDialogRig() {
    auto* layout = new QVBoxLayout(&Dialog);
    First = new FileEditorWidget(&Dialog);
    Second = new StringEditorWidget(&Dialog);
    auto* ok = new QPushButton("OK", &Dialog);
    ok->setDefault(true);
    // Also counts the click that QDialog makes on its default button when an Enter key reaches the
    // dialog unhandled.
    QObject::connect(ok, &QPushButton::clicked, [this] { ++Pressed; });
    layout->addWidget(First);
    layout->addWidget(Second);
    layout->addWidget(ok);
    First->Control().Model()->InsertString(u"ab");
    Second->Control().SetText(u"cd");
    Dialog.resize(300, 300);
    Dialog.show();
    if (!QTest::qWaitForWindowExposed(&Dialog)) ADD_FAILURE() << "the dialog is not shown";
    // A widget receives the keyboard focus only in an active window, so activation comes first,
    // and the pending events run before a test sends keys.
    Dialog.activateWindow();
    First->setFocus();
    QApplication::processEvents();
  }

  void Want(bool tabs, bool returns) {
    // The two pointers differ in type and a braced list needs a single element type, hence the
    // casts to the common base.
    for (EditorControlWidget* widget : {static_cast<EditorControlWidget*>(First),
                                        static_cast<EditorControlWidget*>(Second)}) {
      widget->Control().WantTabs = tabs;
      widget->Control().WantReturns = returns;
    }
  }
  // The widget with the focus: "first", "second" or "other".
  std::string Focus() const {
    QWidget* focus = QApplication::focusWidget();
    return focus == First ? "first" : focus == Second ? "second" : "other";
  }

  // The application exists before the dialog.
  struct TApp {
    // Members are built in order of declaration, so this runs before the QDialog below is
    // constructed; Qt aborts when a widget is created without a QApplication.
    TApp() { test::TestApp(); }
  } App;
  QDialog Dialog;
  FileEditorWidget* First = nullptr;
  StringEditorWidget* Second = nullptr;
  int Pressed = 0;
};

// Ctrl turns the Tab rule round: with tabs wanted, Tab types "\t" and Ctrl+Tab moves the focus;
// otherwise the two swap. In the Enter cases the button is pressed only when returns are not
// wanted and neither Ctrl nor Shift is held.
TEST(EditorControlWidgetTest, TabAndEnterInADialogFollowTheControlsWishes) {
  struct TCase {
    const char* name;
    bool wantTabs, wantReturns;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    std::string text, focus;
    int pressed;
  } cases[] = {
      {"Tab not wanted moves on", false, true, Qt::Key_Tab, Qt::NoModifier, "ab", "second", 0},
      {"Ctrl+Tab types a tab", false, true, Qt::Key_Tab, Qt::ControlModifier, "\tab", "first", 0},
      {"Tab wanted types a tab", true, true, Qt::Key_Tab, Qt::NoModifier, "\tab", "first", 0},
      {"Ctrl+Tab moves on", true, true, Qt::Key_Tab, Qt::ControlModifier, "ab", "second", 0},
      {"Enter wanted breaks the line", true, true, Qt::Key_Return, Qt::NoModifier, "\r\nab",
       "first", 0},
      {"Enter not wanted presses OK", true, false, Qt::Key_Return, Qt::NoModifier, "ab", "first",
       1},
      {"keypad Enter not wanted presses OK", true, false, Qt::Key_Enter, Qt::KeypadModifier, "ab",
       "first", 1},
      {"Ctrl+Enter breaks the line", true, false, Qt::Key_Return, Qt::ControlModifier, "\r\nab",
       "first", 0},
      {"Shift+Enter breaks the line", true, false, Qt::Key_Return, Qt::ShiftModifier, "\r\nab",
       "first", 0},
      {"Ctrl+Shift+Enter breaks the page", true, false, Qt::Key_Return,
       Qt::ControlModifier | Qt::ShiftModifier, "\fab", "first", 0},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    TDialogRig rig;
    rig.Want(c.wantTabs, c.wantReturns);
    // From offset 0 a typed character lands before "ab", which gives "\tab" or "\r\nab".
    rig.First->Control().SetCaretOffset(0);
    QTest::keyClick(rig.First, c.key, c.modifiers);
    EXPECT_EQ(TextOf(rig.First->Control()), c.text);
    EXPECT_EQ(rig.Focus(), c.focus);
    EXPECT_EQ(rig.Pressed, c.pressed);
    // A key that moves the focus must not also type into the widget that receives it.
    EXPECT_EQ(TextOf(rig.Second->Control()), "cd");
  }
}

TEST(EditorControlWidgetTest, ShiftTabMovesBackWhenTabsAreNotWanted) {
  for (bool wantTabs : {false, true}) {
    SCOPED_TRACE(wantTabs ? "wanted: Ctrl+Shift+Tab" : "not wanted: Shift+Tab");
    TDialogRig rig;
    rig.Want(wantTabs, true);
    rig.Second->setFocus();
    QApplication::processEvents();
    // Qt reports Shift+Tab as Key_Backtab, with Shift still among the modifiers.
    QTest::keyClick(rig.Second, Qt::Key_Backtab,
                    wantTabs ? Qt::ShiftModifier | Qt::ControlModifier : Qt::ShiftModifier);
    EXPECT_EQ(rig.Focus(), "first");
    EXPECT_EQ(TextOf(rig.Second->Control()), "cd");
  }
}

TEST(EditorControlWidgetTest, InsertLeavesOverwriteOffWhileTypeOverIsNotAllowed) {
  for (bool allowed : {true, false}) {
    SCOPED_TRACE(allowed ? "allowed" : "not allowed");
    TDialogRig rig;
    rig.First->Control().SetAllowTypeOver(allowed);
    rig.First->Control().SetCaretOffset(0);
    // After Insert, "x" replaces the "a" and leaves "xb"; where overwriting is not allowed, "x"
    // goes in before the "a" and leaves "xab".
    QTest::keyClick(rig.First, Qt::Key_Insert);
    QTest::keyClicks(rig.First, "x");
    EXPECT_EQ(TextOf(rig.First->Control()), allowed ? "xb" : "xab");
  }
}

TEST(EditorControlWidgetTest, TheFileControlSwitchesToHexInItsWidget) {
  TDialogRig rig;
  TVXFileEditorControl& control = rig.First->Control();
  control.SetHexEditor(true);
  control.Model()->SetCaret(THexCaretPos(0, true, false));
  rig.First->setFocus();
  // The four digits make the bytes 41 00, low byte first, which is U+0041; they go in ahead of
  // "ab" instead of replacing it.
  QTest::keyClicks(rig.First, "4100");  // "A" in the file's UTF-16
  EXPECT_EQ(TextOf(control), "Aab");
  control.SetHexEditor(false);
  QTest::keyClicks(rig.First, "z");
  EXPECT_EQ(TextOf(control), "zAab");
  // Painting either model draws something other than the background.
  const QImage text = test::Grab(*rig.First);
  // The text is "zAab" in both pictures; what changes is the model that draws it.
  control.SetHexEditor(true);
  const QImage hex = test::Grab(*rig.First);
  EXPECT_NE(text, hex);
}

// The file widget's horizontal bar shows while the longest line is wider
// than the page, and scrolls the text; the string control keeps none.
TEST(EditorControlWidgetTest, TheFileWidgetScrollsLongLinesSideways) {
  TDialogRig rig;
  TVXFileEditorControl& control = rig.First->Control();
  QScrollBar* bar = rig.First->horizontalScrollBar();
  QApplication::processEvents();
  EXPECT_FALSE(bar->isVisible());  // "ab" fits
  control.Model()->InsertString(WideString(400, u'x'));
  QApplication::processEvents();
  EXPECT_TRUE(bar->isVisible());
  EXPECT_GT(bar->maximum(), 0);
  bar->triggerAction(QAbstractSlider::SliderPageStepAdd);
  QApplication::processEvents();
  EXPECT_GT(bar->value(), 0);
  // The bar's value alone would not show that the text moved, so the model's own offset is read
  // too. The cast to a reference throws std::bad_cast if the model is of another type.
  EXPECT_GT(dynamic_cast<TVXEditorText&>(*control.Model()).HorzScroll(), 0);
  rig.Second->Control().SetText(WideString(400, u'y'));
  QApplication::processEvents();
  EXPECT_FALSE(rig.Second->horizontalScrollBar()->isVisible());
}

}  // namespace
}  // namespace scandroft

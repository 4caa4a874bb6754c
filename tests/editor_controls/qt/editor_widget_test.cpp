/*
 * Exercises the editor widget as Qt drives it: key, input method, mouse and drag events go in, and
 * the text, selection, clipboard contents or pixels that result are checked. The tests build a
 * TWidgetRig over a given text, show it, send events and compare its State, Text or Bytes. Keys go
 * to the widget itself and mouse events to its viewport, the child in which a Qt scroll area shows
 * its contents. The platform's drag loop is replaced by TDragScript, which must be in place before
 * the mouse moves. The drawing tests grab the viewport and look at single pixels, at places worked
 * out from the rig's cell sizes.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QImage>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QMainWindow>
#include <QMimeData>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

#include "editor_controls/qt/editor_widget.h"
#include "editor_controls/qt/mime_formats.h"
#include "editor_controls/qt/qt_clipboard.h"
#include "editor_controls/qt/qt_drag.h"
#include "editor_controls/qt/qt_errors.h"
#include "editor_model/caret.h"
#include "editor_model/clipboard/clipboard_ext.h"
#include "editor_model/text/editor_text.h"
#include "editor_model/view/editor_view.h"
#include "platform/exceptions.h"
#include "tests/editor_controls/qt/qt_test_app.h"
#include "tests/editor_controls/qt/widget_rig.h"

namespace scandroft {
namespace {

using test::TWidgetRig;

QWidget* Viewport(TWidgetRig& rig) { return rig.Widget().viewport(); }

void Key(TWidgetRig& rig, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
  QTest::keyClick(&rig.Widget(), key, modifiers);
}

// In the expected states "|" marks the caret and a pair of angle quotes, written as UTF-8 bytes,
// encloses the selection. Shift+Left twice from the end of "abcd" leaves "cd" selected with the
// caret at its left end. Some literals are split after an escape because a following letter from a
// to f would be read as part of the hex number.
TEST(EditorWidgetTest, KeysTypeMoveAndSelect) {
  struct TCase {
    const char* name;
    std::u16string text;
    std::function<void(TWidgetRig&)> keys;
    std::string state;
  } cases[] = {
      {"typing", u"", [](TWidgetRig& r) { QTest::keyClicks(&r.Widget(), "hello"); }, "hello|"},
      {"Shift+Left twice", u"abcd",
       [](TWidgetRig& r) {
         Key(r, Qt::Key_End);
         Key(r, Qt::Key_Left, Qt::ShiftModifier);
         Key(r, Qt::Key_Left, Qt::ShiftModifier);
       },
       "ab\xc2\xab|cd\xc2\xbb"},
      {"Shift+Down", u"ab\ncd\n",
       [](TWidgetRig& r) { Key(r, Qt::Key_Down, Qt::ShiftModifier); },
       "\xc2\xab" "ab\n|\xc2\xbb" "cd\n"},
      {"typing over a selection", u"abcd",
       [](TWidgetRig& r) {
         Key(r, Qt::Key_Right, Qt::ShiftModifier);
         QTest::keyClicks(&r.Widget(), "X");
       },
       "X|bcd"},
      {"Tab stays in the editor", u"ab", [](TWidgetRig& r) { Key(r, Qt::Key_Tab); }, "\t|ab"},
      {"Ctrl+Y deletes the line", u"one\ntwo\n",
       [](TWidgetRig& r) { Key(r, Qt::Key_Y, Qt::ControlModifier); }, "|two\n"},
      {"Ctrl+Z undoes, Ctrl+R redoes", u"",
       [](TWidgetRig& r) {
         QTest::keyClicks(&r.Widget(), "ab");
         Key(r, Qt::Key_Z, Qt::ControlModifier);
         Key(r, Qt::Key_R, Qt::ControlModifier);
       },
       "ab|"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    // A line edit beside the editor: Tab must not move there.
    test::TestApp();
    // The rig is given this window as its parent and is declared after it, so the rig is destroyed
    // first.
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* other = new QLineEdit(&window);
    layout->addWidget(other);
    TWidgetRig rig(c.text, dfUTF16LE, &window);
    rig.Show();
    c.keys(rig);
    EXPECT_EQ(rig.State(), c.state);
    // Catches a key that did its work on the text but also moved the focus to the line edit.
    EXPECT_TRUE(rig.Widget().hasFocus());
  }
}

TEST(EditorWidgetTest, AnInputMethodCommitAndACharacterAboveFFFFGoInWhole) {
  TWidgetRig rig(u"ab");
  rig.Show();
  QInputMethodEvent preedit("\xe6\x97\xa5", {});
  QApplication::sendEvent(&rig.Widget(), &preedit);
  EXPECT_EQ(rig.Widget().Preedit(), QString::fromUtf8("\xe6\x97\xa5"));
  EXPECT_EQ(rig.Text(), "ab") << "a composition is only shown";
  // The commit event carries no preedit text, so it ends the composition: its two characters enter
  // at the caret, ahead of "ab", and Preedit becomes empty.
  QInputMethodEvent commit;
  commit.setCommitString(QString::fromUtf8("\xe6\x97\xa5\xe6\x9c\xac"));
  QApplication::sendEvent(&rig.Widget(), &commit);
  EXPECT_EQ(rig.Text(), "\xe6\x97\xa5\xe6\x9c\xac" "ab");
  EXPECT_TRUE(rig.Widget().Preedit().isEmpty());

  // An emoji typed as one key event arrives as a surrogate pair.
  QKeyEvent emoji(QEvent::KeyPress, 0, Qt::NoModifier, QString::fromUtf8("\xf0\x9f\x98\x80"));
  QApplication::sendEvent(&rig.Widget(), &emoji);
  EXPECT_EQ(rig.Text(), "\xe6\x97\xa5\xe6\x9c\xac\xf0\x9f\x98\x80" "ab");
  // The emoji is two UTF-16 units, and one Backspace has to remove both; removing one would leave
  // half a pair in the text.
  Key(rig, Qt::Key_Backspace);
  EXPECT_EQ(rig.Text(), "\xe6\x97\xa5\xe6\x9c\xac" "ab") << "the pair goes as one";
}

// Before firing a shortcut Qt offers the key to the focused widget as a ShortcutOverride event,
// and a widget that accepts it gets an ordinary key press instead. Ctrl+Y has to delete the line
// "one" without triggering its action, while Ctrl+S has to reach the window's action and leave the
// text alone.
TEST(EditorWidgetTest, AWindowShortcutOnAnEditorKeyLosesToTheEditor) {
  test::TestApp();
  QMainWindow window;
  // The main window takes ownership of its central widget. Declared after the window, this one is
  // destroyed first and detaches itself; in the opposite order the window would delete an object
  // on the stack.
  QWidget central;
  window.setCentralWidget(&central);
  int ctrlY = 0, ctrlS = 0;
  QAction* deleteLine = window.addAction("Redo");
  deleteLine->setShortcut(QKeySequence("Ctrl+Y"));
  QObject::connect(deleteLine, &QAction::triggered, [&] { ++ctrlY; });
  QAction* save = window.addAction("Save");
  save->setShortcut(QKeySequence("Ctrl+S"));
  QObject::connect(save, &QAction::triggered, [&] { ++ctrlS; });
  TWidgetRig rig(u"one\ntwo\n", dfUTF16LE, &central);
  rig.Show();
  Key(rig, Qt::Key_Y, Qt::ControlModifier);
  EXPECT_EQ(rig.Text(), "two\n");
  EXPECT_EQ(ctrlY, 0);
  Key(rig, Qt::Key_S, Qt::ControlModifier);
  EXPECT_EQ(ctrlS, 1) << "a key the editor has no use for stays the window's";
  EXPECT_EQ(rig.Text(), "two\n");
}

TEST(EditorWidgetTest, DoubleClickSelectsAWordAndAClickInItClearsIt) {
  TWidgetRig rig(u"alpha beta gamma");
  rig.Show();
  // Column 7 is the "e" of "beta", which fills columns 6 to 9.
  const QPoint beta = rig.Cell(0, 7) + QPoint(2, rig.LineHeight() / 2);
  QTest::mouseDClick(Viewport(rig), Qt::LeftButton, Qt::NoModifier, beta);
  EXPECT_EQ(rig.State(), "alpha \xc2\xab" "beta|\xc2\xbb gamma");
  // A pixel inside column 8 puts the caret before the "t". That place is then the anchor, so the
  // Shift+click at column 1 selects columns 1 to 7 with the caret at the left end.
  QTest::mouseClick(Viewport(rig), Qt::LeftButton, Qt::NoModifier, rig.Cell(0, 8) + QPoint(1, 4));
  EXPECT_EQ(rig.State(), "alpha be|ta gamma");
  QTest::mouseClick(Viewport(rig), Qt::LeftButton, Qt::ShiftModifier, rig.Cell(0, 1) + QPoint(1, 4));
  EXPECT_EQ(rig.State(), "a\xc2\xab|lpha be\xc2\xbbta gamma");
}

// The platform's drag loop, standing in: the pointer enters the target,
// moves to point and drops there, with Ctrl when copy.
class TDragScript {
 public:
  // Installs a runner that plays the whole drag synchronously when the backend starts one. The
  // lambda copies the target, point and copy flag but holds a pointer to this object for the
  // count, so the script must outlive any drag.
  TDragScript(QWidget* target, QPoint point, bool copy) {
    QtDragBackend::SetRunner([=, this](QMimeData* data, Qt::DropActions allowed) {
      ++Drags;
      const Qt::KeyboardModifiers mods = copy ? Qt::ControlModifier : Qt::NoModifier;
      QDragEnterEvent enter(point, allowed, data, Qt::LeftButton, mods);
      QApplication::sendEvent(target, &enter);
      QDragMoveEvent move(point, allowed, data, Qt::LeftButton, mods);
      QApplication::sendEvent(target, &move);
      // A target that refuses the move gets no drop, and the drag ends with no action.
      if (!move.isAccepted()) return Qt::IgnoreAction;
      QDropEvent drop(point, allowed, data, Qt::LeftButton, mods);
      QApplication::sendEvent(target, &drop);
      return drop.isAccepted() ? drop.dropAction() : Qt::IgnoreAction;
    });
  }
  // The runner is shared by the whole backend and points at this object, so it is removed before
  // the object goes.
  ~TDragScript() { QtDragBackend::SetRunner(nullptr); }
  int Drags = 0;
};

// The text has 13 characters, so a drop at column 13 is at its end. Moving "one" there leaves "
// two three" followed by "one"; copying keeps the first "one" as well. The helper and the view's
// own dragging must give the same text.
TEST(EditorWidgetTest, DraggingTheSelectionMovesOrCopiesIt) {
  struct TCase {
    bool helper;  // drags through the drag-and-drop helper, else the view's own
    bool copy;
    const char* text;
  } cases[] = {
      {false, false, " two threeone"},
      {false, true, "one two threeone"},
      {true, false, " two threeone"},
      {true, true, "one two threeone"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::string(c.helper ? "helper" : "view") + (c.copy ? " copy" : " move"));
    TWidgetRig rig(u"one two three");
    rig.Show();
    rig.Widget().EnableDragDropHelper(c.helper);
    const int y = rig.LineHeight() / 2;
    TDragScript script(Viewport(rig), rig.Cell(0, 13) + QPoint(1, y), c.copy);
    QTest::mouseDClick(Viewport(rig), Qt::LeftButton, Qt::NoModifier, rig.Cell(0, 1) + QPoint(1, y));
    // Pressed again in the word, a cell away: not a third click.
    const QPoint from = rig.Cell(0, 2) + QPoint(1, y);
    ASSERT_EQ(rig.State(), "\xc2\xab" "one|\xc2\xbb two three");
    QTest::mousePress(Viewport(rig), Qt::LeftButton, Qt::NoModifier, from);
    // Qt's start distance is the travel that turns a press into a drag; two pixels more is past
    // it.
    QTest::mouseMove(Viewport(rig), from + QPoint(QApplication::startDragDistance() + 2, 0));
    QTest::mouseRelease(Viewport(rig), Qt::LeftButton, Qt::NoModifier,
                        from + QPoint(QApplication::startDragDistance() + 2, 0));
    EXPECT_EQ(script.Drags, 1);
    EXPECT_EQ(rig.Text(), c.text);
  }
}

TEST(EditorWidgetTest, CopyAndPasteThroughTheSystemClipboardKeepUtf8Bytes) {
  test::TQtClipboardScope scope;
  // Holds characters of two, four and three UTF-8 bytes and a bare "\n", so a change of encoding
  // or of line break would show in the bytes.
  const std::string utf8 = "caf\xc3\xa9 \xf0\x9f\x98\x80 \xe2\x82\xac\nend";
  TWidgetRig source(Utf8ToWide(utf8), dfUTF8);
  source.Show();
  ASSERT_EQ(source.Bytes(), utf8);
  Key(source, Qt::Key_A, Qt::ControlModifier);
  Key(source, Qt::Key_C, Qt::ControlModifier);
  const QMimeData* data = QGuiApplication::clipboard()->mimeData();
  ASSERT_NE(data, nullptr);
  EXPECT_TRUE(data->formats().contains(kMimeUtf8Text));
  EXPECT_TRUE(data->formats().contains("application/x-orvane-editor-data"));
  EXPECT_EQ(scope.Backend->RenderCount(), 0) << "the types are listed before anything renders";
  // Asking for one format's data is what makes the backend render it, so the count goes from 0 to
  // 1 here.
  EXPECT_EQ(data->data(kMimeUtf8Text).toStdString(), utf8);
  EXPECT_EQ(scope.Backend->RenderCount(), 1);

  // The pasted text goes in ahead of the break already there, hence the extra "\n" at the end.
  TWidgetRig target(u"\n", dfUTF8);
  target.Show();
  Key(target, Qt::Key_V, Qt::ControlModifier);
  EXPECT_EQ(target.Bytes(), utf8 + "\n");

  // Text another program copied, pasted with the model's breaks.
  auto* foreign = new QMimeData;
  foreign->setText(QString::fromUtf8("\xc3\xa9\r\nx"));
  // The clipboard takes ownership of the object, so the test does not delete it.
  QGuiApplication::clipboard()->setMimeData(foreign);
  TWidgetRig crlf(u"\r\n", dfUTF8);
  crlf.Show();
  Key(crlf, Qt::Key_V, Qt::ControlModifier);
  EXPECT_EQ(crlf.Bytes(), "\xc3\xa9\r\nx\r\n");
}

// Grey runs from 0 for black to 255 for white, so a black caret counts as dark and a white
// background does not.
bool Dark(const QImage& img, QPoint p) { return qGray(img.pixel(p)) < 96; }

TEST(EditorWidgetTest, TheSelectionAndTheCaretAreDrawnInTheirCells) {
  TWidgetRig rig(u"abcdef\nghijkl\n");
  rig.Show();
  // From column 6, three steps left with Shift select "def" and leave the caret at column 3.
  Key(rig, Qt::Key_End);
  for (int i = 0; i < 3; ++i) Key(rig, Qt::Key_Left, Qt::ShiftModifier);
  ASSERT_EQ(rig.State(), "abc\xc2\xab|def\xc2\xbb\nghijkl\n");
  QApplication::processEvents();
  const QImage img = test::Grab(*Viewport(rig));
  const int bottom = rig.LineHeight() - 1;
  // The bottom row of a cell is background: highlight in the selection.
  for (int column : {3, 4, 5}) {
    const QPoint p = rig.Cell(0, column) + QPoint(rig.CharWidth() / 2, bottom);
    EXPECT_EQ(QColor(img.pixel(p)), test::kHighlight) << "column " << column;
  }
  // One unselected cell on the selection's own line and one on the next line: the highlight must
  // not spread to either.
  for (QPoint cell : {rig.Cell(0, 1), rig.Cell(1, 4)})
    EXPECT_EQ(QColor(img.pixel(cell + QPoint(rig.CharWidth() / 2, bottom))), QColor(Qt::white));
  // The caret: a bar at the left edge of column 3, the full line high.
  const TRect caret = rig.Model().GetCaretRect();
  EXPECT_EQ(caret.Left, rig.Cell(0, 3).x());
  EXPECT_TRUE(Dark(img, QPoint(caret.Left, caret.Top + 1)));
  EXPECT_TRUE(Dark(img, QPoint(caret.Left, caret.Bottom - 2)));
  // The same column one line down is not dark, so the bar ends with its own line.
  EXPECT_FALSE(Dark(img, rig.Cell(1, 3) + QPoint(0, bottom)));
}

TEST(EditorWidgetTest, TheCaretBlinks) {
  // Spaces leave no ink of their own, so a dark pixel at the caret's middle is the caret.
  TWidgetRig rig(u"    ");
  rig.Show();
  const TRect caret = rig.Model().GetCaretRect();
  const QPoint p(caret.Left, caret.Top + caret.Height() / 2);
  bool shown = false, hidden = false;
  for (int i = 0; i < 16 && !(shown && hidden); ++i) {
    // qWait runs the event loop, so timers can fire between samples. At most 16 samples, about 1.6
    // seconds, are taken, and the loop ends as soon as both phases have been seen.
    QTest::qWait(100);
    (Dark(test::Grab(*Viewport(rig)), p) ? shown : hidden) = true;
  }
  EXPECT_TRUE(shown);
  EXPECT_TRUE(hidden);
}

TEST(EditorWidgetTest, AnErrorInAHandlerIsReportedAndTheEditorWorksOn) {
  test::TReports reports;
  TWidgetRig rig(u"ab");
  rig.Show();
  // The handler throws with an update open and the caret hidden, so nothing in it restores either.
  // The checks after the key expect one report, an update count of 0 and a visible caret.
  rig.Widget().View().OnKeyDown = [&](TVXEditorView&, TKey&, TShift) {
    rig.Model().BeginUpdate();
    rig.Widget().View().Caret()->Hide();
    throw EConvertError("the key failed");
  };
  Key(rig, Qt::Key_Right);
  EXPECT_EQ(reports.Messages, (std::vector<std::string>{"the key failed"}));
  EXPECT_EQ(rig.Model().UpdateCount(), 0);
  EXPECT_TRUE(rig.Widget().View().Caret()->Visible());
  // Without the handler the second Right moves the caret from 0 to 1, so "x" gives "ax|b"; had the
  // failed key moved it too, the "x" would come after the "b".
  rig.Widget().View().OnKeyDown = nullptr;
  Key(rig, Qt::Key_Right);
  QTest::keyClicks(&rig.Widget(), "x");
  EXPECT_EQ(rig.State(), "ax|b");
}

}  // namespace
}  // namespace scandroft

// The message dialog offscreen: buttons, Enter and Escape, what comes back,
// Copy message, the gauge moved while shown, and the dialog freed.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <thread>

#include "tests/editor_controls/qt/qt_test_app.h"
#include "ui/qt/dravik_progress_widget.h"
#include "ui/qt/messenger_form.h"

namespace scandroft::test {
namespace {

// Runs message dialogs for real and answers them from inside their own event loop. Except in the
// test with a worker thread, a TMessenger is filled and passed to Run, which sets a timer and
// calls Execute; that blocks until the dialog ends, and meanwhile the timer hands the open dialog
// to the test's callback. Answers come back in the TMessenger and in the return value, and Run
// checks that the dialog has been freed. The presenter is global, so the fixture installs its own
// and removes it afterwards.
class MessengerFormTest : public ::testing::Test {
 protected:
  void SetUp() override {
    TestApp();
    SetMessengerPresenter(&FPresenter);
  }
  // Must happen before the fixture goes, as the global pointer refers to its member.
  void TearDown() override { SetMessengerPresenter(nullptr); }

  // Runs messenger.Execute; act gets the dialog once it is up.
  int Run(TMessenger& messenger, const std::function<void(TMessengerForm&)>& act) {
    // Turns null by itself when the dialog is destroyed, which the last check relies on.
    QPointer<TMessengerForm> seen;
    // Set before Execute, which does not return while the dialog is up; the modal loop is what
    // fires it.
    QTimer::singleShot(20, [&] {
      auto* form = dynamic_cast<TMessengerForm*>(QApplication::activeModalWidget());
      ASSERT_NE(form, nullptr);
      seen = form;
      EXPECT_EQ(messenger.Form, form);
      act(*form);
      // If act left the dialog open, it is ended here with 99 so that Execute returns. With the
      // form as context, the call is dropped if the form is gone by then.
      if (form->isVisible() && seen) QTimer::singleShot(0, form, [form] { form->done(99); });
    });
    const int result = messenger.Execute();
    EXPECT_EQ(messenger.Form, nullptr);
    QApplication::processEvents();
    EXPECT_TRUE(seen.isNull()) << "the dialog outlived its question";
    return result;
  }

  TMessengerFormPresenter FPresenter;
};

TMessenger Question() {
  TMessenger m;
  m.Caption = "Rename";
  m.SetText("New name of the file:");
  m.BitmapType = 2;
  m.Edit.Visible = true;
  m.Edit.Text = "old.txt";
  m.Choices = {"here", "everywhere"};
  // After caption and result come the default flag, for Enter, and the cancel flag, for Escape.
  m.Buttons[0] = {"OK", mrOk, true, false, true, true};
  m.Buttons[1] = {"Cancel", mrCancel, false, true, true, true};
  return m;
}

TEST_F(MessengerFormTest, OkCopiesEditAndChoiceBackCancelAndEscapeKeepThem) {
  struct Case {
    const char* Name;
    std::function<void(TMessengerForm&)> End;
    int Result;
    bool Copied;
  };
  const Case cases[] = {
      {"OK clicked", [](TMessengerForm& f) { f.Button(0)->click(); }, mrOk, true},
      {"Enter in the edit box", [](TMessengerForm& f) { QTest::keyClick(f.focusWidget(), Qt::Key_Return); },
       mrOk, true},
      {"Cancel clicked", [](TMessengerForm& f) { f.Button(1)->click(); }, mrCancel, false},
      {"Escape", [](TMessengerForm& f) { QTest::keyClick(&f, Qt::Key_Escape); }, mrCancel, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TMessenger m = Question();
    const int result = Run(m, [&](TMessengerForm& form) {
      auto* edit = form.findChild<QLineEdit*>();
      ASSERT_NE(edit, nullptr);
      EXPECT_EQ(form.focusWidget(), edit);
      EXPECT_EQ(edit->selectedText(), "old.txt");
      // The same changes are made in every case, so only the way of ending decides whether they
      // are copied back.
      edit->setText("new.txt");
      form.findChildren<QRadioButton*>().at(1)->setChecked(true);
      c.End(form);
    });
    EXPECT_EQ(result, c.Result);
    EXPECT_EQ(m.Edit.Text, c.Copied ? "new.txt" : "old.txt");
    EXPECT_EQ(m.ChoiceIndex, c.Copied ? 1 : 0);
  }
}

// Yes and No are both marked as default, and the later one, No, gets the focus and Enter.
TEST_F(MessengerFormTest, EnterPressesTheLastDefaultButtonEscapeWithoutCancelTheDefaultAnswer) {
  TMessenger m;
  m.SetText("Save the changes?");
  m.Buttons[0] = {"Yes", mrYes, true, false, true, true};
  m.Buttons[1] = {"No", mrNo, true, false, true, true};
  m.Buttons[2] = {"Later", mrNone, false, false, true, true};
  int clicked = -1;
  m.OnButtonClick = [&](int index) { clicked = index; };
  EXPECT_EQ(Run(m, [](TMessengerForm& f) {
              EXPECT_EQ(f.focusWidget(), f.Button(1));
              QTest::keyClick(&f, Qt::Key_Enter);
            }),
            mrNo);
  EXPECT_EQ(clicked, 1);
  // A button without a result reports its click and keeps the dialog.
  EXPECT_EQ(Run(m, [&](TMessengerForm& f) {
              f.Button(2)->click();
              EXPECT_EQ(clicked, 2);
              EXPECT_TRUE(f.isVisible());
              // No button here has the cancel flag, so Escape gives the default button's result.
              QTest::keyClick(&f, Qt::Key_Escape);
            }),
            mrNo);
}

TEST_F(MessengerFormTest, CopyMessageAndGaugeAndTheDialogLaidOut) {
  TMessenger m;
  m.Caption = "Copying";
  // Blanks at the ends, markup and an ampersand: the copy comes out trimmed but otherwise as
  // written, not read as HTML.
  m.SetText("  <b>a&b</b>.txt\nsecond line  ");
  m.Gauge.Visible = true;
  m.Gauge.Progress = 10;
  m.Buttons[0] = {"Stop", mrAbort, false, true, true, true};
  std::string shownCaption;
  int progressSeen = -1;
  bool hidden = false;
  // Moves the gauge from 10 to 60 as the dialog is shown, so the bar must say 60 when the callback
  // reads it.
  m.OnShow = [&] {
    m.Gauge.Progress = 60;
    m.UpdateGauge();
  };
  m.OnHide = [&] { hidden = true; };
  Run(m, [&](TMessengerForm& form) {
    shownCaption = form.windowTitle().toStdString();
    // Without its own meta object the bar is found by its C++ type.
    for (QWidget* child : form.findChildren<QWidget*>())
      if (auto* bar = dynamic_cast<TDravikProgress*>(child)) progressSeen = bar->State().Progress();
    EXPECT_EQ(form.size(), QSize(form.Layout().Client.Width, form.Layout().Client.Height));
    QApplication::clipboard()->clear();
    // Shortcuts reach the active window only.
    form.activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(&form));
    QTest::keyClick(&form, Qt::Key_C, Qt::ControlModifier);
    // The application keeps the last event's modifiers: let go of Ctrl.
    QTest::keyRelease(&form, Qt::Key_Control);
    EXPECT_EQ(QApplication::clipboard()->text().toStdString(), "<b>a&b</b>.txt\nsecond line");
    form.Button(0)->click();
  });
  EXPECT_EQ(shownCaption, "Copying");
  EXPECT_EQ(progressSeen, 60);
  EXPECT_TRUE(hidden);
}

TEST_F(MessengerFormTest, AnotherThreadWaitsForTheAnswerOnTheGuiThread) {
  TMessenger m;
  m.Buttons[0] = {"OK", mrOk, true, false, true, true};
  int result = 0;
  std::thread asker([&] { result = m.ExecuteText("From a worker"); });
  // The dialog appears at a moment the test cannot know, so a repeating timer looks for it and
  // presses OK once it is there.
  QTimer timer;
  QObject::connect(&timer, &QTimer::timeout, [&] {
    if (auto* form = dynamic_cast<TMessengerForm*>(QApplication::activeModalWidget()))
      form->Button(0)->click();
  });
  // The dialog runs on this thread, so events must keep running here; joining first would leave
  // both threads waiting for each other.
  timer.start(10);
  while (result == 0) QApplication::processEvents(QEventLoop::AllEvents, 20);
  asker.join();
  EXPECT_EQ(result, mrOk);
}

}  // namespace
}  // namespace scandroft::test

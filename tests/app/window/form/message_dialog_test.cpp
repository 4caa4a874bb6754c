// The window's message dialog (the presenter the window installs): the
// button pressed is the answer, Escape answers with the cancel button or
// else the default one, and the edit line and choice come back; message
// text is never read as markup.
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include "ui/qt/messenger_form.h"
#include "tests/editor_controls/qt/qt_test_app.h"

namespace scandroft::test {
namespace {

// Runs the real dialog through TMessengerFormPresenter and checks what comes back. Each test fills
// a TMessenger with buttons from Button and passes it to Answer with a callback. Answer queues
// that callback on a timer before Present blocks, so it runs inside the dialog's own event loop.
// The callback has to end the dialog, through Click or Escape, before Present can return the
// result.
TMessengerButton Button(const char* caption, int result, bool isDefault, bool isCancel) {
  TMessengerButton b;
  b.Caption = caption;
  b.ModalResult = result;
  b.Default = isDefault;
  b.Cancel = isCancel;
  b.Visible = true;
  return b;
}

// Runs the dialog; act gets it once it is up. What the dialog showed as its
// text comes back in shownText.
int Answer(const TMessenger& messenger, const std::function<void(QDialog&)>& act,
           std::string& editText, int& choiceIndex, std::string* shownText = nullptr) {
  TestApp();
  QTimer::singleShot(50, [&] {
    auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    ASSERT_NE(dialog, nullptr);
    // Read before act runs, because act closes the dialog. Labels without text are skipped, and if
    // several have text the last one wins.
    if (shownText) {
      for (QLabel* label : dialog->findChildren<QLabel*>())
        if (!label->text().isEmpty()) *shownText = label->text().toStdString();
    }
    act(*dialog);
  });
  TMessengerFormPresenter presenter;
  return presenter.Present(messenger, editText, choiceIndex);
}

void Click(QDialog& dialog, const char* caption) {
  for (QPushButton* button : dialog.findChildren<QPushButton*>())
    if (button->text() == caption) return button->click();
  ADD_FAILURE() << "no button " << caption;
  // Closes the dialog after the failure is recorded; otherwise Present would keep waiting for an
  // answer and the test would hang.
  dialog.reject();
}

TEST(MessageBox, TheButtonPressedOrEscapeGiveTheAnswer) {
  struct Case {
    const char* Name;
    bool WithCancel;
    const char* Press;  // nullptr: Escape
    int Expected;
  };
  const Case cases[] = {
      {"Yes pressed", false, "Yes", mrYes},
      {"No pressed", true, "No", mrNo},
      {"Escape with a cancel button", true, nullptr, mrCancel},
      {"Escape without one takes the default", false, nullptr, mrNo},
  };
  for (const Case& c : cases) {
    // Built anew for each case, so the Cancel button of the third case cannot carry over into the
    // fourth.
    TMessenger messenger;
    messenger.Caption = "Question";
    messenger.BitmapType = 2;
    messenger.Buttons[0] = Button("Yes", mrYes, false, false);
    messenger.Buttons[1] = Button("No", mrNo, true, false);
    // No stays the default either way: with Cancel present Escape must give mrCancel, without it
    // the same key must give mrNo.
    if (c.WithCancel) messenger.Buttons[2] = Button("Cancel", mrCancel, false, true);
    messenger.SetText("Abort the run?");
    std::string edit;
    int choice = 0;
    const int answer = Answer(
        messenger,
        [&](QDialog& dialog) {
          if (c.Press)
            Click(dialog, c.Press);
          else
            QTest::keyClick(&dialog, Qt::Key_Escape);
        },
        edit, choice);
    EXPECT_EQ(answer, c.Expected) << c.Name;
  }
}

TEST(MessageBox, EditAndChoiceComeBackAndTextIsShownAsItIs) {
  TMessenger messenger;
  messenger.Buttons[0] = Button("OK", mrOk, true, false);
  messenger.Edit.Visible = true;
  messenger.Edit.Text = "old";
  messenger.Choices = {"first", "second"};
  messenger.SetText("<b>a&b</b>.txt");
  // Both start values differ from what the callback enters, so a result that was not written back
  // fails the checks below.
  std::string edit = "old";
  int choice = 0;
  std::string shown;
  const int answer = Answer(
      messenger,
      [](QDialog& dialog) {
        dialog.findChild<QLineEdit*>()->setText("new");
        dialog.findChildren<QRadioButton*>().at(1)->setChecked(true);
        QLabel* text = nullptr;
        for (QLabel* label : dialog.findChildren<QLabel*>())
          if (!label->text().isEmpty()) text = label;
        // QLabel::text() returns the string as it was set, even when it is drawn as rich text, so
        // comparing shown alone would not prove that the tags are displayed literally.
        EXPECT_EQ(text->textFormat(), Qt::PlainText);
        Click(dialog, "OK");
      },
      edit, choice, &shown);
  EXPECT_EQ(answer, mrOk);
  EXPECT_EQ(edit, "new");
  EXPECT_EQ(choice, 1);
  EXPECT_EQ(shown, "<b>a&b</b>.txt");
}

}  // namespace
}  // namespace scandroft::test

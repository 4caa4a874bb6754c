// The login dialog on the offscreen platform: where the focus starts, OK
// and Cancel, and that a password never waits for the next question.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <functional>

#include "model/qt/network_login_form.h"
#include "model/selection/network_login.h"

namespace scandroft {
namespace {

// The application object is a function static, built at the first call and shared by the tests
// that run after it. QApplication keeps using argc and argv while it lives, so both are static
// too. A widget cannot be made before it exists, hence App() at the start of each test.
QApplication& App() {
  static int argc = 1;
  static char name[] = "network_login_test";
  static char* argv[] = {name, nullptr};
  static QApplication app(argc, argv);
  return app;
}

// Runs Execute with answer() acting on the shown dialog.
bool Answer(TFormNetworkLogin& form, std::string& user, std::string& password,
            const std::function<void()>& answer) {
  // Execute blocks until the dialog closes, so the answer has to be queued before it. The zero
  // timer fires once the dialog's event loop runs, when the boxes and buttons can be used.
  QTimer::singleShot(0, &form, answer);
  return form.Execute("fileserver", user, password);
}

TEST(NetworkLoginForm, TheFocusStartsInThePasswordBoxOnlyAfterARefusedPassword) {
  App();
  TFormNetworkLogin form;
  // A name with an empty password is the one case that starts in the password box. With "me" and
  // "secret" the focus goes to the user name, as it does when the name is empty.
  const struct {
    const char* User;
    const char* Password;
    bool PasswordFocused;
  } cases[] = {{"", "", false}, {"me", "", true}, {"me", "secret", false}, {"", "secret", false}};
  for (const auto& c : cases) {
    form.Prepare("fileserver", c.User, c.Password);
    SCOPED_TRACE(std::string(c.User) + "/" + c.Password);
    EXPECT_EQ(form.focusWidget(), c.PasswordFocused ? static_cast<QWidget*>(form.EditPassword)
                                                     : static_cast<QWidget*>(form.EditUserName));
    EXPECT_EQ(form.LabelServer->text(), "fileserver");
    EXPECT_EQ(form.EditUserName->text(), c.User);
  }
}

TEST(NetworkLoginForm, OkCopiesBothBoxesAndCancelKeepsBoth) {
  App();
  TFormNetworkLogin form;
  std::string user = "me", password;
  EXPECT_TRUE(Answer(form, user, password, [&] {
    // The two bytes are one character in UTF-8. Getting the same bytes back in user shows that the
    // name is returned as UTF-8.
    form.EditUserName->setText(QString::fromUtf8("m\xC3\xA9"));
    form.EditPassword->setText("s3cret");
    form.BtnLogin->click();
  }));
  EXPECT_EQ(user, "m\xC3\xA9");
  EXPECT_EQ(password, "s3cret");

  user = "kept";
  password = "also kept";
  EXPECT_FALSE(Answer(form, user, password, [&] {
    form.EditUserName->setText("other");
    form.EditPassword->setText("typed");
    form.BtnCancel->click();
  }));
  EXPECT_EQ(user, "kept");
  EXPECT_EQ(password, "also kept");
}

TEST(NetworkLoginForm, ThePasswordBoxStartsEmptyNextTime) {
  App();
  TFormNetworkLogin form;
  std::string user, password;
  ASSERT_TRUE(Answer(form, user, password, [&] {
    form.EditUserName->setText("me");
    form.EditPassword->setText("wrong");
    form.BtnLogin->click();
  }));
  // The password was handed to the caller, yet the box of the same form object is already empty
  // when Execute returns.
  EXPECT_TRUE(form.EditPassword->text().isEmpty());
  // The caller empties the password before asking again.
  password.clear();
  // Starts non-empty, so the check for an empty text below also fails if the answer never ran.
  QString shown = "not looked at";
  EXPECT_FALSE(Answer(form, user, password, [&] {
    shown = form.EditPassword->text();
    EXPECT_EQ(form.focusWidget(), form.EditPassword);
    form.BtnCancel->click();
  }));
  EXPECT_TRUE(shown.isEmpty());
  EXPECT_EQ(user, "me");
}

// Offscreen there is nobody to ask: the model gets no answer and no dialog
// opens.
TEST(NetworkLoginForm, WithoutADisplayTheModelIsNeverAsked) {
  App();
  InstallNetworkLoginDialog();
  std::string user = "me", password = "p";
  EXPECT_FALSE(NetworkLoginDialog("fileserver", user, password));
  EXPECT_EQ(user, "me");
  EXPECT_EQ(password, "p");
  // The installed dialog is process-wide state; taking it out keeps it from tests that run later.
  SetNetworkLogin(nullptr);
}

}  // namespace
}  // namespace scandroft

// The proxy dialog driven with QTest: the enablement chain, port texts that
// are no port, OK under auto-detection, Cancel.
#include "ui/qt/proxy_settings_form.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "tests/editor_controls/qt/qt_test_app.h"
#include "ui/prefs/proxy_settings.h"

namespace scandroft::test {
namespace {

// The settings hold two sets of values that differ in server, port and login, so a test can tell
// which set the dialog shows and which one it leaves alone. Tests drive the form with real mouse
// and key events, then look at its widgets and at Settings, which the form reaches through a
// pointer.
class ProxyForm : public testing::Test {
 protected:
  ProxyForm() {
    Settings.DetectedUseProxy = true;
    Settings.DetectedServer = "detected.example";
    Settings.DetectedPort = 3128;
    // AutoDetect is not set here. Tests that leave it alone rely on it being true after
    // construction.
    Settings.UseProxy = true;
    Settings.ProxyServer = "manual.example";
    Settings.ProxyPort = 8000;
    Settings.UseLogin = true;
    Settings.UserName = "ann";
    Settings.Password = "pw";
    Form.Settings = &Settings;
  }
  void Show() {
    // The window must be on screen before a test sends it mouse and key events.
    Form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&Form));
  }
  // On the box itself: a box wider than its text takes no click beside it.
  static void Click(QCheckBox* box) {
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2));
  }
  // Which of server, port, login, user name, password are enabled.
  std::string Enabled() const {
    // One digit per widget, in the order of the list: use-proxy box, server edit and label, port
    // edit and label, login box, user name edit and label, password edit and label. "1111110000"
    // thus means that all but the user name and password are open. CheckDetect is not part of the
    // string.
    std::string s;
    for (QWidget* w : {static_cast<QWidget*>(Form.CheckUseProxy), static_cast<QWidget*>(Form.EditServer),
                       static_cast<QWidget*>(Form.LabelServer), static_cast<QWidget*>(Form.EditPort),
                       static_cast<QWidget*>(Form.LabelPort), static_cast<QWidget*>(Form.CheckLogin),
                       static_cast<QWidget*>(Form.EditUsername), static_cast<QWidget*>(Form.LabelUsername),
                       static_cast<QWidget*>(Form.EditPassword), static_cast<QWidget*>(Form.LabelPassword)})
      s += w->isEnabled() ? '1' : '0';
    return s;
  }

  struct TApp {
    TApp() { TestApp(); }
  } App;  // before the dialog
  // Members are destroyed in reverse order, so Form goes before the Settings it points to.
  TProxySettings Settings{TProxySettings::TNoDetection{}};
  TFormProxySettings Form;
};

TEST_F(ProxyForm, TheEnablementChain) {
  Show();
  // Auto-detection shows the detected proxy and locks everything else.
  EXPECT_TRUE(Form.CheckDetect->isChecked());
  EXPECT_TRUE(Form.CheckUseProxy->isChecked());
  EXPECT_EQ(Form.EditServer->text(), "detected.example");
  EXPECT_EQ(Form.EditPort->text(), "3128");
  EXPECT_FALSE(Form.CheckLogin->isChecked());
  EXPECT_EQ(Enabled(), "0000000000");
  EXPECT_EQ(Form.EditPassword->echoMode(), QLineEdit::Password);

  Click(Form.CheckDetect);  // off: from the detected proxy
  // The use-proxy box stays checked from the detected proxy, which opens server, port and login
  // box. The login box is unchecked, so the last four stay 0.
  EXPECT_EQ(Enabled(), "1111110000");
  Click(Form.CheckLogin);
  EXPECT_EQ(Enabled(), "1111111111");
  Click(Form.CheckUseProxy);
  EXPECT_EQ(Enabled(), "1000001111");  // the login boxes follow their own check
  // Had this click gone through, the last four digits would turn to 0.
  Click(Form.CheckLogin);  // disabled: no change
  EXPECT_EQ(Enabled(), "1000001111");
  Click(Form.CheckDetect);
  EXPECT_EQ(Enabled(), "0000000000");
  EXPECT_FALSE(Form.CheckLogin->isChecked());
}

TEST_F(ProxyForm, ManualValuesShownAndPortsThatAreNoPort) {
  // "abc" is no number, 70000 is above 65535 and 0 is no usable port: these end as 8080. Only
  // "1080" is taken as typed.
  for (const auto& [text, port] : {std::pair<const char*, int>{"abc", 8080}, {"70000", 8080},
                                   {"0", 8080}, {"1080", 1080}}) {
    Settings.AutoDetect = false;
    // The round before stored its own port, so it is reset. 8000 also differs from 8080, which
    // tells the fallback from an old value left in place.
    Settings.ProxyPort = 8000;
    Show();
    EXPECT_FALSE(Form.CheckDetect->isChecked());
    EXPECT_EQ(Form.EditServer->text(), "manual.example");
    EXPECT_EQ(Form.EditPort->text(), "8000");
    EXPECT_EQ(Form.EditPassword->text(), "pw");
    EXPECT_EQ(Enabled(), "1111111111");
    Form.EditPort->clear();
    QTest::keyClicks(Form.EditPort, text);
    QTest::keyClick(Form.EditPort, Qt::Key_Return);  // Enter is OK
    EXPECT_EQ(Form.result(), QDialog::Accepted) << text;
    EXPECT_FALSE(Form.isVisible());
    EXPECT_EQ(Settings.ProxyPort, port) << text;
    EXPECT_EQ(Settings.ProxyServer, "manual.example");
  }
}

TEST_F(ProxyForm, OkUnderAutoDetectionKeepsTheManualValues) {
  Show();
  QTest::mouseClick(Form.BtnOK, Qt::LeftButton);
  EXPECT_EQ(Form.result(), QDialog::Accepted);
  EXPECT_TRUE(Settings.AutoDetect);
  // The edits show the detected proxy at this point, so writing them back would replace the manual
  // server, port and login.
  EXPECT_EQ(Settings.ProxyServer, "manual.example");
  EXPECT_EQ(Settings.ProxyPort, 8000);
  EXPECT_TRUE(Settings.UseLogin);
  EXPECT_EQ(Settings.Password, "pw");
}

TEST_F(ProxyForm, CancelAndEscapeChangeNothing) {
  for (bool escape : {false, true}) {
    Show();
    // AutoDetect is still true in the second round, so this click turns detection off both times
    // and the edits below are open.
    Click(Form.CheckDetect);
    Form.EditServer->setText("other.example");
    Form.EditPort->setText("1");
    if (escape)
      QTest::keyClick(&Form, Qt::Key_Escape);
    else
      QTest::mouseClick(Form.BtnCancel, Qt::LeftButton);
    EXPECT_EQ(Form.result(), QDialog::Rejected);
    EXPECT_FALSE(Form.isVisible());
    EXPECT_TRUE(Settings.AutoDetect);
    EXPECT_EQ(Settings.ProxyServer, "manual.example");
    EXPECT_EQ(Settings.ProxyPort, 8000);
  }
}

}  // namespace
}  // namespace scandroft::test

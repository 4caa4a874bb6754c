/*
 * Edits a TProxySettings through a modal form that can be shown more than once. On each showing
 * that the program starts, FormShow copies the settings into the widgets, and the three check
 * boxes then set what is enabled in a cascade: CheckDetectClick leads to CheckUseProxyClick or
 * straight to CheckLoginClick, and CheckUseProxyClick ends in CheckLoginClick as well. The widgets
 * hold the edits until BtnOKClick writes them back, so Cancel leaves the settings as they were.
 */
#include "ui/qt/proxy_settings_form.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

#include "editor_controls/qt/qt_errors.h"
#include "ui/prefs/proxy_settings.h"

namespace scandroft {

namespace {

QFrame* Bevel(QWidget* parent) {
  auto* line = new QFrame(parent);
  line->setFrameShape(QFrame::HLine);
  line->setFrameShadow(QFrame::Sunken);
  return line;
}

}  // namespace

TFormProxySettings::TFormProxySettings(QWidget* parent) : QDialog(parent) {
  setWindowTitle("Proxy Settings");
  setObjectName("FormProxySettings");
  CheckDetect = new QCheckBox("&Use the proxy of the system (detected from http_proxy)", this);
  CheckUseProxy = new QCheckBox("Connect through a &proxy server", this);
  LabelServer = new QLabel("&Server:", this);
  EditServer = new QLineEdit(this);
  LabelPort = new QLabel("P&ort:", this);
  EditPort = new QLineEdit(this);
  EditPort->setMaxLength(5);
  // Wide enough for seven digits in the current font plus 12 pixels, so the five characters
  // allowed above fit with the frame and margins.
  EditPort->setFixedWidth(EditPort->fontMetrics().horizontalAdvance("0000000") + 12);
  CheckLogin = new QCheckBox("The proxy requires a &login", this);
  LabelUsername = new QLabel("User &name:", this);
  EditUsername = new QLineEdit(this);
  LabelPassword = new QLabel("Pass&word:", this);
  EditPassword = new QLineEdit(this);
  EditPassword->setEchoMode(QLineEdit::Password);
  // A label cannot take the focus itself; the buddy makes the label's Alt shortcut go to the edit
  // field.
  LabelServer->setBuddy(EditServer);
  LabelPort->setBuddy(EditPort);
  LabelUsername->setBuddy(EditUsername);
  LabelPassword->setBuddy(EditPassword);
  CheckDetect->setObjectName("CheckDetect");
  CheckUseProxy->setObjectName("CheckUseProxy");
  EditServer->setObjectName("EditServer");
  EditPort->setObjectName("EditPort");
  CheckLogin->setObjectName("CheckLogin");
  EditUsername->setObjectName("EditUsername");
  EditPassword->setObjectName("EditPassword");

  auto* buttons = new QDialogButtonBox(this);
  BtnOK = buttons->addButton(QDialogButtonBox::Ok);
  BtnCancel = buttons->addButton(QDialogButtonBox::Cancel);
  BtnOK->setDefault(true);
  BtnOK->setAutoDefault(true);

  auto* grid = new QGridLayout;
  // The empty 16-pixel column indents the server row below CheckUseProxy. The inner login grid has
  // such a column too, which puts the name and password one step further in, below CheckLogin.
  grid->setColumnMinimumWidth(0, 16);
  grid->addWidget(LabelServer, 0, 1);
  grid->addWidget(EditServer, 0, 2);
  grid->addWidget(LabelPort, 0, 3);
  grid->addWidget(EditPort, 0, 4);
  grid->addWidget(CheckLogin, 1, 1, 1, 4);
  auto* login = new QGridLayout;
  login->setColumnMinimumWidth(0, 16);
  login->addWidget(LabelUsername, 0, 1);
  login->addWidget(EditUsername, 0, 2);
  login->addWidget(LabelPassword, 1, 1);
  login->addWidget(EditPassword, 1, 2);
  grid->addLayout(login, 2, 1, 1, 4);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(CheckDetect);
  layout->addWidget(Bevel(this));
  layout->addWidget(CheckUseProxy);
  layout->addLayout(grid);
  layout->addWidget(Bevel(this));
  layout->addWidget(buttons);
  setMinimumWidth(420);

  // Qt emits clicked when the user works a box but not on setChecked, so the handlers can set
  // other boxes without calling each other by accident. Code that sets a box must therefore run
  // the matching handler itself.
  connect(CheckDetect, &QCheckBox::clicked, this, [this] { GuardQtEvent([this] { CheckDetectClick(); }); });
  connect(CheckUseProxy, &QCheckBox::clicked, this, [this] { GuardQtEvent([this] { CheckUseProxyClick(); }); });
  connect(CheckLogin, &QCheckBox::clicked, this, [this] { GuardQtEvent([this] { CheckLoginClick(); }); });
  connect(BtnOK, &QPushButton::clicked, this, [this] { GuardQtEvent([this] { BtnOKClick(); }); });
  connect(BtnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TFormProxySettings::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // A spontaneous show event comes from the window system, for instance when a minimized window is
  // restored. Refilling the form then would throw away what the user has typed.
  if (!event->spontaneous()) GuardQtEvent([this] { FormShow(); });
}

void TFormProxySettings::FormShow() {
  if (!Settings) return;
  CheckDetect->setChecked(Settings->AutoDetect);
  // With detection on, the server, port and proxy box are filled by CheckDetectClick below
  // instead.
  if (!Settings->AutoDetect) {
    CheckUseProxy->setChecked(Settings->UseProxy);
    EditServer->setText(QString::fromStdString(Settings->ProxyServer));
    EditPort->setText(QString::number(Settings->ProxyPort));
    CheckLogin->setChecked(Settings->UseLogin);
    EditUsername->setText(QString::fromStdString(Settings->UserName));
    EditPassword->setText(QString::fromStdString(Settings->Password));
  }
  // setChecked has run no handler, so the cascade is started by hand. Either branch goes on to
  // CheckLoginClick, which brings the name and password fields in line too.
  CheckDetectClick();
  CheckDetect->setFocus();
}

void TFormProxySettings::CheckDetectClick() {
  if (CheckDetect->isChecked()) {
    if (Settings) {
      CheckUseProxy->setChecked(Settings->DetectedUseProxy);
      EditServer->setText(QString::fromStdString(Settings->DetectedServer));
      EditPort->setText(QString::number(Settings->DetectedPort));
    }
    // CheckUseProxyClick is bypassed here: a detected proxy ticks CheckUseProxy, and that handler
    // would then enable the server fields again.
    CheckUseProxy->setEnabled(false);
    // The casts give the braced list one element type; QLineEdit and QLabel pointers side by side
    // would not deduce.
    for (QWidget* w : {static_cast<QWidget*>(EditServer), static_cast<QWidget*>(LabelServer),
                       static_cast<QWidget*>(EditPort), static_cast<QWidget*>(LabelPort)})
      w->setEnabled(false);
    // Unticked before CheckLoginClick runs, since that method reads the tick to disable the name
    // and password.
    CheckLogin->setChecked(false);
    CheckLogin->setEnabled(false);
    CheckLoginClick();
  } else {
    CheckUseProxy->setEnabled(true);
    CheckUseProxyClick();
  }
}

void TFormProxySettings::CheckUseProxyClick() {
  const bool on = CheckUseProxy->isChecked();
  for (QWidget* w : {static_cast<QWidget*>(EditServer), static_cast<QWidget*>(LabelServer),
                     static_cast<QWidget*>(EditPort), static_cast<QWidget*>(LabelPort),
                     static_cast<QWidget*>(CheckLogin)})
    w->setEnabled(on);
  CheckLoginClick();
}

void TFormProxySettings::CheckLoginClick() {
  const bool on = CheckLogin->isChecked();
  for (QWidget* w : {static_cast<QWidget*>(EditUsername), static_cast<QWidget*>(EditPassword),
                     static_cast<QWidget*>(LabelUsername), static_cast<QWidget*>(LabelPassword)})
    w->setEnabled(on);
}

void TFormProxySettings::BtnOKClick() {
  if (Settings) {
    Settings->AutoDetect = CheckDetect->isChecked();
    // With detection on, the fields show the detected server and port. Storing them would
    // overwrite the proxy entered by hand, so the flag alone is saved and the manual values
    // survive.
    if (!Settings->AutoDetect) {
      Settings->UseProxy = CheckUseProxy->isChecked();
      Settings->ProxyServer = EditServer->text().toStdString();
      // Blanks around the number are cut off first, so " 81 " is passed on as "81".
      Settings->ProxyPort = ProxyPortFromText(EditPort->text().trimmed().toStdString());
      Settings->UseLogin = CheckLogin->isChecked();
      Settings->UserName = EditUsername->text().toStdString();
      Settings->Password = EditPassword->text().toStdString();
    }
  }
  // Makes exec() return Accepted, which TFormCSCSGet::BtnSettingsClick waits for before it fetches
  // an empty list again.
  accept();
}

}  // namespace scandroft

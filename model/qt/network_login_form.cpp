/*
 * Asks for a user name and password in a modal dialog and returns the answer through the caller's
 * strings. Execute runs Prepare, the dialog's event loop and Finish in that order. Because
 * InstallNetworkLoginDialog registers one form that is used again for each question, Prepare
 * overwrites every box and Finish empties the password box. Text is UTF-8 outside the form and
 * QString inside it.
 */
#include "model/qt/network_login_form.h"

#include <QFrame>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace scandroft {

namespace {

QString ToQt(const std::string& text) { return QString::fromUtf8(text.data(), static_cast<int>(text.size())); }

// The byte array needs a name: constData points into it and must stay valid until the string has
// copied it.
std::string FromQt(const QString& text) {
  const QByteArray bytes = text.toUtf8();
  return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

}  // namespace

TFormNetworkLogin::TFormNetworkLogin(QWidget* parent) : QDialog(parent) {
  setWindowTitle(tr("Network Login"));
  Label1 = new QLabel(tr("The server refused to list its shared folders."), this);
  Label2 = new QLabel(tr("Enter a user name and password to log in to it."), this);
  Label3 = new QLabel(tr("Server:"), this);
  LabelServer = new QLabel(this);
  Label4 = new QLabel(tr("&User name:"), this);
  EditUserName = new QLineEdit(this);
  Label5 = new QLabel(tr("&Password:"), this);
  EditPassword = new QLineEdit(this);
  EditPassword->setEchoMode(QLineEdit::Password);
  // The ampersands in the labels work as shortcuts only through a buddy: Alt+U moves to the user
  // name box, Alt+P to the password box.
  Label4->setBuddy(EditUserName);
  Label5->setBuddy(EditPassword);
  BtnLogin = new QPushButton(tr("&Login"), this);
  // Enter pressed in either box then acts as Login.
  BtnLogin->setDefault(true);
  BtnCancel = new QPushButton(tr("Cancel"), this);
  Bevel1 = new QFrame(this);
  Bevel1->setFrameShape(QFrame::HLine);
  Bevel1->setFrameShadow(QFrame::Sunken);

  // Room for a "DOMAIN\user" name and a long server name.
  const int boxWidth = EditUserName->fontMetrics().averageCharWidth() * 30;
  EditUserName->setMinimumWidth(boxWidth);
  EditPassword->setMinimumWidth(boxWidth);
  // This layout and the button row are created without a parent; addLayout below hands them to the
  // main layout, which the dialog owns.
  auto* fields = new QGridLayout;
  fields->addWidget(Label3, 0, 0);
  fields->addWidget(LabelServer, 0, 1);
  fields->addWidget(Label4, 1, 0);
  fields->addWidget(EditUserName, 1, 1);
  fields->addWidget(Label5, 2, 0);
  fields->addWidget(EditPassword, 2, 1);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(BtnLogin);
  buttons->addWidget(BtnCancel);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(Label1);
  layout->addWidget(Label2);
  layout->addSpacing(layout->spacing());
  layout->addLayout(fields);
  layout->addWidget(Bevel1);
  layout->addLayout(buttons);
  setLayout(layout);

  // accept and reject end the modal loop with the result that Finish tests. Escape and closing the
  // window also reject.
  connect(BtnLogin, &QPushButton::clicked, this, &QDialog::accept);
  connect(BtnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

// The platform name is empty while no QGuiApplication exists. On the two excluded platforms the
// modal loop would wait for a window that nobody can see.
bool TFormNetworkLogin::CanAsk() const {
  const QString platform = QGuiApplication::platformName();
  return !platform.isEmpty() && platform != "offscreen" && platform != "minimal";
}

// The focus depends on what is already known: "ann" with an empty password starts in the password
// box, while "ann" with a password, or no name at all, starts in the user name box.
void TFormNetworkLogin::Prepare(const std::string& server, const std::string& userName,
                                const std::string& password) {
  LabelServer->setText(ToQt(server));
  EditUserName->setText(ToQt(userName));
  EditPassword->setText(ToQt(password));
  // A second question after a refused password goes straight to it.
  if (!userName.empty() && password.empty())
    EditPassword->setFocus();
  else
    EditUserName->setFocus();
}

// On Cancel the caller's strings keep their values; the password box is emptied either way.
bool TFormNetworkLogin::Finish(int result, std::string& userName, std::string& password) {
  const bool ok = result == QDialog::Accepted;
  if (ok) {
    userName = FromQt(EditUserName->text());
    password = FromQt(EditPassword->text());
  }
  // The password never waits in the form for the next question.
  EditPassword->clear();
  return ok;
}

bool TFormNetworkLogin::Execute(const std::string& server, std::string& userName, std::string& password) {
  Prepare(server, userName, password);
  return Finish(exec(), userName, password);
}

// The first call needs a running QApplication, as any widget does. The form is held by a plain
// static pointer, so no static destructor runs on it after the application object has gone; later
// calls install the same form again.
void InstallNetworkLoginDialog() {
  static TFormNetworkLogin* form = nullptr;
  if (!form) form = new TFormNetworkLogin;
  SetNetworkLogin(form);
}

}  // namespace scandroft

// The login question as a dialog: the server's name, a user name and a
// password, Login and Cancel. One instance serves every question.
#pragma once

#include <QDialog>
#include <string>

#include "model/selection/network_login.h"

class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;

namespace scandroft {

class TFormNetworkLogin : public QDialog, public INetworkLogin {
 public:
  explicit TFormNetworkLogin(QWidget* parent = nullptr);

  // False on a platform without a display (offscreen, minimal).
  bool CanAsk() const override;
  // Shows the question modally.
  bool Execute(const std::string& server, std::string& userName, std::string& password) override;

  // The steps of Execute around the modal loop: fill the boxes and give
  // the focus; take the boxes on OK.
  void Prepare(const std::string& server, const std::string& userName, const std::string& password);
  bool Finish(int result, std::string& userName, std::string& password);

  QLabel* Label1;
  QLabel* Label2;
  QLabel* Label3;
  QLabel* LabelServer;
  QLabel* Label4;
  QLineEdit* EditUserName;
  QLabel* Label5;
  QLineEdit* EditPassword;
  QPushButton* BtnLogin;
  QPushButton* BtnCancel;
  QFrame* Bevel1;
};

// Creates the dialog on first use (owned until the program ends) and
// installs it as the model's login question.
void InstallNetworkLoginDialog();

}  // namespace scandroft

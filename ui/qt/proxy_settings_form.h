// The proxy dialog: auto-detection, or a proxy entered by hand with an
// optional login. Checking auto-detection shows the detected proxy and
// locks the rest; OK takes the manual values only when auto-detection is
// off, a port that is no port as 8080. Enter is OK, Escape Cancel.
#pragma once

#include <QDialog>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace scandroft {

class TProxySettings;

class TFormProxySettings : public QDialog {
 public:
  explicit TFormProxySettings(QWidget* parent = nullptr);

  // What the dialog edits; not owned. Set before showing.
  TProxySettings* Settings = nullptr;

  QCheckBox* CheckDetect;
  QCheckBox* CheckUseProxy;
  QLabel* LabelServer;
  QLineEdit* EditServer;
  QLabel* LabelPort;
  QLineEdit* EditPort;
  QCheckBox* CheckLogin;
  QLabel* LabelUsername;
  QLineEdit* EditUsername;
  QLabel* LabelPassword;
  QLineEdit* EditPassword;
  QPushButton* BtnOK;
  QPushButton* BtnCancel;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void FormShow();
  void CheckDetectClick();
  void CheckUseProxyClick();
  void CheckLoginClick();
  void BtnOKClick();
};

}  // namespace scandroft

// The message dialog: picture, word-wrapped message, gauge, edit box,
// choices and up to five buttons, placed by ArrangeMessenger. A fresh
// dialog is made for every question and freed however it ends. Enter
// presses the focused button, else the default one; Escape the cancel one
// (without one, the dialog closes with the answer nobody gives, and the
// edit text and choice stay as they were). Ctrl+C and the context menu's
// "Copy message" put the message on the clipboard.
#pragma once

#include <QDialog>
#include <array>
#include <vector>

#include "ui/messenger/messenger.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace scandroft {

class TDravikProgress;

class TMessengerForm : public QDialog, public IMessengerForm {
 public:
  // Lays itself out from messenger, which must outlive it.
  explicit TMessengerForm(const TMessenger& messenger, QWidget* parent = nullptr);
  ~TMessengerForm() override;

  // Shows the messenger modally on the GUI thread; a button's answer
  // leaves the edit text and checked choice in the two out values.
  static int Execute(const TMessenger& messenger, std::string& editText, int& choiceIndex);

  // The modal result so far, and whether a button gave it.
  int Result() const { return FResult; }
  bool Answered() const { return FAnswered; }
  int CheckedChoice() const;
  QString MessageText() const;
  QPushButton* Button(int index) const { return FButtons[index]; }
  const TMessengerLayout& Layout() const { return FLayout; }

  std::string EditText() const override;
  void SetEditText(const std::string& text) override;
  void SetGauge(int minValue, int maxValue, int progress) override;
  void CheckChoice(int index) override;

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;
  void reject() override;

 private:
  void Arrange();
  void ButtonClick(int index);

  const TMessenger& FMessenger;
  TMessengerLayout FLayout;
  QLabel* FImage = nullptr;
  QLabel* FLabel = nullptr;
  QLineEdit* FEdit = nullptr;
  TDravikProgress* FGauge = nullptr;
  std::vector<QRadioButton*> FChoices;
  // By the messenger's button index; null for hidden ones.
  std::array<QPushButton*, 5> FButtons{};
  int FResult = mrNone;
  bool FAnswered = false;
};

// The messenger's presenter while a window runs; any thread may ask.
class TMessengerFormPresenter : public IMessengerPresenter {
 public:
  int Present(const TMessenger& messenger, std::string& editText, int& choiceIndex) override;
};

}  // namespace scandroft

// TMessenger: every question and notice of the program, as data. Execute
// hands it to the program's presenter: a dialog when there is a window, the
// standard-error form in batch runs (it answers with the default button,
// so no scripted run waits for a person).
#pragma once

#include <array>
#include <string>
#include <vector>

#include "platform/exceptions.h"

namespace scandroft {

// Modal results.
enum : int {
  mrNone = 0, mrOk = 1, mrCancel = 2, mrAbort = 3, mrRetry = 4, mrIgnore = 5, mrYes = 6,
  mrNo = 7, mrAll = 8, mrNoToAll = 9, mrYesToAll = 10,
};

class EMessenger : public Exception {
 public:
  using Exception::Exception;
};

struct TMessengerButton {
  std::string Caption;
  int ModalResult = mrNone;
  bool Default = false;
  bool Cancel = false;
  bool Enabled = true;
  bool Visible = false;
};

struct TMessengerEdit {
  bool Visible = false;
  std::string Text;
};

class TMessenger;

// Shows a messenger and returns the modal result; on OK, Retry, Yes and
// All it leaves the edit text and the checked choice in answer.
class IMessengerPresenter {
 public:
  virtual ~IMessengerPresenter() = default;
  virtual int Present(const TMessenger& messenger, std::string& editText, int& choiceIndex) = 0;
};

class TMessenger {
 public:
  // Button1 "OK", visible; the four others hidden.
  TMessenger();

  // The message, split at line breaks (CR LF, LF or CR).
  void SetText(const std::string& text);
  std::string Text() const;
  // Raises EMessenger when ChoiceIndex is outside the choices.
  int Execute();
  int ExecuteText(const std::string& text);

  // 0 none, 1 own picture, 2 question, 3 error, 4 information, 5 warning.
  int BitmapType = 0;
  std::array<TMessengerButton, 5> Buttons;
  std::string Caption;
  std::vector<std::string> Choices;
  int ChoiceIndex = 0;
  TMessengerEdit Edit;
  std::vector<std::string> Lines;
};

// The presenter Execute uses; nullptr restores the standard-error form.
// Set once at start-up, before any question is asked.
void SetMessengerPresenter(IMessengerPresenter* presenter);

// Writes caption and message to standard error and answers with the default
// button (else the first visible one).
class TStderrPresenter : public IMessengerPresenter {
 public:
  int Present(const TMessenger& messenger, std::string& editText, int& choiceIndex) override;
};

}  // namespace scandroft

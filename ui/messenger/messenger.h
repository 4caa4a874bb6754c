// TMessenger: every question and notice of the program, as data. Execute
// hands it to the program's presenter: a dialog when there is a window, the
// standard-error form in batch runs (it answers with the default button,
// so no scripted run waits for a person).
#pragma once

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "editor_model/colors.h"
#include "editor_model/geometry.h"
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
  // Enter presses the last visible default button.
  bool Default = false;
  // Escape presses it.
  bool Cancel = false;
  bool Enabled = true;
  bool Visible = false;
  std::string Hint{};
};

// Size and look shared by the dialog's buttons.
struct TMessengerButtonLayout {
  int Width = 100;
  int Height = 28;
  // Between glyph and caption.
  int Spacing = 4;
  int Margin = -1;
  // Font size in points, taken from the messenger while ParentFont is set.
  int FontSize = 10;
  bool ParentFont = true;
};

struct TMessengerEdit {
  bool Visible = false;
  std::string Text;
  // -1: no limit.
  int MaxLength = -1;
  // Shown in place of each character when set (a password).
  bool Password = false;
  std::string Hint;
};

// The progress bar under the message.
struct TMessengerGauge {
  bool Visible = false;
  TColor BackColor = clWhite;
  TColor ForeColor = clBlack;
  int Height = 25;
  std::string Hint;
  int MinValue = 0;
  int MaxValue = 100;
  int Progress = 0;
};

// The dialog while it is up: the messenger reads and moves its controls.
class IMessengerForm {
 public:
  virtual ~IMessengerForm() = default;
  virtual std::string EditText() const = 0;
  virtual void SetEditText(const std::string& text) = 0;
  virtual void SetGauge(int minValue, int maxValue, int progress) = 0;
  virtual void CheckChoice(int index) = 0;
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
  // Copies everything but the choices, the checked one and the handlers.
  void Assign(const TMessenger& source);

  // While the dialog is up these reach its controls.
  std::string EditText() const;
  void SetEditText(const std::string& text);
  // Moves the gauge to Gauge's values.
  void UpdateGauge();
  // Raises EMessenger for an index outside the choices while a dialog is up.
  void SetChoiceIndex(int index);

  // The button Enter presses: the last visible default one; -1 for none.
  int EnterButton() const;
  // The answer nobody gives: Enter's button, else a visible cancel one,
  // else the first visible one; -1 when no button shows.
  int DefaultAnswerButton() const;

  // 0 none, 1 own picture, 2 question, 3 error, 4 information, 5 warning.
  int BitmapType = 0;
  std::array<TMessengerButton, 5> Buttons;
  std::string Caption;
  std::vector<std::string> Choices;
  int ChoiceIndex = 0;
  TMessengerEdit Edit;
  std::vector<std::string> Lines;

  // Stored and copied; the layout keeps text at the left.
  int Alignment = 0;
  TMessengerButtonLayout ButtonLayout;
  TColor Color = clBtnFace;
  // Points; the message, the choices and (through ButtonLayout) the buttons.
  int FontSize = 10;
  TMessengerGauge Gauge;
  int HelpContext = 0;
  bool ShowHint = false;
  // The one margin and gap of the layout, in pixels.
  int Spacing = 12;
  int Tag = 0;
  // Where the dialog goes on the screen; -1 centres it.
  int Left = -1;
  int Top = -1;

  std::function<void(int buttonIndex)> OnButtonClick;
  std::function<void()> OnShow;
  std::function<void()> OnHide;

  // The dialog while one is up (set by the presenter), else null.
  mutable IMessengerForm* Form = nullptr;
};

// The metrics the layout is computed from: measured by the dialog, made up
// by tests.
struct TMessengerMetrics {
  // Width of one line in the message font.
  std::function<int(const std::string& text)> TextWidth;
  // Height of the message word-wrapped within width.
  std::function<int(const std::string& text, int width)> LabelHeight;
  // The picture's size; empty when there is none.
  TSize Image;
  TSize Screen{1280, 1024};
  // What the window's frame adds to the client area.
  TSize Frame;
  int EditHeight = 24;
  int ChoiceHeight = 20;
};

// Where everything goes, in client coordinates.
struct TMessengerLayout {
  TSize Client;
  // The window's top-left corner on the screen.
  TPoint Position;
  bool ImageVisible = false;
  TRect Image;
  // The message as shown: lines joined, blanks and breaks trimmed.
  std::string LabelText;
  TRect Label;
  bool GaugeVisible = false;
  TRect Gauge;
  bool EditVisible = false;
  TRect EditBox;
  std::vector<TRect> Choices;
  // One per visible button, left to right, with the index in Buttons.
  std::vector<TRect> Buttons;
  std::vector<int> ButtonIndex;
  // The focused control: the edit box, else the button Enter presses (an
  // index into Buttons of the layout), else none (-1).
  bool FocusEdit = false;
  int FocusButton = -1;
};

// The dialog's layout: a pure function of the messenger and the metrics.
// Raises EMessenger when ChoiceIndex is outside the choices.
TMessengerLayout ArrangeMessenger(const TMessenger& messenger, const TMessengerMetrics& metrics);

// The presenter Execute uses; nullptr restores the standard-error form.
// Set once at start-up, before any question is asked.
void SetMessengerPresenter(IMessengerPresenter* presenter);

// Writes caption and message to standard error and answers with
// DefaultAnswerButton.
class TStderrPresenter : public IMessengerPresenter {
 public:
  int Present(const TMessenger& messenger, std::string& editText, int& choiceIndex) override;
};

}  // namespace scandroft

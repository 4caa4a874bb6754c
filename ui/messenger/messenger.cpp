/*
 * Runs a message from its data to its answer. Execute checks the choice index, lets the installed
 * presenter or the standard-error one show the messenger, and takes the edit text and choice back
 * only for accepting results. While Form is set, the edit, gauge and choice calls also reach the
 * live dialog; otherwise they work on the stored fields alone.
 */
#include "ui/messenger/messenger.h"

#include <atomic>
#include <cstdio>

namespace scandroft {

namespace {

TStderrPresenter StderrPresenter;
std::atomic<IMessengerPresenter*> Presenter{nullptr};

// Any other result, mrNo and mrYesToAll included, leaves the stored edit text and choice as they
// were before the presenter's answer.
bool CopiesAnswerBack(int result) {
  return result == mrOk || result == mrRetry || result == mrYes || result == mrAll;
}

}  // namespace

TMessenger::TMessenger() {
  Buttons[0].Caption = "OK";
  Buttons[0].ModalResult = mrOk;
  Buttons[0].Visible = true;
}

void TMessenger::SetText(const std::string& text) {
  Lines.clear();
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find_first_of("\r\n", start);
    if (end == std::string::npos) end = text.size();
    Lines.push_back(text.substr(start, end - start));
    // Steps onto the LF of a CR LF pair so that it counts as one break. "a\r\n\r\nb" gives "a", ""
    // and "b"; a break at the very end adds no empty line.
    if (end + 1 < text.size() && text[end] == '\r' && text[end + 1] == '\n') ++end;
    start = end + 1;
  }
}

std::string TMessenger::Text() const {
  std::string text;
  for (const std::string& line : Lines) text += (text.empty() ? "" : "\n") + line;
  return text;
}

int TMessenger::Execute() {
  if (!Choices.empty() && (ChoiceIndex < 0 || ChoiceIndex >= static_cast<int>(Choices.size())))
    throw EMessenger("TMessengerForm.ChoiceIndex out of bounds");
  // The presenter works on copies, so what it writes there is dropped when the dialog is
  // cancelled.
  std::string editText = Edit.Text;
  int choiceIndex = ChoiceIndex;
  IMessengerPresenter* presenter = Presenter.load();
  int result;
  try {
    result = (presenter ? *presenter : static_cast<IMessengerPresenter&>(StderrPresenter))
                 .Present(*this, editText, choiceIndex);
  } catch (...) {
    // Cleared on the failing path too, or later calls would go through a pointer to a dialog that
    // is no longer up.
    Form = nullptr;
    throw;
  }
  Form = nullptr;
  if (CopiesAnswerBack(result)) {
    if (Edit.Visible) Edit.Text = editText;
    if (!Choices.empty()) ChoiceIndex = choiceIndex;
  }
  return result;
}

int TMessenger::ExecuteText(const std::string& text) {
  SetText(text);
  return Execute();
}

void TMessenger::Assign(const TMessenger& source) {
  if (&source == this) return;
  BitmapType = source.BitmapType;
  Buttons = source.Buttons;
  Caption = source.Caption;
  Edit = source.Edit;
  Lines = source.Lines;
  Alignment = source.Alignment;
  ButtonLayout = source.ButtonLayout;
  Color = source.Color;
  FontSize = source.FontSize;
  Gauge = source.Gauge;
  HelpContext = source.HelpContext;
  ShowHint = source.ShowHint;
  Spacing = source.Spacing;
  Tag = source.Tag;
}

std::string TMessenger::EditText() const { return Form ? Form->EditText() : Edit.Text; }

void TMessenger::SetEditText(const std::string& text) {
  Edit.Text = text;
  if (Form) Form->SetEditText(text);
}

void TMessenger::UpdateGauge() {
  if (Form) Form->SetGauge(Gauge.MinValue, Gauge.MaxValue, Gauge.Progress);
}

void TMessenger::SetChoiceIndex(int index) {
  ChoiceIndex = index;
  // Without a dialog any index is stored; Execute checks it later if there are choices.
  if (!Form) return;
  if (index < 0 || index >= static_cast<int>(Choices.size()))
    throw EMessenger("TMessengerForm.ChoiceIndex out of bounds");
  Form->CheckChoice(index);
}

int TMessenger::EnterButton() const {
  int found = -1;
  for (int i = 0; i < static_cast<int>(Buttons.size()); ++i)
    if (Buttons[i].Visible && Buttons[i].Default) found = i;
  return found;
}

int TMessenger::DefaultAnswerButton() const {
  if (int enter = EnterButton(); enter >= 0) return enter;
  for (int i = 0; i < static_cast<int>(Buttons.size()); ++i)
    if (Buttons[i].Visible && Buttons[i].Cancel) return i;
  for (int i = 0; i < static_cast<int>(Buttons.size()); ++i)
    if (Buttons[i].Visible) return i;
  return -1;
}

void SetMessengerPresenter(IMessengerPresenter* presenter) { Presenter.store(presenter); }

int TStderrPresenter::Present(const TMessenger& messenger, std::string&, int&) {
  const int index = messenger.DefaultAnswerButton();
  const TMessengerButton* answer = index >= 0 ? &messenger.Buttons[index] : nullptr;
  std::string text = messenger.Caption.empty() ? "Scandroft" : messenger.Caption;
  text += ": " + messenger.Text();
  // The answer is named only when the second button shows, so a plain notice with just its first
  // button prints no "[OK]".
  if (answer && messenger.Buttons[1].Visible) text += " [" + answer->Caption + "]";
  std::fprintf(stderr, "%s\n", text.c_str());
  // With no visible button the result is mrCancel, which makes Execute copy nothing back.
  return answer ? answer->ModalResult : mrCancel;
}

}  // namespace scandroft

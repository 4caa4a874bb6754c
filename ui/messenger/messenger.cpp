#include "ui/messenger/messenger.h"

#include <atomic>
#include <cstdio>

namespace scandroft {

namespace {

TStderrPresenter StderrPresenter;
std::atomic<IMessengerPresenter*> Presenter{nullptr};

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
  std::string editText = Edit.Text;
  int choiceIndex = ChoiceIndex;
  IMessengerPresenter* presenter = Presenter.load();
  int result = (presenter ? *presenter : static_cast<IMessengerPresenter&>(StderrPresenter))
                   .Present(*this, editText, choiceIndex);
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

void SetMessengerPresenter(IMessengerPresenter* presenter) { Presenter.store(presenter); }

int TStderrPresenter::Present(const TMessenger& messenger, std::string&, int&) {
  const TMessengerButton* answer = nullptr;
  for (const TMessengerButton& button : messenger.Buttons) {
    if (!button.Visible) continue;
    if (!answer || (button.Default && !answer->Default)) answer = &button;
  }
  std::string text = messenger.Caption.empty() ? "Scandroft" : messenger.Caption;
  text += ": " + messenger.Text();
  if (answer && messenger.Buttons[1].Visible) text += " [" + answer->Caption + "]";
  std::fprintf(stderr, "%s\n", text.c_str());
  return answer ? answer->ModalResult : mrCancel;
}

}  // namespace scandroft

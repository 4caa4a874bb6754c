// TFrameAssistant: the program's running commentary in the assistant dock
// panel. An HTML label shows the hint of the focused control or of what
// the mouse is over; every pane reports its errors here (ShowError), with
// a "Dismiss" link that brings the hints back. Other links go to the main
// window (ShowTopic). What it shows is decided by TAssistantState.
#pragma once

#include <string>

#include "app/panes/assistant_state.h"
#include "app/window/common/frame.h"

class QLabel;
class QScrollArea;

namespace scandroft {

class TFrameAssistant : public TFrame {
 public:
  explicit TFrameAssistant(TFormScandroft& form);
  ~TFrameAssistant() override;

  // title and message are HTML: text from outside goes in through
  // EscapeHtml. Shows the assistant panel.
  void ShowError(const std::string& title, const std::string& message);
  // Ends an error display: the hints come back, or the panel hides again
  // when it was hidden before the error.
  void ResetHint();
  void ShowWelcome();
  // The label's font: the system's sans font.
  void ApplyPreferences() override;
  // Follows focus changes; called again after a dialog that used them.
  void HookEvents();
  // A hint of what the mouse is over (the window's status tips).
  void ApplicationHint(const QString& hint);

  bool ShowingError() const { return FState.ShowingError(); }
  // The label's HTML text.
  QString Text() const;
  QLabel* HTMLabel() const { return FLabel; }

 private:
  void ActiveControlChanged();
  void LinkActivated(const QString& link);
  void ApplyState();
  bool PanelVisible() const;

  TAssistantState FState;
  QScrollArea* FScroll = nullptr;
  QLabel* FLabel = nullptr;
  QMetaObject::Connection FFocusHook;
};

// The program's one assistant pane (nullptr while none exists).
TFrameAssistant* Assistant();

}  // namespace scandroft

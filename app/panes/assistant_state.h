// What the assistant pane shows, without its widget: the hint of the
// focused control or of what lies under the mouse, or an error with a
// "Dismiss" link, which hints do not replace until it is dismissed. The
// pane puts Text() into its label and shows or hides its dock panel as the
// calls say.
#pragma once

#include <string>
#include <string_view>

#include "ui/controls/product_version.h"

namespace scandroft {

// The anchor of the "Dismiss" link.
inline constexpr char kClearErrorLink[] = "ClearError";

class TAssistantState {
 public:
  enum TPanelChange { pcNone, pcShow, pcHide };

  TAssistantState();

  // The label's HTML.
  const std::string& Text() const { return FText; }
  bool ShowingError() const { return FShowingError; }
  // The last hint taken from a focused control, or the welcome text.
  const std::string& Hint() const { return FHint; }

  // The focus moved (hasFocus false: to no control); hint is the focused
  // control's long hint. Ignored while an error shows; an empty hint keeps
  // the text.
  void ActiveControlChanged(bool hasFocus, const std::string& hint);
  // The mouse is over something with a hint (empty: nothing). Ignored
  // while an error shows.
  void ApplicationHint(const std::string& hint);
  // title and message are HTML (outside text in them escaped by the
  // caller). The first error remembers whether the panel was visible; a
  // second one replaces the text and keeps that.
  TPanelChange ShowError(const std::string& title, const std::string& message,
                         bool panelVisible);
  // Ends an error display: back to the focused control's hint (given as
  // for ActiveControlChanged) when the panel was visible before the error,
  // else hidden again with an empty label. Without an error nothing
  // changes.
  TPanelChange ResetHint(bool hasFocus, const std::string& focusedHint);
  // The welcome text and the version line; the state stays as it is.
  void ShowWelcome();

  // The link that dismisses the error ("ClearError" in any case); any
  // other link goes to the main window.
  static bool IsClearError(std::string_view anchor);
  static std::string WelcomeText();
  static std::string VersionLine();

 private:
  void ShowText(const std::string& text);

  std::string FText;
  std::string FHint;
  std::string FShownText;
  bool FShowingError = false;
  bool FPanelWasVisible = false;
};

}  // namespace scandroft

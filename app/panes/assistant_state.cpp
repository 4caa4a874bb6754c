/*
 * Decides which HTML text the assistant panel holds. Hints replace one another through ShowText
 * until ShowError puts up an error, which blocks them until ResetHint. ShowError and ResetHint
 * return the panel change for the caller to carry out, since nothing here touches a window.
 */
#include "app/panes/assistant_state.h"

#include "platform/format.h"

namespace scandroft {

TAssistantState::TAssistantState() : FText(WelcomeText() + "<BR><BR>" + VersionLine()) {}

std::string TAssistantState::WelcomeText() {
  return "<B>Welcome to Scandroft</B><BR><BR>To get started with Scandroft, select "
         "<A HREF=\"Help.Start\">Help, Getting Started</A> in the menu.  While you use "
         "Scandroft, helpful hints will be displayed here.";
}

std::string TAssistantState::VersionLine() {
  return Format("Scandroft version %0:s, released on %1:s", {ProductVersion(), ProductReleaseDate()});
}

void TAssistantState::ShowText(const std::string& text) {
  // Compared with the last hint, not with FText, so a repeated hint leaves the present text alone.
  if (text == FShownText) return;
  FShownText = text;
  FText = text;
}

void TAssistantState::ActiveControlChanged(bool hasFocus, const std::string& hint) {
  if (FShowingError || !hasFocus) return;
  // An empty hint is still remembered, but the text on show stays.
  FHint = hint;
  if (!FHint.empty()) ShowText(FHint);
}

void TAssistantState::ApplicationHint(const std::string& hint) {
  if (FShowingError || hint.empty()) return;
  ShowText(hint);
}

TAssistantState::TPanelChange TAssistantState::ShowError(const std::string& title,
                                                         const std::string& message,
                                                         bool panelVisible) {
  // A second error must not overwrite this: the panel is by then visible because of the first, and
  // ResetHint would no longer hide it.
  if (!FShowingError) FPanelWasVisible = panelVisible;
  FShowingError = true;
  FText = "<B><FONT color=\"#FF0000\">" + title + "</FONT></B><BR><BR>" + message +
          "<BR><BR><A HREF=\"" + kClearErrorLink + "\">Dismiss</A>";
  return pcShow;
}

TAssistantState::TPanelChange TAssistantState::ResetHint(bool hasFocus,
                                                         const std::string& focusedHint) {
  // Panes call this after every success; with no error showing, hiding
  // the panel and emptying it would only lose what the user sees.
  if (!FShowingError) return pcNone;
  // Cleared before ActiveControlChanged is called below, which returns at once while an error is
  // showing.
  FShowingError = false;
  FText.clear();
  // Forgetting the last hint lets the same one appear again after the error instead of passing for
  // a repeat.
  FShownText.clear();
  if (!FPanelWasVisible) return pcHide;
  ActiveControlChanged(hasFocus, focusedHint);
  return pcNone;
}

void TAssistantState::ShowWelcome() {
  FHint = WelcomeText();
  FText = FHint + "<BR><BR>" + VersionLine();
}

bool TAssistantState::IsClearError(std::string_view anchor) {
  const std::string_view link = kClearErrorLink;
  // Equal lengths let the loop index both strings by the link's size.
  if (anchor.size() != link.size()) return false;
  for (std::size_t i = 0; i < link.size(); ++i) {
    char a = anchor[i], b = link[i];
    if (a >= 'A' && a <= 'Z') a = static_cast<char>(a + 32);
    if (b >= 'A' && b <= 'Z') b = static_cast<char>(b + 32);
    if (a != b) return false;
  }
  return true;
}

}  // namespace scandroft

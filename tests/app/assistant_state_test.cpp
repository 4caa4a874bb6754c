// What the assistant pane shows as hints, errors and the welcome text
// arrive.
#include "app/panes/assistant_state.h"

#include <gtest/gtest.h>

#include "app/panes/html_text.h"

namespace scandroft {
namespace {

using P = TAssistantState;

std::string ErrorText(const std::string& title, const std::string& message) {
  return "<B><FONT color=\"#FF0000\">" + title + "</FONT></B><BR><BR>" + message +
         "<BR><BR><A HREF=\"ClearError\">Dismiss</A>";
}

TEST(AssistantState, StartsWithTheWelcomeAndVersionLine) {
  P state;
  EXPECT_EQ(P::VersionLine(), "Scandroft version " + std::string(ProductVersion()) + ", released on " +
                                 ProductReleaseDate());
  EXPECT_NE(state.Text().find("<B>Welcome to Scandroft</B>"), std::string::npos);
  EXPECT_NE(state.Text().find("<A HREF=\"Help.Start\">Help, Getting Started</A>"),
            std::string::npos);
  EXPECT_NE(state.Text().find(P::VersionLine()), std::string::npos);
}

TEST(AssistantState, HintsFollowFocusAndMouseUntilAnErrorShows) {
  P state;
  state.ActiveControlChanged(true, "focus hint");
  EXPECT_EQ(state.Text(), "focus hint");
  EXPECT_EQ(state.Hint(), "focus hint");
  // A control without a hint, or no focus at all, leaves the text.
  state.ActiveControlChanged(true, "");
  EXPECT_EQ(state.Text(), "focus hint");
  state.ActiveControlChanged(false, "other");
  EXPECT_EQ(state.Text(), "focus hint");
  state.ApplicationHint("mouse hint");
  EXPECT_EQ(state.Text(), "mouse hint");
  state.ApplicationHint("");
  EXPECT_EQ(state.Text(), "mouse hint");

  EXPECT_EQ(state.ShowError("T", "M", true), P::pcShow);
  EXPECT_TRUE(state.ShowingError());
  state.ActiveControlChanged(true, "ignored");
  state.ApplicationHint("ignored too");
  EXPECT_EQ(state.Text(), ErrorText("T", "M"));
}

// The Part's cases: hidden panel, visible panel with the same hint, two
// errors in a row, the dismiss link in any case.
TEST(AssistantState, DismissRestoresThePanelAsItWasBeforeTheFirstError) {
  struct Case {
    const char* Name;
    bool PanelVisible;
    bool SecondError;
    P::TPanelChange Change;
    const char* TextAfter;
  };
  const Case cases[] = {
      {"hidden: shown, then hidden and empty", false, false, P::pcHide, ""},
      {"visible: the same hint comes back", true, false, P::pcNone, "focus hint"},
      {"two errors keep the first's hidden panel", false, true, P::pcHide, ""},
      {"two errors keep the first's visible panel", true, true, P::pcNone, "focus hint"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    P state;
    state.ActiveControlChanged(true, "focus hint");
    EXPECT_EQ(state.ShowError("First", "one", c.PanelVisible), P::pcShow);
    // The second error arrives with the panel now shown.
    if (c.SecondError) {
      EXPECT_EQ(state.ShowError("Second", "two", true), P::pcShow);
    }
    EXPECT_EQ(state.Text(), c.SecondError ? ErrorText("Second", "two") : ErrorText("First", "one"));
    EXPECT_EQ(state.ResetHint(true, "focus hint"), c.Change);
    EXPECT_FALSE(state.ShowingError());
    EXPECT_EQ(state.Text(), c.TextAfter);
  }
  for (const char* link : {"ClearError", "clearerror", "CLEARERROR", "cLeArErRoR"})
    EXPECT_TRUE(P::IsClearError(link)) << link;
  for (const char* link : {"ClearErrors", "Clear", "Help.Start", "Action.EditSearchText", ""})
    EXPECT_FALSE(P::IsClearError(link)) << link;
}

// Panes reset the hint after every success; with no error showing, the
// panel and its text stay as the user sees them.
TEST(AssistantState, ResetWithoutAnErrorChangesNothing) {
  P state;
  const std::string welcome = state.Text();
  EXPECT_EQ(state.ResetHint(true, "focus hint"), P::pcNone);
  EXPECT_EQ(state.Text(), welcome);
}

TEST(AssistantState, OutsideTextIsShownLiterallyTheFixedHtmlStays) {
  P state;
  state.ShowError(EscapeHtml("Unable to Open Scandroft Action"),
                  EscapeHtml("<a&b>.mxa is not a Scandroft file"), true);
  EXPECT_EQ(state.Text(), ErrorText("Unable to Open Scandroft Action",
                                    "&lt;a&amp;b&gt;.mxa is not a Scandroft file"));
}

TEST(AssistantState, WelcomeReplacesTheTextButNotTheState) {
  P state;
  state.ShowError("T", "M", false);
  state.ShowWelcome();
  EXPECT_TRUE(state.ShowingError());
  EXPECT_NE(state.Text().find("Welcome to Scandroft"), std::string::npos);
  EXPECT_EQ(state.Hint(), P::WelcomeText());
  state.ApplicationHint("still ignored");
  EXPECT_NE(state.Text().find("Welcome to Scandroft"), std::string::npos);
  // The welcome text is no shown hint: the hint shown before it is not
  // shown again for the same text, a new one is.
  P hints;
  hints.ApplicationHint("h");
  hints.ShowWelcome();
  hints.ApplicationHint("h");
  EXPECT_NE(hints.Text().find("Welcome to Scandroft"), std::string::npos);
  hints.ApplicationHint("i");
  EXPECT_EQ(hints.Text(), "i");
}

}  // namespace
}  // namespace scandroft

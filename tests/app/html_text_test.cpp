// Outside text in the assistant's HTML, and the hints of commands.
#include "app/panes/html_text.h"

#include <gtest/gtest.h>

namespace scandroft {
namespace {

TEST(HtmlText, EscapesOnlyWhatHtmlWouldRead) {
  EXPECT_EQ(EscapeHtml("<a&b>.mxa"), "&lt;a&amp;b&gt;.mxa");
  EXPECT_EQ(EscapeHtml("say \"x\" & 'y'"), "say &quot;x&quot; &amp; 'y'");
  EXPECT_EQ(EscapeHtml("/home/ü/a.txt"), "/home/ü/a.txt");
  EXPECT_EQ(EscapeHtml("&amp;"), "&amp;amp;");
  EXPECT_EQ(EscapeHtml(""), "");
}

TEST(HtmlText, HintsSplitAtTheFirstBar) {
  struct Case {
    const char* Hint;
    const char* ToolTip;
    const char* StatusTip;
  };
  const Case cases[] = {
      {"Open|Opens an action file.", "Open", "<B>Open</B><BR><BR>Opens an action file."},
      // Only the first bar counts; the rest is the long hint.
      {"A|b|c", "A", "<B>A</B><BR><BR>b|c"},
      {"Save|", "Save", "<B>Save</B><BR><BR>"},
      {"|Only long", "", "<B></B><BR><BR>Only long"},
      // Without a bar the hint is its own tool tip, with no markup in it.
      {"Plain hint", "Plain hint", "<B></B><BR><BR>Plain hint"},
      {"", "", "<B></B><BR><BR>"},
  };
  for (const Case& c : cases) {
    const THtmlHint hint = MakeHtmlHint(c.Hint);
    EXPECT_EQ(hint.ToolTip, c.ToolTip) << c.Hint;
    EXPECT_EQ(hint.StatusTip, c.StatusTip) << c.Hint;
  }
}

}  // namespace
}  // namespace scandroft

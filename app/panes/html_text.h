// Text that goes into the HTML of the assistant pane and the hints: the
// panes put file names, reader messages and command lines into fixed HTML,
// and those are escaped where they are formatted in.
#pragma once

#include <string>
#include <string_view>

namespace scandroft {

// "&", "<", ">" and '"' as entities; everything else as it is.
std::string EscapeHtml(std::string_view text);

// A designed hint "short|long" as the window shows it: the tool tip is the
// short text, the status tip (which the assistant shows) the long text
// headed by the short one in bold. Only the first "|" counts. A hint
// without "|" is its own tool tip, and the status tip is the hint under an
// empty header.
struct THtmlHint {
  std::string ToolTip;
  std::string StatusTip;
};
THtmlHint MakeHtmlHint(std::string_view hint);

}  // namespace scandroft

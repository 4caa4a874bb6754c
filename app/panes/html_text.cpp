#include "app/panes/html_text.h"

namespace scandroft {

std::string EscapeHtml(std::string_view text) {
  std::string html;
  html.reserve(text.size());
  for (char c : text) {
    switch (c) {
      case '&': html += "&amp;"; break;
      case '<': html += "&lt;"; break;
      case '>': html += "&gt;"; break;
      case '"': html += "&quot;"; break;
      default: html += c;
    }
  }
  return html;
}

THtmlHint MakeHtmlHint(std::string_view hint) {
  const std::size_t bar = hint.find('|');
  if (bar == std::string_view::npos)
    return {std::string(hint), "<B></B><BR><BR>" + std::string(hint)};
  const std::string shortHint(hint.substr(0, bar));
  return {shortHint, "<B>" + shortHint + "</B><BR><BR>" + std::string(hint.substr(bar + 1))};
}

}  // namespace scandroft

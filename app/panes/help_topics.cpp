#include "app/panes/help_topics.h"

#include <filesystem>

#include "app/panes/html_text.h"
#include "platform/files.h"
#include "platform/strings.h"
#include "ui/results/scandroft_data.h"

namespace scandroft {

namespace {

constexpr THelpContentsEntry kContents[] = {
    {"Contents", "index.html", 0},
    {"Getting started", "start.html", 0},
    {"Choosing files", "files.html", 0},
    {"Defining an action", "actions.html", 0},
    {"Results and the editor", "results.html", 0},
    {"Backups and undo", "undo.html", 0},
    {"Examples", "examples.html", 0},
    {"Keyboard shortcuts", "keyboard.html", 0},
    {"Command line", "commandline.html", 0},
    {"Preferences", "prefs.html", 0},
    {"Stored files", "xml.html", 0},
    {"Regular expressions quick start", "regexquick.html", 0},
    {"Regular expression syntax", "regex.html", 0},
    {"Character classes", "charclass.html", 1},
    {"Repetition", "repeat.html", 1},
    {"Alternation", "alternation.html", 1},
    {"Groups and backreferences", "brackets.html", 1},
    {"Named groups", "named.html", 1},
    {"Conditionals", "conditional.html", 1},
    {"Unicode properties", "unicode.html", 1},
    {"Comments and modes", "comments.html", 1},
    {"Replacement texts", "replace.html", 0},
    {"Placeholders", "placeholders.html", 0},
    {"Catastrophic backtracking", "backtracking.html", 0},
};

constexpr THelpCommandTopic kCommands[] = {
    {"ActionHelpContents", "index.html"},       {"ActionHelpStart", "start.html"},
    {"ActionHelpRegexQuick", "regexquick.html"}, {"ActionHelpKeyboard", "keyboard.html"},
    {"ActionHelpExamples", "examples.html"},    {"ActionHelpCommandLine", "commandline.html"},
    {"ActionHelpRegex", "regex.html"},
};

constexpr struct {
  const char* Word;
  const char* Page;
} kLinkWords[] = {
    {"start", "start.html"},
    {"regex", "regex.html"},
    {"placeholders", kHelpPlaceholdersPage},
    {"backtracking", kHelpBacktrackingPage},
    {"xml", kHelpStoredFilesPage},
};

std::string Lower(std::string text) {
  for (char& c : text)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  return text;
}

bool IsNameChar(char c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_'; }

bool IsName(const std::string& text) {
  if (text.empty()) return false;
  for (char c : text)
    if (!IsNameChar(c) && c != '-') return false;
  return true;
}

}  // namespace

std::span<const THelpContentsEntry> HelpContents() { return kContents; }
std::span<const THelpCommandTopic> HelpCommandTopics() { return kCommands; }

std::string HelpPageOfCommand(const std::string& command) {
  for (const THelpCommandTopic& c : kCommands)
    if (command == c.Command) return c.Page;
  return {};
}

std::string HelpPageOfLink(const std::string& rest) {
  const std::string lower = Lower(rest);
  for (const auto& w : kLinkWords)
    if (lower == w.Word) return w.Page;
  const std::size_t hash = rest.find('#');
  const std::string page = rest.substr(0, hash);
  const std::size_t dot = page.size() >= 5 ? page.size() - 5 : std::string::npos;
  if (dot == std::string::npos || page.compare(dot, 5, ".html") != 0) return {};
  for (std::size_t i = 0; i < dot; ++i)
    if (!IsNameChar(page[i])) return {};
  if (dot == 0) return {};
  if (hash != std::string::npos && !IsName(rest.substr(hash + 1))) return {};
  return rest;
}

std::string HelpLinkParagraph(const std::string& page, const std::string& caption) {
  if (page.empty()) return {};
  return "<BR><BR><A HREF=\"Help." + page + "\">" + EscapeHtml(caption) + "</A>";
}

TRunErrorHint RunErrorHint(TErrorType type, const std::string& errorMessage) {
  if (type != etRegexTooComplexSearch && type != etRegexTooComplexExtra &&
      type != etRegexTooComplexSection)
    return {};
  std::string text = EscapeHtml(WideToUtf8(RunErrorText(type, errorMessage)));
  for (std::size_t at; (at = text.find("\r\n")) != std::string::npos;) text.replace(at, 2, "<BR>");
  return {"Regular Expression Too Complex",
          text + HelpLinkParagraph(kHelpBacktrackingPage, "Catastrophic backtracking")};
}

std::string HelpFolder(const std::string& programFolder) {
  const std::string folder = IncludeTrailingPathDelimiter(programFolder);
  for (const std::string& help : {folder + "help/", folder + "../../share/scandroft/help/"}) {
    std::error_code error;
    if (std::filesystem::is_regular_file(help + kHelpContentsPage, error)) return help;
  }
  return {};
}

}  // namespace scandroft

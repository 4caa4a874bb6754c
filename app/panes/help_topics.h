// The help: the pages of its contents, the page each Help command, assistant
// link and message names, and where the pages stand.
#pragma once

#include <span>
#include <string>

#include "model/types/enums.h"

namespace scandroft {

// One line of the help window's contents; Level 1 lines belong under the
// level 0 line before them.
struct THelpContentsEntry {
  const char* Title;
  const char* Page;
  int Level;
};
std::span<const THelpContentsEntry> HelpContents();

// The page each command of the Help menu opens, by the command's name.
struct THelpCommandTopic {
  const char* Command;
  const char* Page;
};
std::span<const THelpCommandTopic> HelpCommandTopics();
// Empty for a command without a page.
std::string HelpPageOfCommand(const std::string& command);

// The pages that messages point at.
inline constexpr char kHelpContentsPage[] = "index.html";
inline constexpr char kHelpPlaceholdersPage[] = "placeholders.html";
inline constexpr char kHelpBacktrackingPage[] = "backtracking.html";
inline constexpr char kHelpStoredFilesPage[] = "xml.html";
inline constexpr char kHelpPreferencesPage[] = "prefs.html";
inline constexpr char kPathPlaceholdersHelp[] = "placeholders.html#path";

// The page, with its "#" part, that the rest of an assistant link
// "Help.<rest>" opens: "start", "regex", "placeholders", "backtracking" and
// "xml" in any case, or a page name of lower-case letters, digits and "_"
// with ".html" and an optional "#" part ("repeat.html#limit", the topics of
// regex errors). Empty for anything else: a link never leaves the help.
std::string HelpPageOfLink(const std::string& rest);

// A paragraph that ends an assistant message with a link to page: two
// line breaks and <A HREF="Help.page">caption</A>. Empty when page is.
std::string HelpLinkParagraph(const std::string& page, const std::string& caption);

// The assistant's title and message for the error that ended a run when
// the help explains it (a regex too complex for a file); an empty title
// for any other end.
struct TRunErrorHint {
  std::string Title;
  std::string Message;  // HTML
};
TRunErrorHint RunErrorHint(TErrorType type, const std::string& errorMessage);

// The folder of the pages, with a trailing "/": "help/" beside the program
// (the build tree), else the installed "share/scandroft/help/" beside
// lib/scandroft/. Empty when neither holds the contents page.
std::string HelpFolder(const std::string& programFolder);

}  // namespace scandroft

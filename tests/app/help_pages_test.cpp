// The help pages against the program: every page and anchor a link, a Help
// command or an error names exists, every page can be reached, and the
// pages name every command-line option and key that the program knows.
#include "app/panes/help_topics.h"

#include <filesystem>
#include <map>
#include <memory>
#include <regex>
#include <set>

#include <gtest/gtest.h>

#include "app/cmdline/command_line.h"
#include "app/panes/shortcut_routes.h"
#include "editor_model/view/editor_shortcuts.h"
#include "editor_model/view/keys.h"
#include "engine/placeholders/search_errors.h"
#include "pattern/syntax/regex_parser.h"
#include "pattern/syntax/regex_text.h"
#include "tests/support/file_io.h"
#include "tests/support/temp_dir.h"

namespace scandroft {
namespace {

namespace fs = std::filesystem;

// One file of the help folder with what the tests need from it. The text is kept whole because
// later tests search it directly. Anchors is a set, so an anchor defined twice counts once, while
// Links keeps duplicates and the fragment after '#'.
struct TPage {
  std::string Text;
  std::set<std::string> Anchors;
  std::vector<std::string> Links;  // href and src values as written
};

// Takes each entry of the folder itself, without descending, and keys it by its bare file name,
// which is the form links use. Files that are not HTML are loaded too, so that an image or style
// sheet can be the target of a link.
std::map<std::string, TPage> LoadPages(const std::string& folder) {
  // Only values in double quotes are seen, here and in kLink. A page that wrote id='x' would have
  // no anchor x, and links to it would be reported.
  static const std::regex kAnchor("\\b(?:id|name)=\"([^\"]*)\"");
  static const std::regex kLink("\\b(?:href|src)=\"([^\"]*)\"");
  std::map<std::string, TPage> pages;
  for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
    TPage page;
    page.Text = test::ReadFile(entry.path().string());
    // The match iterators point into page.Text, so the text must stay unchanged until both loops
    // are done. The page is moved into the map only after them, and the captures are stored as
    // copies.
    for (std::sregex_iterator i(page.Text.begin(), page.Text.end(), kAnchor), end; i != end; ++i)
      page.Anchors.insert((*i)[1]);
    for (std::sregex_iterator i(page.Text.begin(), page.Text.end(), kLink), end; i != end; ++i)
      page.Links.push_back((*i)[1]);
    pages[entry.path().filename().string()] = std::move(page);
  }
  return pages;
}

// Loaded on the first call and then shared by all tests, so the references they take into it stay
// valid to the end of the run.
const std::map<std::string, TPage>& Pages() {
  static const std::map<std::string, TPage> pages = LoadPages(HELP_SOURCE_DIR);
  return pages;
}

// Why target ("page.html#anchor" or "#anchor" seen from page "from") does
// not resolve; empty when it does.
std::string Unresolved(const std::string& target, const std::string& from = "") {
  // "repeat.html#limit" gives the name "repeat.html" and the anchor "limit", and "#limit" takes
  // its name from the page it stands in. Without '#' the position is npos, and substr keeps the
  // whole target. An empty target looks up an empty name and so does not resolve.
  const std::size_t hash = target.find('#');
  const std::string name = hash == 0 ? from : target.substr(0, hash);
  const auto page = Pages().find(name);
  if (page == Pages().end()) return "no page " + name;
  if (hash != std::string::npos && !page->second.Anchors.count(target.substr(hash + 1)))
    return "no anchor " + target.substr(hash + 1) + " in " + name;
  return {};
}

bool IsHtml(const std::string& name) { return name.ends_with(".html"); }

TEST(HelpPages, EveryLinkOfEveryPageResolvesAndStaysInTheHelp) {
  // Guards the loop below, which would pass without checking anything if the folder were empty.
  ASSERT_GT(Pages().size(), 10u);
  for (const auto& [name, page] : Pages()) {
    if (!IsHtml(name)) continue;
    EXPECT_NE(page.Text.find("<title>"), std::string::npos) << name;
    for (const std::string& link : page.Links) {
      // The help works without a network and never sends a reader off it.
      EXPECT_EQ(link.find(':'), std::string::npos) << name << " links out: " << link;
      // The page's own name goes along so that a link such as "#top" is looked up among its own
      // anchors.
      EXPECT_EQ(Unresolved(link, name), "") << name << " -> " << link;
    }
  }
}

TEST(HelpPages, EveryPageIsReachableFromTheContentsAndListedInTheWindowsContents) {
  std::set<std::string> reached;
  // Pages still to visit, used as a stack. The set of reached names ends the walk although pages
  // link back to each other.
  std::vector<std::string> queue = {kHelpContentsPage};
  while (!queue.empty()) {
    const std::string name = queue.back();
    queue.pop_back();
    // A name is marked before it is looked up, so a missing page is tried once and then skipped,
    // where at() below would throw. Its mark does no harm, as the final check asks only about
    // loaded files.
    if (!reached.insert(name).second || !Pages().count(name)) continue;
    // Links within a page lead nowhere new. Others lose their fragment, so "repeat.html#limit"
    // queues "repeat.html". Because src values are links too, images are reached as well.
    for (const std::string& link : Pages().at(name).Links)
      if (link[0] != '#') queue.push_back(link.substr(0, link.find('#')));
  }
  std::set<std::string> listed;
  for (const THelpContentsEntry& entry : HelpContents()) {
    EXPECT_EQ(Unresolved(entry.Page), "") << entry.Title;
    listed.insert(entry.Page);
  }
  EXPECT_EQ(std::string(HelpContents()[0].Page), kHelpContentsPage);
  // A file of any kind that nothing links to fails here, but only HTML pages must also stand in
  // the window's contents.
  for (const auto& [name, page] : Pages()) {
    EXPECT_TRUE(reached.count(name)) << name << " cannot be reached from " << kHelpContentsPage;
    if (IsHtml(name)) {
      EXPECT_TRUE(listed.count(name)) << name << " is missing from the help window's contents";
    }
  }
}

TEST(HelpPages, EachHelpCommandAndLinkWordOpensAPageThatExists) {
  // The Help menu's topics, each with its own page.
  const char* const commands[] = {"ActionHelpContents", "ActionHelpStart",      "ActionHelpRegexQuick",
                                  "ActionHelpKeyboard", "ActionHelpExamples",   "ActionHelpCommandLine",
                                  "ActionHelpRegex"};
  // A set, so that its size shows whether two commands share a target: seven commands with one
  // shared target would leave six entries.
  std::set<std::string> pages;
  for (const char* command : commands) {
    const std::string page = HelpPageOfCommand(command);
    EXPECT_EQ(Unresolved(page), "") << command;
    pages.insert(page);
  }
  EXPECT_EQ(pages.size(), std::size(commands));
  EXPECT_EQ(HelpPageOfCommand("ActionHelpAbout"), "");
  for (const char* page : {kHelpPlaceholdersPage, kHelpBacktrackingPage, kHelpStoredFilesPage,
                           kHelpPreferencesPage, placeholder_messages::kHelpTopic})
    EXPECT_EQ(Unresolved(page), "") << page;

  // A bare word is matched without case and gets ".html", while a page name passes with its
  // anchor. A folder, a scheme, a blank in the anchor or another extension makes the link open
  // nothing.
  const struct {
    const char* Rest;
    const char* Page;  // "": the link opens nothing
  } links[] = {
      {"Start", "start.html"},
      {"START", "start.html"},
      {"regex", "regex.html"},
      {"Placeholders", "placeholders.html"},
      {"backtracking", "backtracking.html"},
      {"xml", "xml.html"},
      {"repeat.html#limit", "repeat.html#limit"},
      {"brackets.html", "brackets.html"},
      {"nothing", ""},
      {"", ""},
      {".html", ""},
      {"../secret.html", ""},
      {"/etc/x.html", ""},
      {"sub/page.html", ""},
      {"http://example.com/a.html", ""},
      {"a.html#x y", ""},
      {"a.htm", ""},
  };
  for (const auto& l : links) {
    EXPECT_EQ(HelpPageOfLink(l.Rest), l.Page) << l.Rest;
    if (*l.Page) {
      EXPECT_EQ(Unresolved(l.Page), "") << l.Rest;
    }
  }
}

TEST(HelpPages, TheTopicOfEveryRegexErrorExists) {
  // One regex per kind of error that names a topic.
  const char* const faulty[] = {"", "a**", "a{2}{3}", "a{99999999999}", "x[abc", "a)", "((a)(", "|a",
                                "\\2(a)", "\\k<x>", "(?(x)a)", "a\\p{Foo}"};
  std::set<std::string> topics;
  // One parser serves all the regexes, so it must still work after a parse that threw.
  TRegexParser parser(false, false);
  for (const char* regex : faulty) {
    try {
      // The pointer owns the pattern in case a faulty regex compiles after all, which the next
      // line reports as a failure.
      std::unique_ptr<TPattern> pattern(parser.Parse(false, false, false, TRegexText::FromUtf8(regex)));
      ADD_FAILURE() << "compiled: " << regex;
    } catch (const ERegexParser& e) {
      ASSERT_FALSE(e.HelpTopic.empty()) << regex;
      EXPECT_EQ(Unresolved(e.HelpTopic), "") << regex;
      // The topic must pass through HelpPageOfLink unchanged, since a link built from it would
      // otherwise open another page or none.
      EXPECT_EQ(HelpPageOfLink(e.HelpTopic), e.HelpTopic) << "a link cannot open " << e.HelpTopic;
      topics.insert(e.HelpTopic);
    }
  }
  // Some kinds of error may share a topic, so fewer topics than regexes are accepted, but not one
  // general topic for all.
  EXPECT_GE(topics.size(), 9u);
}

// The text of every <tr> of a page.
std::vector<std::string> Rows(const std::string& page) {
  // The dot does not match a line break in this regex syntax, hence the class that takes any
  // character. The lazy repeat ends at the first closing tag, so each row is a match of its own. A
  // <tr> with attributes is not found.
  static const std::regex kRow("<tr>([\\s\\S]*?)</tr>");
  const std::string& text = Pages().at(page).Text;
  std::vector<std::string> rows;
  for (std::sregex_iterator i(text.begin(), text.end(), kRow), end; i != end; ++i)
    rows.push_back((*i)[1]);
  return rows;
}

TEST(HelpPages, TheCommandLinePageAndTheUsageNameEveryOption) {
  const std::string& page = Pages().at("commandline.html").Text;
  const std::string usage = CommandLineUsage();
  ASSERT_GE(CommandLineOptionNames().size(), 34u);
  for (const char* option : CommandLineOptionNames()) {
    // The closing tag is part of the text sought, so an option is not taken as named because a
    // longer one begins with it.
    EXPECT_NE(page.find("<code>-" + std::string(option) + "</code>"), std::string::npos) << option;
    // White space or an end of the text must stand on both sides, for the same reason. The name
    // goes into the regex unescaped, so it must hold no regex operators.
    EXPECT_TRUE(std::regex_search(usage, std::regex("(^|\\s)-" + std::string(option) + "(\\s|$)")))
        << option;
  }
  EXPECT_NE(page.find("/uninstall"), std::string::npos);
}

TEST(HelpPages, TheKeyboardPageListsEveryKeyTheWindowAndTheEditorAnswer) {
  // Indexed by the numeric value of the pane, so the order must follow that enumeration, and a new
  // pane needs its name here.
  const char* const paneNames[] = {"File Selector", "Action", "Library", "Results",
                                   "Editor",        "Undo",   "Assistant"};
  const std::vector<std::string> rows = Rows("keyboard.html");
  // Key and pane must stand in the same row, so a key that works in two panes needs a row naming
  // each. An empty second text is found in any row and leaves only the key to check.
  auto rowWith = [&](const std::string& key, const std::string& also) {
    for (const std::string& row : rows)
      if (row.find("<kbd>" + key + "</kbd>") != std::string::npos && row.find(also) != std::string::npos)
        return true;
    return false;
  };
  for (const TPaneShortCut& k : PaneShortCuts()) {
    const std::string pane = paneNames[static_cast<int>(k.Pane)];
    EXPECT_TRUE(rowWith(KeyStrokeText(k.Key), pane)) << KeyStrokeText(k.Key) << " in " << pane;
  }
  for (const TWindowShortCut& k : WindowShortCuts())
    EXPECT_TRUE(rowWith(KeyStrokeText(k.Key), "")) << KeyStrokeText(k.Key);
  for (const char* letter = kEditBoxKeys; *letter; ++letter)
    EXPECT_TRUE(rowWith(std::string("Ctrl+") + *letter, "")) << *letter;
  const TVXEditorShortCuts editor;
  // The commands are made from plain numbers, which relies on their values running from 0 to
  // kCount - 1 without gaps.
  for (std::size_t i = 0; i < TVXEditorShortCuts::kCount; ++i) {
    const std::string key = ShortCutToText(editor.ShortCutOf(static_cast<TEditorShortCutCommand>(i)));
    EXPECT_TRUE(rowWith(key, "")) << key;
  }
}

TEST(HelpPages, TheFolderIsBesideTheProgramOrInTheInstalledTree) {
  test::TTempDir dir;
  fs::create_directories(dir / "build/bin/help");
  fs::create_directories(dir / "usr/lib/scandroft");
  fs::create_directories(dir / "usr/share/scandroft/help");
  // A help folder without index.html, to show that the page and not the folder decides.
  fs::create_directories(dir / "empty/help");
  test::WriteFile(dir / "build/bin/help/index.html", "x");
  test::WriteFile(dir / "usr/share/scandroft/help/index.html", "x");
  EXPECT_EQ(HelpFolder(dir / "build/bin"), dir / "build/bin/help/");
  // The trailing slash given here is not doubled, and the ".." steps stay in the result as they
  // are.
  EXPECT_EQ(HelpFolder(dir / "usr/lib/scandroft/"), dir / "usr/lib/scandroft/../../share/scandroft/help/");
  EXPECT_EQ(HelpFolder(dir / "empty"), "");
  // The build puts the pages beside the program.
  EXPECT_EQ(HelpFolder(PROGRAM_FOLDER), std::string(PROGRAM_FOLDER) + "/help/");
  // Compared inside EXPECT_TRUE so that a difference prints the file name and not two whole pages.
  for (const auto& [name, page] : Pages())
    EXPECT_TRUE(test::ReadFile(std::string(PROGRAM_FOLDER) + "/help/" + name) == page.Text)
        << name << " differs beside the program";
}

}  // namespace
}  // namespace scandroft

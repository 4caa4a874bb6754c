// The check an action passes before it runs: the first fault in the order
// the pane checks, its title, the controls its links lead to and the list
// item it selects.
#include "app/panes/action_check.h"

#include <functional>
#include <regex>

#include <gtest/gtest.h>

#include "model/action/action.h"

namespace scandroft {
namespace {

// Collects the control names from the message's anchors in the order they appear, since the test
// compares order as well as content. An anchor with HREF "Action.ListSearch" gives "ListSearch",
// the regex's first group. The match is case-sensitive, so the tag has to be written exactly as in
// the pattern.
std::vector<std::string> Links(const std::string& html) {
  std::vector<std::string> links;
  static const std::regex kHref("<A HREF=\"Action\\.([A-Za-z0-9]+)\">");
  for (auto it = std::sregex_iterator(html.begin(), html.end(), kHref); it != std::sregex_iterator(); ++it)
    links.push_back((*it)[1]);
  return links;
}

// A replace that passes: text, replacement, extra and sectioning off.
TScandroftAction Base(TActionType type = atReplace) {
  // The cases edit this action one field at a time, so each fault comes from that edit alone.
  // Fields not set here keep the defaults of TScandroftAction.
  TScandroftAction a;
  a.ActionType = type;
  a.SearchType = stRegex;
  a.SearchText = u"x";
  a.Replacement = u"y";
  a.SectionType = scWholeFile;
  return a;
}

// Fills the parallel vectors of a regex list, one entry per item. The labels and replacements are
// sized from a.SearchTexts, because texts has already been moved from by then. Empty labels make a
// message number the step instead of naming it.
void RegexList(TScandroftAction& a, std::vector<WideString> texts, std::vector<bool> enabled) {
  a.SearchType = stRegexList;
  a.SearchTexts = std::move(texts);
  a.TextEnabled = std::move(enabled);
  a.TextLabels.assign(a.SearchTexts.size(), "");
  a.Replacements.assign(a.SearchTexts.size(), u"");
}

// One row of the table: Make edits a passing action and the remaining fields say what CheckAction
// must answer. A row that stops after Make takes the defaults, so it has both kinds 0 and an empty
// Title and is expected to pass.
struct Case {
  const char* Name;
  std::function<void(TScandroftAction&)> Make;
  // Handed to CheckAction unchanged. In the rows below 0 asks for no location, 1 for a folder, 2
  // for a .zip archive, 3 for a path with placeholders and 4 for a single file. For a search
  // action they do not matter: the row with a stale relative target passes with both set to 1.
  int TargetKind = 0, BackupKind = 0;
  std::string Title;  // empty: passes
  // Left empty, the links are not compared at all, so an empty list does not demand a message
  // without links.
  std::vector<std::string> Links = {};
  std::string Part = {};  // in the message
  // SelectPart is 0 for the main search list, 1 for the extra processing list and 2 for the
  // section list. SelectItem counts from 0 while the message counts from 1, so item 2 goes with
  // "step #3". Both stay -1 when the fault points to no single item, as when a whole list is
  // disabled.
  int SelectPart = -1, SelectItem = -1;
};

const char kBlank[] = "Search text cannot be blank";
// The main search, the extra processing and the sections share this title, so a row tells them
// apart by its Part of the message.
const char kPair[] = "Search pair delimiter cannot be blank";
const char kExtra[] = "Extra processing search text cannot be blank";
const char kSection[] = "Section search text cannot be blank";
const char kMix[] = "Cannot mix text and binary";

TEST(CheckAction, FirstFaultInOrderWithItsTitleLinksAndItem) {
  // Rows that need another action type assign a fresh Base(type); the others edit the replace
  // action the loop passes in. In the list rows an empty item counts only while it is enabled:
  // with items 2 and 3 both empty and item 2 disabled, the fault is at item 3.
  const Case cases[] = {
      {"find without text passes", [](auto& a) { a = Base(atFind); a.SearchText.clear(); }},
      {"search without text", [](auto& a) { a = Base(atSearch); a.SearchText.clear(); }, 0, 0, kBlank,
       {"EditSearchText", "ComboActionType"}, "change the <A HREF=\"Action.ComboActionType\">Action Type</A> to \"Find files\"."},
      {"find list all disabled", [](auto& a) { a = Base(atFind); RegexList(a, {u"a", u"b"}, {false, false}); },
       0, 0, kBlank, {"ListSearch", "ComboActionType", "ComboSearchType"},
       " to a non-list type and blank out the search text."},
      {"item 3 empty, unlabelled", [](auto& a) { RegexList(a, {u"a", u"", u""}, {true, false, true}); },
       0, 0, kBlank, {"EditSearchText", "ListSearch"}, "search for step #3 in the search list.  Either", 0, 2},
      {"item 3 empty, labelled", [](auto& a) {
         // Same list as the row before, but a label on item 3 (index 2) replaces the number in the
         // message.
         RegexList(a, {u"a", u"", u""}, {true, false, true});
         a.TextLabels[2] = "Dates";
       }, 0, 0, kBlank, {"EditSearchText", "ListSearch"}, "step \"Dates\" in the search list", 0, 2},
      {"last of several empty items", [](auto& a) { RegexList(a, {u"", u"b", u"", u"d"}, {true, true, true, true}); },
       0, 0, kBlank, {"EditSearchText", "ListSearch"}, "step #3 ", 0, 2},
      {"hex list label escaped", [](auto& a) {
         // A hex list has texts, labels and enabled flags of its own. TextLabels is filled with
         // other words to show that they are not picked up here. The label has to be escaped
         // because the message is HTML: "<b>&" must come out as text and not open a tag.
         a.SearchType = stHexList;
         a.SearchBytesList = {"\x01", ""};
         a.BytesEnabled = {true, true};
         a.BytesLabels = {"", "<b>&"};
         a.TextLabels = {"text label", "text label"};
         a.ReplacementBytesList = {"", ""};
       }, 0, 0, kBlank, {"EditSearchText", "ListSearch"}, "step \"&lt;b&gt;&amp;\" in", 0, 1},
      {"delimited search, no pair delimiter", [](auto& a) {
         // Searching and finding use no replacement or collect part, so a missing pair delimiter
         // is accepted here, while the replace and stats rows below are refused for it.
         a = Base(atSearch); a.SearchType = stRegexDelimited; a.ReplaceDelimiter.clear(); }},
      {"delimited find, no pair delimiter", [](auto& a) {
         a = Base(atFind); a.SearchType = stLiteralDelimited; a.ReplaceDelimiter.clear(); }},
      {"delimited replace, no pair delimiter", [](auto& a) {
         a.SearchType = stRegexDelimited; a.ReplaceDelimiter.clear(); }, 0, 0, kPair, {},
       "To use a delimited list of search-and-replace pairs, please specify a delimiter to separate the parts "
       "with the search text and the replacement text of a search-and-replace pair."},
      {"delimited stats, no pair delimiter", [](auto& a) {
         a.ActionType = atStats; a.SearchType = stLiteralDelimited; a.ReplaceDelimiter.clear(); }, 0, 0,
       kPair, {}, "the text to be collected of a search-and-collect pair."},
      {"extra list all disabled", [](auto& a) {
         // The main search is still the valid one from Base, so the check gets past it and reaches
         // the extra processing.
         a.ExtraEnabled = true; a.ExtraSearchType = stRegexList;
         a.ExtraSearchTexts = {u"q"}; a.ExtraTextEnabled = {false};
       }, 0, 0, kExtra, {"ListExtra", "CheckExtraProcessing"}, "Please enable one or more steps in the "},
      {"extra list empty item", [](auto& a) {
         // The empty item has index 1, which gives "step #2" in the message and 1 in SelectItem.
         a.ExtraEnabled = true; a.ExtraSearchType = stLiteralList;
         a.ExtraSearchTexts = {u"q", u""}; a.ExtraTextEnabled = {true, true};
       }, 0, 0, kExtra, {"EditExtraText", "ListExtra"}, "step #2 in the extra processing list.", 1, 1},
      {"extra text empty", [](auto& a) { a.ExtraEnabled = true; a.ActionType = atCollect; }, 0, 0, kExtra,
       {"EditExtraText", "CheckExtraProcessing"}, "on the replacement text or collect text of the main action."},
      {"extra hex empty", [](auto& a) {
         // With a hex type the bytes decide, so the text set here does not save the action from
         // the blank fault.
         a.ExtraEnabled = true; a.ExtraSearchType = stHex; a.ExtraSearchText = u"not bytes"; }, 0, 0, kExtra},
      {"extra delimited, no pair delimiter", [](auto& a) {
         // The search text is filled in so that the blank check passes and the delimiter check is
         // the one that fails.
         a.ExtraEnabled = true; a.ExtraSearchType = stRegexDelimited; a.ExtraSearchText = u"a";
         a.ExtraReplaceDelimiter.clear();
       }, 0, 0, kPair, {}, "search-and-replace pair."},
      {"extra of a search action is not checked", [](auto& a) { a = Base(atSearch); a.ExtraEnabled = true; }},
      {"section text empty", [](auto& a) { a.SectionType = scSection; }, 0, 0, kSection,
       {"EditSectionText", "ComboSectionType"},
       "to split each file into sections. If you do not want to customize file sectioning, change the "
       "<A HREF=\"Action.ComboSectionType\">File Sectioning option</A> to \"Do not section files\" or to \"Line by line\"."},
      {"section list empty item", [](auto& a) {
         // The label "Head" belongs to the empty item at index 0, so the message names it and
         // SelectItem is 0.
         a.SectionType = scSplit; a.SectionSearchType = stRegexList;
         a.SectionSearchTexts = {u"", u"s"}; a.SectionTextEnabled = {true, true};
         a.SectionTextLabels = {"Head", ""};
       }, 0, 0, kSection, {"EditSectionText", "ListSection"}, "step \"Head\" in the section search list.", 2, 0},
      {"section list all disabled", [](auto& a) {
         a.SectionType = scSectionCollect; a.SectionSearchType = stLiteralList;
         a.SectionSearchTexts = {u"s"}; a.SectionTextEnabled = {false};
       }, 0, 0, kSection, {"ListSection", "ComboSectionType"}, "steps in the "},
      {"section delimited, no collect delimiter", [](auto& a) {
         // Sections have their own delimiter field, and the message speaks of a search-and-collect
         // pair where the extra processing speaks of search-and-replace.
         a.SectionType = scSection; a.SectionSearchType = stLiteralDelimited; a.SectionSearchText = u"s";
         a.SectionCollectDelimiter.clear();
       }, 0, 0, kPair, {}, "search-and-collect pair."},
      {"line sections are not searched", [](auto& a) { a.SectionType = scLine; }},
      {"target of spaces only", [](auto& a) { a.TargetLocation = " \t  "; }, 1, 0, "Target file location required",
       {"ComboTargetLocation", "ComboTargetType"},
       "field, please specify the full path to the folder into which the target files should be created.  Or select another "},
      {"relative target", [](auto& a) { a.TargetLocation = "out"; }, 2, 0, "Target file location invalid",
       {"ComboTargetLocation", "ComboTargetType"}, "the full path to the .zip archive into which the target files"},
      {"absolute target", [](auto& a) { a.TargetLocation = "  /tmp/out "; }, 1, 0},
      {"single-file target relative", [](auto& a) { a.ActionType = atCollect; a.TargetLocation = "x.txt"; }, 4, 0,
       "Target file location invalid", {"ComboTargetLocation", "ComboTargetType"},
       "the full path to the file into which the results should be saved."},
      {"placeholder target passes", [](auto& a) { a.TargetLocation = "%FOLDER%/new/%FILENAME%"; }, 3, 0},
      {"placeholder target empty", [](auto& a) { a.TargetLocation = ""; }, 3, 0, "Target file location required",
       {}, "each target file using path placeholders."},
      {"placeholder backup relative", [](auto& a) { a.BackupLocation = "%FOLDER%/old/%FILENAME%"; }, 0, 3,
       "Backup file location invalid", {"ComboBackupLocation", "ComboBackupDest"},
       "please specify the full path to the full path to each backup file using path placeholders.  Or select another "
       "<A HREF=\"Action.ComboBackupDest\">backup file destination type</A>."},
      {"placeholder backup absolute", [](auto& a) { a.BackupLocation = "/b/%FILENAME%"; }, 0, 3},
      {"backup required", [](auto& a) { a.BackupLocation = "\r\n"; }, 0, 1, "Backup file location required",
       {"ComboBackupLocation", "ComboBackupDest"}, "the folder into which the backup files should be created."},
      {"search with a stale target", [](auto& a) { a = Base(atSearch); a.TargetLocation = "stale"; }, 1, 1},
      {"replace with hex extra", [](auto& a) {
         // The bytes are filled in, so the blank check passes and only the mix of a regex main
         // search with a hex extra search is left to report. The collect row that follows has the
         // same mix and passes.
         a.ExtraEnabled = true; a.ExtraSearchType = stHex; a.ExtraSearchBytes = "\x01"; }, 0, 0, kMix,
       {"ComboSearchType", "ComboExtraSearchType", "ComboSectionSearchType"},
       "Binary searches cannot be mixed with text or regular expression searches.  The "},
      {"collect with hex extra passes", [](auto& a) {
         a.ActionType = atCollect; a.ExtraEnabled = true; a.ExtraSearchType = stHex; a.ExtraSearchBytes = "\x01"; }},
      {"find with hex sections", [](auto& a) {
         // The mix is refused for a find as well when it is the sections that are binary and the
         // main search is text.
         a = Base(atFind); a.SectionType = scSplit; a.SectionSearchType = stHex; a.SectionSearchBytes = "\x0A"; },
       0, 0, kMix},
      {"hex main with hex sections", [](auto& a) {
         // A hex search and a hex list are both binary, so this combination is not a mix.
         a.SearchType = stHex; a.SearchBytes = "\x01"; a.SectionType = scSection;
         a.SectionSearchType = stHexList; a.SectionSearchBytesList = {"\x0A"}; a.SectionBytesEnabled = {true}; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    // A fresh action for each row, so no edit carries over into the next case.
    TScandroftAction a = Base();
    c.Make(a);
    // Compared after the call to prove that the check only reads: it must not trim a location or
    // blank a field in the action it is given.
    const TScandroftAction before = a;
    // Only "/" counts as an existing root, which keeps the result independent of the disk the test
    // runs on: "/tmp/out" passes whether or not that folder exists.
    const auto fault = CheckAction(a, c.TargetKind, c.BackupKind, [](const std::string& folder) { return folder == "/"; });
    EXPECT_EQ(a, before);
    if (c.Title.empty()) {
      // The title is streamed only when the expectation fails, that is when there is a fault to
      // read it from.
      EXPECT_FALSE(fault) << fault->Title;
      continue;
    }
    // Ends the whole test on failure, later rows included, because the lines below dereference
    // fault.
    ASSERT_TRUE(fault);
    EXPECT_EQ(fault->Title, c.Title);
    if (!c.Links.empty()) {
      EXPECT_EQ(Links(fault->Message), c.Links) << fault->Message;
    }
    // An empty Part is found at position 0, so a row without one accepts any message.
    EXPECT_NE(fault->Message.find(c.Part), std::string::npos) << fault->Message;
    EXPECT_EQ(fault->SelectPart, c.SelectPart);
    EXPECT_EQ(fault->SelectItem, c.SelectItem);
  }
}

TEST(CheckAction, ALocationIsValidOnlyWhenItsRootExists) {
  // Built without Base, with just enough set for the earlier checks to pass.
  TScandroftAction a;
  a.ActionType = atReplace;
  a.SearchText = u"x";
  a.SectionType = scWholeFile;
  a.TargetLocation = "/mnt/out";
  EXPECT_FALSE(CheckAction(a, 1, 0, [](const std::string&) { return true; }));
  // The same action and location as in the call above; only the answer about the root differs, so
  // the fault can come from nothing else.
  const auto fault = CheckAction(a, 1, 0, [](const std::string&) { return false; });
  ASSERT_TRUE(fault);
  EXPECT_EQ(fault->Title, "Target file location invalid");
  EXPECT_EQ(LocationRoot("/a/b"), "/");
  // Anything that does not start with "/" has no root. "~" is not expanded and placeholders are
  // not filled in, so both count as relative here.
  EXPECT_EQ(LocationRoot("a/b"), "");
  EXPECT_EQ(LocationRoot("~/a"), "");
  EXPECT_EQ(LocationRoot("%FOLDER%/a"), "");
}

}  // namespace
}  // namespace scandroft

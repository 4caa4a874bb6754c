/*
 * Checks TScandroftAction in memory, without XML: its defaults, copying, the queries that tell
 * which settings take effect, and access to its main, extra and section parts. The query tests are
 * driven by tables, where a row or character position stands for one setting and its expected
 * answer. The defaults depend on the preferences installed through SetBasePrefs, which are shared
 * state: a test that installs them must take them out again, because other tests count on finding
 * none.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "model/action/action.h"
#include "model/action/action_part.h"
#include "model/prefs/base_prefs.h"

namespace scandroft {
namespace {

TEST(Action, ClearWithoutPreferencesUsesMultiName) {
  // A precondition, not the subject of the test: with preferences left installed, the default
  // checked below could be another one.
  ASSERT_EQ(BasePrefs(), nullptr);
  TScandroftAction a;
  EXPECT_EQ(a.BackupType, btMultiName);
  // Moves the field off its default first, so that the second check proves that Clear sets it.
  a.BackupType = btNone;
  a.Clear();
  EXPECT_EQ(a.BackupType, btMultiName);
}

TEST(Action, ClearTakesTheBackupTypeOfThePreferences) {
  TScandroftBasePrefs prefs;
  prefs.DefaultBackupType = btSingleTilde;
  // Must come before the action is constructed, because the backup type is taken from the
  // preferences at that moment.
  SetBasePrefs(&prefs);
  TScandroftAction a;
  EXPECT_EQ(a.BackupType, btSingleTilde);
  SetBasePrefs(nullptr);
}

// The inner block ends the life of the preferences while they are installed. Their destructor has
// to withdraw the pointer, or BasePrefs would go on pointing at a dead object.
TEST(Action, FreedPreferencesAreNoLongerInstalled) {
  {
    TScandroftBasePrefs prefs;
    SetBasePrefs(&prefs);
  }
  EXPECT_EQ(BasePrefs(), nullptr);
}

TEST(Action, ClearResetsEveryField) {
  TScandroftAction a;
  a.ActionType = atStats;
  a.SearchTexts = {u"x"};
  a.TextEnabled = {false};
  a.ReplaceDelimiter = "";
  a.ExtraReplacementBytesList = {"a"};
  a.SectionCollectDelimiter = "";
  a.TargetDelimiter = "";
  a.TargetEncoding = dfUTF8;
  a.Comments = u"c";
  a.Dimensions = 3;
  a.Clear();
  // Equality with a new action would also hold if both had the same wrong default, so the values
  // are spelled out below as well.
  EXPECT_EQ(a, TScandroftAction());
  EXPECT_EQ(a.ActionType, atSearch);
  EXPECT_EQ(a.SearchType, stRegex);
  EXPECT_TRUE(a.Concurrent);
  EXPECT_EQ(a.Dimensions, 1);
  EXPECT_EQ(a.CollectSort, rsmAlphaInc);
  EXPECT_EQ(a.CollectMinimum, 1);
  EXPECT_EQ(a.ReplaceDelimiter, "===");
  EXPECT_EQ(a.ExtraReplaceDelimiter, "===");
  EXPECT_EQ(a.SectionCollectDelimiter, "===");
  EXPECT_EQ(a.SectionType, scWholeFileCountLines);
  EXPECT_EQ(a.TargetType, ttNone);
  EXPECT_EQ(a.TargetDelimiter, "\r\n");
  EXPECT_EQ(a.TargetEncoding, dfBytes);
  EXPECT_TRUE(a.SearchTexts.empty());
}

TEST(Action, AssignAndCloneCopyDeeply) {
  TScandroftAction a;
  a.ActionType = atCollect;
  a.SearchType = stHexList;
  // The length is given because a string built from the bare literal would end at its leading zero
  // byte.
  a.SearchBytesList = {std::string("\0\1", 2)};
  a.BytesLabels = {"b"};
  a.BytesEnabled = {false};
  a.SectionCollectTexts = {u"s"};
  a.Comments = u"\U0001F600";
  std::unique_ptr<TScandroftAction> copy = a.Clone();
  EXPECT_EQ(*copy, a);
  // Changing the original after cloning shows that the clone owns its list.
  a.SearchBytesList[0] = "changed";
  EXPECT_EQ(copy->SearchBytesList[0], std::string("\0\1", 2));
  TScandroftAction b;
  b.Assign(*copy);
  EXPECT_EQ(b, *copy);
}

// Starts from a default action, so a table row names only the settings that matter to it.
TScandroftAction Make(const std::function<void(TScandroftAction&)>& set) {
  TScandroftAction a;
  set(a);
  return a;
}

TEST(Action, Predicates) {
  struct Case {
    const char* Title;
    TScandroftAction A;
    // HasReplacePart; then SingleReplacementApplies, UsesFindAll,
    // UsesSectionFindAll, HasSearchText, HasTargetFiles, HasOutputFile
    int Replace;
    // One character per query in the order given above, a dot for false. The letter S occurs
    // twice: in first place it means SingleReplacementApplies, in fourth HasSearchText. So
    // "S.U..." says that a single replacement applies and section find-all is in use.
    const char* Flags;
  } cases[] = {
      {"cleared search", Make([](TScandroftAction&) {}), 0, "......"},
      {"replace", Make([](TScandroftAction& a) { a.ActionType = atReplace; a.SearchText = u"a"; }),
       1, "...S.."},
      {"stats with three dimensions",
       Make([](TScandroftAction& a) { a.ActionType = atStats; a.Dimensions = 3; }), 3, "......"},
      {"stats with none", Make([](TScandroftAction& a) { a.ActionType = atStats; a.Dimensions = 0; }),
       0, "......"},
      {"value 4", Make([](TScandroftAction& a) { a.ActionType = atUnnamed; }), 0, "......"},
      {"find-all on a delimited search",
       Make([](TScandroftAction& a) { a.FindAll = true; a.SearchType = stLiteralDelimited; }), 0,
       ".F...."},
      {"find-all on a list find",
       Make([](TScandroftAction& a) {
         // The list search type lets FindAll take effect; the row with stRegex below sets the same
         // flag and gets a dot.
         a.ActionType = atFind; a.FindAll = true; a.SearchType = stHexList; a.TargetType = ttSingle;
       }),
       0, ".F..TO"},
      {"find-all on a single search",
       Make([](TScandroftAction& a) { a.FindAll = true; a.SearchType = stRegex; }), 0, "......"},
      {"find-all on a list replace",
       Make([](TScandroftAction& a) {
         // Same flag and again a list type, but a replace action does not use find-all.
         a.ActionType = atReplace; a.FindAll = true; a.SearchType = stRegexList;
       }),
       1, "......"},
      {"inverted lines",
       Make([](TScandroftAction& a) { a.InvertResults = true; a.SectionType = scLine; }), 0,
       "S....."},
      {"inverted whole file",
       Make([](TScandroftAction& a) { a.InvertResults = true; a.SectionType = scWholeFileCountLines; }),
       0, "......"},
      {"section find-all replacing sections",
       Make([](TScandroftAction& a) {
         // UsesSectionFindAll also depends on the main search type: these section settings count
         // with stRegexDelimited, but not with the default stRegex in the next row.
         a.SectionFindAll = true; a.ReplaceSections = true; a.SectionType = scSplit;
         a.SearchType = stRegexDelimited;
       }),
       0, "S.U..."},
      {"section find-all on a single search",
       Make([](TScandroftAction& a) {
         a.SectionFindAll = true; a.ReplaceSections = true; a.SectionType = scSplit;
       }),
       0, "......"},
      {"list with one empty and one filled item",
       Make([](TScandroftAction& a) { a.SearchType = stLiteralList; a.SearchTexts = {u"", u"x"}; }),
       0, "...S.."},
      {"list of empty items", Make([](TScandroftAction& a) {
         // The filled SearchText must not count, because a list type looks only at its items.
         a.SearchType = stLiteralList; a.SearchTexts = {u"", u""}; a.SearchText = u"x";
       }),
       0, "......"},
      {"hex delimited", Make([](TScandroftAction& a) { a.SearchType = stHexDelimited; a.SearchBytes = std::string(1, '\0'); }),
       0, "...S.."},
      {"hex with text only", Make([](TScandroftAction& a) { a.SearchType = stHex; a.SearchText = u"x"; }),
       0, "......"},
      {"collect into one file",
       Make([](TScandroftAction& a) { a.ActionType = atCollect; a.TargetType = ttCopyAll; }), 1,
       "....TO"},
      {"delete matching files",
       Make([](TScandroftAction& a) { a.ActionType = atFind; a.TargetType = ttDelete; }), 0,
       "......"},
      {"find copying", Make([](TScandroftAction& a) { a.ActionType = atFind; a.TargetType = ttCopyAll; }),
       0, "....T."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Title);
    const TScandroftAction& a = c.A;
    EXPECT_EQ(a.HasReplacePart(), c.Replace);
    // Joined into one string so that a failure shows all six answers of the row at once.
    const std::string flags = std::string(a.SingleReplacementApplies() ? "S" : ".") +
                              (a.UsesFindAll() ? "F" : ".") + (a.UsesSectionFindAll() ? "U" : ".") +
                              (a.HasSearchText() ? "S" : ".") + (a.HasTargetFiles() ? "T" : ".") +
                              (a.HasOutputFile() ? "O" : ".");
    EXPECT_EQ(flags, c.Flags);
  }
}

TEST(Action, SectionAndTypePredicatesByValue) {
  // HasSections and SectionsAreLines for section types 0..6.
  const char* sections = "..SSSSS";
  // Value 1 is made of lines without having sections, and 4 to 6 have sections that are not lines,
  // so neither query can be derived from the other.
  const char* lines = ".LLL...";
  for (int t = 0; t <= 6; ++t) {
    TScandroftAction a;
    a.SectionType = static_cast<TSectionType>(t);
    EXPECT_EQ(a.HasSections(), sections[t] == 'S') << t;
    EXPECT_EQ(a.SectionsAreLines(), lines[t] == 'L') << t;
  }
  // HasTargetOptions, AllowsExtraProcessing and UsesGroupMatches (with
  // GroupMatches set) for action types 1..6.
  const char* target = ".TT.T.";
  const char* extra = ".EE..E";
  const char* group = "G.G..G";
  for (int t = 1; t <= 6; ++t) {
    TScandroftAction a;
    a.ActionType = static_cast<TActionType>(t);
    // Action types start at 1 and the strings at 0, hence t - 1.
    EXPECT_EQ(a.HasTargetOptions(), target[t - 1] == 'T') << t;
    EXPECT_EQ(a.AllowsExtraProcessing(), extra[t - 1] == 'E') << t;
    // With GroupMatches off the answer is false for each type; the flag set next only matters for
    // types 1, 3 and 6.
    EXPECT_FALSE(a.UsesGroupMatches()) << t;
    a.GroupMatches = true;
    EXPECT_EQ(a.UsesGroupMatches(), group[t - 1] == 'G') << t;
  }
}

TEST(Action, LastEmptyEnabledItemOfEachPart) {
  TScandroftAction a;
  a.SearchType = stRegexList;
  a.SearchTexts = {u"", u"a", u"", u""};
  // Items 0, 2 and 3 are empty, but 3 is disabled, which leaves 2 as the last.
  a.TextEnabled = {true, true, true, false};
  EXPECT_EQ(a.LastEmptyEnabledItem(), 2);
  a.TextEnabled = {false, true};  // items beyond the flags count as enabled
  EXPECT_EQ(a.LastEmptyEnabledItem(), 3);
  // The items are still there, but a search type that is not a list has none to report, hence -1.
  a.SearchType = stRegex;
  EXPECT_EQ(a.LastEmptyEnabledItem(), -1);

  a.ExtraSearchType = stHexList;
  a.ExtraSearchBytesList = {"", "\x01"};
  a.ExtraBytesEnabled = {true, true};
  // Two empty texts that must be ignored: a hex list looks at its byte items, and counting these
  // would give 1 instead of 0.
  a.ExtraSearchTexts = {u"", u""};
  EXPECT_EQ(a.LastEmptyEnabledExtraItem(), 0);
  a.ExtraBytesEnabled = {false, true};
  EXPECT_EQ(a.LastEmptyEnabledExtraItem(), -1);

  a.SectionSearchType = stLiteralList;
  // No section flags are set, so the items here count as enabled.
  a.SectionSearchTexts = {u"x"};
  EXPECT_EQ(a.LastEmptyEnabledSectionItem(), -1);
  a.SectionSearchTexts.push_back(u"");
  EXPECT_EQ(a.LastEmptyEnabledSectionItem(), 1);
}

// Writing through the temporary part changes the action itself, which FillPart in the round trip
// test relies on. In the section part, Replacement and ReplaceDelimiter stand for
// SectionCollectText and SectionCollectDelimiter.
TEST(Action, PartsNameTheirOwnFields) {
  TScandroftAction a;
  ActionPart(a, apMain).SearchText = u"m";
  ActionPart(a, apExtra).Replacement = u"e";
  ActionPart(a, apSection).Replacement = u"s";
  ActionPart(a, apSection).ReplaceDelimiter = ";";
  ActionPart(a, apExtra).SearchBytesList.push_back("b");
  EXPECT_EQ(a.SearchText, u"m");
  EXPECT_EQ(a.ExtraReplacement, u"e");
  EXPECT_EQ(a.SectionCollectText, u"s");
  EXPECT_EQ(a.SectionCollectDelimiter, ";");
  EXPECT_EQ(a.ExtraSearchBytesList, std::vector<AnsiString>{"b"});
}

}  // namespace
}  // namespace scandroft

// The action pane's rules without a window: delimiters in their boxes, the
// kinds of the three search parts, target encodings, location kinds with
// what each kind keeps, and which "%name%" texts are placeholders.
#include "app/panes/action_rules.h"

#include <gtest/gtest.h>

#include "app/panes/action_placeholders.h"
#include "model/action/action.h"
#include "pattern/syntax/path_extracter.h"

namespace scandroft {
namespace {

// The three pairs of converters differ in how an empty delimiter reads: "None" for the first pair,
// "Line break" for the search pair and an empty text for the target pair. Names are matched whole,
// in any case, so "Tabs" and "Line" come back unchanged as delimiters of their own.
TEST(ActionDelimiters, NamedChoicesInAnyCase) {
  struct Case {
    std::string (*Convert)(const std::string&);
    std::string In, Out;
  };
  const Case cases[] = {
      {DelimiterToCombo, "", "None"},
      {DelimiterToCombo, "\r\n", "Line break"},
      {DelimiterToCombo, "\t", "Tab"},
      {DelimiterToCombo, ";", ";"},
      {DelimiterFromCombo, "Line break", "\r\n"},  // a prefix ends at a line break
      {DelimiterFromCombo, "TAB", "\t"},
      {DelimiterFromCombo, "none", ""},
      {DelimiterFromCombo, "Tabs", "Tabs"},
      {DelimiterFromCombo, "Line", "Line"},
      {SearchDelimiterToCombo, "", "Line break"},
      {SearchDelimiterToCombo, "\t", "Tab"},
      {SearchDelimiterToCombo, "\r\n", "\r\n"},
      {SearchDelimiterFromCombo, "Line break", ""},  // items one per line
      {SearchDelimiterFromCombo, "LINE BREAK", ""},
      {SearchDelimiterFromCombo, "TAB", "\t"},
      {SearchDelimiterFromCombo, "None", "None"},
      {TargetDelimiterToCombo, "\r\n", "Line break"},
      {TargetDelimiterToCombo, "", ""},
      {TargetDelimiterFromCombo, "line break", "\r\n"},
      {TargetDelimiterFromCombo, "tAb", "\t"},
      {TargetDelimiterFromCombo, "; ", "; "},
  };
  for (const Case& c : cases) EXPECT_EQ(c.Convert(c.In), c.Out) << "'" << c.In << "'";
}

// The other part takes hex or text from the changed one but keeps being single, list or delimited.
// A hex part turned to text becomes a regex even when the changed part is literal: stLiteral with
// stHexList gives stRegexList. A part already on the right side stays as it is, so stRegex leaves
// stLiteralList alone.
TEST(ActionSearchTypes, OtherPartsFollowTheKindKeepingTheirShape) {
  struct Case {
    TSearchType Changed, Other, After;
  };
  const Case cases[] = {
      {stHex, stLiteralList, stHexList},         {stHex, stRegexDelimited, stHexDelimited},
      {stHexList, stLiteral, stHex},             {stLiteral, stHexList, stRegexList},
      {stLiteral, stHexDelimited, stRegexDelimited}, {stRegexList, stHex, stRegex},
      {stRegex, stLiteralList, stLiteralList},   {stHexDelimited, stHexList, stHexList},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ConvertSearchKind(c.Changed, c.Other), c.After)
        << int(c.Changed) << " " << int(c.Other);
}

// Index 0 is dfBytes, which stands before the 56 listed formats, so valid indexes run from 0 to
// 56. An unlisted format maps to 0, and an index outside the range maps to dfBytes.
TEST(ActionTargetFormats, IndexAndEncodingBothWays) {
  EXPECT_EQ(TargetFormats().size(), 56u);
  EXPECT_EQ(TargetFormatToIndex(dfBytes), 0);
  EXPECT_EQ(IndexToTargetFormat(0), dfBytes);
  EXPECT_EQ(TargetFormatToIndex(dfUTF8), 1);
  EXPECT_EQ(TargetFormatToIndex(dfWin949), 16);
  EXPECT_EQ(TargetFormatToIndex(dfEBCDIC1026), 56);
  EXPECT_EQ(TargetFormatToIndex(TVXDataFormat(54)), 0);  // not listed
  EXPECT_EQ(IndexToTargetFormat(57), dfBytes);
  EXPECT_EQ(IndexToTargetFormat(-1), dfBytes);
  // The round trip also proves that no two indexes share a format, since the way back could return
  // just one of them.
  for (int i = 0; i <= 56; ++i) EXPECT_EQ(TargetFormatToIndex(IndexToTargetFormat(i)), i);
}

// The type is looked at before the destination: ttSingle with tdArchive is kind 4, not the
// archive's kind 2, and ttSame with tdArchive has no location at all.
TEST(ActionLocations, KindsFollowTypeAndDestination) {
  struct Case {
    TTargetType Target;
    TTargetDest Dest;
    int Kind;
  };
  const Case targets[] = {
      {ttCopyModified, tdSingleFolder, 1}, {ttCopyAll, tdFolderTree, 1},
      {ttMove, tdArchive, 2},              {ttCopyModified, tdNumberedArchive, 2},
      {ttMove, tdPlaceholders, 3},         {ttSingle, tdArchive, 4},
      {ttSame, tdArchive, 0},              {ttNone, tdSingleFolder, 0},
      {ttDelete, tdSingleFolder, 0},
  };
  for (const Case& c : targets) {
    TScandroftAction action;
    action.TargetType = c.Target;
    action.TargetDest = c.Dest;
    EXPECT_EQ(TargetLocationKind(action), c.Kind) << int(c.Target) << " " << int(c.Dest);
    // Kind 4 has a location but no choice of destination, hence the upper bound of 3.
    EXPECT_EQ(TargetDestApplies(action), c.Kind >= 1 && c.Kind <= 3);
  }
  // Backups need their own column for DestApplies because the kind does not settle it: kind 0
  // comes with false for btNone and with true for btSingleBak in the same folder.
  struct BackupCase {
    TBackupType Type;
    TBackupDest Dest;
    int Kind;
    bool DestApplies;
  };
  const BackupCase backups[] = {
      {btNone, bdSingleFolder, 0, false},     {btHistory, bdArchive, 0, false},
      {btPlaceholders, bdSameFolder, 3, false}, {btSingleBak, bdSameFolder, 0, true},
      {btMultiName, bdFolderTree, 1, true},   {btSame, bdNumberedArchive, 2, true},
  };
  for (const BackupCase& c : backups) {
    TScandroftAction action;
    action.BackupType = c.Type;
    action.BackupDest = c.Dest;
    EXPECT_EQ(BackupLocationKind(action), c.Kind) << int(c.Type) << " " << int(c.Dest);
    EXPECT_EQ(BackupDestApplies(action), c.DestApplies);
  }
}

// One continuous sequence: each step relies on what earlier ones left in memory and box. Switch
// stores the box under the kind being left, fills it from the kind entered, and returns whether
// the box was set anew.
TEST(ActionLocations, EachKindKeepsItsTextAndHistory) {
  TTargetLocationMemory memory;
  TLocationBoxState box;
  // The first switch always sets the box, even to kind 0.
  EXPECT_TRUE(memory.Switch(0, box));
  EXPECT_FALSE(box.Enabled);
  EXPECT_TRUE(memory.Switch(1, box));
  EXPECT_TRUE(box.Enabled);
  box.Text = "/out/folder";
  box.Items = {"/out/folder", "/old"};
  // A single folder and a folder tree are one kind: the text stays.
  EXPECT_FALSE(memory.Switch(1, box));
  EXPECT_EQ(box.Text, "/out/folder");
  // "single" (kind 4) and back: the folder comes back.
  EXPECT_TRUE(memory.Switch(4, box));
  EXPECT_EQ(box.Text, "");
  box.Text = "/out/all.txt";
  EXPECT_TRUE(memory.Switch(2, box));
  box.Text = "/out/a.zip";
  EXPECT_TRUE(memory.Switch(1, box));
  EXPECT_EQ(box.Text, "/out/folder");
  EXPECT_EQ(box.Items, (std::vector<std::string>{"/out/folder", "/old"}));
  EXPECT_TRUE(memory.Switch(2, box));
  EXPECT_EQ(box.Text, "/out/a.zip");
  // Kind 2 never had a history, so the two items of kind 1 must not linger in the box.
  EXPECT_TRUE(box.Items.empty());
  EXPECT_TRUE(memory.Switch(0, box));
  EXPECT_EQ(box.Text, "");
  EXPECT_FALSE(box.Enabled);
  // The text of kind 4 has outlived the switches through 2, 1, 2 and 0.
  EXPECT_TRUE(memory.Switch(4, box));
  EXPECT_EQ(box.Text, "/out/all.txt");
}

// No path is set on the extracter, so names are recognised by their form alone.
TEST(ActionPlaceholders, MatchSectionLineAndPathNames) {
  TPathExtracter paths;
  struct Case {
    const char16_t* Text;
    bool Placeholder;
  };
  const Case cases[] = {
      {u"%MATCH%", true},          {u"%match%", true},         {u"%SECTIONNZ%", true},
      {u"%LineNA%", true},         {u"%MATCHSTARTZ%", true},   {u"%MATCHSTOPZ%", true},
      {u"%MATCHFILEN%", true},     {u"%MATCHSECTIONNA%", true}, {u"%MATCH:U%", true},
      {u"%FILENAME%", true},       {u"%FOLDER2%", true},       {u"%PATH<1%", true},
      {u"%MATCHFILE%", false},     {u"%NOSUCH%", false},       {u"%MATCH:?%", false},
      {u"%%", false},              {u"MATCH", false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(IsBoxPlaceholder(c.Text, true, paths), c.Placeholder) << WideToUtf8(c.Text);
  // With the flag false, match and path names alike are plain text.
  EXPECT_FALSE(IsBoxPlaceholder(u"%MATCH%", false, paths));
  EXPECT_FALSE(IsBoxPlaceholder(u"%FILENAME%", false, paths));
}

TEST(ActionPlaceholders, TheDialogsListOnlyPathPlaceholders) {
  TPathExtracter paths;
  // The path has four folders and a name with two dots, so that folder numbers and both kinds of
  // extension have something to expand to.
  paths.SetPath("/home/user/docs/2006/report.final.txt");
  for (const TPathPlaceholderEntry& entry : PathPlaceholderList()) {
    EXPECT_TRUE(paths.IsPathPlaceholder(entry.Placeholder)) << entry.Placeholder;
    // An expansion equal to its own placeholder would mean the name was left as it stood.
    EXPECT_NE(paths.ExpandPlaceholders(entry.Placeholder), entry.Placeholder) << entry.Placeholder;
  }
  // The name splits at its first dot into "report" and "final.txt". "<" counts from the file
  // upwards, so FOLDER<2 is "docs", next to last; a minus drops folders: PATH-1 loses "home" at
  // the front, PATH<-1 loses "2006" at the end.
  EXPECT_EQ(paths.ExpandPlaceholders("%FILENAMENODOT%|%FILELONGEXT%|%FOLDER<2%|%PATH-1%|%PATH<-1%"),
            "report|final.txt|docs|user/docs/2006|home/user/docs");
}

}  // namespace
}  // namespace scandroft

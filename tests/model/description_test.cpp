/*
 * Compares, with exact expected text, how an action is put into words: the hex dump of bytes, the
 * multi-line description and the one-line default label. A table row builds its action through
 * Make, which changes a few fields of a freshly constructed one, and the loop after the table
 * compares the rendered result. Expected descriptions are put together with Lines and Blanks, so
 * they rest on the layout that the first test pins down: labels 16 wide, then a colon and a blank.
 * A change to that layout shows up in several tests at once.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "foundations/unicode/code_pages.h"
#include "model/action/action.h"
#include "model/action/description.h"

namespace scandroft {
namespace {

using namespace std::string_literals;

// Joins the lines with CR LF and adds none after the last. The break is added only once out holds
// text, so the first line passed must not be empty, or the break after it would be lost.
WideString Lines(std::initializer_list<WideStringView> lines) {
  WideString out;
  for (WideStringView line : lines) {
    if (!out.empty()) out += u"\r\n";
    out += line;
  }
  return out;
}

// The parentheses matter: with braces, n and the blank would be taken as a list of two characters
// instead of a count and a fill character.
WideString Blanks(std::size_t n) { return WideString(n, u' '); }

// Returns the action by value, so a table row can build it inside its initializer. Fields the
// setter leaves alone keep their constructed values, and the expected texts depend on those too:
// the first golden row sets only SearchText and still expects a regular expression search.
TScandroftAction Make(const std::function<void(TScandroftAction&)>& set) {
  TScandroftAction a;
  set(a);
  return a;
}

// A full row is 16 pairs with single blanks between them and one more blank after the eighth, 16 *
// 2 + 15 + 1 = 48 characters, then 3 blanks, so the character column starts at offset 51. Shorter
// rows are padded to the same offset: "Hello" takes 14 characters for its pairs and needs 37
// blanks. Empty input is the exception, giving a fixed run of 53 blanks and no character column.
TEST(HexDump, RowsPairsAndCharacterColumn) {
  EXPECT_EQ(DescriptionLabelWidth(), 16);
  // Rows after the first are indented by the label width plus the colon and blank, 16 + 2 = 18, to
  // line up below the first row when the dump follows a label.
  const WideString indent = Blanks(18);
  // In the third row the literal is split after \x20 because a hex escape takes in as many hex
  // digits as follow it, here the letters ABCD. The s suffix keeps the leading zero byte, at which
  // a plain C string would end. Control characters are expected as a middle dot, while the blank,
  // 0x20, stays a blank.
  struct {
    std::string Bytes;
    WideString Dump;
  } cases[] = {
      {"", Blanks(53)},
      {"Hello", u"48 65 6C 6C 6F" + Blanks(3 * 11 + 1 + 3) + u"Hello"},
      {"\x00\x01\x1F\x20" "ABCD"s, u"00 01 1F 20 41 42 43 44" + Blanks(25 + 3) + u"\u00B7\u00B7\u00B7 ABCD"},
      {"ABCDEFGHI", u"41 42 43 44 45 46 47 48  49" + Blanks(21 + 3) + u"ABCDEFGHI"},
      {"0123456789abcdef",
       u"30 31 32 33 34 35 36 37  38 39 61 62 63 64 65 66   0123456789abcdef"},
      {"0123456789abcdef\n",
       u"30 31 32 33 34 35 36 37  38 39 61 62 63 64 65 66   0123456789abcdef\r\n" + indent +
           u"0A" + Blanks(45 + 1 + 3) + u"\u00B7"},
  };
  for (const auto& c : cases) EXPECT_EQ(HexDump(c.Bytes), c.Dump) << c.Bytes;
  // Bytes from 128 up are characters of the default 8-bit code page.
  EXPECT_EQ(HexDump("\xE9").back(), Default8BitToWideChar(0xE9));
  // Every row's character column starts at the same place.
  const WideString long3 = HexDump(std::string(40, 'x'));
  // Three blanks in a row first occur where the 48 characters of pairs end, so this finds the gap
  // before the character column. The next check adds that gap and the 16 characters to reach the
  // first line break at 67.
  EXPECT_EQ(long3.find(u"   x"), 48u);
  EXPECT_EQ(long3.find(u"\r\n"), 48u + 3 + 16);
}

TEST(BytesToHex, UpperCasePairs) {
  EXPECT_EQ(BytesToHex(""), "");
  // Unlike the dump, the pairs have no blanks between them. The s suffix keeps the zero byte at
  // the front, which has to come out as "00".
  EXPECT_EQ(BytesToHex("\x00\xAB\x7F\xFF"s), "00AB7FFF");
}

// Text is the whole expected description, so an extra, missing or reordered line fails the row as
// surely as a wrong word.
struct Golden {
  const char* Title;
  TScandroftAction Action;
  WideString Text;
};

// Labels are right-aligned to 16 characters, the length of "Extra processing", which is why
// "Action type" is preceded by 5 blanks. Lines for settings that don't apply are left out: the
// first row expects no options, target or backup.
TEST(Description, Golden) {
  const Golden cases[] = {
      {"cleared regex search", Make([](TScandroftAction& a) { a.SearchText = u"abc"; }),
       Lines({u"     Action type: Display search matches",
              u"     Search type: Regular expression",
              u"          Search: abc",
              u" File sectioning: do not section; count line numbers"})},
      {"find without search text",
       Make([](TScandroftAction& a) {
         a.ActionType = atFind;
         // CaseSensitive is set but no options line is expected: a find without search text
         // describes neither the search type nor the options.
         a.CaseSensitive = true;
         a.TargetType = ttDelete;
       }),
       Lines({u"     Action type: Find files",
              u" File sectioning: do not section; count line numbers",
              u"          Target: delete matching files"})},
      {"list with a disabled item",
       Make([](TScandroftAction& a) {
         a.ActionType = atReplace;
         a.SearchType = stLiteralList;
         a.SearchTexts = {u"one", u"two", u"three"};
         // Steps are numbered after the disabled items are skipped, so "three" becomes step 2 and
         // takes the third replacement with it, not the second.
         a.TextEnabled = {true, false, true};
         a.TextLabels = {"", "", ""};
         // A line break inside a replacement is passed through as it is; "lines" therefore starts
         // at the left edge without the label indent.
         a.Replacements = {u"1", u"2", u"3\r\nlines"};
         a.CaseSensitive = true;
         a.CaseAdaptive = true;
         a.WholeWords = true;
         a.GroupFiles = true;
         a.TargetType = ttSame;
         a.BackupType = btSingleBak;
       }),
       Lines({u"     Action type: Search and replace",
              u"     Search type: List of literal text",
              u"         Options: non-overlapping; case sensitive; adapt case; whole words",
              u"          Step 1: one",
              u"         Replace: 1",
              u"          Step 2: three",
              u"         Replace: 3", u"lines",
              u" File sectioning: do not section; count line numbers",
              u"          Target: modify original files",
              u"          Backup: with .bak extension into the same folder as original"})},
      {"collect with target encoding",
       Make([](TScandroftAction& a) {
         a.ActionType = atCollect;
         a.SearchText = u"\\w+";
         a.Replacement = u"\\0";
         a.DotAll = true;
         // WholeWords is expected to add nothing here, since this is a regular expression search;
         // the literal list above does print "whole words".
         a.WholeWords = true;
         a.GroupMatches = true;
         a.CollectSort = rsmTotalDec;
         // The minimum is printed on the sort line, after the order: 3 gives "3 or more matches".
         a.CollectMinimum = 3;
         a.TargetType = ttSingle;
         a.TargetLocation = "/out/words.txt";
         // The encoding and line break style go on a line of their own, indented by 18 blanks to
         // stand below the target text. The target line before it ends with a blank after the
         // closing quote, which the comparison includes.
         a.TargetEncoding = dfUTF8;
         a.TargetLineBreakStyle = lbLF;
         a.BackupType = btMultiBak;
         a.BackupDest = bdFolderTree;
         a.BackupLocation = "/bak";
       }),
       Lines({u"     Action type: Collect data",
              u"     Search type: Regular expression",
              u"         Options: dot matches newlines; group identical matches",
              u"            Sort: by decreasing totals; 3 or more matches",
              u"          Search: \\w+",
              u"         Collect: \\0",
              u" File sectioning: do not section; count line numbers",
              u"          Target: save results into a single file \"/out/words.txt\" ",
              u"                  Unicode, UTF-8 UNIX (LF)",
              u"          Backup: with numbered .bakN extension into folder tree \"/bak\""})},
      {"collect keeping the original encoding, history backups",
       Make([](TScandroftAction& a) {
         a.ActionType = atCollect;
         a.SearchText = u"x";
         a.TargetType = ttCopyAll;
         a.TargetDest = tdArchive;
         a.TargetLocation = "/o.zip";
         a.BackupType = btHistory;
         // BackupDest has no effect on the text with btHistory: the hidden history folder is named
         // whatever destination is set.
         a.BackupDest = bdSingleFolder;
       }),
       Lines({u"     Action type: Collect data",
              u"     Search type: Regular expression",
              u"          Search: x",
              u"         Collect: ",
              u" File sectioning: do not section; count line numbers",
              u"          Target: copy all searched files into .zip archive \"/o.zip\" ",
              u"                  original encoding original line break style",
              u"          Backup: into hidden history folder"})},
      {"replace with extra processing and sections",
       Make([](TScandroftAction& a) {
         a.ActionType = atReplace;
         a.SearchType = stHex;
         a.SearchBytes = "AB";
         // An empty binary replacement is still printed as a dump, so 53 blanks follow the label.
         // The empty text replacement of the extra step leaves nothing after its label.
         a.ReplacementBytes = "";
         a.ExtraEnabled = true;
         a.ExtraSearchType = stRegexDelimited;
         a.ExtraSearchText = u"a=b";
         a.ExtraCaseAdaptive = true;
         a.ExtraDotAll = true;
         a.SectionType = scSectionCollect;
         a.SectionSearchType = stLiteralList;
         a.SectionSearchTexts = {u"begin"};
         a.SectionCollectTexts = {u"\\0"};
         a.SectionCaseSensitive = true;
         // The options for whole sections and for matching all items get a second options line
         // after the steps, apart from the one that holds case sensitivity.
         a.SectionFindAll = true;
         a.WholeSections = true;
         a.TargetType = ttMove;
         a.TargetDest = tdPlaceholders;
         a.TargetLocation = "/m/<FILENAME>";
         a.BackupType = btPlaceholders;
         // With btPlaceholders the wording names the placeholders and the location only; the
         // archive destination is not mentioned.
         a.BackupDest = bdArchive;
         a.BackupLocation = "/b.zip";
       }),
       Lines({u"     Action type: Search and replace",
              u"     Search type: Binary data",
              u"          Search: 41 42" + Blanks(42 + 1 + 3) + u"AB",
              u"         Replace: " + Blanks(53),
              u"Extra processing: ",
              u"     Search type: Delimited regular expressions",
              u"         Options: non-overlapping; adapt case; dot matches newlines",
              u"          Search: a=b",
              u"         Replace: ",
              u" File sectioning: search and collect sections",
              u"     Search type: List of literal text",
              u"         Options: case sensitive",
              u"          Step 1: begin",
              u"         Collect: \\0",
              u"         Options: match whole sections only; list only sections matching all items",
              u"          Target: move matching files using path placeholders \"/m/<FILENAME>\" ",
              u"          Backup: using path placeholders \"/b.zip\""})},
      {"stats and a hex list with a disabled step",
       Make([](TScandroftAction& a) {
         a.ActionType = atStats;
         a.SearchType = stHexList;
         a.SearchBytesList = {"\x01", "\x02", "\x03"};
         // The flags are shorter than the list of three on purpose. The first item is skipped, and
         // the third, which has no flag, counts as enabled and becomes step 2.
         a.BytesEnabled = {false, true};
         // The third item has no entry here and is described as if its replacement were empty,
         // with 53 blanks.
         a.ReplacementBytesList = {"", "z"};
         a.SectionType = scLine;
       }),
       Lines({u"     Action type: ",
              u"     Search type: List of binary data",
              u"         Options: non-overlapping",
              u"          Step 1: 02" + Blanks(45 + 1 + 3) + u"\u00B7",
              u"         Collect: 7A" + Blanks(45 + 1 + 3) + u"z",
              u"          Step 2: 03" + Blanks(45 + 1 + 3) + u"\u00B7",
              u"         Collect: " + Blanks(53),
              u" File sectioning: line by line"})},
  };
  for (const Golden& c : cases) {
    SCOPED_TRACE(c.Title);
    // Both sides are converted to UTF-8 so that a failure prints readable text. The check after it
    // holds the method to the same result as the free function.
    EXPECT_EQ(WideToUtf8(GetDescription(c.Action)), WideToUtf8(c.Text));
    EXPECT_EQ(c.Action.GetDescription(), c.Text);
  }
}

// Searches, statistics and finds that only list their results have no default label, so "" is
// expected for them. List types give a count of steps in place of the text, and binary types give
// the bytes as unspaced hex pairs.
TEST(DefaultLabel, Wordings) {
  struct {
    const char* Title;
    TScandroftAction Action;
    const char* Label;
  } cases[] = {
      {"replace", Make([](TScandroftAction& a) {
         a.ActionType = atReplace; a.SearchText = u"a"; a.Replacement = u"b";
       }), "Search and replace \"a\" with \"b\""},
      {"search", Make([](TScandroftAction& a) { a.SearchText = u"a"; }), ""},
      {"collect", Make([](TScandroftAction& a) {
         // The percent sign guards against the search text being used as a format string: "%d" has
         // to come out unchanged. The accented letter is expected as its two UTF-8 bytes.
         a.ActionType = atCollect; a.SearchText = u"\u00E9%d"; a.Replacement = u"\\0";
       }), "Search for \"\xC3\xA9%d\" and collect \"\\0\""},
      {"replace hex", Make([](TScandroftAction& a) {
         a.ActionType = atReplace; a.SearchType = stHex; a.SearchBytes = "\x0D\x0A";
         a.ReplacementBytes = "\x0A";
       }), "Search and replace \"0D0A\" with \"0A\""},
      {"replace list", Make([](TScandroftAction& a) {
         a.ActionType = atReplace; a.SearchType = stRegexList; a.SearchTexts = {u"a", u"b", u"c"};
       }), "Search and replace 3 steps"},
      {"collect hex list", Make([](TScandroftAction& a) {
         a.ActionType = atCollect; a.SearchType = stHexList; a.SearchBytesList = {"a", "b"};
         // A leftover text list of one item next to two byte items: the expected "2 steps" shows
         // that the count comes from the list belonging to the search type.
         a.SearchTexts = {u"x"};
       }), "Search and collect 2 steps"},
      {"replace delimited", Make([](TScandroftAction& a) {
         a.ActionType = atReplace; a.SearchType = stLiteralDelimited; a.SearchText = u"a=b";
       }), "Search and replace \"a=b\""},
      {"collect hex delimited", Make([](TScandroftAction& a) {
         a.ActionType = atCollect; a.SearchType = stHexDelimited; a.SearchBytes = "\xFF";
       }), "Search and collect \"FF\""},
      {"delimited with one replacement for all",
       Make([](TScandroftAction& a) {
         a.ActionType = atReplace; a.SearchType = stLiteralDelimited; a.SearchText = u"a;b";
         // Replacement is quoted for a delimited search in this setup, with InvertResults and line
         // sections. The plain delimited row above expects the search text alone.
         a.Replacement = u"c"; a.InvertResults = true; a.SectionType = scLine;
       }), "Search and replace \"a;b\" with \"c\""},
      {"hex delimited with one replacement for all",
       Make([](TScandroftAction& a) {
         a.ActionType = atReplace; a.SearchType = stHexDelimited; a.SearchBytes = "\x01";
         a.ReplacementBytes = "\x02"; a.InvertResults = true; a.SectionType = scLine;
       }), "Search and replace \"01\" with \"02\""},
      {"find copying", Make([](TScandroftAction& a) {
         a.ActionType = atFind; a.TargetType = ttCopyModified; a.SearchText = u"x";
       }), "Copy files containing \"x\""},
      {"find moving, nothing to search", Make([](TScandroftAction& a) {
         a.ActionType = atFind; a.TargetType = ttMove;
       }), "Move files"},
      {"find moving bytes", Make([](TScandroftAction& a) {
         a.ActionType = atFind; a.TargetType = ttMove; a.SearchType = stHexDelimited;
         a.SearchBytes = "\x10";
       }), "Move files containing \"10\""},
      {"find copying a list", Make([](TScandroftAction& a) {
         a.ActionType = atFind; a.TargetType = ttCopyModified; a.SearchType = stLiteralList;
         // The count is worded the same for a single item, hence "1 steps".
         a.SearchTexts = {u"a"};
       }), "Copy files containing 1 steps"},
      {"find listing", Make([](TScandroftAction& a) {
         a.ActionType = atFind; a.TargetType = ttSingle; a.SearchText = u"x";
       }), ""},
      {"stats", Make([](TScandroftAction& a) { a.ActionType = atStats; a.SearchText = u"x"; }), ""},
  };
  for (const auto& c : cases) EXPECT_EQ(GetDefaultLabel(c.Action), c.Label) << c.Title;
}

}  // namespace
}  // namespace scandroft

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

WideString Lines(std::initializer_list<WideStringView> Lines) {
  WideString out;
  for (WideStringView line : Lines) {
    if (!out.empty()) out += u"\r\n";
    out += line;
  }
  return out;
}

WideString Blanks(std::size_t N) { return WideString(N, u' '); }

TScandroftAction Make(const std::function<void(TScandroftAction&)>& Set) {
  TScandroftAction a;
  Set(a);
  return a;
}

TEST(HexDump, RowsPairsAndCharacterColumn) {
  EXPECT_EQ(DescriptionLabelWidth(), 16);
  const WideString indent = Blanks(18);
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
  EXPECT_EQ(long3.find(u"   x"), 48u);
  EXPECT_EQ(long3.find(u"\r\n"), 48u + 3 + 16);
}

TEST(BytesToHex, UpperCasePairs) {
  EXPECT_EQ(BytesToHex(""), "");
  EXPECT_EQ(BytesToHex("\x00\xAB\x7F\xFF"s), "00AB7FFF");
}

struct Golden {
  const char* Title;
  TScandroftAction Action;
  WideString Text;
};

TEST(Description, Golden) {
  const Golden cases[] = {
      {"cleared regex search", Make([](TScandroftAction& A) { A.SearchText = u"abc"; }),
       Lines({u"     Action type: Display search matches",
              u"     Search type: Regular expression",
              u"          Search: abc",
              u" File sectioning: do not section; count line numbers"})},
      {"find without search text",
       Make([](TScandroftAction& A) {
         A.ActionType = atFind;
         A.CaseSensitive = true;
         A.TargetType = ttDelete;
       }),
       Lines({u"     Action type: Find files",
              u" File sectioning: do not section; count line numbers",
              u"          Target: delete matching files"})},
      {"list with a disabled item",
       Make([](TScandroftAction& A) {
         A.ActionType = atReplace;
         A.SearchType = stLiteralList;
         A.SearchTexts = {u"one", u"two", u"three"};
         A.TextEnabled = {true, false, true};
         A.TextLabels = {"", "", ""};
         A.Replacements = {u"1", u"2", u"3\r\nlines"};
         A.CaseSensitive = true;
         A.CaseAdaptive = true;
         A.WholeWords = true;
         A.GroupFiles = true;
         A.TargetType = ttSame;
         A.BackupType = btSingleBak;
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
       Make([](TScandroftAction& A) {
         A.ActionType = atCollect;
         A.SearchText = u"\\w+";
         A.Replacement = u"\\0";
         A.DotAll = true;
         A.WholeWords = true;
         A.GroupMatches = true;
         A.CollectSort = rsmTotalDec;
         A.CollectMinimum = 3;
         A.TargetType = ttSingle;
         A.TargetLocation = "/out/words.txt";
         A.TargetEncoding = dfUTF8;
         A.TargetLineBreakStyle = lbLF;
         A.BackupType = btMultiBak;
         A.BackupDest = bdFolderTree;
         A.BackupLocation = "/bak";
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
       Make([](TScandroftAction& A) {
         A.ActionType = atCollect;
         A.SearchText = u"x";
         A.TargetType = ttCopyAll;
         A.TargetDest = tdArchive;
         A.TargetLocation = "/o.zip";
         A.BackupType = btHistory;
         A.BackupDest = bdSingleFolder;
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
       Make([](TScandroftAction& A) {
         A.ActionType = atReplace;
         A.SearchType = stHex;
         A.SearchBytes = "AB";
         A.ReplacementBytes = "";
         A.ExtraEnabled = true;
         A.ExtraSearchType = stRegexDelimited;
         A.ExtraSearchText = u"a=b";
         A.ExtraCaseAdaptive = true;
         A.ExtraDotAll = true;
         A.SectionType = scSectionCollect;
         A.SectionSearchType = stLiteralList;
         A.SectionSearchTexts = {u"begin"};
         A.SectionCollectTexts = {u"\\0"};
         A.SectionCaseSensitive = true;
         A.SectionFindAll = true;
         A.WholeSections = true;
         A.TargetType = ttMove;
         A.TargetDest = tdPlaceholders;
         A.TargetLocation = "/m/<FILENAME>";
         A.BackupType = btPlaceholders;
         A.BackupDest = bdArchive;
         A.BackupLocation = "/b.zip";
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
       Make([](TScandroftAction& A) {
         A.ActionType = atStats;
         A.SearchType = stHexList;
         A.SearchBytesList = {"\x01", "\x02", "\x03"};
         A.BytesEnabled = {false, true};
         A.ReplacementBytesList = {"", "z"};
         A.SectionType = scLine;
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
    EXPECT_EQ(WideToUtf8(GetDescription(c.Action)), WideToUtf8(c.Text));
    EXPECT_EQ(c.Action.GetDescription(), c.Text);
  }
}

TEST(DefaultLabel, Wordings) {
  struct {
    const char* Title;
    TScandroftAction Action;
    const char* Label;
  } cases[] = {
      {"replace", Make([](TScandroftAction& A) {
         A.ActionType = atReplace; A.SearchText = u"a"; A.Replacement = u"b";
       }), "Search and replace \"a\" with \"b\""},
      {"search", Make([](TScandroftAction& A) { A.SearchText = u"a"; }), ""},
      {"collect", Make([](TScandroftAction& A) {
         A.ActionType = atCollect; A.SearchText = u"\u00E9%d"; A.Replacement = u"\\0";
       }), "Search for \"\xC3\xA9%d\" and collect \"\\0\""},
      {"replace hex", Make([](TScandroftAction& A) {
         A.ActionType = atReplace; A.SearchType = stHex; A.SearchBytes = "\x0D\x0A";
         A.ReplacementBytes = "\x0A";
       }), "Search and replace \"0D0A\" with \"0A\""},
      {"replace list", Make([](TScandroftAction& A) {
         A.ActionType = atReplace; A.SearchType = stRegexList; A.SearchTexts = {u"a", u"b", u"c"};
       }), "Search and replace 3 steps"},
      {"collect hex list", Make([](TScandroftAction& A) {
         A.ActionType = atCollect; A.SearchType = stHexList; A.SearchBytesList = {"a", "b"};
         A.SearchTexts = {u"x"};
       }), "Search and collect 2 steps"},
      {"replace delimited", Make([](TScandroftAction& A) {
         A.ActionType = atReplace; A.SearchType = stLiteralDelimited; A.SearchText = u"a=b";
       }), "Search and replace \"a=b\""},
      {"collect hex delimited", Make([](TScandroftAction& A) {
         A.ActionType = atCollect; A.SearchType = stHexDelimited; A.SearchBytes = "\xFF";
       }), "Search and collect \"FF\""},
      {"delimited with one replacement for all",
       Make([](TScandroftAction& A) {
         A.ActionType = atReplace; A.SearchType = stLiteralDelimited; A.SearchText = u"a;b";
         A.Replacement = u"c"; A.InvertResults = true; A.SectionType = scLine;
       }), "Search and replace \"a;b\" with \"c\""},
      {"hex delimited with one replacement for all",
       Make([](TScandroftAction& A) {
         A.ActionType = atReplace; A.SearchType = stHexDelimited; A.SearchBytes = "\x01";
         A.ReplacementBytes = "\x02"; A.InvertResults = true; A.SectionType = scLine;
       }), "Search and replace \"01\" with \"02\""},
      {"find copying", Make([](TScandroftAction& A) {
         A.ActionType = atFind; A.TargetType = ttCopyModified; A.SearchText = u"x";
       }), "Copy files containing \"x\""},
      {"find moving, nothing to search", Make([](TScandroftAction& A) {
         A.ActionType = atFind; A.TargetType = ttMove;
       }), "Move files"},
      {"find moving bytes", Make([](TScandroftAction& A) {
         A.ActionType = atFind; A.TargetType = ttMove; A.SearchType = stHexDelimited;
         A.SearchBytes = "\x10";
       }), "Move files containing \"10\""},
      {"find copying a list", Make([](TScandroftAction& A) {
         A.ActionType = atFind; A.TargetType = ttCopyModified; A.SearchType = stLiteralList;
         A.SearchTexts = {u"a"};
       }), "Copy files containing 1 steps"},
      {"find listing", Make([](TScandroftAction& A) {
         A.ActionType = atFind; A.TargetType = ttSingle; A.SearchText = u"x";
       }), ""},
      {"stats", Make([](TScandroftAction& A) { A.ActionType = atStats; A.SearchText = u"x"; }), ""},
  };
  for (const auto& c : cases) EXPECT_EQ(GetDefaultLabel(c.Action), c.Label) << c.Title;
}

}  // namespace
}  // namespace scandroft

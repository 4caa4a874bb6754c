/*
 * Checks how an action is stored as an "action" element and read back. Actions are written to text
 * with ElementOf, and ActionFrom parses text into a new action; most tests compare the text, the
 * fields, or both after a round trip. Further tables cover what the reader accepts, the exact
 * messages for malformed input, and how lists of search items are matched with their replacements.
 * Reading starts from the defaults, so a test that installs preferences has to remove them before
 * it ends.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "model/action/action.h"
#include "model/prefs/base_prefs.h"
#include "platform/exceptions.h"
#include "tests/model/model_xml.h"

namespace scandroft {
namespace {

using modeltest::Written;
using modeltest::XmlError;
using modeltest::XmlInput;

// SaveToXML adds attributes and children to the element that is open, so it must run between
// OpenElement and CloseElement. No XML header is written here, which lets the expected texts begin
// at the action itself.
std::string ElementOf(const TScandroftAction& a) {
  return Written([&](TVXXMLWriter& w) {
    w.OpenElement("action");
    a.SaveToXML(w);
    w.CloseElement("action");
  });
}

std::unique_ptr<TScandroftAction> ActionFrom(const std::string& xml) {
  XmlInput in(xml);
  std::unique_ptr<TScandroftAction> action = TScandroftAction::CreateFromXML(in.Reader());
  // Reading must stop at the tag of the action, not at a child or beyond it. This is an EXPECT
  // because ASSERT macros return without a value and cannot be used in a function that returns
  // one.
  EXPECT_EQ(in.Reader().Name, "action");
  return action;
}

// Gives the message of the exception that reading raises; the action of a read that succeeds is
// thrown away.
std::string ReadError(const std::string& xml) {
  return XmlError([&] { ActionFrom(xml); });
}

// Starts from the defaults, so each row sets only what its expected text depends on.
TScandroftAction Action(const std::function<void(TScandroftAction&)>& set) {
  TScandroftAction action;
  set(action);
  return action;
}

struct Golden {
  const char* Title;
  TScandroftAction Action;
  // Compared byte for byte, including the tabs, the attribute order and the final line break.
  std::string Xml;
};

// Pins the stored form exactly. A change in the order of attributes or children, in escaping or in
// what is left out fails here, even where reading would still accept the result.
TEST(ActionXml, GoldenElements) {
  const Golden cases[] = {
      {"search regex",
       Action([](TScandroftAction& a) { a.SearchText = u"abc"; }),
       "<action actiontype=\"search\" searchtype=\"regex\" concurrent=\"1\">\n"
       "\t<searchtext>abc</searchtext>\n"
       "\t<sectioning sectiontype=\"whole file count lines\"/>\n"
       "</action>\n"},
      {"options only when set, concurrent always",
       Action([](TScandroftAction& a) {
         a.Concurrent = false;
         // Flags that are off leave no attribute, so of the search options only this one and the
         // grouping below join concurrent in the text.
         a.WholeWords = true;
         a.GroupMatches = true;
       }),
       "<action actiontype=\"search\" searchtype=\"regex\" concurrent=\"0\" wholewords=\"1\" "
       "groupmatches=\"1\">\n"
       "\t<searchtext/>\n"
       "\t<sectioning sectiontype=\"whole file count lines\"/>\n"
       "</action>\n"},
      {"collect into a single file, minimum 5",
       Action([](TScandroftAction& a) {
         a.ActionType = atCollect;
         a.SearchType = stLiteral;
         a.SearchText = u"a<b";
         // A backslash followed by the digit 0, not a null character; it is stored as those two
         // characters.
         a.Replacement = u"\\0";
         a.CollectSort = rsmTotalDec;
         a.CollectMinimum = 5;
         // A single target file has a location but no targetdest attribute, unlike the move
         // further down.
         a.TargetType = ttSingle;
         // The quotes have to be written as &quot;, since the location sits in a quoted attribute.
         // The default delimiter CR LF becomes &#13;&#10; for a similar reason: an XML parser
         // turns raw line breaks in attribute values into spaces.
         a.TargetLocation = "/out/all \"x\".txt";
         a.TargetEncoding = dfUTF16LE;
         a.TargetLineBreakStyle = lbLF;
         a.BackupType = btSingleBak;
         // A backup folder of its own makes the writer store the location too; with backups in the
         // same folder it is left out.
         a.BackupDest = bdSingleFolder;
         a.BackupLocation = "/backups";
       }),
       "<action actiontype=\"collect\" searchtype=\"literal\" concurrent=\"1\" "
       "collectsort=\"total dec\" collectminimum=\"5\" targettype=\"single\" "
       "targetlocation=\"/out/all &quot;x&quot;.txt\" targetencoding=\"utf16le\" "
       "targetlinebreakstyle=\"lf\" targetdelimiter=\"&#13;&#10;\" backuptype=\"single bak\" "
       "backupdest=\"single folder\" backuplocation=\"/backups\">\n"
       "\t<searchtext>a&lt;b</searchtext>\n"
       "\t<replacetext>\\0</replacetext>\n"
       "\t<sectioning sectiontype=\"whole file count lines\"/>\n"
       "</action>\n"},
      {"collect minimum 1 is not written; target none writes no target or backup",
       Action([](TScandroftAction& a) {
         a.ActionType = atCollect;
         a.SearchText = u"x";
         // In this table, "never" marks a value that is set on the action but must not reach the
         // text. Here the target type is still ttNone, so neither the target nor the backup
         // settings are written.
         a.TargetLocation = "/never";
         a.BackupLocation = "/never";
       }),
       "<action actiontype=\"collect\" searchtype=\"regex\" concurrent=\"1\" "
       "collectsort=\"alpha inc\">\n"
       "\t<searchtext>x</searchtext>\n"
       "\t<replacetext/>\n"
       "\t<sectioning sectiontype=\"whole file count lines\"/>\n"
       "</action>\n"},
      {"replace in place: no destination, location or encoding",
       Action([](TScandroftAction& a) {
         a.ActionType = atReplace;
         a.SearchText = u"a";
         a.Replacement = u"b";
         a.TargetType = ttSame;
         a.TargetLocation = "/never";
         // Without a backup the type alone is written, and both destination and location are
         // dropped.
         a.BackupType = btNone;
         a.BackupLocation = "/never";
       }),
       "<action actiontype=\"replace\" searchtype=\"regex\" concurrent=\"1\" targettype=\"same\" "
       "backuptype=\"none\">\n"
       "\t<searchtext>a</searchtext>\n"
       "\t<replacetext>b</replacetext>\n"
       "\t<sectioning sectiontype=\"whole file count lines\"/>\n"
       "</action>\n"},
      {"find and move into a folder tree, backups beside the original",
       Action([](TScandroftAction& a) {
         a.ActionType = atFind;
         a.SearchType = stHex;
         // Three bytes, with the length given because the first one is zero. They come out as two
         // upper-case digits each: 00, FF, 0D.
         a.SearchBytes = std::string("\x00\xFF\r", 3);
         a.TargetType = ttMove;
         a.TargetDest = tdFolderTree;
         // The move stores a destination and a location, and the encoding, line break style and
         // delimiter are written at their current values as well.
         a.TargetLocation = "/moved";
         a.TargetDelimiter = " ";
         // BackupDest keeps its default, the same folder, so this location has no use and is not
         // stored.
         a.BackupLocation = "/never";
       }),
       "<action actiontype=\"find\" searchtype=\"hex\" concurrent=\"1\" targettype=\"move\" "
       "targetdest=\"folder tree\" targetlocation=\"/moved\" targetencoding=\"bytes\" "
       "targetlinebreakstyle=\"same\" targetdelimiter=\" \" backuptype=\"multi name\" "
       "backupdest=\"same folder\">\n"
       "\t<searchbytes>00FF0D</searchbytes>\n"
       "\t<sectioning sectiontype=\"whole file count lines\"/>\n"
       "</action>\n"},
      {"an inverted find keeps its flag without sections",
       Action([](TScandroftAction& a) {
         a.ActionType = atFind;
         a.SearchType = stLiteralList;
         a.SearchTexts = {u"A", u"B"};
         // Empty labels and enabled items are the normal case and leave no attributes on the
         // searchtext elements.
         a.TextLabels = {"", ""};
         a.TextEnabled = {true, true};
         a.SectionType = scWholeFile;
         // Stored as set, although with a whole-file section type it does not make a single
         // replacement apply.
         a.InvertResults = true;
         a.TargetType = ttNone;
       }),
       "<action actiontype=\"find\" searchtype=\"literal list\" concurrent=\"1\">\n"
       "\t<searchtext>A</searchtext>\n"
       "\t<searchtext>B</searchtext>\n"
       "\t<sectioning sectiontype=\"whole file\" invertresults=\"1\"/>\n"
       "</action>\n"},
      {"literal list with labels, a disabled item and the single replacement",
       Action([](TScandroftAction& a) {
         a.ActionType = atReplace;
         a.SearchType = stLiteralList;
         // The empty second item is still written, as an element without content, so that the
         // items after it keep their positions.
         a.SearchTexts = {u"one", u"", u"three"};
         a.TextLabels = {"", " first ", "3"};
         a.TextEnabled = {true, false, true};
         // Inverted line sections make the single replacement apply, so these three are left out
         // and only Replacement is written.
         a.Replacements = {u"1", u"2", u"3"};
         a.Replacement = u"all";
         a.SectionType = scLine;
         a.InvertResults = true;
       }),
       "<action actiontype=\"replace\" searchtype=\"literal list\" concurrent=\"1\">\n"
       "\t<searchtext>one</searchtext>\n"
       "\t<searchtext label=\" first \" enabled=\"0\"/>\n"
       "\t<searchtext label=\"3\">three</searchtext>\n"
       "\t<replacetext>all</replacetext>\n"
       "\t<sectioning sectiontype=\"line\" invertresults=\"1\"/>\n"
       "</action>\n"},
      {"delimited regex: delimiters, no replacement",
       Action([](TScandroftAction& a) {
         a.ActionType = atReplace;
         a.SearchType = stRegexDelimited;
         // The line break inside the text is escaped as well, so it comes back as CR LF; a parser
         // that follows XML would reduce a raw one to LF.
         a.SearchText = u"a=b\r\nc=d";
         // Delimited types store their delimiters instead of a separate replacement. The prefix
         // delimiter is empty and therefore missing from the text.
         a.Replacement = u"never";
         a.SearchDelimiter = "\r\n";
         a.ReplaceDelimiter = "=";
       }),
       "<action actiontype=\"replace\" searchtype=\"regex delimited\" concurrent=\"1\">\n"
       "\t<searchdelimiter>&#13;&#10;</searchdelimiter>\n"
       "\t<replacedelimiter>=</replacedelimiter>\n"
       "\t<searchtext>a=b&#13;&#10;c=d</searchtext>\n"
       "\t<sectioning sectiontype=\"whole file count lines\"/>\n"
       "</action>\n"},
      {"stats with no dimensions has no replacement part",
       Action([](TScandroftAction& a) {
         a.ActionType = atStats;
         // For statistics the number of replacement parts equals Dimensions, so 0 leaves out even
         // an empty replacetext element.
         a.Dimensions = 0;
         a.SearchText = u"x";
         a.Replacement = u"never";
       }),
       "<action actiontype=\"stats\" searchtype=\"regex\" concurrent=\"1\">\n"
       "\t<searchtext>x</searchtext>\n"
       "\t<sectioning sectiontype=\"whole file count lines\"/>\n"
       "</action>\n"},
      {"extra processing over a hex list; section collect over a regex list; comments",
       Action([](TScandroftAction& a) {
         a.ActionType = atReplace;
         a.SearchText = u"s";
         // The extra part is stored in its own child element, whose attribute is called enable,
         // while the one on list items is called enabled.
         a.ExtraEnabled = true;
         a.ExtraSearchType = stHexList;
         a.ExtraConcurrent = false;
         a.ExtraCaseAdaptive = true;
         a.ExtraSearchBytesList = {"\x01", ""};
         a.ExtraBytesLabels = {"L", ""};
         a.ExtraBytesEnabled = {true, true};
         // The empty entry must still produce a replacebytes element. If it were dropped, reading
         // would find two items but one replacement and reject the action.
         a.ExtraReplacementBytesList = {"", "\x02"};
         // Delimiters belong to the delimited search types; with a hex list this one is not
         // stored.
         a.ExtraSearchDelimiter = "never";
         a.SectionType = scSectionCollect;
         a.SectionSearchType = stRegexList;
         a.SectionDotAll = true;
         a.SectionSearchTexts = {u"^a", u"^b"};
         a.SectionTextEnabled = {true, true};
         a.SectionTextLabels = {"", ""};
         // The replacements of the section part are written as collecttext elements, again one per
         // item, even when empty.
         a.SectionCollectTexts = {u"\\0", u""};
         a.SectionFindAll = true;
         a.Comments = u"Two lines\nof notes";
       }),
       "<action actiontype=\"replace\" searchtype=\"regex\" concurrent=\"1\">\n"
       "\t<searchtext>s</searchtext>\n"
       "\t<replacetext/>\n"
       "\t<extraprocessing enable=\"1\" searchtype=\"hex list\" concurrent=\"0\" "
       "caseadaptive=\"1\">\n"
       "\t\t<searchbytes label=\"L\">01</searchbytes>\n"
       "\t\t<searchbytes/>\n"
       "\t\t<replacebytes/>\n"
       "\t\t<replacebytes>02</replacebytes>\n"
       "\t</extraprocessing>\n"
       "\t<sectioning sectiontype=\"section collect\" searchtype=\"regex list\" concurrent=\"1\" "
       "dotall=\"1\" findall=\"1\">\n"
       "\t\t<searchtext>^a</searchtext>\n"
       "\t\t<searchtext>^b</searchtext>\n"
       "\t\t<collecttext>\\0</collecttext>\n"
       "\t\t<collecttext/>\n"
       "\t</sectioning>\n"
       "\t<comments>Two lines&#10;of notes</comments>\n"
       "</action>\n"},
      {"split on a delimited hex part: delimiters, no collected bytes",
       Action([](TScandroftAction& a) {
         a.SearchText = u"s";
         a.SectionType = scSplit;
         a.SectionSearchType = stHexDelimited;
         a.SectionSearchBytes = "\x0A";
         // A single blank is content and is written as it is. The empty search delimiter is left
         // out, while the collect delimiter appears with its default "===".
         a.SectionPrefixDelimiter = " ";
         // As with the main part, a delimited search type writes no separate collected bytes.
         a.SectionCollectBytes = "never";
       }),
       "<action actiontype=\"search\" searchtype=\"regex\" concurrent=\"1\">\n"
       "\t<searchtext>s</searchtext>\n"
       "\t<sectioning sectiontype=\"split\" searchtype=\"hex delimited\" concurrent=\"1\">\n"
       "\t\t<prefixdelimiter> </prefixdelimiter>\n"
       "\t\t<collectdelimiter>===</collectdelimiter>\n"
       "\t\t<searchbytes>0A</searchbytes>\n"
       "\t</sectioning>\n"
       "</action>\n"},
  };
  for (const Golden& c : cases) {
    SCOPED_TRACE(c.Title);
    const std::string xml = ElementOf(c.Action);
    EXPECT_EQ(xml, c.Xml);
    // What was written reads back to an action that writes the same, but
    // for the replacement count of statistics, which is not stored.
    std::unique_ptr<TScandroftAction> read = ActionFrom(xml);
    // The row has Dimensions 0 but is read back with 1. Written again it would gain a replacement
    // part, so comparing the texts would fail.
    if (c.Action.ActionType == atStats) {
      EXPECT_EQ(read->Dimensions, 1);
      continue;
    }
    EXPECT_EQ(ElementOf(*read), xml);
  }
}

TEST(ActionXml, ShortLabelAndEnabledArraysWriteEnabledUnlabelledItems) {
  TScandroftAction a;
  a.SearchType = stRegexList;
  a.SearchTexts = {u"a", u"b", u"c"};
  // One label for three items and no flags at all: the missing entries must be written as
  // unlabelled and enabled, without reading past the end of the arrays.
  a.TextLabels = {"A"};
  a.ExtraEnabled = true;
  a.ExtraSearchType = stHexList;
  a.ExtraSearchBytesList = {"\x01", "\x02"};
  a.ExtraBytesEnabled = {false};
  // Needed for reading back: the extra part must have as many replacements as search items.
  a.ExtraReplacementBytesList = {"", ""};
  const std::string xml = ElementOf(a);
  // Searching for all three lines at once, with their tabs, checks the depth of the items and also
  // that they follow each other directly.
  EXPECT_NE(xml.find("\t<searchtext label=\"A\">a</searchtext>\n"
                     "\t<searchtext>b</searchtext>\n"
                     "\t<searchtext>c</searchtext>\n"),
            std::string::npos)
      << xml;
  EXPECT_NE(xml.find("\t\t<searchbytes enabled=\"0\">01</searchbytes>\n"
                     "\t\t<searchbytes>02</searchbytes>\n"),
            std::string::npos)
      << xml;
  std::unique_ptr<TScandroftAction> read = ActionFrom(xml);
  // Reading gives each item a label and a flag, so the arrays come back at full length although
  // they were written from shorter ones.
  EXPECT_EQ(read->TextLabels, (std::vector<AnsiString>{"A", "", ""}));
  EXPECT_EQ(read->TextEnabled, (std::vector<bool>{true, true, true}));
  EXPECT_EQ(read->ExtraBytesEnabled, (std::vector<bool>{false, true}));
}

TEST(ActionXml, LabelsDelimitersAndLocationsKeepEveryCharacter) {
  TScandroftAction a;
  a.ActionType = atCollect;
  a.SearchType = stLiteralDelimited;
  a.SearchText = u"x";
  a.PrefixDelimiter = " ";
  a.SearchDelimiter = "\r\n";
  // Blanks at both ends and a tab would be lost if delimiters were trimmed or their white space
  // collapsed.
  a.ReplaceDelimiter = " \t=  ";
  a.TargetType = ttCopyAll;
  a.TargetLocation = "  /out/two  blanks\t ";
  a.TargetDelimiter = "\r\n\r\n";
  // A backup destination other than the same folder is needed here, or the location below would
  // not be stored.
  a.BackupDest = bdFolderTree;
  // UTF-8 with two-byte letters and a four-byte character from outside the Basic Multilingual
  // Plane.
  a.BackupLocation = "/b/\xC3\xA9t\xC3\xA9 \xF0\x9F\x98\x80";
  std::unique_ptr<TScandroftAction> read = ActionFrom(ElementOf(a));
  EXPECT_EQ(read->PrefixDelimiter, " ");
  EXPECT_EQ(read->SearchDelimiter, "\r\n");
  EXPECT_EQ(read->ReplaceDelimiter, " \t=  ");
  EXPECT_EQ(read->TargetLocation, "  /out/two  blanks\t ");
  EXPECT_EQ(read->TargetDelimiter, "\r\n\r\n");
  EXPECT_EQ(read->BackupLocation, "/b/\xC3\xA9t\xC3\xA9 \xF0\x9F\x98\x80");
  // Full equality holds only because each value set above is stored for this combination of types.
  // A new setting that is not stored would break it.
  EXPECT_EQ(*read, a);
}

// File names on POSIX systems are plain bytes, so a location need not be valid UTF-8. Replacing
// the odd bytes on writing would make the stored action point to another path.
TEST(ActionXml, PathsThatAreNotUtf8SurviveAStoredFile) {
  TScandroftAction a;
  a.ActionType = atReplace;
  a.SearchType = stLiteralList;
  a.SearchTexts = {u"x"};
  a.TextLabels = {"caf\xE9"};
  a.TextEnabled = {true};
  // One replacement for the one item, as the counts must agree.
  a.Replacements = {u""};
  a.TargetType = ttCopyModified;
  // FF and FE do not occur in UTF-8, and C3 at the end is a lead byte without its continuation.
  a.TargetLocation = "/data/\xFF\xFE/\xC3";
  std::unique_ptr<TScandroftAction> read = ActionFrom(ElementOf(a));
  EXPECT_EQ(read->TargetLocation, "/data/\xFF\xFE/\xC3");
  EXPECT_EQ(read->TextLabels, (std::vector<AnsiString>{"caf\xE9"}));
}

TEST(ActionXml, ReadingFillsTheListsAndDropsWhatIsNotStored) {
  TScandroftAction a;
  a.ActionType = atStats;
  a.Dimensions = 3;
  a.SearchType = stRegexList;
  a.SearchTexts = {u"a", u"b"};
  a.TextLabels = {"", ""};
  a.TextEnabled = {true, true};
  a.Replacements = {u"1", u"2"};
  // Only the first set of replacements is stored. The second and third come back with one empty
  // text per item, which keeps all lists as long as SearchTexts.
  a.Replacements2 = {u"x", u"y"};
  a.Replacement3 = u"z";
  std::unique_ptr<TScandroftAction> read = ActionFrom(ElementOf(a));
  EXPECT_EQ(read->Dimensions, 1);
  EXPECT_EQ(read->Replacements, a.Replacements);
  EXPECT_EQ(read->Replacements2, (std::vector<WideString>{u"", u""}));
  EXPECT_EQ(read->Replacements3, (std::vector<WideString>{u"", u""}));
  EXPECT_EQ(read->Replacement3, u"");
  // There are no byte items, so the byte lists are sized to zero.
  EXPECT_EQ(read->ReplacementBytesList2.size(), 0u);
}

TEST(ActionXml, TargetNoneLeavesTheBackupTypeOfThePreferences) {
  TScandroftBasePrefs prefs;
  prefs.DefaultBackupType = btHistory;
  // Installed before reading, since the new action takes its backup type from here and the element
  // has no target or backup attribute that would replace it.
  SetBasePrefs(&prefs);
  std::unique_ptr<TScandroftAction> read =
      ActionFrom("<action actiontype=\"replace\" searchtype=\"literal\"><searchtext>a</searchtext>"
                 "</action>");
  EXPECT_EQ(read->BackupType, btHistory);
  // Must be undone before the last check, which expects the built-in default, and before prefs
  // goes out of scope.
  SetBasePrefs(nullptr);
  EXPECT_EQ(ActionFrom("<action/>")->BackupType, btMultiName);
}

// Traces of the rules below: with a single search type, "first" is stored, the empty element
// changes nothing, and "second" replaces it. The label and enabled attributes are allowed but not
// evaluated, so even "no matter" is no boolean error.
TEST(ActionXml, AcceptedForms) {
  // Attributes in any order, "true"/"false", white space around names and
  // flags, children in any order and any number, single texts replaced by
  // later elements with content only.
  std::unique_ptr<TScandroftAction> a = ActionFrom(
      "<action dotall='true' searchtype=' literal ' actiontype='replace' concurrent=' false '>"
      "<comments >note</comments>"
      "<searchtext label='ignored' enabled='no matter'>first</searchtext>"
      "<searchtext/>"
      "<replacetext>r</replacetext>"
      "<searchtext>second</searchtext>"
      "<searchbytes>0a 0B</searchbytes>"
      "<sectioning sectiontype='line'/>"
      "<extraprocessing enable='0'/>"
      "</action>");
  EXPECT_EQ(a->ActionType, atReplace);
  EXPECT_EQ(a->SearchType, stLiteral);
  EXPECT_FALSE(a->Concurrent);
  EXPECT_TRUE(a->DotAll);
  EXPECT_EQ(a->SearchText, u"second");
  EXPECT_EQ(a->Replacement, u"r");
  // Upper- and lower-case digits and a blank between the bytes are accepted, and the bytes are
  // kept although the search type is literal.
  EXPECT_EQ(a->SearchBytes, "\x0A\x0B");
  EXPECT_EQ(a->SectionType, scLine);
  EXPECT_FALSE(a->ExtraEnabled);
  EXPECT_EQ(a->Comments, u"note");
  // Only list types collect their searchtext elements as items.
  EXPECT_TRUE(a->SearchTexts.empty());
  // An empty type is accepted and becomes a value of its own, not the default atSearch.
  EXPECT_EQ(ActionFrom("<action actiontype=''/>")->ActionType, atUnnamed);
  // White space around the number is ignored, and a negative minimum is kept as it is.
  EXPECT_EQ(ActionFrom("<action collectminimum=' -3 '/>")->CollectMinimum, -3);
}

// Messages are compared in full, including the case of the element names and the positions.
// Positions count bytes from 0: in <action><searchbytes>0G the two tags take 21 bytes, so G is at
// 22. Offset 44 for the boolean lies just behind the closing quote of 'yes'. A blank before the
// closing bracket of replacetext or replacebytes already counts as having attributes, although
// comments accepts it above.
TEST(ActionXml, StructureErrors) {
  const struct {
    const char* Xml;
    const char* Message;
  } cases[] = {
      {"<action kind='x'/>", "\"kind\" is not a valid attribute for an element of type \"Action\""},
      {"<action searchtype='Regex'/>", "\"Regex\" is not a valid value for type \"SearchType\""},
      {"<action actiontype='search' concurrent='yes'/>",
       "\"yes\" is not a valid boolean value (reached byte offset 44)"},
      {"<action targetencoding='UTF8'/>", "\"UTF8\" is not a valid value for type \"DataFormat\""},
      {"<action><target/></action>",
       "\"target\" is not a child element for an element of type \"Action\""},
      {"<action><searchtext lable='x'/></action>",
       "\"lable\" is not a valid attribute for an element of type \"SearchText\""},
      {"<action><searchbytes size='1'/></action>",
       "\"size\" is not a valid attribute for an element of type \"SearchBytes\""},
      {"<action><replacetext x='1'/></action>",
       "Elements of type \"ReplaceText\" must not have any attributes"},
      {"<action><replacetext >a</replacetext></action>",
       "Elements of type \"ReplaceText\" must not have any attributes"},
      {"<action><replacebytes >0A</replacebytes></action>",
       "Elements of type \"ReplaceBytes\" must not have any attributes"},
      {"<action><sectioning sectiontype='section collect'><collecttext a='1'/></sectioning>"
       "</action>",
       "Elements of type \"CollectText\" must not have any attributes"},
      {"<action><sectioning><collectbytes a='1'/></sectioning></action>",
       "Elements of type \"CollectBytes\" must not have any attributes"},
      {"<action><searchdelimiter x='1'>,</searchdelimiter></action>",
       "Elements of type \"searchdelimiter\" must not have any attributes"},
      {"<action><searchtext>a<b/></searchtext></action>",
       "Elements of type \"searchtext\" must not contain any child elements"},
      {"<action><searchtext>a</replacetext></action>",
       "Opening tag \"searchtext\" does not correspond with closing tag \"replacetext\""},
      {"<action><searchbytes>0G</searchbytes></action>",
       "Character \"G\" at byte position 22 is not a valid hexadecimal character"},
      {"<action><extraprocessing level='1'/></action>",
       "\"level\" is not a valid attribute for an element of type \"Action/extraprocessing\""},
      {"<action><extraprocessing><collecttext/></extraprocessing></action>",
       "\"collecttext\" is not a child element for an element of type \"Action/extraprocessing\""},
      {"<action><extraprocessing></extra></action>",
       "Opening tag \"extraprocessing\" does not correspond with closing tag \"extra\""},
      {"<action><sectioning caseadaptive='1'/></action>",
       "\"caseadaptive\" is not a valid attribute for an element of type \"Action/sectioning\""},
      {"<action><sectioning><replacetext/></sectioning></action>",
       "\"replacetext\" is not a child element for an element of type \"Action/sectioning\""},
      {"<action><sectioning></section></action>",
       "Opening tag \"sectioning\" does not correspond with closing tag \"section\""},
      {"<action><comments a='1'>x</comments></action>",
       "Elements of type \"Action/comments\" must not have any attributes"},
      {"<action><comments>x<b/></comments></action>",
       "Elements of type \"Action/comments\" must not contain any child elements"},
      {"<action><comments>x</comment></action>",
       "Opening tag \"comments\" does not correspond with closing tag \"comment\""},
  };
  // The input is added to the failure output because the rows have no titles.
  for (const auto& c : cases) EXPECT_EQ(ReadError(c.Xml), c.Message) << c.Xml;
}

// The value must be a complete decimal number that fits in 32 bits: 2147483648 is one more than
// the largest, and a lone sign has no digits. The exception type is checked here, not the message.
TEST(ActionXml, CollectMinimumThatIsNoIntegerIsAConversionError) {
  for (const char* value : {"", "five", "5x", "2147483648", "0x10", "+"}) {
    const std::string xml = std::string("<action collectminimum='") + value + "'/>";
    EXPECT_THROW(ActionFrom(xml), EConvertError) << value;
  }
}

constexpr char kMainCount[] =
    "The number of search items and replacement items in the main part of a Scandroft action "
    "must be identical.";
constexpr char kExtraCount[] =
    "The number of search items and replacement items in the extra processing part of a "
    "Scandroft action must be identical.";
constexpr char kSectionCount[] =
    "The number of search items and collect items in the sectioning part of a Scandroft action "
    "must be identical.";

// Numbers the contents so that order can be checked: two replacetext elements with "r" hold r0 and
// r1. For byte elements text must be one hexadecimal digit and count at most 10, so that "0" gives
// whole bytes such as 00 and 01; the default "t" is no such digit.
std::string Items(const char* element, int count, const char* text = "t") {
  std::string out;
  for (int i = 0; i < count; ++i)
    out += std::string("<") + element + ">" + text + std::to_string(i) + "</" + element + ">";
  return out;
}

// In the main and section parts a list without any replacements is filled up with empty ones, and
// other differences in number are errors. The extra part rejects even a missing set. If a single
// replacement applies, the main part skips the count, moves the first replacement into Replacement
// and leaves one empty entry per item.
TEST(ActionXml, ListReconciliation) {
  const std::string three = Items("searchtext", 3);
  // Lines are sections, so inverting them makes the single replacement apply. This element follows
  // the replacements in the rows, so the counts can only be judged after all children have been
  // read.
  const std::string invert = "<sectioning sectiontype='line' invertresults='1'/>";
  const struct {
    const char* Title;
    std::string Body;  // inside <action actiontype='replace' searchtype='literal list'>
    // Null for a body that must be accepted; otherwise the expected message, and the two fields
    // below are not looked at.
    const char* Error;
    // For three items and five replacements with a single replacement in force this is three empty
    // texts; r0 is expected in Replacement, and r1 to r4 are gone.
    std::vector<WideString> Replacements;
    WideString Replacement;
  } cases[] = {
      {"no replacetext: padded", three, nullptr, {u"", u"", u""}, u""},
      {"two of three", three + Items("replacetext", 2), kMainCount, {}, u""},
      {"three of three", three + Items("replacetext", 3, "r"), nullptr, {u"r0", u"r1", u"r2"}, u""},
      {"four of three", three + Items("replacetext", 4), kMainCount, {}, u""},
      {"replacements without items", Items("replacetext", 2), kMainCount, {}, u""},
      {"single replacement: first becomes the one", three + Items("replacetext", 1, "r") + invert,
       nullptr, {u"", u"", u""}, u"r0"},
      {"single replacement: extra ones cut", three + Items("replacetext", 5, "r") + invert,
       nullptr, {u"", u"", u""}, u"r0"},
      {"single replacement through sectioning find-all",
       three + Items("replacetext", 2, "r") +
           "<sectioning sectiontype='split' findall='1' replacesections='1'/>",
       nullptr, {u"", u"", u""}, u"r0"},
      {"find-all without replacing whole sections counts items",
       three + Items("replacetext", 2) + "<sectioning sectiontype='split' findall='1'/>",
       kMainCount, {}, u""},
      {"inverted without sections counts items",
       three + Items("replacetext", 2) + "<sectioning sectiontype='whole file' invertresults='1'/>",
       kMainCount, {}, u""},
      {"byte list of two with one replacement",
       Items("searchbytes", 2, "0") + Items("replacebytes", 1, "1"), kMainCount, {}, u""},
      {"extra: three items, two replacements",
       "<extraprocessing enable='1' searchtype='regex list'>" + Items("searchtext", 3) +
           Items("replacetext", 2) + "</extraprocessing>",
       kExtraCount, {}, u""},
      {"extra: no replacements is an error too",
       "<extraprocessing enable='1' searchtype='hex list'>" + Items("searchbytes", 1, "0") +
           "</extraprocessing>",
       kExtraCount, {}, u""},
      {"sectioning: no collected texts padded",
       "<sectioning sectiontype='section collect' searchtype='regex list'>" +
           Items("searchtext", 2) + "</sectioning>",
       nullptr, {}, u""},
      {"sectioning: one of two collected",
       "<sectioning sectiontype='section collect' searchtype='regex list'>" +
           Items("searchtext", 2) + Items("collecttext", 1) + "</sectioning>",
       kSectionCount, {}, u""},
      {"sectioning: byte list counts too",
       "<sectioning sectiontype='section collect' searchtype='hex list'>" +
           Items("searchbytes", 2, "0") + Items("collectbytes", 3, "1") + "</sectioning>",
       kSectionCount, {}, u""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Title);
    // The outer search type is a text list in every row, yet the row with byte elements still
    // fails: byte items are counted whatever the search type.
    const std::string xml =
        "<action actiontype='replace' searchtype='literal list'>" + c.Body + "</action>";
    if (c.Error) {
      EXPECT_EQ(ReadError(xml), c.Error);
      continue;
    }
    std::unique_ptr<TScandroftAction> a = ActionFrom(xml);
    EXPECT_EQ(a->Replacements, c.Replacements);
    EXPECT_EQ(a->Replacement, c.Replacement);
    // The further replacement sets follow the number of items too, although a replace action does
    // not use them.
    EXPECT_EQ(a->Replacements2.size(), a->SearchTexts.size());
    // In the row that leaves out collecttext this requires two padded entries; in the other
    // accepted rows both lists are empty.
    EXPECT_EQ(a->SectionCollectTexts.size(), a->SectionSearchTexts.size());
  }
}

}  // namespace
}  // namespace scandroft

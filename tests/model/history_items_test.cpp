/*
 * Checks that a search history entry keeps its content when saved to a settings section and read
 * back, taken from or put into an action, and shortened to a caption. Entry fills just the fields
 * its search type stores, so a round trip can be judged by comparing whole items. Lists are
 * parallel arrays of searches, replacements, labels and enabled flags, and the tests hold their
 * lengths together even when the input is short or its count is nonsense.
 */
#include <gtest/gtest.h>

#include <string>

#include "model/history/history_items.h"
#include "platform/settings.h"
#include "tests/model/model_xml.h"

namespace scandroft {
namespace {

using namespace std::string_literals;
using modeltest::XmlError;

// The s suffix builds the string with its length, so the leading zero byte counts: five bytes in
// all. Built from the bare literal, it would end at that zero and be empty.
const std::string kAwkward = "\x00\x0A\x0D\x20\xFF"s;

// An entry using every field its search type keeps, with awkward bytes and
// texts wherever they can go.
THistorySearchTextItem Entry(TSearchType type) {
  THistorySearchTextItem item;
  item.SearchType = type;
  // A leading blank, a line break, a character that needs a surrogate pair in UTF-16 and whatever
  // an invalid UTF-8 byte converts to, so trimming or a lossy conversion in the store shows up.
  const WideString text = u" \r\n\u00E9\U0001F600 " + Utf8ToWide("\xFF");
  if (IsListSearchType(type)) {
    if (IsHexSearchType(type)) {
      // The empty string is at index 1 of the searches but index 0 of the replacements, so arrays
      // swapped or shifted on the way cannot compare equal.
      item.SearchBytesList = {kAwkward, "", "x"};
      item.ReplacementBytesList = {"", kAwkward, "y"};
      item.BytesLabels = {"", " L ", "\r\n"};
      item.BytesEnabled = {true, false, true};
    } else {
      item.SearchTexts = {text, u"", u"b"};
      item.Replacements = {u"", text, u"c"};
      item.TextLabels = {"", " L ", "\r\n"};
      item.TextEnabled = {true, false, true};
    }
    return item;
  }
  // Not an else branch: stHexDelimited is delimited and hex, and needs the bytes below as well.
  if (IsDelimitedSearchType(type)) {
    item.PrefixDelimiter = kAwkward;
    item.SearchDelimiter = "\r\n";
    item.ReplaceDelimiter = " ";
  }
  if (IsHexSearchType(type)) {
    item.SearchBytes = kAwkward;
    if (type == stHex) item.ReplacementBytes = kAwkward + kAwkward;
  } else {
    item.SearchText = text;
    if (!IsDelimitedSearchType(type)) item.Replacement = text + text;
  }
  return item;
}

TEST(HistoryItem, EverySearchTypeSurvivesTheSettingsStore) {
  // Runs over the enumeration's numbers; a type above 8 is not tested until this bound is raised.
  for (int t = 0; t <= 8; ++t) {
    const THistorySearchTextItem saved = Entry(static_cast<TSearchType>(t));
    SCOPED_TRACE(std::string(StoredName(saved.SearchType)));
    TMemIniFile ini("");
    // A key left from an earlier entry in the same section. Saving must drop it, or a short list
    // written over a long one would leave the old tail behind.
    ini.WriteString("Search 1", "Stale", "gone");
    saved.SaveToIni(ini, "Search 1");
    EXPECT_FALSE(ini.ValueExists("Search 1", "Stale"));
    // Through the file's text, as the store writes and reads it.
    TMemIniFile reread("");
    EXPECT_EQ(reread.SetText(ini.ToText()), "");
    EXPECT_EQ(THistorySearchTextItem::LoadFromIni(reread, "Search 1"), saved);
  }
}

TEST(HistoryItem, KeysOfAList) {
  TMemIniFile ini("");
  THistorySearchTextItem item;
  item.SearchType = stRegexList;
  item.SearchTexts = {u"a", u"b"};
  item.Replacements = {u"1", u"2"};
  item.TextLabels = {"first", ""};
  item.TextEnabled = {true, false};
  item.SaveToIni(ini, "H");
  // Pins the stored format: items numbered from 0, flags as 1 and 0, and an empty label still
  // written as a key.
  EXPECT_EQ(ini.ToText(),
            "[H]\nSearchType=regex list\nCount=2\n"
            "Label0=first\nEnabled0=1\nSearchText0=a\nReplaceText0=1\n"
            "Label1=\nEnabled1=0\nSearchText1=b\nReplaceText1=2\n");
}

TEST(HistoryItem, MissingKeysAndBadCounts) {
  TMemIniFile ini("");
  EXPECT_EQ(THistorySearchTextItem::LoadFromIni(ini, "None"), THistorySearchTextItem());
  ini.WriteString("L", "SearchType", "literal list");
  ini.WriteInteger("L", "Count", 2);
  // Only the second item's text is present. The first reads as empty, and missing labels and flags
  // become empty and enabled, so each array still has Count elements.
  ini.WriteString("L", "SearchText1", "b");
  THistorySearchTextItem item = THistorySearchTextItem::LoadFromIni(ini, "L");
  EXPECT_EQ(item.SearchTexts, (std::vector<WideString>{u"", u"b"}));
  EXPECT_EQ(item.TextEnabled, (std::vector<bool>{true, true}));
  EXPECT_EQ(item.TextLabels, (std::vector<AnsiString>{"", ""}));
  // The section holds three keys. A count of 2 was accepted above, while negative counts, 4 and
  // two billion give an empty list, so a damaged count cannot ask for a huge allocation.
  for (int count : {-1, -2147483647, 4, 2000000000}) {
    ini.WriteInteger("L", "Count", count);
    item = THistorySearchTextItem::LoadFromIni(ini, "L");
    EXPECT_TRUE(item.SearchTexts.empty()) << count;
    EXPECT_TRUE(item.TextEnabled.empty()) << count;
  }
  // A type name that is present but unknown raises, unlike a missing key.
  ini.WriteString("L", "SearchType", "Regex");
  EXPECT_EQ(XmlError([&] { THistorySearchTextItem::LoadFromIni(ini, "L"); }),
            "\"Regex\" is not a valid value for type \"SearchType\"");
}

TEST(HistoryItem, FromAndIntoEachPartOfAnAction) {
  TScandroftAction action;
  action.SearchType = stLiteral;
  action.SearchText = u"main";
  action.Replacement = u"r";
  action.ExtraSearchType = stHexDelimited;
  action.ExtraSearchBytes = "\x01";
  action.ExtraPrefixDelimiter = "p";
  action.SectionSearchType = stRegexList;
  // The search texts set the length: with two of them, one collect text and one flag, the second
  // item gets an empty replacement and is enabled.
  action.SectionSearchTexts = {u"a", u"b"};
  action.SectionCollectTexts = {u"1"};  // shorter: read as empty
  action.SectionTextEnabled = {false};

  const THistorySearchTextItem main = THistorySearchTextItem::CreateFromAction(action, apMain);
  EXPECT_EQ(main.SearchText, u"main");
  EXPECT_EQ(main.Replacement, u"r");
  const THistorySearchTextItem extra = THistorySearchTextItem::CreateFromAction(action, apExtra);
  EXPECT_EQ(extra.SearchType, stHexDelimited);
  EXPECT_EQ(extra.SearchBytes, "\x01");
  EXPECT_EQ(extra.PrefixDelimiter, "p");
  const THistorySearchTextItem section = THistorySearchTextItem::CreateFromAction(action, apSection);
  EXPECT_EQ(section.SearchTexts, (std::vector<WideString>{u"a", u"b"}));
  EXPECT_EQ(section.Replacements, (std::vector<WideString>{u"1", u""}));
  EXPECT_EQ(section.TextEnabled, (std::vector<bool>{false, true}));
  EXPECT_EQ(section.TextLabels, (std::vector<AnsiString>{"", ""}));

  // A list entry into the extra part sizes that part's arrays.
  TScandroftAction target;
  // Four old texts but one label: the target's arrays start both longer and shorter than the two
  // items assigned, and must end at two.
  target.ExtraSearchTexts = {u"old", u"old", u"old", u"old"};
  target.ExtraTextLabels = {"x"};
  section.AssignTo(target, apExtra);
  EXPECT_EQ(target.ExtraSearchType, stRegexList);
  EXPECT_EQ(target.ExtraSearchTexts, section.SearchTexts);
  EXPECT_EQ(target.ExtraReplacements, section.Replacements);
  EXPECT_EQ(target.ExtraTextLabels.size(), 2u);
  EXPECT_EQ(target.ExtraTextEnabled, section.TextEnabled);

  // The same for a byte list into the main part; the second and third
  // replacements stay as they were.
  THistorySearchTextItem bytes = Entry(stHexList);
  target.ReplacementBytesList2 = {"keep"};
  bytes.AssignTo(target, apMain);
  EXPECT_EQ(target.SearchType, stHexList);
  EXPECT_EQ(target.SearchBytesList, bytes.SearchBytesList);
  EXPECT_EQ(target.BytesLabels, bytes.BytesLabels);
  EXPECT_EQ(target.BytesEnabled, bytes.BytesEnabled);
  EXPECT_EQ(target.ReplacementBytesList, bytes.ReplacementBytesList);
  EXPECT_EQ(target.ReplacementBytesList2, std::vector<AnsiString>{"keep"});
  EXPECT_EQ(THistorySearchTextItem::CreateFromAction(target, apMain), bytes);
}

TEST(HistoryItem, Captions) {
  auto list = [](int count, bool labels) {
    THistorySearchTextItem item;
    item.SearchType = stRegexList;
    for (int i = 0; i < count; ++i) {
      item.SearchTexts.push_back(u"item number " + Utf8ToWide(std::to_string(i)) + u" is long");
      item.TextLabels.push_back(labels && i % 2 ? "L" + std::to_string(i) : "");
      item.TextEnabled.push_back(true);
      item.Replacements.push_back(u"");
    }
    return item;
  };
  EXPECT_EQ(list(0, false).GetCaption(true), "");
  EXPECT_EQ(list(2, true).GetCaption(true), "item number 0 i..., L1");
  EXPECT_EQ(list(6, false).GetCaption(false),
            "item number 0 i..., item number 1 i..., item number 2 i..., item number 3 i..., "
            "item number 4 i..., item number 5 i...");
  // Six items were listed in full above; with eight, the first six are followed by the total. Odd
  // items show their label, the others their text cut to 15 characters.
  EXPECT_EQ(list(8, true).GetCaption(true),
            "item number 0 i..., L1, item number 2 i..., L3, item number 4 i..., L5, ... (8 steps)");

  THistorySearchTextItem regex;
  regex.SearchType = stRegex;
  regex.SearchText = WideString(100, u'a');
  regex.Replacement = WideString(100, u'b');
  EXPECT_EQ(regex.GetCaption(true), std::string(45, 'a') + "... -> " + std::string(45, 'b') + "...");
  EXPECT_EQ(regex.GetCaption(false), std::string(90, 'a') + "...");
  // The limit per side is fixed: the short search leaves 40 characters unused, yet the replacement
  // is still cut at 45.
  regex.SearchText = u"short";
  EXPECT_EQ(regex.GetCaption(true), "short -> " + std::string(45, 'b') + "...");

  THistorySearchTextItem hex;
  hex.SearchType = stHex;
  hex.SearchBytes = "AB";
  hex.ReplacementBytes = "C";
  EXPECT_EQ(hex.GetCaption(true), "AB -> C");
  // ReplacementBytes still holds "C"; the caption goes by the type, not by what the field
  // contains.
  hex.SearchType = stHexDelimited;
  EXPECT_EQ(hex.GetCaption(true), "AB");
}

// A short part is cut at 15 characters, paired or not; otherwise the limit is 45 for one side of a
// pair and 90 for a text alone. The dots come on top: 16 characters in give 18 out.
TEST(HistoryItem, AbbreviationLimitsCountCharacters) {
  struct {
    std::string Text;
    bool Paired, Short;
    std::string Expected;
  } cases[] = {
      {std::string(15, 'x'), false, true, std::string(15, 'x')},
      {std::string(16, 'x'), true, true, std::string(15, 'x') + "..."},
      {std::string(45, 'x'), true, false, std::string(45, 'x')},
      {std::string(46, 'x'), true, false, std::string(45, 'x') + "..."},
      {std::string(90, 'x'), false, false, std::string(90, 'x')},
      {std::string(91, 'x'), false, false, std::string(90, 'x') + "..."},
      // Sixteen two-byte characters: cut after the fifteenth, never inside one.
      {[] { std::string s; for (int i = 0; i < 16; ++i) s += "\xC3\xA9"; return s; }(), false,
       true, [] { std::string s; for (int i = 0; i < 15; ++i) s += "\xC3\xA9"; return s + "..."; }()},
      // A byte that is not UTF-8 counts as one character.
      {std::string(14, 'x') + "\xFF" + "yz", false, true, std::string(14, 'x') + "\xFF..."},
  };
  for (const auto& c : cases)
    EXPECT_EQ(THistorySearchTextItem::AbbreviateText(c.Text, c.Paired, c.Short), c.Expected) << c.Text;
}

}  // namespace
}  // namespace scandroft

// Loading scheme files: the line rules, each version's layout, the mapping
// of styles and targets, and every way a file is refused.
#include <gtest/gtest.h>

#include "editor_controls/schemes/cscs_parser.h"
#include "editor_controls/schemes/cscs_reader.h"
#include "platform/streams.h"
#include "tests/editor_controls/support/scheme_text.h"
#include "tests/support/temp_dir.h"

namespace scandroft::test {
namespace {

TEST(CSCSReaderTest, LineRules) {
  // A lone CR ends the text, but the line runs on to the LF, so "skipped" is dropped. 0x1A ends
  // the input. The literal is split after it because the "af" of "after" would otherwise be read
  // as more hex digits.
  const std::string bytes =
      "plain\r\n"
      "lone\rskipped\n"
      "trailing  \n"
      "\n"
      "\n"
      "  -12 rest of line\n"
      "\t+7\n"
      "True\n"
      "t\n"
      "F\n"
      "last\x1A"
      "after ctrl-z\n";
  TCustomMemoryStream stream(bytes.data(), bytes.size());
  TCSCSReader r(stream);
  EXPECT_EQ(r.ReadString(), "plain");
  EXPECT_EQ(r.ReadString(), "lone");
  EXPECT_EQ(r.ReadString(), "trailing  ");
  // Integers also allow leading blanks and ignore what follows a blank after the digits.
  EXPECT_EQ(r.ReadInteger(), -12);  // over the empty lines
  EXPECT_EQ(r.ReadInteger(), 7);
  EXPECT_TRUE(r.ReadBoolean());
  // Neither "t" nor "F" is an error; both read as false.
  EXPECT_FALSE(r.ReadBoolean());
  EXPECT_FALSE(r.ReadBoolean());
  EXPECT_FALSE(r.Eof());
  EXPECT_EQ(r.ReadString(), "last");
  EXPECT_TRUE(r.Eof());
  // Past the end, strings read as empty and integers as 0, but a Boolean raises. That is what
  // stops a truncated scheme from loading as if its missing lines were blank.
  EXPECT_EQ(r.ReadString(), "");
  EXPECT_EQ(r.ReadInteger(), 0);
  EXPECT_THROW(r.ReadBoolean(), EConvertError);
}

TEST(CSCSReaderTest, BadValues) {
  // The two long numbers lie one step outside the 32-bit range. The last one is only 1 in value
  // and is refused for its length; with one zero fewer it is accepted below.
  const char* const kIntegers[] = {"12abc", "x", "-", "2147483648", "-2147483649",
                                   "000000000000000000000000000000001" /* 33 characters */};
  for (const char* text : kIntegers) {
    const std::string bytes = std::string(text) + "\n";
    TCustomMemoryStream stream(bytes.data(), bytes.size());
    TCSCSReader r(stream);
    EXPECT_THROW(r.ReadInteger(), EConvertError) << text;
  }
  const std::string edges = "-2147483648\n00000000000000000000000000000001\n\nx\n";
  TCustomMemoryStream stream(edges.data(), edges.size());
  TCSCSReader r(stream);
  EXPECT_EQ(r.ReadInteger(), INT32_MIN);
  EXPECT_EQ(r.ReadInteger(), 1);
  // Unlike ReadInteger, ReadBoolean does not skip empty lines. The line is used up even though the
  // call raises, so the next call reads "x", which is false.
  EXPECT_THROW(r.ReadBoolean(), EConvertError);  // the empty line
  EXPECT_FALSE(r.ReadBoolean());
}

// All loads of a test write the same file name in its own folder, so Invalid can build the
// expected message without knowing which text was loaded.
class CSCSLoaderTest : public ::testing::Test {
 protected:
  std::unique_ptr<TCSCSParser> Load(const std::string& bytes) {
    auto parser = std::make_unique<TCSCSParser>();
    parser->LoadFromFile(Dir.Write("s.vxcscs", bytes));
    return parser;
  }
  // The message of the load's error, "" when it loads.
  std::string Error(const std::string& bytes) {
    // Only the scheme error is turned into text. Any other exception type escapes and fails the
    // test, so a reader's EConvertError must not come through unconverted.
    try {
      Load(bytes);
      return "";
    } catch (const ECSCSError& e) {
      return e.Message();
    }
  }
  std::string Invalid() const { return Dir / "s.vxcscs" + " is not a valid VXCSCS file"; }

  TTempDir Dir;
};

// A version 4 file written out line by line: every field lands in place.
TEST_F(CSCSLoaderTest, Version4) {
  // After the head come two counted blocks, comments and example, then the main list: default
  // style, spell-check flag, item count. An item takes eleven lines: name, extra text, expression,
  // two Booleans, style, action, two parameters, target, spell-check flag. The bracket count with
  // its pairs and the sub-syntax count close the file.
  const std::string file =
      "VXCSCS\r\n4\r\nINI file\r\n*.ini;*.cfg\r\nScandroft\r\nmail@example.org\r\nhttps://a\r\n"
      "https://b\r\nT\r\n;\r\n\r\n"
      "2\r\nfirst\r\nsecond\r\n"
      "1\r\n[s]\r\n"
      "0\r\nT\r\n"
      "2\r\n"
      "Comment\r\nextra\r\n^[ \\t]*;.*\r\nF\r\nF\r\n5\r\n0\r\n\r\n\r\n0\r\nF\r\n"
      "Key\r\n\r\n^\\w+(?==)\r\nF\r\nF\r\n16\r\n4\r\nhttp://$0\r\n\r\n0\r\nT\r\n"
      "1\r\n[\r\n]\r\nF\r\n3\r\n"
      "0\r\n";
  auto p = Load(file);
  EXPECT_EQ(p->SyntaxName, "INI file");
  EXPECT_EQ(p->Extensions, "*.ini;*.cfg");
  EXPECT_EQ(p->AuthorName, "Scandroft");
  EXPECT_EQ(p->AuthorEmail, "mail@example.org");
  EXPECT_EQ(p->AuthorWeb, "https://a");
  EXPECT_EQ(p->FileTypeWeb, "https://b");
  EXPECT_TRUE(p->Selectable);
  EXPECT_EQ(p->StartOfComment, ";");
  EXPECT_EQ(p->EndOfComment, "");
  // Each counted line gets a CRLF, the last one too, whatever line ends the file uses; the version
  // 1 test gets the same from LF.
  EXPECT_EQ(p->Comments, "first\r\nsecond\r\n");
  EXPECT_EQ(p->Example, "[s]\r\n");
  ASSERT_EQ(p->SubSyntaxes.size(), 1u);
  const TCSCSSubSyntax& main = *p->SubSyntaxes[0];
  EXPECT_EQ(main.DefaultStyle, 0);
  EXPECT_TRUE(main.DefaultColor.SpellCheck);
  ASSERT_EQ(main.ItemCount(), 2);
  EXPECT_EQ(main.Colors[0]->Name, "Comment");
  EXPECT_EQ(main.Colors[0]->ExtraText, "extra");
  // A style above 0 in the file selects the palette entry one higher: 5 gives 6, and 16 gives 17
  // below.
  EXPECT_EQ(main.Colors[0]->StyleIndex, 6);
  // Index 0 is the list's own default colour, so items count from 1 and two items make three
  // colours.
  EXPECT_EQ(main.Colors[0]->Index, 1);
  EXPECT_EQ(main.Colors[0]->Action, actNone);
  EXPECT_EQ(main.Colors[0]->Color.Cursor, 0);
  // An empty parameter line leaves the template null rather than making an empty one.
  EXPECT_EQ(main.Colors[0]->Param1Template, nullptr);
  EXPECT_EQ(main.Colors[1]->StyleIndex, 17);
  EXPECT_EQ(main.Colors[1]->Action, actOpenBrowser);
  EXPECT_EQ(main.Colors[1]->Color.Cursor, crSyntaxHandPoint);
  EXPECT_TRUE(main.Colors[1]->Color.SpellCheck);
  EXPECT_NE(main.Colors[1]->Param1Template, nullptr);
  EXPECT_EQ(main.Colors[1]->Param2Template, nullptr);
  ASSERT_EQ(p->Brackets.size(), 1u);
  EXPECT_EQ(p->Brackets[0].Open, u"[");
  EXPECT_EQ(p->Brackets[0].Close, u"]");
  EXPECT_FALSE(p->Brackets[0].Nestable);
  EXPECT_EQ(p->Brackets[0].Mode, 3);
  EXPECT_TRUE(p->HasBrackets);
  EXPECT_FALSE(p->LineRestartable);  // "." reaches a line separator
  EXPECT_EQ(p->GetSyntaxColorCount(), 3);
  EXPECT_EQ(p->GetSyntaxColorNames(0), "Plain text");
  EXPECT_EQ(p->GetSyntaxColorNames(2), "Key");
}

TEST_F(CSCSLoaderTest, Version1MovesTargetsAndHasNoLaterLines) {
  TSchemeText s;
  s.Version = 1;
  s.Comments = {"c"};
  s.Items = {{"a", 1, 3}, {"b", 2, 0}, {"c", 3, 1}};
  s.Subs = {{0, 0, {{"x"}}}, {0, 0, {{"y"}}}};
  auto p = Load(s.Text());
  const TCSCSSubSyntax& main = *p->SubSyntaxes[0];
  // Version 1 targets other than 0 move up by one, because 1 came to mean going back. After the
  // move, k + 2 enters SubSyntaxes[k], with the main list as 0: 3 becomes 4 and enters 2.
  EXPECT_EQ(main.Colors[0]->Target, 4);  // sub-syntax 2
  EXPECT_EQ(main.Colors[1]->Target, 0);
  EXPECT_EQ(main.Colors[2]->Target, 2);  // sub-syntax 0, not back
  EXPECT_EQ(p->FileTypeWeb, "");
  EXPECT_EQ(p->Comments, "c\r\n");
  EXPECT_EQ(p->Example, "");
}

TEST_F(CSCSLoaderTest, Version3HasTemplatesButNoEndOfCommentExampleOrMode) {
  TSchemeText s;
  s.Version = 3;
  s.Items = {{"a", 1, 0, false, false, 2, "$0.txt", "b"}};
  s.Brackets = {{"(", ")", true, 0}, {"{", "}", false, 0}};
  std::string text = s.Text();
  auto p = Load(text);
  EXPECT_EQ(p->EndOfComment, "");
  EXPECT_EQ(p->Example, "");
  // Version 3 pairs have no mode line. Reading one would take the "{" line of the second pair and
  // shift all that follows, so the second pair's values check the layout as well as the default
  // mode.
  ASSERT_EQ(p->Brackets.size(), 2u);
  EXPECT_EQ(p->Brackets[1].Mode, 0);
  EXPECT_FALSE(p->Brackets[1].Nestable);
  EXPECT_NE(p->SubSyntaxes[0]->Colors[0]->Param1Template, nullptr);
  EXPECT_NE(p->SubSyntaxes[0]->Colors[0]->Param2Template, nullptr);
}

TEST_F(CSCSLoaderTest, StylesAndBooleans) {
  // Styles 0, -5 and 1 select palette entries 0, 0 and 2; "True" is true,
  // "t" is not.
  TSchemeText s;
  s.MainStyle = -5;
  s.Items = {{"a", 0}, {"b", -5}, {"c", 1}};
  s.Subs = {{0, 21, {{"d", 7}}}};
  std::string text = s.Text();
  // TSchemeText writes its Booleans as "T" and "F", so other spellings are put into the finished
  // text. If the pattern were absent, find would give npos and replace would throw, so a changed
  // layout cannot pass unnoticed.
  const std::string spell = "sub\n0\n21\nF\n";
  text.replace(text.find(spell), spell.size(), "sub\n0\n21\nTrue\n");
  const std::string item = "\nF\nF\n0\n0\n\n\n0\nF\n";
  text.replace(text.find(item), item.size(), "\nt\nF\n0\n0\n\n\n0\nF\n");
  auto p = Load(text);
  EXPECT_EQ(p->SubSyntaxes[0]->DefaultStyle, 0);
  EXPECT_EQ(p->SubSyntaxes[0]->Colors[0]->StyleIndex, 0);
  EXPECT_EQ(p->SubSyntaxes[0]->Colors[1]->StyleIndex, 0);
  EXPECT_EQ(p->SubSyntaxes[0]->Colors[2]->StyleIndex, 2);
  EXPECT_EQ(p->SubSyntaxes[1]->DefaultStyle, 22);
  EXPECT_TRUE(p->SubSyntaxes[1]->DefaultColor.SpellCheck);
  EXPECT_EQ(p->SubSyntaxes[1]->Colors[0]->StyleIndex, 8);
  // The main list takes index 0 for its default and 1 to 3 for its items, so the sub-syntax starts
  // at 4, its item is 5 and there are 6 colours.
  EXPECT_EQ(p->SubSyntaxes[1]->FirstIndex, 4);
  EXPECT_EQ(p->SubSyntaxes[1]->Colors[0]->Index, 5);
  EXPECT_EQ(p->GetSyntaxColorCount(), 6);
  int sub = -1;
  // Index 4 is a default colour, which has no item; the result is null but sub is still set.
  EXPECT_EQ(p->GetCSCS(4, sub), nullptr);
  EXPECT_EQ(sub, 1);
  EXPECT_EQ(p->GetCSCS(3, sub), p->SubSyntaxes[0]->Colors[2].get());
  EXPECT_EQ(sub, 0);
  EXPECT_THROW(p->GetCSCS(6, sub), ERangeError);
  EXPECT_THROW(p->GetSyntaxColors(-1), ERangeError);
  EXPECT_THROW(p->GetSyntaxColorNames(6), ERangeError);
}

TEST_F(CSCSLoaderTest, LineRestartable) {
  struct Case {
    std::string Regex;
    int SubKind;  // -1: no sub-syntax
    bool Expected;
  };
  // Patterns that can take a line separator clear the flag. The class with \n-\r excludes LF to CR
  // as a range and names the other three separators, so it keeps the flag. In the last two cases
  // the sub-syntax item matches line breaks, yet only kind 1, the toggle whose region can run on
  // over lines, clears it.
  const Case kCases[] = {
      {"abc", -1, true},
      {"a\\sb", -1, false},
      {"[^x]", -1, false},
      {"a\\nb", -1, false},
      // "." stops only at CR, LF, VT and FF; NEL, LS and PS break lines too.
      {"a.b", -1, false},
      {"[^x\\r\\n]+", -1, false},
      {"[^x\\n-\\r\\x85\\u2028\\u2029]+", -1, true},
      {"(?s:a.b)", -1, false},
      {"abc", 0, true},
      {"abc", 1, false},
  };
  for (const Case& c : kCases) {
    TSchemeText s;
    s.Items = {{c.Regex}};
    if (c.SubKind >= 0) s.Subs = {{c.SubKind, 0, {{"[\\s\\S]"}}}};
    EXPECT_EQ(Load(s.Text())->LineRestartable, c.Expected) << c.Regex << " " << c.SubKind;
  }
}

TEST_F(CSCSLoaderTest, EachFailureGivesTheSchemeError) {
  TSchemeText good;
  good.Items = {{"a"}};
  good.Brackets = {{"(", ")"}};
  good.Subs = {{0, 0, {{"b"}}}};
  const std::string base = good.Text();
  // If the base did not load, each case below would fail for a reason other than its own edit.
  ASSERT_EQ(Error(base), "");
  // Replaces the first occurrence in a copy of base. The patterns carry neighbouring lines because
  // a bare "0" or "T" would hit an earlier field.
  auto replaced = [&](const std::string& from, const std::string& to) {
    std::string text = base;
    const std::size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    return text.replace(at, from.size(), to);
  };
  struct Case {
    const char* Why;
    std::string Text;
  };
  // In "\n0\n0\n0\nT\n1\n" the zeros are the comment count, the example count and the main style.
  // The last case raises the count that follows the bracket pair to 5 and cuts the text right
  // after it: ")\nT\n0\n5\n" is 8 characters.
  const Case kCases[] = {
      {"first line", replaced("VXCSCS\n", "VXCSC\n")},
      {"first line in lower case", replaced("VXCSCS\n", "vxcscs\n")},
      {"version 0", replaced("VXCSCS\n4\n", "VXCSCS\n0\n")},
      {"version 5", replaced("VXCSCS\n4\n", "VXCSCS\n5\n")},
      {"version not a number", replaced("VXCSCS\n4\n", "VXCSCS\nfour\n")},
      {"comment count", replaced("\n0\n0\n0\nT\n1\n", "\nx\n0\n0\nT\n1\n")},
      {"style", replaced("\n0\nT\n1\n", "\n1x\nT\n1\n")},
      {"action", replaced("a\nF\nF\n0\n0\n", "a\nF\nF\n0\nnone\n")},
      {"target", replaced("a\nF\nF\n0\n0\n\n\n0\n", "a\nF\nF\n0\n0\n\n\n+\n")},
      {"kind", replaced("sub\n0\n", "sub\nnested\n")},
      {"mode", replaced(")\nT\n0\n", ")\nT\nm\n")},
      {"empty Boolean", replaced("\nT\n//\n", "\n\n//\n")},
      {"expression", replaced("item\n\na\n", "item\n\n(a\n")},
      {"empty opening bracket", replaced("1\n(\n)\n", "1\n\n)\n")},
      {"empty closing bracket", replaced("1\n(\n)\n", "1\n(\n\n")},
      {"main list without items", replaced("T\n1\nitem\n\na\nF\nF\n0\n0\n\n\n0\nF\n",
                                           "T\n0\n")},
      {"sub-syntax without items", replaced("sub\n0\n0\nF\n1\nitem\n\nb\nF\nF\n0\n0\n\n\n0\nF\n",
                                            "sub\n0\n0\nF\n0\n")},
      {"end of file where a Boolean is due", base.substr(0, base.find("T\n//"))},
      {"a bracket count past the end", replaced(")\nT\n0\n1\n", ")\nT\n0\n5\n").substr(
                                          0, base.find(")\nT\n0\n1\n") + 8)},
  };
  for (const Case& c : kCases) EXPECT_EQ(Error(c.Text), Invalid()) << c.Why;
}

TEST_F(CSCSLoaderTest, AFileThatEndsAfterTheMainListLoads) {
  TSchemeText s;
  s.Items = {{"a"}};
  std::string text = s.Text();
  // The two lines cut off are the bracket and sub-syntax counts, which then read as 0.
  text.resize(text.size() - std::string("0\n0\n").size());
  auto p = Load(text);
  EXPECT_TRUE(p->Brackets.empty());
  EXPECT_EQ(p->SubSyntaxes.size(), 1u);
}

TEST_F(CSCSLoaderTest, AHugeBlockCountEndsAtTheEndOfTheFile) {
  // Counted lines past the end would read as empty: 2^31 of them.
  for (const char* block : {"2147483647\nonly line\n", "1\nc\n2147483647\nonly line\n"}) {
    // The first block puts the huge count on the comments, the second on the example. Once the
    // block stops at the end of the file, the default style reads as 0 and the Boolean after it
    // raises, which gives the scheme error.
    const std::string text = std::string("VXCSCS\n4\nn\ne\na\nm\nw\nf\nT\n;\n\n") + block;
    EXPECT_EQ(Error(text), Invalid()) << block;
  }
}

TEST_F(CSCSLoaderTest, AMissingFileRaisesTheFileError) {
  TCSCSParser p;
  // The file error passes through as it is, so a caller can tell a missing file from a broken one.
  EXPECT_THROW(p.LoadFromFile(Dir / "none.vxcscs"), EFOpenError);
}

TEST_F(CSCSLoaderTest, AFailedLoadLeavesTheNextIntact) {
  TSchemeText bad;
  bad.Items = {{"a(b"}, {"c"}};
  TSchemeText good;
  good.Items = {{"x(y)"}, {"z"}};
  good.Subs = {{1, 0, {{"q"}}}};
  // Load makes a new parser each time, so only state kept outside the parser could reach the next
  // load. The first item's open group fails before "c" is read.
  EXPECT_EQ(Error(bad.Text()), Invalid());
  auto p = Load(good.Text());
  EXPECT_EQ(p->SubSyntaxes[0]->ItemCount(), 2);
  EXPECT_EQ(p->SubSyntaxes[1]->FirstIndex, 3);
  // No expression here reaches a line break; the toggle alone clears the flag.
  EXPECT_FALSE(p->LineRestartable);
}

}  // namespace
}  // namespace scandroft::test

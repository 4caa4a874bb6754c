/*
 * Checks the link to a separate regex-building tool without having one. Events go in through
 * DispatchEvent with loosely typed values, which are converted and passed to the handler set on
 * the tool; a toy tool stands in for the receiver. The tool made by CreateRegexTool is expected to
 * refuse its work with an error, while disconnecting stays possible. The remaining tests cover the
 * helpers around it: the printed notice, the web addresses read from settings and the hit test of
 * a closing square.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/settings.h"
#include "platform/strings.h"
#include "ui/regex_tool/product_info.h"
#include "ui/regex_tool/regex_tool.h"

using namespace scandroft;

namespace {

// A tool that answers every call, for the events.
class TToyTool final : public IRegexTool {
 public:
  // The calls to the tool do nothing, because the tests drive the other direction: DispatchEvent
  // comes from the base class.
  void Connect() override {}
  void Disconnect() override {}
  void IdentifyApp(const WideString&, std::int64_t) override {}
  void SendRegex(const TToolValue&) override {}
  std::int64_t GetWindowHandle() override { return 7; }
};

// An action's nine values. The tests read index 2, the regex "a+b", and index 4, which is true
// while index 5 is false, so reading one place too far would show.
TToolArray Request() {
  return {1, 0, u"a+b", u"", true, false, true, 0, u""};
}

}  // namespace

TEST(RegexTool, FinishRegexConvertsItsArguments) {
  // Either argument may come as a number, a text, a boolean or empty. The boolean true becomes
  // type 1, false becomes the text "False", and an empty value gives "" or 0.
  struct Case {
    TToolValue regex;
    TToolValue type;
    const char* text;
    std::uint32_t stringType;
  } cases[] = {
      {TToolValue(u"\\d+"), TToolValue(2), "\\d+", 2},
      {TToolValue(42), TToolValue(u"3"), "42", 3},
      {TToolValue(2.5), TToolValue(true), "2.5", 1},
      {TToolValue(false), TToolValue(), "False", 0},
      {TToolValue(), TToolValue(4.0), "", 4},
  };
  for (const Case& c : cases) {
    TToyTool tool;
    std::string got;
    // No case expects 99, so a handler that was not called is noticed.
    std::uint32_t type = 99;
    tool.OnFinishRegex = [&](IRegexTool& sender, const WideString& regex, std::uint32_t t) {
      EXPECT_EQ(&sender, &tool);
      got = WideToUtf8(regex);
      type = t;
    };
    std::vector<TToolValue> args{c.regex, c.type};
    tool.DispatchEvent(kRegexToolFinishRegex, args);
    EXPECT_EQ(got, c.text);
    EXPECT_EQ(type, c.stringType);
  }
  TToyTool tool;
  tool.OnFinishRegex = [](IRegexTool&, const WideString&, std::uint32_t) { FAIL() << "not called"; };
  std::vector<TToolValue> array{TToolValue(Request()), TToolValue(1)};
  // An array has no text form, so the conversion fails before the handler is reached.
  EXPECT_THROW(tool.DispatchEvent(kRegexToolFinishRegex, array), EConvertError);
  std::vector<TToolValue> badType{TToolValue(u"x"), TToolValue(u"seven")};
  EXPECT_THROW(tool.DispatchEvent(kRegexToolFinishRegex, badType), EConvertError);
  // The string type is unsigned, so -1 must be refused and not wrap round to a large number.
  std::vector<TToolValue> negative{TToolValue(u"x"), TToolValue(-1)};
  EXPECT_THROW(tool.DispatchEvent(kRegexToolFinishRegex, negative), EConvertError);
}

TEST(RegexTool, FinishActionAndOtherEvents) {
  TToyTool tool;
  std::vector<TToolValue> args{TToolValue(Request())};
  // Without handlers nothing happens, and the arguments stay as they were.
  tool.DispatchEvent(kRegexToolFinishAction, args);
  // The array would not convert to a regex text, so passing without an error shows that nothing is
  // converted when no handler is set.
  tool.DispatchEvent(kRegexToolFinishRegex, args);
  ASSERT_TRUE(args[0].IsArray());
  EXPECT_EQ(args[0].Array().size(), 9u);

  int regexCalls = 0;
  tool.OnFinishRegex = [&](IRegexTool&, const WideString&, std::uint32_t) { ++regexCalls; };
  WideString edited;
  bool dotAll = false;
  tool.OnFinishAction = [&](IRegexTool&, TToolValue& action) {
    edited = action.Array().at(2).ToWideString();
    dotAll = action.Array().at(4).ToBool();
  };
  // Numbers that belong to neither event are ignored, even with both handlers set.
  for (int id : {0, 200, 203, -1}) tool.DispatchEvent(id, args);
  EXPECT_EQ(regexCalls, 0);
  EXPECT_TRUE(edited.empty());
  tool.DispatchEvent(kRegexToolFinishAction, args);
  EXPECT_EQ(edited, u"a+b");
  EXPECT_TRUE(dotAll);
}

TEST(RegexTool, TheToolIsNotAvailable) {
  std::unique_ptr<IRegexTool> tool = CreateRegexTool();
  const std::string message = "The regex-building tool is not available on this system.";
  // The error is caught by hand because its text is compared too, not just its type.
  try {
    tool->Connect();
    FAIL() << "connected";
  } catch (const ERegexToolError& e) {
    EXPECT_EQ(e.what(), message);
  }
  EXPECT_THROW(tool->IdentifyApp(u"Scandroft", 1), ERegexToolError);
  EXPECT_THROW(tool->SendRegex(TToolValue(Request())), ERegexToolError);
  EXPECT_THROW(tool->GetWindowHandle(), ERegexToolError);
  // Disconnecting must work even though connecting failed, so that cleaning up needs no check
  // first.
  EXPECT_NO_THROW(tool->Disconnect());
}

TEST(RegexTool, ThePrintedListsShape) {
  const std::vector<WideString> lines = RegexToolAdPrintLines(
      {u"First line.", u"", u"Last line."}, u"Sincerely,", u"Name", u"Title", u"Visit:",
      "https://tool.example/");
  // The body is followed by two empty lines, the closing by one, and the title by two; the address
  // comes last, turned into wide text.
  const std::vector<WideString> expected{u"First line.", u"",     u"Last line.", u"", u"",
                                         u"Sincerely,",  u"",     u"Name",       u"Title", u"",
                                         u"",            u"Visit:", u"https://tool.example/"};
  EXPECT_EQ(lines, expected);
  const TRegexToolAdText text = RegexToolAdText();
  EXPECT_FALSE(text.Memo.empty());
  EXPECT_EQ(text.Invitation,
            u"For more information, and a free evaluation version download, please visit:");
}

TEST(RegexTool, WebAddressesAreSettings) {
  TProductLinks links;
  EXPECT_EQ(links.RegexToolAdPage(),
            links.RegexToolSite + "/cgi-bin/adrefweak.pl?adref=scandroft-zelmora-ad");
  TMemIniFile ini("");
  ini.WriteString("Links", "RegexToolSite", "https://tools.example.org/");
  ini.WriteString("Links", "TextEditorSite", "http://editor.example.net");
  // One address is given with a final slash and one without. The page path must join with a single
  // slash, and both home pages end in one.
  links.Load(ini);
  EXPECT_EQ(links.RegexToolAdPage(), "https://tools.example.org/cgi-bin/adrefweak.pl?adref=scandroft-zelmora-ad");
  EXPECT_EQ(links.RegexToolHomePage(), "https://tools.example.org/");
  EXPECT_EQ(links.TextEditorHomePage(), "http://editor.example.net/");
}

// With a width of 600 the square takes x from 561 and y up to 39: 560 and 40 are just outside.
TEST(RegexTool, TheCloseSquare) {
  struct Case {
    int x, y;
    bool closes;
  } cases[] = {{599, 0, true}, {561, 39, true}, {560, 10, false}, {580, 40, false},
               {0, 0, false},  {300, 20, false}, {599, 100, false}};
  for (const Case& c : cases) EXPECT_EQ(InCloseSquare(c.x, c.y, 600), c.closes) << c.x << "," << c.y;
}

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "editor_controls/syntax/syntax_colors.h"
#include "editor_controls/syntax/syntax_data.h"
#include "editor_controls/syntax/syntax_parser_url.h"
#include "foundations/editdata/wide_string_data.h"
#include "tests/editor_model/support/stub_editor.h"
#include "tests/editor_model/support/test_view_host.h"

namespace scandroft {
namespace {

// The text coloured whole, one letter per byte: '.' plain, 'u' web
// address, 'm' e-mail address.
std::string Colour(TSyntaxParserURL& parser, TSyntaxData& data, TVXEditorData& text) {
  data.BeginParse(text.Size, -1, -1, 0);
  parser.Attach(&data, &text);
  std::int64_t start = 0, stop = text.Size;
  parser.Parse(start, stop, 0, text.Size);
  data.EndParse(start, stop);
  std::string styles;
  for (std::int64_t p = 0; p < text.Size; ++p) {
    std::int64_t runStart;
    styles += ".um"[data.GetRunAt(runStart, p)];
  }
  return styles;
}

TEST(SyntaxParserURLTest, ColoursAddressesAsTheExpressionSays) {
  struct Case {
    const char* text;
    const char* styles;
  } cases[] = {
      {"see http://a.org/x.", "....uuuuuuuuuuuuuu."},
      {"at https://a.b/c, or", "...uuuuuuuuuuuuu...."},
      {"ftp://h/p?q=1!", "uuuuuuuuuuuuu."},
      {"\"http://a b\" x", "uuuuuuuuuuuu.."},
      {"'http://a' b'", "uuuuuuuuuu..."},
      {"'http://a b\nz", "uuuuuuuuuuu.."},
      {"mail me@ex.com now", ".....mmmmmmmmm...."},
      {"MAILTO:Me@Ex.COM", "mmmmmmmmmmmmmmmm"},
      {"me@ex.museum", "............"},
      {"me@ex.abcde", "..........."},
      {"www.example.com", "..............."},
      {"a@b.cc http://x", "mmmmmm.uuuuuuuu"},
      {"FILE://c/d", "uuuuuuuuuu"},
      {"", ""},
  };
  TSyntaxParserURL parser;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    TVXEditorDataWideString text(WideString(c.text, c.text + std::char_traits<char>::length(c.text)));
    std::unique_ptr<TSyntaxData> data = parser.CreateSyntaxData();
    const std::string styles = Colour(parser, *data, text);
    // Wide data: two bytes per character.
    std::string perChar;
    for (std::size_t i = 0; i < styles.size(); i += 2) perChar += styles[i];
    EXPECT_EQ(perChar, c.styles);
  }
}

TEST(SyntaxParserURLTest, ColoursAndNames) {
  TSyntaxParserURL parser;
  EXPECT_EQ(parser.GetSyntaxColorCount(), 3);
  EXPECT_EQ(&parser.GetSyntaxColors(1), &parser.ColorURL);
  EXPECT_EQ(&parser.GetSyntaxColors(2), &parser.ColorMail);
  EXPECT_EQ(&parser.GetSyntaxColors(7), &parser.ColorPlain);
  EXPECT_EQ(parser.GetSyntaxColorNames(1), "URL");
  EXPECT_EQ(parser.GetSyntaxColorNames(2), "email address");
  EXPECT_EQ(parser.GetSyntaxColorNames(0), "Plain text");
  EXPECT_EQ(parser.ColorURL.FGColor, 0xFF0000);
  EXPECT_EQ(parser.ColorMail.Style, fsUnderline);
  EXPECT_EQ(parser.ColorMail.Cursor, crSyntaxHandPoint);
  EXPECT_FALSE(parser.ColorURL.SpellCheck);
  EXPECT_EQ(parser.ColorPlain.FGColor, clDefault);
  EXPECT_TRUE(parser.ColorPlain.SpellCheck);
  EXPECT_TRUE(parser.LineRestartable);

  const auto colors = TSyntaxColors::Create();
  colors->GetColors(0).FGColor = 0x111111;
  colors->GetColors(2).FGColor = 0x222222;
  colors->GetColors(2).Cursor = 0;
  parser.AssignColors(*colors);
  EXPECT_EQ(parser.ColorPlain.FGColor, 0x111111);
  EXPECT_EQ(parser.ColorURL.FGColor, 0x222222);
  EXPECT_EQ(parser.ColorMail.FGColor, 0x222222);
  EXPECT_EQ(parser.ColorURL.Cursor, crSyntaxHandPoint);  // kept
  parser.ResetColors();
  EXPECT_EQ(parser.ColorURL.FGColor, 0xFF0000);
}

TEST(SyntaxParserURLTest, ClicksAndHintsReachTheEventOfTheKind) {
  test::TTestViewHost host;
  test::TRecordingView view{host};
  test::TStubEditor editor{&view};
  view.SetModel(&editor);
  TSyntaxParserURL parser;
  TVXEditorDataWideString text(u"x http://a.b y@z.org");
  std::unique_ptr<TSyntaxData> data = parser.CreateSyntaxData();
  Colour(parser, *data, text);

  // No handler: a link still counts as handled; plain text never does.
  EXPECT_TRUE(parser.ClickAt(editor, 2 * 5));
  EXPECT_FALSE(parser.ClickAt(editor, 0));
  EXPECT_FALSE(parser.HintAt(editor, 2 * 12));

  std::u16string clicked, hinted;
  parser.OnClickURL = [&](TVXLinearEditor&, WideStringView s) { clicked = u"url " + WideString(s); };
  parser.OnClickMail = [&](TVXLinearEditor&, WideStringView s) { clicked = u"mail " + WideString(s); };
  parser.OnHintMail = [&](TVXLinearEditor&, WideStringView s) { hinted = WideString(s); };
  EXPECT_TRUE(parser.ClickAt(editor, 2 * 5));
  EXPECT_EQ(clicked, u"url http://a.b");
  EXPECT_TRUE(parser.ClickAt(editor, 2 * 19));  // the last run ends with the text
  EXPECT_EQ(clicked, u"mail y@z.org");
  EXPECT_TRUE(parser.HintAt(editor, 2 * 14));
  EXPECT_EQ(hinted, u"y@z.org");
  EXPECT_TRUE(parser.HintAt(editor, 2 * 3));  // a web address without a hint handler
}

}  // namespace
}  // namespace scandroft

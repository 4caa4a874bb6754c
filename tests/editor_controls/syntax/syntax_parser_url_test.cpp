/*
 * Tests how a parser colours web and e-mail addresses in editor text, how its colour entries are
 * set, and how clicks and hints on an address reach the handlers. Two helpers run the parser and
 * return its runs as a string with one letter per byte; a third builds the same kind of string
 * from a plain search with the parser's own expression. The comparison test demands that both
 * agree for fixed and random texts in three encodings. A parse here opens a syntax data object,
 * attaches it together with the text, parses, and closes it with the bounds Parse was given.
 */
#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>

#include "editor_controls/syntax/syntax_colors.h"
#include "editor_controls/syntax/syntax_data.h"
#include "editor_controls/syntax/syntax_parser_url.h"
#include "foundations/editdata/buffered_data.h"
#include "foundations/editdata/wide_string_data.h"
#include "pattern/engine/matcher.h"
#include "pattern/engine/pattern_graph.h"
#include "pattern/syntax/regex_parser.h"
#include "pattern/syntax/regex_text.h"
#include "tests/editor_model/support/stub_editor.h"
#include "tests/editor_model/support/test_view_host.h"

namespace scandroft {
namespace {

// The text coloured whole, one letter per byte: '.' plain, 'u' web
// address, 'm' e-mail address.
std::string Colour(TSyntaxParserURL& parser, TSyntaxData& data, TVXEditorData& text) {
  // The same four steps as in ColourRange: BeginParse with the text's size, Attach, Parse,
  // EndParse. Attach hands the parser both objects, so they have to outlive later calls on the
  // parser, such as ClickAt.
  data.BeginParse(text.Size, -1, -1, 0);
  parser.Attach(&data, &text);
  std::int64_t start = 0, stop = text.Size;
  parser.Parse(start, stop, 0, text.Size);
  data.EndParse(start, stop);
  std::string styles;
  for (std::int64_t p = 0; p < text.Size; ++p) {
    std::int64_t runStart;
    // GetRunAt returns the style index of the run at byte p, which picks the letter: 0 plain, 1
    // web, 2 mail. A fourth style would need a fourth letter here.
    styles += ".um"[data.GetRunAt(runStart, p)];
  }
  return styles;
}

// The table pins where an address ends. A closing full stop, comma or exclamation mark stays
// plain. An opening quote belongs to the address and lets it hold spaces up to the matching quote,
// or up to the line end if none follows. A mailto: prefix is coloured in either letter case. Mail
// addresses ending in .com or .cc match, those ending in .museum or .abcde do not, and www without
// a scheme stays plain.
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
  // One parser serves all cases while the syntax data is made anew, so a run left over from one
  // case cannot show up in the next.
  TSyntaxParserURL parser;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // Widens each char to one wide character, which is right only for ASCII, so new cases in this
    // table must stay ASCII.
    TVXEditorDataWideString text(WideString(c.text, c.text + std::char_traits<char>::length(c.text)));
    std::unique_ptr<TSyntaxData> data = parser.CreateSyntaxData();
    const std::string styles = Colour(parser, *data, text);
    // Wide data: two bytes per character.
    std::string perChar;
    for (std::size_t i = 0; i < styles.size(); i += 2) perChar += styles[i];
    EXPECT_EQ(perChar, c.styles);
  }
}

// Colouring [start, stop) the plain way: the whole expression searched from
// each address's end on. Same letters as Colour, '-' outside the range.
std::string ColourByWholeSearch(TVXEditorData& text, std::int64_t start, std::int64_t stop) {
  TRegexParser compiler(false, false);
  TPatternMatcher matcher(compiler.Parse(
      false, true, false, TRegexText(WideStringView(TSyntaxParserURL::LinkExpression))));
  // The second group in the pattern's list takes part only in mail matches; its length after a
  // match tells the two kinds apart in the loop below. Reordering the groups of LinkExpression
  // would swap the letters.
  TPatternGroup* mail = matcher.FPattern->FGroups->FNext;
  std::string styles(static_cast<std::size_t>(text.Size), '-');
  // Bytes in the range start as plain and the matches are painted over them; bytes outside keep
  // '-', exactly as in ColourRange, so the two strings can be compared whole.
  std::fill(styles.begin() + start, styles.begin() + stop, '.');
  TVXDataCursor from(start), to(stop);
  text.LocateCursor(from);
  text.LocateCursor(to);
  for (bool found = matcher.FindInRange(from, to, start, stop, &text, false); found;
       found = matcher.FindNext())
    std::fill(styles.begin() + matcher.MatchStart(), styles.begin() + matcher.MatchEnd(),
              mail->GetLastLength() > 0 ? 'm' : 'u');
  return styles;
}

std::string ColourRange(TSyntaxParserURL& parser, TVXEditorData& text, std::int64_t start,
                        std::int64_t stop) {
  std::unique_ptr<TSyntaxData> data = parser.CreateSyntaxData();
  data->BeginParse(text.Size, -1, -1, 0);
  parser.Attach(data.get(), &text);
  std::int64_t from = start, to = stop;
  parser.Parse(from, to, 0, text.Size);
  data->EndParse(from, to);
  // Parse must leave the bounds as they were, even when the range begins inside a word.
  EXPECT_EQ(from, start);
  EXPECT_EQ(to, stop);
  std::string styles(static_cast<std::size_t>(text.Size), '-');
  for (std::int64_t p = start; p < stop; ++p) {
    std::int64_t runStart;
    styles[static_cast<std::size_t>(p)] = ".um"[data->GetRunAt(runStart, p)];
  }
  return styles;
}

// The parser reads the text for "://" and "@" and searches only before
// them; its colours must be those of the whole search: near misses, keys
// without an address, long runs before a key, addresses back to back, text
// beyond ASCII around them, an "@" that is the second byte of a Shift-JIS
// character, and ranges that start inside a word.
TEST(SyntaxParserURLTest, SearchingBeforeTheKeysColoursAsTheWholeSearch) {
  // U+212A and U+017F fold to the ASCII letters k and s, so they show whether matching without
  // regard to case treats them alike on both sides. U+3000 is 0x81 0x40 in Shift-JIS, and 0x40 is
  // also the code of "@".
  const std::u16string fixed[] = {
      u"see http://a.org/x. and me@ex.com, mailto:you@x.org",
      u"a@b@c.de @@ x@ @y.zz :// ://x ftp:/x http:x ftp:// ftp://",
      u"http://a@b.com me@http://x.y \"http://q r\"'ftp://s' \"file://\"",
      u"xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx@yyyy.com",
      u"mailto:mailto:a@b.cc mailto::a@b.cc ma.il-t_o%x@y.zz",
      u"\u00e9t\u00e9@caf\u00e9.fr \u0131@x.com K\u212a@kelvin.org \u017fs@x.de",
      u"https://a.b/\u00e9?q=\U0001F600 (http://x.y/z) <a@b.cd>",
      u"\u3000@x.com \u30a2://y \u8868@\u8868.jp",
      u"line one http://a.b\nhttp://c.d\r\nme@x.yy\nhttp://e.f/\n",
  };
  // Random mixtures of the pieces addresses are made of.
  const char16_t* const pieces[] = {u"http", u"s", u"ftp", u"file", u"://", u":", u"/", u"@",
                                    u"mailto:", u"a", u"Z9", u".", u"com", u"org", u"-", u"_",
                                    u"%", u"\"", u"'", u" ", u"\n", u"\u00e9", u",", u"?=&"};
  std::vector<std::u16string> texts(std::begin(fixed), std::end(fixed));
  // The fixed seed yields the same 200 texts on every run, so a failure can be repeated. Each text
  // joins 1 to 40 pieces.
  std::mt19937 random(17);
  for (int i = 0; i < 200; ++i) {
    std::u16string text;
    const int count = 1 + static_cast<int>(random() % 40);
    for (int j = 0; j < count; ++j) text += pieces[random() % std::size(pieces)];
    texts.push_back(text);
  }
  TSyntaxParserURL parser;
  for (TVXDataFormat format : {dfUTF8, dfUTF16LE, dfWin932}) {
    SCOPED_TRACE(DataFormatNames[format]);
    for (const std::u16string& source : texts) {
      std::unique_ptr<TVXEditorData> text = TVXEditorDataBuffered::CreateFromText(source, format);
      SCOPED_TRACE(std::string(source.begin(), source.end()));
      EXPECT_EQ(ColourRange(parser, *text, 0, text->Size),
                ColourByWholeSearch(*text, 0, text->Size));
      // A range from the third character to the second last.
      TVXDataCursor cursor(0);
      text->LocateCursor(cursor);
      // Moves by whole characters, since their byte length varies in UTF-8 and code page 932; a
      // fixed byte offset could split one. The size check stops the walk at the end of short
      // texts.
      for (int k = 0; k < 2 && cursor.Position < text->Size; ++k) text->ReadNext(cursor);
      TVXDataCursor end(text->Size);
      text->LocateCursor(end);
      if (end.Position > 0) text->ReadPrevious(end);
      // With three characters the start is at 2 and the end also at 2, so nothing is left to
      // colour and the partial range is skipped.
      if (cursor.Position < end.Position) {
        EXPECT_EQ(ColourRange(parser, *text, cursor.Position, end.Position),
                  ColourByWholeSearch(*text, cursor.Position, end.Position));
      }
    }
  }
}

TEST(SyntaxParserURLTest, ColoursAndNames) {
  TSyntaxParserURL parser;
  EXPECT_EQ(parser.GetSyntaxColorCount(), 3);
  EXPECT_EQ(&parser.GetSyntaxColors(1), &parser.ColorURL);
  EXPECT_EQ(&parser.GetSyntaxColors(2), &parser.ColorMail);
  // An index beyond the three entries falls back to the plain colour.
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

  // Entry 2 of the general colour set feeds both address kinds, and entry 0 the plain text. The
  // source cursor of 0 must not remove the hand cursor.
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

// Offsets are bytes in two-byte text: character 5 lies in the web address (characters 2 to 11), 12
// is the space, and 13 to 19 are the mail address. ClickAt and HintAt get only the editor and an
// offset, so the runs and the text come from what Colour attached.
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
  // The handler receives a view, so the text is copied into a string that is still valid after the
  // call.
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

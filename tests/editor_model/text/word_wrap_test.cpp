/*
 * Checks how the text model breaks paragraphs into display lines, either at a fixed number of
 * columns or at the pixel width of the view. SetWordWrap picks the mode by its first argument, a
 * column count or -1 for the view's width, and takes the indent of continuation lines as its
 * second. Most tests set the mode, load a text and read the resulting lines back through the
 * model's line table. The others compare random text with the fold program, let measuring fail in
 * the middle of wrapping, and rewrap a single paragraph in place.
 */
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "foundations/editdata/wide_string_data.h"
#include "tests/editor_model/support/test_editor_text.h"
#include "tests/support/file_io.h"
#include "tests/support/run_program.h"
#include "tests/support/temp_dir.h"

namespace scandroft {
namespace {

using test::TableText;
using test::TFixedMetrics;
using test::TTextRig;

// The text of every display line (without its hard break), as UTF-8.
std::vector<std::string> DisplayLines(TTextRig& rig) {
  std::vector<std::string> lines;
  WideString text;
  // LastLine is an index and not a count, so the loop includes it; a text ending in a break gives
  // an empty last line.
  for (std::int32_t line = 0; line <= rig.Model->LastLine(); ++line) {
    rig.Data->GetRangeText(text, rig.Model->LineStart(line), rig.Model->LineTextEnd(line));
    lines.push_back(WideToUtf8(text));
  }
  return lines;
}

std::vector<int> Indents(TTextRig& rig) {
  std::vector<int> indents;
  for (std::int32_t line = 0; line <= rig.Model->LastLine(); ++line)
    indents.push_back(rig.Model->LineIndent(line));
  return indents;
}

using TLines = std::vector<std::string>;

TEST(WordWrapTest, ColumnMode) {
  // A line breaks behind the last space that fits, and a word longer than a line is cut at the
  // column. Spaces may cross the column: in "ab cdefg   hi" the third space would be column 11, so
  // "cdefg" moves down with its spaces. In "abcdefgh    ijkl" the word already begins the line, so
  // the break falls among the spaces. A no-break space counts as part of its word, and a combining
  // mark takes no column.
  struct Case {
    const char* name;
    std::u16string text;
    TLines lines;
  } cases[] = {
      {"two words and their space", u"abcd efgh ijkl", {"abcd efgh ", "ijkl"}},
      {"spaces ending at the column", u"abcdefgh  ijkl", {"abcdefgh  ", "ijkl"}},
      {"a long word", u"abcdefghijklmnopqrstuvwxy", {"abcdefghij", "klmnopqrst", "uvwxy"}},
      {"a word that does not fit", u"abcd efghijk", {"abcd ", "efghijk"}},
      {"a short word, then a long one", u"ab cdefghijklmno", {"ab ", "cdefghijkl", "mno"}},
      {"spaces beyond the column", u"abcdefgh    ijkl", {"abcdefgh  ", "  ijkl"}},
      {"spaces beyond the column push their word down", u"ab cdefg   hi",
       {"ab ", "cdefg   hi"}},
      {"paragraphs", u"abc\nabcd efgh ijkl\n", {"abc", "abcd efgh ", "ijkl", ""}},
      {"no-break space", u"aa\u00a0bbbbbbbb cc", {"aa\u00a0bbbbbbb", "b cc"}},
      {"ordinary space", u"aa bbbbbbbb cc", {"aa ", "bbbbbbbb ", "cc"}},
      {"a mark stays with its letter", u"abcdefghij\u0301klm", {"abcdefghij\u0301", "klm"}},
      {"a pair stays whole", u"abcdefghi\U0001F600xyz", {"abcdefghi\U0001F600", "xyz"}},
  };
  for (TVXDataFormat format : {dfUTF8, dfUTF16LE}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + " in " + std::string(DataFormatNames[format]));
      TTextRig rig;
      rig.Model->SetWordWrap(10, 0);
      rig.Load(c.text, format);
      TLines expected;
      for (const std::string& line : c.lines) expected.push_back(line);
      EXPECT_EQ(DisplayLines(rig), expected);
    }
  }
}

TEST(WordWrapTest, ContinuationIndents) {
  // Indent -1 takes over each paragraph's own leading white space, where a tab counts 8 columns; a
  // first line always has indent 0. The indent reduces the room: with width 10 and indent 4 only 6
  // columns remain, so "bbbb cccc" needs two lines. An indent of 12 would leave no room at all and
  // is dropped to 0.
  struct Case {
    const char* name;
    int width, indent;
    std::u16string text;
    TLines lines;
    std::vector<int> indents;
  } cases[] = {
      {"leading spaces", 10, -1, u"    aaaa bbbb cccc dddd",
       {"    aaaa ", "bbbb ", "cccc ", "dddd"}, {0, 4, 4, 4}},
      {"a leading tab", 20, -1, u"\taaaa bbbb cccc dddd eeee",
       {"\taaaa bbbb ", "cccc dddd ", "eeee"}, {0, 8, 8}},
      {"each paragraph its own", 10, -1, u"  aaaa bbbb\naaaa bbbb cc",
       {"  aaaa ", "bbbb", "aaaa bbbb ", "cc"}, {0, 2, 0, 0}},
      {"a fixed indent", 10, 2, u"aaaa bbbb cccc dddd", {"aaaa bbbb ", "cccc ", "dddd"}, {0, 2, 2}},
      {"an indent wider than the column", 10, 12, u"aaaa bbbb cccc dddd",
       {"aaaa bbbb ", "cccc dddd"}, {0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TTextRig rig;
    rig.Model->SetWordWrap(c.width, c.indent);
    rig.Load(c.text);
    EXPECT_EQ(DisplayLines(rig), c.lines);
    EXPECT_EQ(Indents(rig), c.indents);
  }
}

TEST(WordWrapTest, PixelMode) {
  // The 24 pixel page still wraps at 80 pixels, ten X of 8, so a very narrow view keeps readable
  // lines. A character wider than the line gets a line of its own, since each line has to take at
  // least one.
  struct Case {
    const char* name;
    int pageWidth;
    std::u16string text;
    TLines lines;
  } cases[] = {
      // 80 pixels hold ten characters of 8.
      {"trailing spaces push their word down", 80, u"aaaa bbbb   cc", {"aaaa ", "bbbb   cc"}},
      {"a word that began the line breaks at the space", 80, u"aaaaaaaaa   bb",
       {"aaaaaaaaa ", "  bb"}},
      {"narrow views wrap at ten X", 24, u"aaaa bbbb cccc", {"aaaa bbbb ", "cccc"}},
      {"proportional widths", 80, u"iiii mmmm iiii", {"iiii mmmm ", "iiii"}},
      {"a character wider than the line", 80, u"WaW", {"W", "a", "W"}},
      {"marks take no width", 80, u"e\u0301e\u0301e\u0301e\u0301e\u0301e\u0301e\u0301e\u0301e\u0301e\u0301x",
       {"e\u0301e\u0301e\u0301e\u0301e\u0301e\u0301e\u0301e\u0301e\u0301e\u0301", "x"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TTextRig rig(
        [](TFixedMetrics& metrics) {
          // With these widths "iiii mmmm " takes 16 + 8 + 48 + 8 = 80 pixels and just fills the
          // page.
          metrics.SetCharWidth(u'i', 4).SetCharWidth(u'm', 12).SetCharWidth(u'W', 100);
          // The mark has a width in the font, yet ten marked letters still fit into 80 pixels:
          // wrapping has to ignore it.
          metrics.SetCharWidth(0x0301, 5);
        },
        {0, 0, c.pageWidth, 160});
    rig.Model->SetWordWrap(-1, 0);
    rig.Load(c.text);
    EXPECT_EQ(DisplayLines(rig), c.lines);
  }
}

// Random ASCII without tabs and with single spaces wraps as fold -s -w N
// does. (Where a run of spaces crosses the wrap column, fold breaks inside
// the run and the wrapper moves the word before it down.)
TEST(WordWrapTest, ColumnModeAgreesWithFold) {
  test::TTempDir dir;
  std::mt19937 random(2024);
  std::uniform_int_distribution<int> pick(0, 99);
  for (int width : {4, 10, 17}) {
    std::string text;
    for (int i = 0; i < 3000; ++i) {
      // About a fifth of the characters are spaces and 3 in 100 are line breaks. The distribution
      // may differ between standard libraries, which does no harm because fold supplies the
      // expected lines for whatever text comes out.
      int p = pick(random);
      char ch = p < 20 ? ' ' : p < 23 ? '\n' : static_cast<char>('a' + p % 26);
      if (ch != ' ' || text.empty() || text.back() != ' ') text += ch;
    }
    // The closing break makes fold's output end in one too, so the find in the splitting loop
    // below always succeeds.
    text += '\n';
    SCOPED_TRACE("width " + std::to_string(width));
    test::WriteFile(dir / "in.txt", text);
    test::TRun fold = test::RunProgram("fold -s -w " + std::to_string(width) + " " + dir / "in.txt");
    ASSERT_EQ(fold.Status, 0);
    TLines expected;
    for (std::size_t start = 0; start < fold.Out.size();) {
      std::size_t end = fold.Out.find('\n', start);
      expected.push_back(fold.Out.substr(start, end - start));
      start = end + 1;
    }
    TTextRig rig;
    rig.Model->SetWordWrap(width, 0);
    rig.Load(WideString(text.begin(), text.end()), dfWin1252);
    TLines lines = DisplayLines(rig);
    lines.pop_back();  // the empty line after the last break
    EXPECT_EQ(lines, expected);
  }
}

// A view whose font, once armed, cannot measure "#".
class TFailingView final : public TVXEditorBaseView {
 public:
  using TVXEditorBaseView::TVXEditorBaseView;
  // Off at first, so that attaching the model and its data cannot fail and the error comes only
  // from the wrapping under test.
  bool Armed = false;
  int MeasureCharWidth(TFontMetricsArray& table, WideChar ch) override {
    if (Armed && ch == u'#') throw Exception("no width");
    return TVXEditorBaseView::MeasureCharWidth(table, ch);
  }
};

TEST(WordWrapTest, AnErrorSwitchesWrappingOff) {
  test::TTestViewHost host;
  TFailingView view(host);
  view.PageRect = {0, 0, 80, 160};
  host.Metrics = TFixedMetrics("Failing", 10);  // a width table of its own
  auto data = std::make_unique<TVXEditorDataWideString>(u"aaaa bbbb cccc\nx#y");
  test::TTestEditorText model(&view);
  view.SetModel(&model);
  model.SetData(data.get());
  // A width already in the table would be used without measuring, and the exception would never be
  // thrown.
  view.GetCharWidths(false, false)[u'#'] = 0;  // to be measured again
  view.Armed = true;
  // The error comes in the second paragraph, when the first, 140 pixels wide on a page of 80,
  // needs several lines. Those must not remain: afterwards the line table equals the paragraph
  // table.
  EXPECT_THROW(model.SetWordWrap(-1, 0), Exception);
  EXPECT_EQ(model.WordWrap(), 0);
  EXPECT_EQ(TableText(model.Lines()), TableText(model.Paragraphs()));
  EXPECT_EQ(model.LineRecCount(), 3);
  // The model is declared after the view and so destroyed before it; without this the view would
  // be left pointing to a dead model.
  view.SetModel(nullptr);
}

TEST(WordWrapTest, RewrapReplacesAParagraphsLines) {
  TTextRig rig;
  rig.Model->SetWordWrap(10, -1);
  rig.Load(u"aaaa bbbb cccc\n  dddd eeee ffff gggg\nhh", dfWin1252);
  // The number before each slash is the offset where a line starts, and the last entry closes the
  // table at the text's end, 39. Paragraph 1 has indent 2, which leaves 8 columns and so one word
  // for each continuation line.
  EXPECT_EQ(TableText(rig.Model->Lines()), "0/0 10/0 15/2 22/0 27/0 32/0 37/2 39/0");
  std::vector<int> indents = Indents(rig);
  EXPECT_EQ(indents, (std::vector<int>{0, 0, 0, 2, 2, 2, 0}));
  // Paragraph 1 owns the display lines from first up to but not including end, here 2 to 5.
  std::int32_t first = rig.Model->LineFromOffset(rig.Model->Paragraphs()[1].Start);
  std::int32_t end = rig.Model->LineFromOffset(rig.Model->Paragraphs()[2].Start);
  ASSERT_EQ(first, 2);
  ASSERT_EQ(end, 6);
  rig.Model->RewrapParagraphs(1, 1, first, end, 0);
  EXPECT_EQ(TableText(rig.Model->Lines()), "0/0 10/0 15/2 22/0 27/0 32/0 37/2 39/0");
  EXPECT_EQ(Indents(rig), indents);
  // The lines behind the rewrapped ones move by the delta.
  rig.Model->RewrapParagraphs(1, 1, first, end, 3);
  EXPECT_EQ(TableText(rig.Model->Lines()), "0/0 10/0 15/2 22/0 27/0 32/0 40/2 42/0");
  EXPECT_EQ(Indents(rig), indents);
}

}  // namespace
}  // namespace scandroft

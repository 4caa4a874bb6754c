// The full model's painting: the folding gutter, the margin's width, the
// header strip with captions and ruler, column leaders and tab stops.
#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <tuple>
#include <string>
#include <vector>

#include "editor_controls/ide/folding_view.h"
#include "foundations/editdata/buffered_data.h"
#include "platform/dispatcher.h"
#include "tests/editor_controls/support/fold_rig.h"
#include "tests/editor_controls/support/toy_parsers.h"
#include "tests/editor_model/support/golden.h"

namespace scandroft {
namespace {

using test::ExpectGolden;

// A full model in a folding view of 400 x 160 pixels; characters 8 wide,
// lines 16 high.
template <class TModel>
struct TGutterRigOf {
  test::TTestViewHost Host;
  test::TRecordingCanvas Canvas;
  TVXEditorFoldingView View{Host};
  TModel Model{&View};
  std::unique_ptr<TVXEditorData> Data;

  TGutterRigOf() {
    View.PageRect = {0, 0, 400, 160};
    View.SetCanvas(&Canvas);
    View.SetModel(&Model);
    Model.ViewResized();
  }
  ~TGutterRigOf() {
    View.SetModel(nullptr);
    Model.SetData(nullptr);
  }
  void Load(const std::string& text) {
    Data = TVXEditorDataBuffered::CreateFromBytes(AnsiString(text), dfBytes);
    Model.SetData(Data.get());
  }
  void LoadLines(int count) {
    std::string text;
    for (int i = 0; i < count; ++i) text += "l" + std::to_string(i) + (i + 1 < count ? "\n" : "");
    Load(text);
  }
  // The whole page painted, as the view's paint handler asks.
  std::string Paint() {
    Canvas.Clear();
    Model.InvalidateCaretLine(View.PageRect);
    return Canvas.Log();
  }
  // Only what was drawn in the margin (x below its right edge).
  std::string PaintMargin() {
    std::string log = Paint(), margin;
    const std::string right = std::to_string(Model.MarginWidth());
    std::size_t at = 0;
    while (at < log.size()) {
      const std::size_t end = log.find('\n', at);
      const std::string line = log.substr(at, end - at);
      at = end + 1;
      const std::size_t space = line.find(' ');
      if (space != std::string::npos && std::stoi(line.substr(space + 1)) < Model.MarginWidth())
        margin += line + "\n";
    }
    return margin;
  }
};

using TGutterRig = TGutterRigOf<test::TTestEditorIDE>;

TEST(FoldPaintingTest, CollapsedAndExpandedBoxes) {
  TGutterRig rig;
  rig.LoadLines(12);
  // (1,3) expanded: a minus box, lines down to its end with a tick; (5,7)
  // collapsed: a plus box and its lines hidden.
  rig.Model.ApplyFoldRanges({1, 5}, {3, 7}, false);
  ASSERT_TRUE(rig.Model.MarginMouseDown(TMouseButton::mbLeft, ssLeft, 6, 5 * 16 + 3));
  ExpectGolden("fold_gutter_boxes", rig.PaintMargin());
}

TEST(FoldPaintingTest, NestingLinesStopAtThreeLevels) {
  for (bool lines : {true, false}) {
    SCOPED_TRACE(lines);
    TGutterRig rig;
    rig.View.ShowFoldLines = lines;
    rig.LoadLines(10);
    // Four folds inside each other.
    rig.Model.ApplyFoldRanges({0, 1, 2, 3}, {8, 7, 6, 5}, false);
    ExpectGolden(lines ? "fold_gutter_nesting" : "fold_gutter_boxes_only", rig.PaintMargin());
  }
}

TEST(FoldPaintingTest, TheMarginGetsItsFifthDigitAtNineThousandNineHundredNinetyEightLines) {
  struct TCase {
    int Lines;
    bool FoldingArea;
    int Width;
  };
  // Area max(8, 12), four digits and half a digit of 8 pixels; one more
  // digit from 9,998 lines on (line records with the end one, plus the
  // number of the first line).
  const TCase cases[] = {
      {9997, true, 12 + 4 * 8 + 4},
      {9998, true, 12 + 5 * 8 + 4},
      {9998, false, 8 + 5 * 8 + 4},
      {100000, true, 12 + 6 * 8 + 4},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Lines);
    TGutterRig rig;
    rig.View.HasFoldingArea = c.FoldingArea;
    rig.Model.SetNumberLines(numLines);
    rig.Load(std::string(static_cast<std::size_t>(c.Lines - 1), '\n'));
    rig.Model.LineCount();  // the whole tables (a large text is scanned in the background)
    while (CheckSynchronize(0)) {
    }
    rig.Model.WrapWidthChanged();
    EXPECT_EQ(rig.Model.MarginWidth(), c.Width);
  }
  TGutterRig rig;
  rig.LoadLines(1);
  EXPECT_EQ(rig.Model.MarginWidth(), 12);  // no numbers: the folding area alone
}

TEST(FoldPaintingTest, NumbersStandBeforeTheFoldingArea) {
  TGutterRig rig;
  rig.Model.SetNumberLines(numLines);
  rig.LoadLines(4);
  rig.Model.ApplyFoldRanges({1}, {2}, true);
  rig.Model.SetLineMark(1, 3);
  ExpectGolden("fold_gutter_numbers", rig.PaintMargin());
}

// ---- Column headers ----

TVXEditorColumnHeaders Headers(
    std::initializer_list<std::tuple<int, const char16_t*, int, int>> list) {
  TVXEditorColumnHeaders headers;
  for (const auto& [column, caption, alignment, leader] : list)
    headers.push_back(std::make_unique<TVXEditorColumnHeader>(
        column, caption, static_cast<std::uint8_t>(alignment), 1, static_cast<std::uint8_t>(leader)));
  return headers;
}

TEST(FoldPaintingTest, HeaderTextFromCaptions) {
  struct TCase {
    const char* Name;
    TVXEditorColumnHeaders Headers;
    const char16_t* Text;
  };
  TCase cases[] = {
      {"A at 4 and B at 10", Headers({{0, u"", 0, 0}, {4, u"A", 0, 0}, {10, u"B", 0, 0}}),
       u"····A·····B"},
      {"right-aligned five at 8 starts at 3", Headers({{8, u"Right", 1, 0}}), u"···Right"},
      {"centred five at 8 starts at 6", Headers({{8, u"Centr", 2, 0}}), u"······Centr"},
      {"an overlapping caption loses its front", Headers({{0, u"Long", 0, 0}, {2, u"xyz", 0, 0}}),
       u"Longz"},
      {"a caption inside the one before adds nothing", Headers({{0, u"Long", 0, 0}, {1, u"x", 0, 0}}),
       u"Long"},
  };
  for (TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TGutterRig rig;
    rig.Model.SetColumnHeaders(&c.Headers);
    rig.Model.SetShowColumnHeaders(-1);
    EXPECT_EQ(rig.Model.HeaderText(), c.Text);
  }
}

TEST(FoldPaintingTest, TheRulerNumbersEveryNthColumn) {
  struct TCase {
    int Mode;
    const char16_t* Start;
  };
  const TCase cases[] = {
      {10, u"·········10········20········30"},
      {1, u"123456789XXXXXXXX"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Mode);
    TGutterRig rig;
    rig.LoadLines(3);
    rig.Model.SetShowColumnHeaders(c.Mode);
    rig.Paint();
    const WideString start = c.Start;
    EXPECT_EQ(rig.Model.HeaderText().substr(0, start.size()), start);
    // As far as the strip is wide: (400 - 12) / 8 columns and one more.
    EXPECT_GE(rig.Model.HeaderText().size(), 49u);
    ExpectGolden(c.Mode == 10 ? "header_ruler_10" : "header_ruler_1", rig.Paint());
  }
}

TEST(FoldPaintingTest, CaptionsAndALeaderInTheStrip) {
  TGutterRig rig;
  rig.LoadLines(3);
  TVXEditorColumnHeaders headers = Headers({{0, u"", 0, 0}, {4, u"A", 0, 1}, {10, u"B", 0, 0}});
  rig.Model.SetColumnHeaders(&headers);
  rig.Model.SetShowColumnHeaders(-1);
  EXPECT_EQ(rig.Model.HeaderHeight(), 16);
  ExpectGolden("header_captions", rig.Paint());
}

TEST(FoldPaintingTest, AProportionalFontShowsAnEmptyStrip) {
  TGutterRig rig;
  rig.Host.Metrics.SetCharWidth(u'i', 3);
  TFontSpec font = rig.View.Font();
  font.Name = "Proportional";
  rig.View.SetFont(font);
  ASSERT_FALSE(rig.Model.Monospaced());
  rig.LoadLines(3);
  TVXEditorColumnHeaders headers = Headers({{4, u"A", 0, 1}});
  rig.Model.SetColumnHeaders(&headers);
  rig.Model.SetShowColumnHeaders(-1);
  const std::string log = rig.Paint();
  EXPECT_EQ(log.substr(0, log.find('\n')), "fill 12,0-400,16 #f0f0f0");
  EXPECT_EQ(log.find("fill 35,"), std::string::npos);  // no leader either
}

TEST(FoldPaintingTest, HidingTheStripGivesALineBack) {
  TGutterRig rig;
  rig.LoadLines(20);
  rig.Model.SetShowColumnHeaders(-1);
  EXPECT_EQ(rig.Model.LinesPerPage(), 9);
  rig.Model.SetShowColumnHeaders(0);
  EXPECT_EQ(rig.Model.HeaderHeight(), 0);
  EXPECT_EQ(rig.Model.LinesPerPage(), 10);
}

TEST(FoldPaintingTest, HeaderColumnsBecomeTabStops) {
  TGutterRig rig;
  rig.Load("ab\tc\nabcdefghi\tj");
  TVXEditorColumnHeaders headers = Headers({{0, u"", 0, 0}, {7, u"X", 0, 0}, {15, u"Y", 0, 0}});
  rig.Model.SetColumnHeaders(&headers);
  rig.Model.UpdateColumnTabStops();
  EXPECT_EQ(rig.Model.ColumnLeaders(), (std::vector<std::int32_t>{0, 7, 15}));
  EXPECT_EQ(rig.Model.NextTabStop(2), 7);
  EXPECT_EQ(rig.Model.NextTabStop(9), 15);
  // The characters after the tabs stand in those columns.
  EXPECT_EQ(rig.Model.ColumnOfPos(*rig.Model.CaretPosFromOffset(3)), 7);
  EXPECT_EQ(rig.Model.ColumnOfPos(*rig.Model.CaretPosFromOffset(15)), 15);
}

// Paragraph styles that also give a text colour: bit 15 of the low word.
class TColoredIDE final : public test::TStubCommands<TVXEditorIDE> {
 public:
  explicit TColoredIDE(TVXEditorBaseView* view) : TStubCommands(view) {}
  void DecodeStyle(std::uint32_t style, TColor& textColor, TColor& backColor, TFontStyles fontStyle,
                   std::int32_t& mark) override {
    TVXEditorIDE::DecodeStyle(style & ~0x8000u, textColor, backColor, fontStyle, mark);
    if (style & 0x8000) textColor = 0x000080;
  }

 protected:
  std::unique_ptr<TVXEditorText> NewInstance(TVXEditorBaseView* view) const override {
    return std::make_unique<TColoredIDE>(view);
  }
};

// Paragraph 1 wraps with an indent on a light blue background; paragraph
// 2 holds the caret and takes the view's own background with dark red
// text (the active line's colour still shows, its text and tab mark are
// dark red); paragraph 3 is green with a selection; 0 and 4 have style 0,
// which gives no colour. Spaces and tabs are shown.
TEST(FoldPaintingTest, ParagraphColoursFillTheirLinesAndComeFirstInTheFallbacks) {
  TGutterRigOf<TColoredIDE> rig;
  rig.Model.StyleColors = {clDefault, 0xFFE0C0, 0xFFFFFF, 0xE0FFE0};
  rig.Model.SetWordWrap(-1, 2);
  rig.Model.SetShowSpaces(true);
  rig.View.ActiveLineHighlight = true;
  rig.View.ActiveLineColor = 0xE0FFFF;
  rig.Host.Focus = true;
  const std::string text =
      "plain\n  indented text that runs on past the right edge of the view and wraps\n"
      "\tcaret line\nselected line if 42\nlast";
  rig.Load(text);
  rig.Model.SetParagraphStyle(1, 1);
  rig.Model.SetParagraphStyle(2, 0x8002);
  rig.Model.SetParagraphStyle(3, 3);
  rig.Model.SelectOffsets(false, static_cast<std::int64_t>(text.find("selected")),
                          static_cast<std::int64_t>(text.find(" line if")));
  rig.Model.ClampOffset(static_cast<std::int64_t>(text.find("line\nsel")));
  ExpectGolden("paragraph_colors_plain", rig.Paint());
  // Coloured tokens keep their own colours; those left at the defaults take
  // the line's.
  test::TWordParser parser;
  parser.GetSyntaxColors(test::tsWord).FGColor = clDefault;
  parser.GetSyntaxColors(test::tsKeyword).BGColor = 0x00FFFF;
  rig.Model.SetSyntaxParser(&parser);
  ExpectGolden("paragraph_colors_parsed", rig.Paint());
  rig.Model.SetSyntaxParser(nullptr);
}

}  // namespace
}  // namespace scandroft

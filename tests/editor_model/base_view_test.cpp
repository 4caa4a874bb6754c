/*
 * Tests the base view of the editor: resolving colours, choosing backgrounds and text colours,
 * drawing, measuring text, and firing events. A shared fixture joins a view to a test host, which
 * supplies focus and font metrics, and to a canvas that logs what is drawn as text. Drawing tests
 * call the view and compare the log, line by line or with a golden file. Measuring tests set
 * widths on the host's metrics first and then call SetFont, so the view measures with those
 * numbers.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "editor_model/base_view.h"
#include "tests/editor_model/support/golden.h"
#include "tests/editor_model/support/recording_canvas.h"
#include "tests/editor_model/support/stub_editor.h"
#include "tests/editor_model/support/test_view_host.h"

namespace scandroft {
namespace {

using test::ExpectGolden;
using test::TRecordingCanvas;
using test::TStubEditor;
using test::TTestViewHost;

// Exposes the run advances.
class TRunView final : public TVXEditorBaseView {
 public:
  using TVXEditorBaseView::RunAdvances;
  using TVXEditorBaseView::TVXEditorBaseView;
};

// The host is declared before the view because the view's constructor takes it, and members are
// built in order of declaration. The canvas comes last and is handed over in the constructor's
// body, when it already exists.
class BaseViewTest : public ::testing::Test {
 protected:
  BaseViewTest() {
    view.SetCanvas(&canvas);
    view.PageRect = {4, 2, 397, 297};
  }
  // Empties the canvas after reading it, so each case in a loop compares only its own drawing.
  std::string TakeLog() {
    std::string log = canvas.Log();
    canvas.Clear();
    return log;
  }

  TTestViewHost host;
  TRunView view{host};
  TRecordingCanvas canvas;
};

// Plain colours hold blue in the high byte: 0xF0CAA6 is blue F0, green CA, red A6, hence RGB
// A6CAF0. clDefault yields the second argument. System colours come from the palette, and turn
// black without one.
TEST(ColorTest, ResolvesBgrDefaultAndSystemColours) {
  test::TTableSystemColors palette;
  EXPECT_EQ(ColorToRgb(0xF0CAA6, Rgb(0x123456), &palette), Rgb(0xA6CAF0));
  EXPECT_EQ(ColorToRgb(clDefault, Rgb(0x123456), &palette), Rgb(0x123456));
  EXPECT_EQ(ColorToRgb(clHighlight, Rgb(0x123456), &palette), Rgb(0x3399FF));
  EXPECT_EQ(ColorToRgb(clHighlight, Rgb(0x123456), nullptr), Rgb(0x000000));
  EXPECT_EQ(RgbToHex(Rgb(0x0A0B0C)), "#0a0b0c");
  // Stored settings hold system colours as these negative numbers.
  EXPECT_EQ(static_cast<std::int32_t>(clWindowText), -16777208);
  EXPECT_EQ(static_cast<std::int32_t>(clBtnText), -16777198);
  EXPECT_TRUE(IsSystemColor(clHighlight));
  EXPECT_FALSE(IsSystemColor(clDefault));
  // Shares the low byte 8 with clWindowText, which is 0xFF000008, but the high byte 0x80 does not
  // mark a system colour here.
  EXPECT_FALSE(IsSystemColor(0x80000008));
}

// Selection wins over the search range, and that over the active line. The active line shows only
// when highlighting is on and the host has the focus; otherwise the background stays plain.
TEST_F(BaseViewTest, BackgroundColourTable) {
  struct Case {
    const char* name;
    bool selected, inSearchRange, activeLine, highlight, focused;
    const char* color;
  } cases[] = {
      {"plain", false, false, false, true, true, "#ffffff"},
      {"selected", true, false, false, true, true, "#3399ff"},
      {"search range", false, true, false, true, true, "#d3e5f8"},
      {"active line", false, false, true, true, true, "#a6caf0"},
      {"active line unfocused", false, false, true, true, false, "#ffffff"},
      {"active line not highlighted", false, false, true, false, true, "#ffffff"},
      {"selection before search range", true, true, true, true, true, "#3399ff"},
      {"search range before active line", false, true, true, true, true, "#d3e5f8"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Both switches live in the shared view and host, so each case sets them again rather than
    // inheriting the previous case's values.
    view.ActiveLineHighlight = c.highlight;
    host.Focus = c.focused;
    view.FillTextBackground({0, 0, 8, 16}, c.selected, c.inSearchRange, c.activeLine);
    EXPECT_EQ(TakeLog(), std::string("fill 0,0-8,16 ") + c.color + "\n");
  }
}

TEST_F(BaseViewTest, TextColourTable) {
  view.ActiveLineHighlight = true;
  struct Case {
    const char* name;
    bool selected, inSearchRange, activeLine;
    const char* colors;
  } cases[] = {
      {"plain", false, false, false, "#000000/#ffffff"},
      {"selected", true, false, false, "#ffffff/#3399ff"},
      {"search range: default text is the font colour", false, true, false, "#ff0000/#d3e5f8"},
      {"active line: default text is the font colour", false, false, true, "#ff0000/#a6caf0"},
      {"selection wins", true, true, true, "#ffffff/#3399ff"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TFontSpec font = view.Font();
    // 0x0000FF is red, a colour no other entry yields, so #ff0000 in the log proves that the
    // font's own colour was used. Selected text ignores it and stays white.
    font.Color = std::string(c.name) == "plain" ? clWindowText : 0x0000FF;
    view.SetFont(font);
    view.DrawText({0, 0}, {8, 16}, u"a", c.selected, c.inSearchRange, c.activeLine);
    EXPECT_EQ(TakeLog(), std::string("text 0,0 \"a\" ") + c.colors + " adv 8 clip 0,0-8,16\n");
  }
}

// The active line and the whitespace background are both left at the default, so both must resolve
// to the control's 0xEEDDCC, logged as #ccddee.
TEST_F(BaseViewTest, DefaultBackgroundsFallBackToTheControlColour) {
  view.Color = 0xEEDDCC;
  view.ActiveLineHighlight = true;
  view.ActiveLineColor = clDefault;
  view.FillTextBackground({0, 0, 8, 16}, false, false, true);
  view.DrawSpecialChar({0, 0}, {8, 16}, u"\u00b7", view.WhitespaceColor, view.WhitespaceBackColor,
                       0);
  EXPECT_EQ(TakeLog(),
            "fill 0,0-8,16 #ccddee\n"
            "text 0,0 \"\u00b7\" #808080/#ccddee adv 8 clip 0,0-8,16\n");
}

// Runs the drawing calls in one sequence whose whole log is held in a golden file, so adding,
// removing or reordering a call changes the expected text.
TEST_F(BaseViewTest, DrawingPrimitives) {
  host.Metrics.SetCharWidth(0xFFFD, 12);
  view.SetFont(view.Font());
  view.InvalidateTextRect({4, 2, 100, 34});
  view.FillTextBackground({4, 2, 120, 18}, false, false, false);
  view.DrawText({4, 2}, {24, 16}, u"abc", true, false, false);
  // Starts at 96 and is 24 wide, so it crosses the right edge of the invalidated area at 100; the
  // next text, at 200, lies wholly beyond it.
  view.DrawText({96, 2}, {24, 16}, u"xyz", false, false, false);
  view.DrawText({200, 2}, {24, 16}, u"out", false, false, false);
  // The width of 28 is 8 for each letter plus the 12 set above for U+FFFD, which stands in for the
  // character beyond the BMP.
  view.DrawText({28, 2}, {28, 16}, u"a\U0001F600b", false, false, false);
  view.DrawSpecialChar({4, 18}, {8, 16}, u"\u00bb", view.WhitespaceColor,
                       view.WhitespaceBackColor, fsBold);
  // A run advances by UTF-16 unit: the letter and the two halves of the pair make three units of
  // 8, hence 24.
  view.DrawTextRun({12, 18}, {24, 16}, u"a\U0001F600", false, true, false, 8);
  view.DrawTextRunStyled({36, 18}, {16, 16}, u"\"\\", 0x00FF00, clDefault, fsItalic, 8);
  view.DrawColumnLeader(50);
  view.DrawPageBreakLine(18);
  view.DrawPageBreakLine(2);  // on the page's top edge: none
  view.FillRectColor({60, 18, 70, 34}, 0x00FF00);
  view.ResumeCarets();
  view.InvalidateTextRect({10, 10, 10, 10});  // no width, no height: one pixel
  view.FillTextBackground({0, 0, 50, 50}, false, false, false);
  view.ResumeCarets();
  ExpectGolden("base_view_primitives", TakeLog());
}

// Runs share one table of equal advances, at least 256 long even for three characters. A new
// character width must refill all of it, hence the look at entry 255 after a run of two, and a run
// of 300 must make it grow.
TEST_F(BaseViewTest, RunAdvancesFollowTheWidth) {
  view.DrawTextRun({0, 0}, {80, 16}, u"abc", false, false, false, 8);
  EXPECT_GE(view.RunAdvances().size(), 256u);
  view.DrawTextRun({0, 0}, {80, 16}, u"ab", false, false, false, 10);
  EXPECT_EQ(view.RunAdvances()[255], 10);
  WideString longRun(300, u'x');
  view.DrawTextRun({0, 0}, {3000, 16}, longRun, false, false, false, 10);
  ASSERT_GE(view.RunAdvances().size(), 300u);
  EXPECT_EQ(view.RunAdvances()[299], 10);
  EXPECT_EQ(canvas.Lines.size(), 3u);
  EXPECT_NE(canvas.Lines[1].find("adv 10,10 "), std::string::npos);
}

TEST_F(BaseViewTest, MeasuringFillsTheTablesOnce) {
  host.Metrics.SetCharWidth(u'w', 13).SetUnmeasurable(u'?').SetOverhang(u'f', 3);
  host.Metrics.SetStyleWidth(fsBold, 9);
  TFontSpec font;
  // A font name not used before gives an entry with nothing measured yet, which the call counts
  // below depend on.
  font.Name = "Measured";
  view.SetFont(font);
  test::TFixedMetrics& measurer = *host.LastMetrics;
  // A fresh entry: the space is measured in all four styles at once.
  EXPECT_EQ(measurer.WidthCalls(), 4);
  EXPECT_EQ(view.GetCharWidths(true, false)[u' '], 9);
  EXPECT_NE(view.GetCharOverhangs(true, true)[u' '], kOverhangNotMeasured);

  // 13 + 8 + 13 + 8 = 42. Only two calls are added, one each for w and a, since a repeated
  // character is read from the table.
  EXPECT_EQ(view.TextWidth(u"wawa"), 42);
  EXPECT_EQ(measurer.WidthCalls(), 6);
  EXPECT_EQ(view.TextWidth(u"awaw"), 42);
  EXPECT_EQ(measurer.WidthCalls(), 6);  // remembered

  // A width of 0 in the table means not measured, so a character that cannot be measured costs a
  // call each time it occurs: two here, from 6 to 8.
  EXPECT_EQ(view.TextWidth(u"??"), 0);  // not measurable: not stored, asked again
  EXPECT_EQ(measurer.WidthCalls(), 8);
  EXPECT_EQ(view.GetCharWidths(false, false)[u'?'], 0);

  EXPECT_EQ(view.TextWidthStyle(u"ab", fsBold), 18);
  EXPECT_EQ(view.GetCharWidths(true, false)[u'a'], 9);
  EXPECT_EQ(view.GetCharWidths(false, false)[u'b'], 0);  // regular b never needed

  // Only the last character's overhang counts: "af" is 8 + 8 + 3 = 19, while in "fa" the f reaches
  // into the next cell and the sum stays 16. Starting from -1 shows that the argument is written.
  int overhang = -1;
  EXPECT_EQ(view.TextWidthOverhang(u"af", overhang), 19);
  EXPECT_EQ(overhang, 3);
  EXPECT_EQ(view.TextWidthOverhang(u"fa", overhang), 16);
  EXPECT_EQ(overhang, 0);
  EXPECT_EQ(view.TextWidthOverhang(u"", overhang), 0);
  EXPECT_EQ(overhang, 0);
}

TEST_F(BaseViewTest, ACharacterAboveTheBmpIsOneReplacementWidth) {
  host.Metrics.SetCharWidth(0xFFFD, 12).SetOverhang(0xFFFD, 2);
  TFontSpec font;
  font.Name = "Pairs";
  view.SetFont(font);
  EXPECT_EQ(view.TextWidth(u"a\U0001F600b"), 28);
  int overhang = 0;
  EXPECT_EQ(view.TextWidthOverhang(u"a\U0001F600", overhang), 22);
  EXPECT_EQ(overhang, 2);
  // A lone half is shown as a replacement character too.
  EXPECT_EQ(view.TextWidth(u"\xDC00"), 12);
}

// The line height is the larger of the upright and the italic one at the font's weight, so slanted
// text fits without a new layout. Bold takes 15 over 14, and an italic font gives the same 18 as
// the upright one.
TEST_F(BaseViewTest, FontInfoTakesTheTallerOfUprightAndItalic) {
  host.Metrics.SetLineHeight(18, fsItalic);
  view.SetFont(view.Font());
  EXPECT_EQ(view.GetFontInfo(u"Wg"), 18);
  TFontSpec font = view.Font();
  font.Style = fsBold;
  host.Metrics.SetLineHeight(15, fsBold).SetLineHeight(14, fsBold | fsItalic);
  view.SetFont(font);
  EXPECT_EQ(view.GetFontInfo(u"Wg"), 15);
  font.Style = fsItalic;
  view.SetFont(font);
  EXPECT_EQ(view.GetFontInfo(u"Wg"), 18);
}

TEST_F(BaseViewTest, AFontChangeRebuildsTheModelsMetrics) {
  TStubEditor model(&view);
  view.SetModel(&model);
  TFontSpec font;
  font.Name = "Other";
  font.Size = 14;
  view.SetFont(font);
  // The order counts: the paragraph thread is stopped before the metrics it could be using are
  // replaced.
  EXPECT_EQ(model.TakeCalls(), "StopParagraphThread | UpdateMetrics");
  EXPECT_EQ(view.FontMetrics()->FontName(), "Other");
  EXPECT_EQ(view.FontMetrics()->FontSize(), 14);
  EXPECT_EQ(host.Log.back(), "font Other 14");
}

TEST_F(BaseViewTest, EventsAndProgress) {
  std::string fired;
  view.OnCaretMoved = [&](TVXEditorBaseView&) { fired += "caret "; };
  view.OnSelectionMoved = [&](TVXEditorBaseView&) { fired += "selection "; };
  view.OnModeChanged = [&](TVXEditorBaseView&) { fired += "mode "; };
  view.OnDataChanged = [&](TVXEditorBaseView&) { fired += "data "; };
  // The data event alone needs a model; the other three fire without one, so "data" appears once,
  // at the end.
  view.DoDataChanged();  // no model: not fired
  view.DoCaretMoved();
  view.DoSelectionMoved();
  view.DoModeChanged();
  TStubEditor model(&view);
  view.SetModel(&model);
  view.DoDataChanged();
  EXPECT_EQ(fired, "caret selection mode data ");

  // Without handlers no progress is shown, yet the update answers true, so the work goes on.
  EXPECT_FALSE(view.DoProgressStart(1, 100, true, true));
  EXPECT_TRUE(view.DoProgressUpdate(5));
  // The handlers answer through reference arguments, which become the return values of
  // DoProgressStart and DoProgressUpdate: 49 continues, 50 asks to stop.
  view.OnProgressStart = [&](TVXEditorBaseView&, int id, int max, bool delay, bool canAbort,
                             bool& showing) {
    EXPECT_EQ(id, 7);
    EXPECT_EQ(max, 100);
    EXPECT_TRUE(delay);
    EXPECT_FALSE(canAbort);
    showing = true;
  };
  view.OnProgressUpdate = [](TVXEditorBaseView&, int progress, bool& continueWork) {
    continueWork = progress < 50;
  };
  bool stopped = false;
  view.OnProgressStop = [&](TVXEditorBaseView&) { stopped = true; };
  EXPECT_TRUE(view.DoProgressStart(7, 100, true, false));
  EXPECT_TRUE(view.DoProgressUpdate(49));
  EXPECT_FALSE(view.DoProgressUpdate(50));
  view.DoProgressStop();
  EXPECT_TRUE(stopped);
  // The model is a local and is destroyed before the fixture's view, so the view has to let go of
  // it first.
  view.SetModel(nullptr);
}

}  // namespace
}  // namespace scandroft

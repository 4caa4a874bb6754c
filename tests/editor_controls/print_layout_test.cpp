// The printer's page layout, zoom, margins and their dragging, on the
// recording print device.
#include <gtest/gtest.h>

#include "editor_controls/print/editor_printer.h"
#include "tests/editor_controls/support/print_rig.h"

namespace scandroft::test {
namespace {

// Checks the numbers behind printing: page rectangle, page starts, zoom, margins and character
// widths. The rig supplies a recording device with a letter sheet of 850 x 1100 pixels at 100 dpi,
// where a line of the default font is 80 pixels high, so the expected values can be worked out by
// hand. Margins, header, footer and font decide the text area, which decides the lines per page
// and so the page count. The zoom affects only the preview, whose pixels are 96 to the inch at 100
// %.
TEST(PrintLayout, StartsWithCourierNewAtOneInchMarginsInsideThePrintableArea) {
  TPrintRig rig;
  TVXEditorPrinter& p = *rig.Printer;
  EXPECT_EQ(p.Font().Name, "Courier New");
  EXPECT_EQ(p.Font().Size, 10);
  EXPECT_EQ(p.Font().Color, clBlack);
  EXPECT_EQ(p.PageRect, (TRect{100, 100, 750, 1000}));
  EXPECT_EQ(p.Zoom(), 85);
  EXPECT_EQ(p.FitPageZoom(), 85);
  EXPECT_EQ(p.FitWidthZoom(), 65);
  EXPECT_EQ(p.Page(), 1);
  // 8.5 in at 96 dpi and 85 % is 693.6 pixels, 11 in 897.6, plus the shadow.
  EXPECT_EQ(p.PreviewSize(), (TSize{699, 903}));
}

TEST(PrintLayout, MarginsAreRaisedToTheUnprintableEdges) {
  TPrintRig rig;
  // In the order left, top, right, bottom. The first three lie inside the unprintable edges and
  // are raised to 0.25, 0.25 and 0.2; the bottom 0.5 is already wider and stays.
  rig.Printer->SetMargins(0.0f, 0.1f, -1.0f, 0.5f);
  EXPECT_FLOAT_EQ(rig.Printer->MarginLeft(), 0.25f);
  EXPECT_FLOAT_EQ(rig.Printer->MarginTop(), 0.25f);
  EXPECT_FLOAT_EQ(rig.Printer->MarginRight(), 0.2f);
  EXPECT_FLOAT_EQ(rig.Printer->MarginBottom(), 0.5f);
  // Right is 850 - 20 and bottom 1100 - 50, in device pixels.
  EXPECT_EQ(rig.Printer->PageRect, (TRect{25, 25, 830, 1050}));

  // A device with wider unprintable edges raises them again.
  rig.Device.Sheet.Printable = {50, 60, 800, 1040};
  // The printable area is given by its edges: right 850 - 800 is 50 pixels or 0.5 inch, bottom
  // 1100 - 1040 is 60 or 0.6, so even the bottom margin of 0.5 has to grow.
  rig.Printer->UpdatePrinterMetrics();
  EXPECT_FLOAT_EQ(rig.Printer->MarginLeft(), 0.5f);
  EXPECT_FLOAT_EQ(rig.Printer->MarginTop(), 0.6f);
  EXPECT_FLOAT_EQ(rig.Printer->MarginRight(), 0.5f);
  EXPECT_FLOAT_EQ(rig.Printer->MarginBottom(), 0.6f);
}

TEST(PrintLayout, ADeviceWithoutResolutionOrSheetStillLaysOut) {
  TPrintRig rig;
  rig.Device.Sheet = {};
  rig.Printer->UpdatePrinterMetrics();
  rig.Printer->SetVisibleArea(500, 700);
  rig.LoadLines(3);
  // No exact layout is expected here, only one that can be used: at least one page, and a zoom not
  // below the smallest.
  EXPECT_GE(rig.Printer->PageCount(), 1);
  EXPECT_GE(rig.Printer->Zoom(), TVXEditorPrinter::kMinZoom);
}

TEST(PrintLayout, HeaderAndFooterTakeTwoOfTheirLinesFromTheTextArea) {
  TPrintRig rig;
  TVXEditorPrinter& p = *rig.Printer;
  p.HeaderLeft = u"Title";
  p.FooterRight = u"%P";
  // The margins are still one inch; setting them lays the page out again with the two texts in
  // place.
  p.SetMargins(1, 1, 1, 1);
  // Lines are 80 pixels high; a header line 81, its block 162.
  EXPECT_EQ(p.HeaderTop(), 100);
  // The rule lies half a line below the header text, 81 / 2 cut to 40.
  EXPECT_EQ(p.HeaderLine(), 100 + 81 + 40);
  EXPECT_EQ(p.FooterTop(), 1000 - 81);
  EXPECT_EQ(p.FooterLine(), 1000 - 81 - 40);
  // Both blocks of 162 come off the text area: 100 + 162 is 262 and 1000 - 162 is 838.
  EXPECT_EQ(p.PageRect, (TRect{100, 262, 750, 838}));
}

TEST(PrintLayout, ExpandPageMacros) {
  TPrintRig rig;
  // 70 lines at 11 a page need 7 pages, the last one holding 4.
  rig.LoadLines(70);
  ASSERT_EQ(rig.Printer->PageCount(), 7);
  rig.Printer->SetPage(2);
  // There is no escape for a percent sign: in "%%P" the first one stays as it is and the %P after
  // it expands. A sign at the end or before an unknown letter is also left alone.
  struct {
    const char16_t* Text;
    const char16_t* Expanded;
  } cases[] = {
      {u"Page %P of %N", u"Page 2 of 7"},
      {u"%p/%n", u"2/7"},
      {u"%%P", u"%2"},
      {u"%x", u"%x"},
      {u"100%", u"100%"},
      {u"%", u"%"},
      {u"%P%", u"2%"},
      {u"", u""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(WideToUtf8(rig.Printer->ExpandPageMacros(c.Text)), WideToUtf8(c.Expanded))
        << WideToUtf8(c.Text);
}

TEST(PrintLayout, SetPageKeepsToThePagesThereAre) {
  TPrintRig rig;
  rig.LoadLines(30);
  ASSERT_EQ(rig.Printer->PageCount(), 3);
  // A page that does not exist is ignored and not moved to the nearest one: 4 leaves page 1
  // showing, not page 3.
  for (int page : {0, 4, -1}) {
    rig.Printer->SetPage(page);
    EXPECT_EQ(rig.Printer->Page(), 1) << page;
  }
  rig.Printer->SetPage(3);
  EXPECT_EQ(rig.Printer->Page(), 3);
  // Fewer pages take the page shown along.
  rig.LoadLines(12);
  // 12 lines are one full page of 11 and one line more, so page 3 is gone and the last page left
  // is shown.
  EXPECT_EQ(rig.Printer->PageCount(), 2);
  EXPECT_EQ(rig.Printer->Page(), 2);
}

TEST(PrintLayout, ChangedDataIsPagedAgain) {
  TPrintRig rig;
  rig.LoadHex(std::string(1000, 'A'));  // 125 rows of 8 bytes, 11 a page
  ASSERT_EQ(rig.Printer->PageCount(), 12);
  // 800 more bytes make 225 rows of 8, which need 21 pages of 11. Nothing is called on the
  // printer: the change of the data reaches it.
  rig.Data->InsertBytesAt(0, TBytes(800, 0x42));
  EXPECT_EQ(rig.Printer->PageCount(), 21);
  // The last entry is no page's start but the end of the text, here the number of rows.
  EXPECT_EQ(rig.Printer->PageStarts().back(), 225);
}

// 986 x 957 visible pixels fit a letter sheet at 100 dpi to 120 % across
// and 90 % down.
void FitTo120And90(TVXEditorPrinter& p) {
  // At 120 % the sheet is 979.2 pixels wide and with its shadow of 5 still fits 986, which 121 %
  // would not. At 90 % it is 950.4 high and fits 957 in the same way.
  p.SetVisibleArea(986, 957);
  ASSERT_EQ(p.FitWidthZoom(), 120);
  ASSERT_EQ(p.FitPageZoom(), 90);
}

TEST(PrintZoom, StepsInAndOutTakeTheFitZoomsOnTheWay) {
  TPrintRig rig;
  TVXEditorPrinter& p = *rig.Printer;
  FitTo120And90(p);
  p.SetZoom(100);
  std::vector<int> in;
  for (int i = 0; i < 4; ++i) {
    p.ZoomIn();
    in.push_back(p.Zoom());
  }
  // 120 is the fit-width zoom, taken between the fixed stops 100 and 150. A step at 200 changes
  // nothing.
  EXPECT_EQ(in, (std::vector<int>{120, 150, 200, 200}));
  p.SetZoom(150);
  std::vector<int> out;
  for (int i = 0; i < 7; ++i) {
    p.ZoomOut();
    out.push_back(p.Zoom());
  }
  // On the way down both fit zooms are met, 120 and 90, each in its place by size; 33 is the end.
  EXPECT_EQ(out, (std::vector<int>{120, 100, 90, 75, 50, 33, 33}));
  p.SetZoom(30);
  EXPECT_EQ(p.Zoom(), 33);
  p.ZoomIn();
  EXPECT_EQ(p.Zoom(), 50);
}

TEST(PrintZoom, TheZoomChangesThePreviewSizeAndFont) {
  TPrintRig rig;
  TVXEditorPrinter& p = *rig.Printer;
  // Drops what setting up the rig logged, so that the first entry belongs to SetZoom.
  rig.Preview.Log.clear();
  p.SetZoom(50);
  // Half of 816 x 1056 is 408 x 528, plus 5 pixels of shadow each way.
  EXPECT_EQ(p.PreviewSize(), (TSize{413, 533}));
  EXPECT_EQ(rig.Preview.Log.front(), "size 413x533");
  EXPECT_EQ(p.PreviewFont().Size, 5);
  EXPECT_EQ(p.PreviewFont().Name, "Courier New");
  p.SetZoom(33);
  // 33 % of size 10 is 3.3, rounded to 3.
  EXPECT_EQ(p.PreviewFont().Size, 3);
}

TEST(PrintZoom, AFitZoomFollowsTheVisibleArea) {
  TPrintRig rig;
  TVXEditorPrinter& p = *rig.Printer;
  FitTo120And90(p);
  p.SetZoom(90);  // the fit-page zoom
  // At 100 % the sheet is 1056 high, 1061 with its shadow, so it now fits. The zoom was equal to
  // the fit-page zoom and moves with it.
  p.SetVisibleArea(986, 1062);
  EXPECT_EQ(p.FitPageZoom(), 100);
  EXPECT_EQ(p.Zoom(), 100);

  p.SetZoom(p.FitWidthZoom());  // 120
  // The same for the width: 816 and 5 of shadow fit into 822.
  p.SetVisibleArea(822, 1062);
  EXPECT_EQ(p.FitWidthZoom(), 100);
  EXPECT_EQ(p.Zoom(), 100);

  p.SetZoom(75);  // neither: it stays
  p.SetVisibleArea(500, 500);
  EXPECT_EQ(p.Zoom(), 75);
  // Tiny areas fit at the smallest zoom.
  p.SetZoom(p.FitPageZoom());
  p.SetVisibleArea(3, 3);
  EXPECT_EQ(p.FitPageZoom(), 33);
  EXPECT_EQ(p.Zoom(), 33);
}

// Preview pixels at zoom 100 on the 100-dpi device: 0.96 per device pixel.
struct TDragCase {
  const char* Name;
  // The margin gripped, one of the pm constants, which also picks the point where the drag starts.
  int Margin;
  int ToX, ToY;
  // The margins expected after the drag, in inches. All four start at 1, so only the dragged one
  // differs.
  float Left, Top, Right, Bottom;
};

TEST(PrintMargins, DraggedMarginsStopAnInchBeforeTheOtherAndAtTheUnprintableEdge) {
  // A margin stops where one inch of text is left: across, 8.5 - 1 - 1 is 6.5, and down, 11 - 1 -
  // 1 is 9. Towards the edge it stops at the unprintable strip: x 2 would be 0.02 inch and becomes
  // 0.25. In between it follows the pointer, 192 / 96 being 2 inches.
  const TDragCase cases[] = {
      {"left past the right margin", pmLeft, 800, 500, 6.5f, 1, 1, 1},
      {"left into the edge", pmLeft, 2, 500, 0.25f, 1, 1, 1},
      {"left to 2 inches", pmLeft, 192, 500, 2, 1, 1, 1},
      {"right past the left margin", pmRight, 10, 500, 1, 1, 6.5f, 1},
      {"right into the edge", pmRight, 815, 500, 1, 1, 0.2f, 1},
      {"top past the bottom margin", pmTop, 400, 1050, 1, 9, 1, 1},
      {"top into the edge", pmTop, 400, 0, 1, 0.25f, 1, 1},
      {"bottom past the top margin", pmBottom, 400, 5, 1, 1, 1, 9},
      {"bottom into the edge", pmBottom, 400, 1055, 1, 1, 1, 0.2f},
  };
  for (const TDragCase& c : cases) {
    SCOPED_TRACE(c.Name);
    // A new rig for each case, so that no margin keeps the place of the drag before.
    TPrintRig rig;
    TVXEditorPrinter& p = *rig.Printer;
    ASSERT_FALSE(p.DraggableMargins());  // dragging works without the guides
    p.SetZoom(100);
    int changed = 0;
    p.OnMarginChanged = [&](TVXEditorBaseView&) { ++changed; };
    // The margins sit at 96 preview pixels and 720 (right), 960 (bottom).
    TPoint grip = c.Margin == pmLeft    ? TPoint{96, 500}
                  : c.Margin == pmRight ? TPoint{720, 500}
                  : c.Margin == pmTop   ? TPoint{400, 96}
                                        : TPoint{400, 960};
    ASSERT_EQ(p.MarginAtPoint(grip.X, grip.Y), c.Margin);
    p.MouseDown(TMouseButton::mbLeft, ssLeft, grip.X, grip.Y);
    EXPECT_EQ(p.DraggedMargin(), c.Margin);
    p.MouseMove(ssLeft, c.ToX, c.ToY);
    // Moving alone does not report a change; only letting go does, and once.
    EXPECT_EQ(changed, 0);
    p.MouseUp(TMouseButton::mbLeft, 0, c.ToX, c.ToY);
    EXPECT_EQ(changed, 1);
    EXPECT_EQ(p.DraggedMargin(), pmNone);
    EXPECT_NEAR(p.MarginLeft(), c.Left, 1e-5);
    EXPECT_NEAR(p.MarginTop(), c.Top, 1e-5);
    EXPECT_NEAR(p.MarginRight(), c.Right, 1e-5);
    EXPECT_NEAR(p.MarginBottom(), c.Bottom, 1e-5);
    // The text area follows in device pixels, 6.5 inches being 650; the half added rounds to the
    // nearest.
    EXPECT_EQ(p.PageRect.Left, static_cast<int>(c.Left * 100 + 0.5f));
  }
}

TEST(PrintMargins, TheHintShowsTheMarginInCentimetresAndInches) {
  EXPECT_EQ(WideToUtf8(TVXEditorPrinter::MarginHintText(1.0f)), "2.54 cm; 1.00 in");
  // 0.25 inch is 0.635 cm, shown as 0.64.
  EXPECT_EQ(WideToUtf8(TVXEditorPrinter::MarginHintText(0.25f)), "0.64 cm; 0.25 in");

  TPrintRig rig;
  TVXEditorPrinter& p = *rig.Printer;
  p.SetZoom(100);
  rig.Preview.Log.clear();
  // One pixel beside the margin at 96 still grips it, here as in the next move on the other side
  // of the top margin.
  p.MouseMove(0, 95, 500);
  p.MouseMove(0, 400, 97);
  p.MouseMove(0, 400, 500);
  p.MouseDown(TMouseButton::mbLeft, ssLeft, 720, 500);
  // The right margin is counted from the right edge: 816 - 624 is 192 pixels, or 2 inches. The
  // hint stands 10 pixels right of and below the pointer.
  p.MouseMove(ssLeft, 624, 500);
  p.MouseUp(TMouseButton::mbLeft, 0, 624, 500);
  // The release has already put the cursor back and hidden the hint, so leaving must not log them
  // a second time.
  p.MouseLeave();
  std::string log;
  // Repaint requests are left out, as the test is about the cursor and the hint.
  for (const std::string& line : rig.Preview.Log)
    if (line != "invalidate") log += line + "\n";
  EXPECT_EQ(log,
            "cursor we\nhint 105,510 2.54 cm; 1.00 in\n"
            "cursor ns\nhint 410,107 2.54 cm; 1.00 in\n"
            "cursor default\nhide hint\n"
            "hint 634,510 5.08 cm; 2.00 in\n"
            "cursor default\nhide hint\n");
}

TEST(PrintMargins, WiderMarginsGiveMorePages) {
  TPrintRig rig;
  rig.LoadLines(100);
  // Pages at narrow margins: 900 pixels of height hold 11 lines of 80. With two inches above and
  // below, 700 pixels hold 8, and 100 lines need 13 pages.
  int narrow = rig.Printer->PageCount();
  rig.Printer->SetMargins(1, 2, 1, 2);
  int wide = rig.Printer->PageCount();
  EXPECT_EQ(narrow, 10);
  EXPECT_EQ(wide, 13);  // 8 lines a page
}

TEST(PrintFonts, AFontSizeChangeMeasuresAgainAndRepaginates) {
  TPrintRig rig;
  rig.LoadLines(100);
  ASSERT_EQ(rig.Printer->PageCount(), 10);
  TFontSpec font = rig.Printer->Font();
  font.Size = 20;
  font.Color = clWhite;
  rig.Printer->SetFont(font);
  // The last thing asked of the device is to measure the new font; the widths and page count below
  // rest on that.
  EXPECT_EQ(rig.Device.Jobs.back(), "font Courier New 20");
  EXPECT_EQ(rig.Printer->Font().Color, clBlack);  // white would not show on paper
  EXPECT_EQ(rig.Printer->TextWidth(u"ab"), 160);
  EXPECT_EQ(rig.Printer->PageCount(), 20);  // 5 lines of 160 pixels a page
}

TEST(PrintFonts, CharactersAreMeasuredAsThemselvesNotAsTheirCodePageForm) {
  TPrintRig rig;
  // Each character has a width of its own. If the Greek or Cyrillic letter were turned into a
  // question mark on the way, its 40 would show up in the sums.
  rig.Device.SetUpMetrics = [](TFixedMetrics& m, const TFontSpec&) {
    m.SetCharWidth(u'?', 40).SetCharWidth(u'α', 53).SetCharWidth(u'Ж', 61);
  };
  // Setting the same font again makes the printer measure with the widths just given.
  rig.Printer->SetFont(rig.Printer->Font());
  TVXEditorPrinter& p = *rig.Printer;
  EXPECT_EQ(p.MeasureCharWidth(p.GetCharWidths(false, false), u'α'), 53);
  EXPECT_EQ(p.TextWidth(u"αЖ?"), 53 + 61 + 40);
  rig.LoadText(u"αЖ");
  rig.Print(1, 1);
  ASSERT_EQ(rig.Device.Pages.size(), 1u);
  bool found = false;
  for (const std::string& line : rig.Device.Pages[0])
    if (line.find("\"αЖ\"") != std::string::npos) {
      found = true;
      // The advances on paper must be the measured widths too, one for each character.
      EXPECT_NE(line.find("adv 53,61"), std::string::npos) << line;
    }
  EXPECT_TRUE(found);
}

TEST(PrintFonts, TwoDevicesSharingTheWidthCacheMeasureEachOnItsOwn) {
  // Declared before the printers that share it, so it outlives them both.
  TFontMetricList cache;
  TRecordingPrintDevice fine, coarse;
  // Both printers use the same default font; what differs is the device, its resolution and the
  // widths it reports.
  fine.Sheet.DpiX = fine.Sheet.DpiY = 600;
  fine.SetUpMetrics = [](TFixedMetrics& m, const TFontSpec&) { m.SetStyleWidth(0, 50); };
  coarse.SetUpMetrics = [](TFixedMetrics& m, const TFontSpec&) { m.SetStyleWidth(0, 8); };
  TVXEditorPrinter a(fine, nullptr, &cache);
  TVXEditorPrinter b(coarse, nullptr, &cache);
  EXPECT_EQ(a.TextWidth(u"xyz"), 150);
  EXPECT_EQ(b.TextWidth(u"xyz"), 24);
  // Asked again after the other printer has measured: four characters of 50, so its widths were
  // not replaced by the coarse ones.
  EXPECT_EQ(a.TextWidth(u"xyzw"), 200);
}

TEST(PrintFonts, ScreenFontsMapToPrinterFonts) {
  TPrintRig rig;
  TVXEditorPrinter& p = *rig.Printer;
  // Entries are found by name, whatever the case, and by size. The first two match the same font,
  // and the later one is used.
  p.FontSubstitutions = {{"Fixedsys", 9, "Lucida Console", 8},
                         {"fixedsys", 9, "Courier", 10},
                         {"Terminal", 12, "MS Serif", 11}};
  struct {
    const char* Name;
    int Size;
    const char* Printed;
    int PrintedSize;
  } cases[] = {
      {"FIXEDSYS", 9, "Courier New", 10},     // the last entry wins, then the old face maps
      {"Fixedsys", 10, "Fixedsys", 10},       // another size: no entry
      {"Terminal", 12, "Times New Roman", 11},
      {"MS Sans Serif", 8, "Arial", 8},
      {"Courier", 10, "Courier New", 10},
      {"courier", 10, "courier", 10},         // the old names map only as written
      {"DejaVu Sans Mono", 10, "DejaVu Sans Mono", 10},
  };
  // A substitute is mapped on in turn: Terminal 12 becomes MS Serif 11 and then Times New Roman
  // 11. The style passes through unchanged.
  for (const auto& c : cases) {
    TFontSpec font;
    font.Name = c.Name;
    font.Size = c.Size;
    font.Style = fsBold;
    TFontSpec printed = p.GetPrinterFont(font);
    EXPECT_EQ(printed.Name, c.Printed) << c.Name;
    EXPECT_EQ(printed.Size, c.PrintedSize) << c.Name;
    EXPECT_EQ(printed.Style, fsBold) << c.Name;
  }
}

}  // namespace
}  // namespace scandroft::test

// Printing ranges of pages, the header and footer on paper, the preview's
// painting, and the models the printer pages: plain text, hexadecimal
// bytes, and text with collapsed folds.
#include <gtest/gtest.h>

#include "editor_controls/hex/hex_positions.h"
#include "editor_controls/print/editor_printer.h"
#include "editor_model/caret_pos.h"
#include "tests/editor_controls/support/print_rig.h"
#include "tests/editor_controls/support/toy_parsers.h"

namespace scandroft::test {
namespace {


std::size_t CountLines(const std::vector<std::string>& log, const std::string& part) {
  std::size_t n = 0;
  for (const std::string& line : log) n += line.find(part) != std::string::npos;
  return n;
}

TEST(PrintPages, RangesParityAndOrder) {
  struct {
    const char* Name;
    std::uint8_t PageSet;
    int From, To;
    const char* Printed;
    const char* FirstLines;
    int ShownAfter;
  } cases[] = {
      {"all", 0, 1, 3, "1 2 3", "L1 L12 L23", 3},
      {"reversed", 0, 5, 2, "5 4 3 2", "L45 L34 L23 L12", 2},
      {"odd from an even page", 1, 4, 9, "5 7 9", "L45 L67 L89", 9},
      {"even downward from an odd page", 2, 9, 4, "8 6 4", "L78 L56 L34", 4},
      {"one odd page", 1, 3, 3, "3", "L23", 3},
      {"one page of the wrong parity", 2, 3, 3, "", "", 1},
      {"two pages, one of them right", 2, 3, 4, "4", "L34", 4},
      {"beyond the last page", 0, 9, 14, "9 10", "L89 L100", 10},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    TPrintRig rig;
    rig.LoadLines(100);  // 10 pages of 11 lines
    ASSERT_EQ(rig.Printer->PageCount(), 10);
    rig.Printer->PageSet = c.PageSet;
    rig.Printer->Title = u"Job";
    EXPECT_EQ(rig.Print(c.From, c.To), c.Printed);
    EXPECT_EQ(rig.FirstLines(), c.FirstLines);
    EXPECT_EQ(rig.Printer->Page(), c.ShownAfter);
    EXPECT_FALSE(rig.Printer->Printing());
    if (*c.Printed) {
      EXPECT_EQ(rig.Device.Jobs.front().rfind("font ", 0), 0u);
      EXPECT_EQ(rig.Device.Jobs.back(), "end");
      EXPECT_EQ(CountLines(rig.Device.Jobs, "begin Job"), 1u);
    } else {
      EXPECT_EQ(CountLines(rig.Device.Jobs, "begin"), 0u);
    }
  }
}

// An empty text prints one page with its header and footer, whatever the
// model; nothing is left unwritten.
TEST(PrintPages, AnEmptyTextPrintsOnePage) {
  for (const bool hex : {false, true}) {
    SCOPED_TRACE(hex ? "hex" : "text");
    TPrintRig rig;
    rig.Printer->HeaderCenter = u"Head %P/%N";
    rig.Printer->FooterCenter = u"Foot";
    if (hex)
      rig.LoadHex("");
    else
      rig.LoadText(u"");
    EXPECT_EQ(rig.Printer->PageCount(), 1);
    EXPECT_EQ(rig.Print(1, 1), "1");
    ASSERT_EQ(rig.Device.Pages.size(), 1u);
    const std::string texts = rig.Device.PageTexts(0);
    EXPECT_NE(texts.find("Head 1/1"), std::string::npos) << texts;
    EXPECT_NE(texts.find("Foot"), std::string::npos) << texts;
    EXPECT_EQ(rig.Device.Jobs.back(), "end");
  }
}

// Margins that leave no room for a line are refused before the job starts,
// naming them; margins that leave one line print.
TEST(PrintPages, MarginsWithoutRoomAreRefusedBeforeTheJob) {
  struct {
    float Left, Top, Right, Bottom;
    bool Refused;
  } cases[] = {
      {5, 1, 5, 1, true},      // wider than the 8.5 in sheet
      {1, 6, 1, 6, true},      // taller than the 11 in sheet
      {1, 5.2f, 1, 5.2f, true},  // 0.6 in down, less than a line of 0.8 in
      {1, 5, 1, 5, false},     // one line of 0.8 in
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.Left << "," << c.Top << "," << c.Right << "," << c.Bottom);
    TPrintRig rig;
    rig.LoadLines(3);
    rig.Printer->SetMargins(c.Left, c.Top, c.Right, c.Bottom);
    if (!c.Refused) {
      EXPECT_TRUE(rig.Printer->MarginsError().empty());
      EXPECT_EQ(rig.Print(1, 1), "1");
      continue;
    }
    try {
      rig.Print(1, rig.Printer->PageCount());
      ADD_FAILURE() << "printed";
    } catch (const EPrintError& e) {
      EXPECT_EQ(std::string(e.what()).find("The margins (left "), 0u) << e.what();
      EXPECT_NE(std::string(e.what()).find("8.50 x 11.00 inches"), std::string::npos)
          << e.what();
    }
    EXPECT_EQ(CountLines(rig.Device.Jobs, "begin"), 0u);
    EXPECT_TRUE(rig.Device.Pages.empty());
  }
}

TEST(PrintPages, ThePageSetWarningsNameThePage) {
  EXPECT_EQ(WideToUtf8(TVXEditorPrinter::ParityWarning(1, 4, 4)),
            "You chose to print only odd-numbered pages, and print only page 4.\r\n"
            "Since page 4 is even-numbered, nothing will be printed.");
  EXPECT_EQ(WideToUtf8(TVXEditorPrinter::ParityWarning(2, 3, 3)),
            "You chose to print only even-numbered pages, and print only page 3.\r\n"
            "Since page 3 is odd-numbered, nothing will be printed.");
  EXPECT_TRUE(TVXEditorPrinter::ParityWarning(1, 3, 3).empty());
  EXPECT_TRUE(TVXEditorPrinter::ParityWarning(2, 4, 4).empty());
  EXPECT_TRUE(TVXEditorPrinter::ParityWarning(1, 4, 5).empty());
  EXPECT_TRUE(TVXEditorPrinter::ParityWarning(0, 4, 4).empty());
}

TEST(PrintPages, AnAbortDropsTheJobAndTheNextPrintRunsAgain) {
  TPrintRig rig;
  rig.LoadLines(100);
  rig.Printer->OnPrintPage = [&](TVXEditorBaseView&) {
    rig.PrintedPages.push_back(rig.Printer->Page());
    if (rig.Printer->Page() == 3) rig.Printer->Aborted = true;
  };
  EXPECT_EQ(rig.Print(1, 6), "1 2 3");
  EXPECT_EQ(rig.Device.Jobs.back(), "abort");
  EXPECT_EQ(CountLines(rig.Device.Jobs, "end"), 0u);
  EXPECT_EQ(rig.Printer->Page(), 3);  // where printing stopped
  EXPECT_FALSE(rig.Printer->Printing());

  rig.Printer->OnPrintPage = [&](TVXEditorBaseView&) {
    rig.PrintedPages.push_back(rig.Printer->Page());
  };
  EXPECT_EQ(rig.Print(5, 6), "5 6");
  EXPECT_EQ(rig.Device.Jobs.back(), "end");
}

TEST(PrintPages, ADeviceThatCannotStartRaisesAndPrintsNothing) {
  TPrintRig rig;
  rig.LoadLines(20);
  rig.Device.FailBegin = true;
  EXPECT_THROW(rig.Printer->PrintPages(1, 2), EPrintError);
  EXPECT_FALSE(rig.Printer->Printing());
  EXPECT_TRUE(rig.PrintedPages.empty());
  rig.Device.FailBegin = false;
  EXPECT_EQ(rig.Print(1, 2), "1 2");
}

TEST(PrintPages, NothingPrintsWithoutAModel) {
  TPrintRig rig;
  EXPECT_EQ(rig.Print(1, 1), "");
  EXPECT_EQ(CountLines(rig.Device.Jobs, "begin"), 0u);
}

TEST(PrintPages, TextIsMovedByThePrintableCornerAndClippedToTheTextColumns) {
  TPrintRig rig;
  rig.LoadText(u"a line far longer than the sixteen characters of a page line");
  rig.Print(1, 1);
  ASSERT_EQ(rig.Device.Pages.size(), 1u);
  // The text area starts at (100, 100) on the sheet, the page at (25, 25);
  // the line runs past the text area's right edge at 750, 725 on the page.
  const std::vector<std::string>& page = rig.Device.Pages[0];
  EXPECT_EQ(CountLines(page, "text 75,75 \"a\" #000000/#ffffff adv 40 clip 75,75-115,155"), 1u);
  EXPECT_EQ(CountLines(page, "text 515,75 \"longer\""), 1u);
  EXPECT_EQ(CountLines(page, "clip 515,75-725,155"), 1u);
  for (const std::string& line : page) EXPECT_EQ(line.find("clip 725,"), std::string::npos) << line;
}

TEST(PrintPages, HeaderAndFooterPrintWithThePageNumbersAndRules) {
  TPrintRig rig;
  TVXEditorPrinter& p = *rig.Printer;
  p.HeaderCenter = u"Page %P of %N";
  p.FooterRight = u"%p";
  p.SeparatorLines = true;
  p.SetMargins(1, 1, 1, 1);
  rig.LoadLines(30);  // 7 lines a page between header and footer
  ASSERT_EQ(p.PageCount(), 5);
  rig.Print(2, 2);
  ASSERT_EQ(rig.Device.Pages.size(), 1u);
  const std::vector<std::string>& page = rig.Device.Pages[0];
  EXPECT_EQ(rig.Device.PageTexts(0), "L8\nL9\nL10\nL11\nL12\nL13\nL14\nPage 2 of 5\n2\n");
  // "Page 2 of 5" is 11 characters of 40 pixels, centred in 650 from 100,
  // less the page corner of 25.
  EXPECT_EQ(CountLines(page, "text 180,75 \"Page 2 of 5\""), 1u);
  EXPECT_EQ(CountLines(page, "text 685,894 \"2\""), 1u);
  // Rules one screen pixel (1 device pixel at 100 dpi) thick.
  EXPECT_EQ(CountLines(page, "fill 75,196-725,197 #000000"), 1u);
  EXPECT_EQ(CountLines(page, "fill 75,854-725,855 #000000"), 1u);
}

TEST(PrintPages, SyntaxColoursPrintOnlyWhenAsked) {
  TPrintRig rig;
  rig.LoadLines(3);
  TVXEditorPrinter& p = *rig.Printer;
  TRecordingCanvas canvas;
  rig.Device.BeginDoc(u"direct");
  p.SetCanvas(&canvas);
  p.DrawSpecialChar({100, 100}, {40, 80}, u"x", 0x0000FF, 0x00FFFF, fsBold);
  p.DrawSpecialChar({100, 100}, {40, 80}, u"y", clWindowText, clWindow, 0);
  p.FillRectColor({0, 0, 10, 10}, 0x00FF00);
  p.SetSyntaxColoring(false);
  p.DrawSpecialChar({100, 100}, {40, 80}, u"z", 0x0000FF, 0x00FFFF, fsBold);
  p.FillRectColor({0, 0, 10, 10}, 0x00FF00);
  p.SetCanvas(nullptr);
  EXPECT_EQ(canvas.Log(),
            "text 100,100 \"x\" #ff0000/#ffff00 adv 40 clip 100,100-140,180 bold\n"
            "text 100,100 \"y\" #000000/#ffffff adv 40 clip 100,100-140,180\n"
            "fill 0,0-10,10 #00ff00\n"
            "text 100,100 \"z\" #000000/#ffffff adv 40 clip 100,100-140,180\n");
}

TEST(PrintPreview, PaintsThePageScaledWithoutDrift) {
  TPrintRig rig;
  TVXEditorPrinter& p = *rig.Printer;
  p.SetZoom(50);  // 0.48 preview pixels per device pixel
  rig.LoadText(u"abc");
  TRecordingCanvas canvas;
  p.Paint(canvas);
  std::string log = canvas.Log();
  EXPECT_EQ(log.substr(0, log.find("\n", log.find("#ffffff")) + 1),
            "fill 408,5-413,533 #808080\n"
            "fill 5,528-413,533 #808080\n"
            "fill 0,0-408,528 #000000\n"
            "fill 1,1-407,527 #ffffff\n");
  // The text at (100, 100) lands at (48, 48); advances of 40 become 19, 19, 20
  // (19.2, 38.4, 57.6 rounded), not 19 each.
  EXPECT_NE(log.find("text 48,48 \"abc\" #000000/#ffffff adv 19,19,20"), std::string::npos) << log;
  EXPECT_EQ(log.find("#0000ff"), std::string::npos);  // no guides

  p.SetDraggableMargins(true);
  canvas.Clear();
  p.Paint(canvas);
  log = canvas.Log();
  // Dotted guides one pixel outside the margins: x 47 and 360, y 47 and 480.
  EXPECT_NE(log.find("fill 47,0-48,1 #0000ff"), std::string::npos);
  EXPECT_NE(log.find("fill 360,2-361,3 #0000ff"), std::string::npos);
  EXPECT_NE(log.find("fill 0,47-1,48 #0000ff"), std::string::npos);
  EXPECT_NE(log.find("fill 2,480-3,481 #0000ff"), std::string::npos);
}

TEST(PrintPreview, WhileAMarginIsDraggedOnlyTheSheetAndGuidesPaint) {
  TPrintRig rig;
  TVXEditorPrinter& p = *rig.Printer;
  p.SetZoom(100);
  p.SetDraggableMargins(true);
  rig.LoadLines(5);
  p.MouseDown(TMouseButton::mbLeft, ssLeft, 96, 300);
  p.MouseMove(ssLeft, 192, 300);
  TRecordingCanvas canvas;
  p.Paint(canvas);
  EXPECT_EQ(CountLines(canvas.Lines, "text "), 0u);
  EXPECT_EQ(CountLines(canvas.Lines, "fill 191,0-192,1 #0000ff"), 1u);  // the guide moved along
  p.MouseUp(TMouseButton::mbLeft, 0, 192, 300);
  canvas.Clear();
  p.Paint(canvas);
  EXPECT_EQ(CountLines(canvas.Lines, "text 192,96 \"L1\""), 1u);
}

TEST(PrintModels, SyntaxColoursReachThePaperUnlessSwitchedOff) {
  TWordParser parser;
  parser.GetSyntaxColors(tsKeyword).FGColor = 0x0000C0;  // red
  parser.GetSyntaxColors(tsKeyword).Style = fsBold;
  parser.GetSyntaxColors(tsNumber).BGColor = 0xC0FFC0;  // pale green, on near-black #040404
  TPrintRig rig;
  rig.LoadSyntax("if x 42", parser);
  rig.Print(1, 1);
  std::vector<std::string> coloured = rig.Device.Pages.at(0);
  EXPECT_EQ(CountLines(coloured, "\"if\" #c00000/#ffffff adv 40,40 clip 75,75-155,155 bold"), 1u);
  EXPECT_EQ(CountLines(coloured, "\"42\" #040404/#c0ffc0"), 1u);

  rig.Printer->SetSyntaxColoring(false);
  rig.Print(1, 1);
  const std::vector<std::string>& plain = rig.Device.Pages.at(0);
  EXPECT_EQ(CountLines(plain, "#c00000"), 0u);
  EXPECT_EQ(CountLines(plain, "#c0ffc0"), 0u);
  EXPECT_EQ(CountLines(plain, "bold"), 0u);
  EXPECT_EQ(rig.Device.PageTexts(0).find("if"), 0u);
}

TEST(PrintModels, HexBytesPageByRows) {
  TPrintRig rig;
  rig.LoadHex(std::string(1000, 'A'));  // 125 rows of 8 bytes, 11 a page
  ASSERT_EQ(rig.Printer->PageCount(), 12);
  EXPECT_EQ(rig.Printer->PageStarts(),
            (std::vector<int>{0, 11, 22, 33, 44, 55, 66, 77, 88, 99, 110, 121, 125}));
  EXPECT_EQ(rig.Print(12, 11), "12 11");
  // Rows 121 and 110 begin at bytes 968 and 880.
  EXPECT_EQ(rig.FirstLines(), "000003C8   00000370  ");  // addresses end in two spaces
  EXPECT_EQ(rig.Device.PageTexts(0), "000003C8  \n41 41 41 41 41 41 41 41\n"
                                     "000003D0  \n41 41 41 41 41 41 41 41\n"
                                     "000003D8  \n41 41 41 41 41 41 41 41\n"
                                     "000003E0  \n41 41 41 41 41 41 41 41\n");
}

// Every row lands on one page only, whole; and paper shows neither the
// caret's cells nor the selection, coloured or not.
TEST(PrintModels, HexRowsBelongToOnePageWithoutCaretOrSelection) {
  TWordParser parser;
  std::string bytes;
  for (int i = 0; i < 250; ++i) bytes += "if 42 ";
  for (const bool coloured : {false, true}) {
    SCOPED_TRACE(coloured ? "coloured" : "plain");
    TPrintRig rig;
    if (coloured)
      rig.LoadHexSyntax(bytes, parser);
    else
      rig.LoadHex(bytes);
    ASSERT_EQ(rig.Printer->PageStarts().at(1), 11);  // 11 rows of 8 bytes a page
    rig.Printer->SelectionColor = 0x00FF00;  // green
    rig.Model->SetSelection(THexSelectionRange(3, 20));
    rig.Print(1, 2);
    ASSERT_EQ(rig.Device.Pages.size(), 2u);
    const std::string first = rig.Device.PageTexts(0);
    const std::string second = rig.Device.PageTexts(1);
    EXPECT_EQ(first.find("00000058"), std::string::npos) << first;
    EXPECT_EQ(second.find("00000058  "), 0u) << second;
    EXPECT_NE(first.find("00000050  "), std::string::npos);
    // The caret's cyan cells and the selection's green.
    for (const std::vector<std::string>& page : rig.Device.Pages) {
      EXPECT_EQ(CountLines(page, "#00ffff"), 0u);
      EXPECT_EQ(CountLines(page, "#00ff00"), 0u);
    }
  }
}

TEST(PrintModels, CollapsedFoldsArePagedAndPrintedOpen) {
  TPrintRig open;
  open.LoadLines(30);
  TPrintRig folded;
  folded.LoadFolded(30, 3, 25);  // lines 3 to 25 hidden under line 2
  std::vector<int> visiblePages;
  folded.Model->RebuildLines(visiblePages, nullptr, true);
  ASSERT_EQ(visiblePages.size(), 2u);  // the fold is shut: one page of visible lines
  EXPECT_EQ(folded.Printer->PageCount(), open.Printer->PageCount());
  EXPECT_EQ(folded.Printer->PageStarts(), open.Printer->PageStarts());
  folded.Print(1, folded.Printer->PageCount());
  open.Print(1, open.Printer->PageCount());
  for (std::size_t page = 0; page < open.Device.Pages.size(); ++page)
    EXPECT_EQ(folded.Device.PageTexts(page), open.Device.PageTexts(page)) << page;
  EXPECT_NE(folded.Device.PageTexts(0).find("L3\n"), std::string::npos);
}

TEST(PrintModels, TheSelectionAlonePagesAndPrints) {
  TPrintRig rig;
  rig.LoadLines(100);
  // "L1".."L9" take 3 code units with their breaks, "L10".."L99" 4: L11
  // starts at unit 31, L40 at 147. The range ends inside L40.
  TTextSelectionRange range;
  range.Start.Offset = 2 * 150;
  range.End.Offset = 2 * 31;
  rig.Printer->SetSelection(&range);
  EXPECT_TRUE(rig.Printer->HasSelection());
  EXPECT_EQ(rig.Printer->PageCount(), 10);  // the whole text until asked
  rig.Printer->SetSelectionOnly(true);
  EXPECT_EQ(rig.Printer->PageCount(), 3);
  rig.Print(1, 3);
  EXPECT_EQ(rig.FirstLines(), "L11 L22 L33");
  EXPECT_EQ(rig.Device.PageTexts(2).substr(rig.Device.PageTexts(2).rfind("L")), "L40\n");
  // A model of its own drops the selection.
  rig.LoadLines(5);
  EXPECT_FALSE(rig.Printer->HasSelection());
}

}  // namespace
}  // namespace scandroft::test

/*
 * Lays out text with TTextPrinter and checks the result without a real printer. A recording device
 * supplies fixed character metrics and keeps the drawn texts of each page and a log of job steps,
 * and the tests compare both with positions worked out by hand. Tab expansion, wrapping and page
 * macros are static functions and are tested on their own first. The later tests go through Print,
 * which checks its settings, measures, asks for confirmation and only then begins the job, so
 * refusals and early aborts leave no begun document in the log.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/strings.h"
#include "tests/editor_controls/support/recording_print_device.h"
#include "ui/print/text_printer.h"

using namespace scandroft;
using scandroft::test::TRecordingPrintDevice;

namespace {

// The recording sheet (100 dpi, printable from 25,25) with 1-inch margins
// leaves a text area of 650 x 900 pixels. Characters are 10 pixels wide, so
// 65 fit on a line, and lines 15 high, so 60 fit on a page.
struct TPrinterRig {
  // The printer keeps a pointer to the device, so the device is declared first and outlives it.
  TRecordingPrintDevice Device;
  TTextPrinter Printer;
  TPrinterRig() {
    Device.SetUpMetrics = [](test::TFixedMetrics& m, const TFontSpec&) {
      m.SetStyleWidth(0, 10).SetLineHeight(15);
    };
    Printer.Device = &Device;
    // A fixed clock makes the date macros predictable. The file's date differs from it in every
    // part, so mixing up the two would show.
    Printer.Clock = [] { return EncodeDateTime(2024, 3, 9, 14, 5, 30, 0); };
    Printer.FileDateTime = EncodeDateTime(2023, 12, 31, 23, 59, 0, 0);
    Printer.ShortDateFormat = "dd.mm.yyyy";
    Printer.ShortTimeFormat = "hh:nn";
  }
  std::string Page(std::size_t n) const { return Device.PageTexts(n); }
};

std::vector<WideString> Lines(std::initializer_list<const char*> lines) {
  std::vector<WideString> result;
  for (const char* line : lines) result.push_back(Utf8ToWide(line));
  return result;
}

// Text lines of a page as "x,y text".
std::vector<std::string> Placed(const TRecordingPrintDevice& device, std::size_t page) {
  std::vector<std::string> placed;
  for (const std::string& line : device.Pages.at(page)) {
    if (line.rfind("text ", 0) != 0) continue;
    // The text is taken from the first quote to the last, so quotes inside it survive. The
    // coordinates are what stands between "text " and the next blank.
    const std::size_t open = line.find('"'), close = line.rfind('"');
    placed.push_back(line.substr(5, line.find(' ', 5) - 5) + " " + line.substr(open + 1, close - open - 1));
  }
  return placed;
}

int Width10(WideStringView text) { return static_cast<int>(text.size()) * 10; }

std::vector<std::string> Wrap(const char* line, int width) {
  std::vector<std::string> result;
  for (const WideString& piece : TTextPrinter::WrapLine(Utf8ToWide(line), width, Width10))
    result.push_back(WideToUtf8(piece));
  return result;
}

}  // namespace

// A tab fills up to the next multiple of the tab size and takes at least one blank. After "abc"
// that is 5 blanks with a size of 8; after the 8 characters of "abcdefgh" it is a full 8, up to
// column 16.
TEST(TextPrinter, TabsExpandToTheNextStop) {
  struct Case {
    const char* line;
    int tabSize;
    const char* expanded;
  } cases[] = {
      {"\tx", 8, "        x"},
      {"abc\tx", 8, "abc     x"},
      {"abcdefgh\tx", 8, "abcdefgh        x"},
      {"a\tb\tc", 4, "a   b   c"},
      {"\t\t", 2, "    "},
      {"ab\t", 1, "ab "},
      {"no tabs", 8, "no tabs"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(WideToUtf8(TTextPrinter::ExpandTabs(Utf8ToWide(c.line), c.tabSize)), c.expanded) << c.line;
}

TEST(TextPrinter, WrapsAtBlanksAndHyphens) {
  using V = std::vector<std::string>;
  // A line may be exactly as wide as the page: "one two" fills 70. The blank at a break is
  // dropped, but a hyphen stays on the upper line. Of two blanks only one goes, so "a  b" leaves
  // "a ". A word without a break place is never cut, even if too wide, and an empty line gives no
  // pieces at all.
  struct Case {
    const char* line;
    int width;
    V printed;
  } cases[] = {
      {"short", 100, V{"short"}},
      {"one two three", 70, V{"one two", "three"}},
      {"one two three", 80, V{"one two", "three"}},
      {"self-contained words", 60, V{"self-", "contained", "words"}},
      {"ab well-known", 100, V{"ab well-", "known"}},
      {"unbreakablewordhere and more", 60, V{"unbreakablewordhere", "and", "more"}},
      {"abcdefghijklmnop", 50, V{"abcdefghijklmnop"}},
      {"a  b", 20, V{"a ", "b"}},
      {"ends with-", 60, V{"ends", "with-"}},
      {"", 50, V{}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Wrap(c.line, c.width), c.printed) << c.line << " at " << c.width;
    // A piece wider than the page is allowed only if it offers no place to break.
    for (const std::string& piece : Wrap(c.line, c.width))
      if (piece.find_first_of(" -") != std::string::npos) {
        EXPECT_LE(Width10(Utf8ToWide(piece)), c.width) << "a breakable line wider than the page: " << piece;
      }
  }
}

TEST(TextPrinter, MacrosExpandOnce) {
  TPrinterRig rig;
  // Inserted text is not expanded again, so the %N in the title stays as it is. %P is also left,
  // because the page number is known only when each page is drawn. Unknown macros and a lone % at
  // the end are kept unchanged.
  struct Case {
    const char* text;
    const char* expanded;
  } cases[] = {
      {"%D", "09.03.2024"},
      {"%t", "14:05"},
      {"Page %P of %N", "Page %P of 3"},
      {"%FD %FT", "31.12.2023 23:59"},
      {"[%fn]", "[Sales 50%N]"},
      {"%FX %Q", "%FX %Q"},
      {"100%%", "100%"},
      {"%%P", "%P"},
      {"ends in %", "ends in %"},
      {"%F", "%F"},
      {"", ""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(WideToUtf8(rig.Printer.ExpandMacros(Utf8ToWide(c.text), 3, u"Sales 50%N")), c.expanded)
        << c.text;
  // The second pass replaces the page number in either case of the letter and leaves the doubled %
  // alone.
  EXPECT_EQ(WideToUtf8(TTextPrinter::ExpandPageMacro(u"%P/%p %%", 7)), "7/7 %%");
}

TEST(TextPrinter, PagesHeaderAndFooter) {
  // A page holds 60 lines. A header takes two of them, itself and a blank line, so 58 lines still
  // fit and 59 do not. With a footer as well, 56 remain, and the 57th line starts a second page.
  struct Case {
    int lines;
    const char* header;
    const char* footer;
    std::size_t pages;
  } cases[] = {
      {120, "", "", 2},
      {121, "", "", 3},
      {60, "", "", 1},
      {58, "H", "", 1},
      {59, "H", "", 2},
      {56, "H", "F", 1},
      {57, "", "F", 1},
      {57, "H", "F", 2},
  };
  for (const Case& c : cases) {
    TPrinterRig rig;
    rig.Printer.Header = Utf8ToWide(c.header);
    rig.Printer.Footer = Utf8ToWide(c.footer);
    int confirmed = 0;
    // The confirmation is told the number of pages in advance, so it must agree with what is
    // printed afterwards.
    rig.Printer.OnConfirm = [&](TTextPrinter&, bool&, int pages) { confirmed = pages; };
    std::vector<WideString> lines;
    for (int i = 0; i < c.lines; ++i) lines.push_back(Utf8ToWide("line " + std::to_string(i + 1)));
    rig.Printer.Print(lines, u"T");
    EXPECT_EQ(rig.Device.Pages.size(), c.pages) << c.lines << " " << c.header << c.footer;
    EXPECT_EQ(confirmed, static_cast<int>(c.pages));
  }
}

TEST(TextPrinter, PlacesHeaderFooterAndBody) {
  TPrinterRig rig;
  rig.Printer.Header = u"%P of %N: %FN";
  rig.Printer.Footer = u"%D %T";
  rig.Printer.FooterAlign = txaRightJustify;
  rig.Printer.Alignment = txaFull;
  // With header and footer 56 lines fit, so the 57th makes a second page and gives %P and %N
  // different values to show on page 1.
  std::vector<WideString> lines(57, u"x");
  lines[0] = u"first";
  rig.Printer.Print(lines, u"Sales 50%N");
  ASSERT_EQ(rig.Device.Pages.size(), 2u);
  EXPECT_EQ(rig.Device.JobsText(), "font Monospace 10\nbegin Scandroft - Sales 50%N\npage 2\nend\n");
  const std::vector<std::string> page1 = Placed(rig.Device, 0);
  // Header centred on 75 + 650 / 2; the footer on the text area's last
  // line (105 + 57 * 15), right-aligned to 725; the body from two lines down.
  const std::string header = "1 of 2: Sales 50%N";
  // The header has 18 characters, or 180 pixels, and so starts at 400 - 90 = 310. The footer's 16
  // characters start at 725 - 160 = 565. Both are recorded before the body, which therefore begins
  // at index 2.
  EXPECT_EQ(page1.at(0), std::to_string(400 - int(header.size()) * 10 / 2) + ",75 " + header);
  EXPECT_EQ(page1.at(1), "565,960 09.03.2024 14:05");
  EXPECT_EQ(page1.at(2), "75,105 first");
  EXPECT_EQ(page1.size(), 2u + 56u);
  EXPECT_EQ(Placed(rig.Device, 1).at(0).substr(Placed(rig.Device, 1).at(0).find(' ') + 1),
            "2 of 2: Sales 50%N");
}

TEST(TextPrinter, EmptyTitleAndLineSpacing) {
  TPrinterRig rig;
  rig.Printer.LineSpacing = lsDoubleSpace;
  rig.Printer.Print(Lines({"a", "", "b"}), u"");
  EXPECT_EQ(rig.Device.Jobs.at(1), "begin Scandroft - ");
  // Double spacing advances 30 pixels a line. The empty line draws nothing but keeps its place, so
  // "b" stands at 75 + 2 * 30 = 135.
  EXPECT_EQ(Placed(rig.Device, 0), (std::vector<std::string>{"75,75 a", "75,135 b"}));
  TPrinterRig half;
  half.Printer.LineSpacing = lsSingleAndAHalf;
  half.Printer.WordWrap = false;
  // The last line has 66 characters, one more than fits. One and a half times 15 is 22.5, rounded
  // down to 22, which puts "b" at 97.
  half.Printer.Print(Lines({"a", "b", "a line far wider than the sixty-five characters of the print width"}), u"t");
  const std::vector<std::string> placed = Placed(half.Device, 0);
  EXPECT_EQ(placed.at(1), "75,97 b");
  EXPECT_EQ(placed.size(), 3u) << "without wrapping a wide line prints once";
}

TEST(TextPrinter, RefusesBeforeTheDocumentBegins) {
  struct Case {
    const char* name;
    std::function<void(TTextPrinter&)> setUp;
    const char* message;
  } cases[] = {
      {"no device", [](TTextPrinter& p) { p.Device = nullptr; }, "No printer found"},
      {"tab size", [](TTextPrinter& p) { p.TabSize = 0; }, "TabSize"},
      {"width", [](TTextPrinter& p) { p.MarginLeft = 4.5f; p.MarginRight = 4.0f; }, "MarginRight"},
      {"lines", [](TTextPrinter& p) { p.MarginTop = 5.45f; p.MarginBottom = 5.45f; }, "MarginBottom"},
      {"header and footer", [](TTextPrinter& p) {
         p.MarginTop = 5.0f; p.MarginBottom = 5.5f; p.Header = u"H"; p.Footer = u"F"; }, "LineSpacing"},
  };
  for (const Case& c : cases) {
    TPrinterRig rig;
    c.setUp(rig.Printer);
    try {
      rig.Printer.Print(Lines({"text"}), u"t");
      ADD_FAILURE() << c.name << " printed";
    } catch (const EPrinter& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << c.name << ": " << e.what();
    }
    // Other entries, such as the font, may be in the log; what must not be there is a begun
    // document.
    for (const std::string& job : rig.Device.Jobs) EXPECT_NE(job.rfind("begin", 0), 0u) << c.name;
  }
  TPrinterRig rig;
  // Having no lines at all is refused even before the font is chosen, so the log stays empty.
  EXPECT_THROW(rig.Printer.Print({}, u"t"), EPrinter);
  EXPECT_TRUE(rig.Device.Jobs.empty());
}

TEST(TextPrinter, AbortsPrintNothing) {
  TPrinterRig rig;
  rig.Printer.OnConfirm = [](TTextPrinter&, bool& abort, int) { abort = true; };
  EXPECT_THROW(rig.Printer.Print(Lines({"a", "b"}), u"t"), EAbort);
  EXPECT_EQ(rig.Device.JobsText(), "font Monospace 10\n") << "no job begun";
  EXPECT_TRUE(rig.Device.Pages.empty());

  // Cancel from a progress window between pages: the job is aborted.
  TPrinterRig cancel;
  // A hundred lines need two pages, so the cancel comes when the job has already begun. It must
  // then be closed with "abort" and not with "end".
  cancel.Printer.OnPrintPage = [](TTextPrinter& p, int page, int) { if (page == 2) p.AbortPrint(); };
  EXPECT_THROW(cancel.Printer.Print(std::vector<WideString>(100, u"x"), u"t"), EAbort);
  EXPECT_EQ(cancel.Device.Jobs.back(), "abort");

  TPrinterRig failing;
  failing.Device.FailBegin = true;
  EXPECT_THROW(failing.Printer.Print(Lines({"a"}), u"t"), EPrintError);
}

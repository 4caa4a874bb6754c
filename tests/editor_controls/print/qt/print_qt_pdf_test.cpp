// Printing to PDF end to end, through tools/printtool: the pages poppler
// reads back, their text, and their look at 60 dpi against committed
// references.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include <QPageSize>
#include <QPrinter>

#include "editor_controls/ide/editor_ide.h"
#include "editor_controls/print/editor_printer.h"
#include "editor_controls/print/qt/qt_print_device.h"
#include "foundations/editdata/buffered_data.h"
#include "tests/editor_controls/print/qt/print_qt_pdf.h"
#include "tests/editor_controls/qt/qt_test_app.h"
#include "tests/support/run_program.h"
#include "tests/support/temp_dir.h"

namespace scandroft {
namespace {

// A C++ file whose every line is told apart by its number.
std::string CppSample(int lines) {
  std::vector<std::string> out{"// A sample of C++ for the printer: comments, strings, keywords.",
                               "#include <vector>", "#include <string>"};
  // Three include and comment lines come first, then seven lines per function until there are
  // enough. For 300 lines that takes 43 functions, 304 lines, and the resize below cuts the last
  // four, so the sample may end inside a function.
  for (int f = 1; static_cast<int>(out.size()) < lines; ++f) {
    const std::string n = std::to_string(f);
    out.push_back("int Function" + n + "(const std::vector<int>& values) {");
    out.push_back("  int sum = " + n + ";  // running total " + std::to_string(out.size() + 1));
    out.push_back("  for (int v : values) sum += v * " + std::to_string(f % 7 + 1) + ";");
    out.push_back("  const char* name = \"function " + n + "\";");
    out.push_back("  return sum;  // line " + std::to_string(out.size() + 1));
    out.push_back("}  // end of Function" + n);
    out.push_back("");
  }
  out.resize(lines);
  std::string text;
  for (const std::string& line : out) text += line + "\n";
  return text;
}

struct TPrinted {
  int Pages = 0;
  std::vector<int> Starts;  // first display line of each page
};

// Runs the tool with its error output merged in, so that a failed run shows its message, and picks
// the page count and page starts out of the words it prints. Words it does not know are skipped.
TPrinted RunPrinttool(const std::string& arguments) {
  const test::TRun run = test::RunProgram(std::string(SCANDROFT_PRINTTOOL) + " " + arguments + " 2>&1");
  EXPECT_EQ(run.Status, 0) << run.Out;
  TPrinted printed;
  std::istringstream in(run.Out);
  for (std::string word; in >> word;) {
    if (word == "pages") in >> printed.Pages;
    // Reads as many numbers as there are pages, so "pages" has to come before "starts" in the
    // output; otherwise the limit is still 0 and no start is read.
    if (word == "starts")
      for (int start; static_cast<int>(printed.Starts.size()) < printed.Pages && in >> start;)
        printed.Starts.push_back(start);
  }
  return printed;
}

// The page's text lines, blanks dropped and runs of spaces made one.
std::vector<std::string> TextLines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    std::string squeezed;
    for (char c : line) {
      if (c == ' ' || c == '\t' || c == '\r' || c == '\f') {
        // A blank is kept only after a non-blank, which also drops the indentation: "  int sum =
        // 1;  // x" becomes "int sum = 1; // x".
        if (!squeezed.empty() && squeezed.back() != ' ') squeezed += ' ';
      } else {
        squeezed += c;
      }
    }
    while (!squeezed.empty() && squeezed.back() == ' ') squeezed.pop_back();
    if (!squeezed.empty()) lines.push_back(squeezed);
  }
  return lines;
}

// The line at a 0-based index, squeezed the same way as the page text so that the two compare
// equal. A blank line gives an empty string.
std::string Line(const std::string& text, int index) {
  std::istringstream in(text);
  std::string line;
  for (int i = 0; i <= index; ++i) std::getline(in, line);
  return TextLines(line).empty() ? "" : TextLines(line)[0];
}

void ExpectPagesMatch(const std::string& pdf, const test::TTempDir& dir, const std::string& name,
                      int pages) {
  const std::vector<std::string> pngs = test::RenderPdfPages(pdf, dir.Path());
  // A wrong count ends the check here, before the loop indexes pngs by page.
  ASSERT_EQ(static_cast<int>(pngs.size()), pages);
  for (int i = 0; i < pages; ++i)
    test::ExpectPngMatches(pngs[i], name + "-" + std::to_string(i + 1) + ".png");
}

TEST(PrintPdfTest, ColouredCppWithAHeaderReadsBackPageByPage) {
  test::TTempDir dir;
  const std::string text = CppSample(300);
  const std::string source = dir.Write("sample.cpp", text);
  const std::string pdf = dir / "sample.pdf";
  const TPrinted printed = RunPrinttool("'" + source + "' '" + pdf +
                                        "' --scheme C++ --header 'Page %P of %N'"
                                        " --font 'DejaVu Sans Mono' 10");
  // More than two pages make 1, 2 and the last three different pages, and the start of page 2 used
  // further down exists.
  ASSERT_GT(printed.Pages, 2);
  ASSERT_EQ(static_cast<int>(printed.Starts.size()), printed.Pages);
  EXPECT_EQ(test::PdfPageCount(pdf), printed.Pages);
  const std::string count = std::to_string(printed.Pages);
  for (int page : {1, 2, printed.Pages}) {
    const std::vector<std::string> lines = TextLines(test::PdfPageText(pdf, page));
    ASSERT_GE(lines.size(), 2u) << "page " << page;
    EXPECT_EQ(lines[0], "Page " + std::to_string(page) + " of " + count);
    // The display line is used as an index into the source text, which holds only while no line is
    // wrapped. The page must also start on a non-blank line, since TextLines drops blank ones.
    EXPECT_EQ(lines[1], Line(text, printed.Starts[page - 1])) << "page " << page;
  }
  // Page 1 ends on the line before page 2's first.
  const std::vector<std::string> first = TextLines(test::PdfPageText(pdf, 1));
  // This page has no footer, so its last text line is source text. Together with the check of page
  // 2's first line it shows that nothing is lost or repeated at the break.
  EXPECT_EQ(first.back(), Line(text, printed.Starts[1] - 1));
  ExpectPagesMatch(pdf, dir, "cpp", printed.Pages);
}

TEST(PrintPdfTest, HexRowsWithHeaderAndFooter) {
  test::TTempDir dir;
  const std::string source = dir.Write("sample.cpp", CppSample(60));
  const std::string pdf = dir / "hex.pdf";
  // The four margins are left, top, right and bottom in inches: 1 at the sides, 0.75 above and
  // below.
  const TPrinted printed = RunPrinttool("'" + source + "' '" + pdf +
                                        "' --hex --header 'Page %P of %N' --footer 'sample.cpp'"
                                        " --font 'DejaVu Sans Mono' 10 --margins 1,0.75,1,0.75");
  ASSERT_GE(printed.Pages, 2);
  EXPECT_EQ(test::PdfPageCount(pdf), printed.Pages);
  const std::vector<std::string> lines = TextLines(test::PdfPageText(pdf, 2));
  // A header, at least one row of bytes and a footer.
  ASSERT_GE(lines.size(), 3u);
  EXPECT_EQ(lines[0], "Page 2 of " + std::to_string(printed.Pages));
  EXPECT_EQ(lines.back(), "sample.cpp");
  ExpectPagesMatch(pdf, dir, "hex", printed.Pages);
}

class TFoldingText final : public TVXEditorIDE {
 public:
  explicit TFoldingText(TVXEditorBaseView* view) : TVXEditorIDE(view) {}

 protected:
  // Gives a text of this same class for another view, so that an instance made through the base
  // class does not fall back to TVXEditorIDE.
  std::unique_ptr<TVXEditorText> NewInstance(TVXEditorBaseView* view) const override {
    return std::make_unique<TFoldingText>(view);
  }
};

// Results-like text, every file's matches folded away under its name:
// paper shows every line, as if the folds were open.
TEST(PrintPdfTest, CollapsedFoldsPrintOpen) {
  test::TestApp();
  test::TTempDir dir;
  std::string text;
  std::vector<std::int64_t> starts, ends;
  for (int file = 1; file <= 12; ++file) {
    // Each fold runs from the first byte of the file's name line to just after the line feed of
    // its last match, so the next fold starts where this one ends. The text is ASCII, so bytes and
    // characters count alike.
    starts.push_back(static_cast<std::int64_t>(text.size()));
    text += "/home/user/src/file" + std::to_string(file) + ".cpp: 8 matches\n";
    // file * 10 + match numbers the matches without repeats, from 11 to 18 in the first file up to
    // 121 to 128 in the twelfth.
    for (int match = 1; match <= 8; ++match)
      text += "    " + std::to_string(file * 10 + match) + ": int value = lookup(" +
              std::to_string(match) + ");\n";
    ends.push_back(static_cast<std::int64_t>(text.size()));
  }
  const std::string pdf = dir / "folded.pdf";
  TQtPrintDevice device;
  device.SetOutputFile(QString::fromStdString(pdf));
  device.Printer().setPageSize(QPageSize(QPageSize::A4));
  // The output file and page size are set before the device is told of the change and the printer
  // takes its metrics, so that the page count below is based on them.
  device.PrinterChanged();
  TVXEditorPrinter printer(device);
  printer.UpdatePrinterMetrics();
  printer.SetFont(TFontSpec{"DejaVu Sans Mono", 10, 0, clBlack});
  printer.HeaderLeft = u"Results";
  printer.HeaderRight = u"Page %P of %N";
  auto data = TVXEditorDataBuffered::CreateFromBytes(text, dfUTF8);
  {
    TFoldingText model(&printer);
    model.SetData(data.get());
    // The ranges are offsets into the text, so the data is set first. The final true collapses all
    // twelve folds.
    model.SetFoldRanges(starts, ends, true);
    printer.SetEditor(&model);
    // 12 headers and 96 matches at about 60 lines a page.
    ASSERT_EQ(printer.PageCount(), 2);
    printer.PrintPages(1, printer.PageCount());
    // The printer lets go of the model, and the model of the data, before the model goes out of
    // scope; neither is left pointing at something already gone.
    printer.SetEditor(nullptr);
    model.SetData(nullptr);
  }
  ASSERT_EQ(test::PdfPageCount(pdf), 2);
  // Both pages are joined because the break may fall anywhere among the matches.
  const std::string all = test::PdfPageText(pdf, 1) + test::PdfPageText(pdf, 2);
  for (int file = 1; file <= 12; ++file)
    for (int match = 1; match <= 8; ++match)
      EXPECT_NE(all.find(std::to_string(file * 10 + match) + ": int value"), std::string::npos)
          << file << "/" << match;
  ExpectPagesMatch(pdf, dir, "folded", 2);
}

TEST(PrintPdfTest, BadArgumentsAndUnreadableFilesExitWithTwo) {
  test::TTempDir dir;
  const std::string tool = SCANDROFT_PRINTTOOL;
  // The / operator binds tighter than +, so each path is complete before the quotes are added
  // around it. The cases are a lone file name, a missing source, three margins where four are
  // needed, a font size of 0 and an option the tool does not have.
  const std::vector<std::string> cases{
      " only-one-file", " '" + dir / "missing.txt" + "' '" + dir / "out.pdf" + "'",
      " a b --margins 1,1,1", " a b --font Mono 0", " a b --unknown"};
  for (const std::string& arguments : cases) {
    const test::TRun run = test::RunProgram(tool + arguments + " 2>&1");
    // Status 2 stands for arguments or a source the tool cannot use; a print that fails later
    // exits with 1, as the next test checks.
    EXPECT_EQ(run.Status, 2) << arguments << ": " << run.Out;
  }
  EXPECT_EQ(dir.Count(), 0);
}

// Every output that cannot take the printed file fails with exit 1, and
// leaves a device as it was: a missing folder, a folder, a file system
// that takes no new files, a device.
TEST(PrintPdfTest, AnUnwritableOutputIsAFailedPrint) {
  test::TTempDir dir;
  const std::string source = dir.Write("a.txt", "text\n");
  // A folder whose name ends in .pdf, so that only its being a folder stands in the way.
  std::filesystem::create_directory(dir / "folder.pdf");
  for (const std::string& out :
       {dir / "no/such/folder.pdf", dir / "folder.pdf", std::string("/proc/version"),
        std::string("/dev/null")}) {
    SCOPED_TRACE(out);
    const test::TRun run = test::RunProgram(std::string(SCANDROFT_PRINTTOOL) + " '" + source +
                                            "' '" + out + "' 2>&1");
    EXPECT_EQ(run.Status, 1) << run.Out;
    // Other failures exit with 1 too, such as margins that leave no room, so the message is
    // checked as well.
    EXPECT_NE(run.Out.find("Cannot print to"), std::string::npos) << run.Out;
  }
  // The device must not have been deleted or replaced by an ordinary file in the attempt to write.
  EXPECT_TRUE(std::filesystem::is_character_file("/dev/null"));
  EXPECT_EQ(dir.Count(), 2);  // a.txt and the folder: nothing left behind
}

// Without a display (a script, a service) the tool prints all the same.
TEST(PrintPdfTest, PrintsWithoutADisplay) {
  test::TTempDir dir;
  const std::string source = dir.Write("a.txt", "text\n");
  // QT_QPA_PLATFORM is removed along with the display variables, because a platform chosen by the
  // test's own environment would otherwise reach the tool and hide the case.
  const test::TRun run =
      test::RunProgram("env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM " +
                       std::string(SCANDROFT_PRINTTOOL) + " '" + source + "' '" + dir / "a.pdf" + "' 2>&1");
  EXPECT_EQ(run.Status, 0) << run.Out;
  EXPECT_EQ(test::PdfPageCount(dir / "a.pdf"), 1);
}

// An empty file prints one page with its header, replacing an older PDF of
// that name; margins without room fail before anything is written.
TEST(PrintPdfTest, AnEmptyFilePrintsOnePageOverAnOlderPdf) {
  test::TTempDir dir;
  const std::string empty = dir.Write("empty.txt", "");
  // The old content is no PDF, so being able to count a page in it afterwards proves that it was
  // replaced.
  const std::string pdf = dir.Write("out.pdf", "an older file");
  const TPrinted printed = RunPrinttool("'" + empty + "' '" + pdf + "' --header 'Empty %P/%N'");
  EXPECT_EQ(printed.Pages, 1);
  ASSERT_EQ(test::PdfPageCount(pdf), 1);
  EXPECT_NE(test::PdfPageText(pdf, 1).find("Empty 1/1"), std::string::npos);
  // Side margins of 5 inches each add up to 10, more than the width of an A4 or Letter page.
  const test::TRun refused = test::RunProgram(std::string(SCANDROFT_PRINTTOOL) + " '" + empty +
                                              "' '" + dir / "margins.pdf" +
                                              "' --margins 5,1,5,1 2>&1");
  EXPECT_EQ(refused.Status, 1) << refused.Out;
  EXPECT_NE(refused.Out.find("The margins (left 5.00, top 1.00, right 5.00, bottom 1.00 inches)"),
            std::string::npos)
      << refused.Out;
  EXPECT_FALSE(std::filesystem::exists(dir / "margins.pdf"));
  // Only empty.txt and out.pdf: the refused print left no partial file.
  EXPECT_EQ(dir.Count(), 2);
}

// A file with a byte-order mark prints in its encoding; --wrap -1 wraps a
// long line at the text width, where without it the line is cut at the
// right margin.
TEST(PrintPdfTest, EncodingsAndWrappingAtTheTextWidth) {
  test::TTempDir dir;
  std::string words;
  // The 60 words take 231 characters. At 12 points a fixed-pitch character is about 7.2 points
  // wide, so a page 595 points wide holds at most some 82 of them and the line cannot fit
  // unwrapped.
  for (int i = 1; i <= 60; ++i) words += "w" + std::to_string(i) + " ";
  // The byte-order mark of little-endian UTF-16; the loop below then writes each byte followed by
  // a zero byte, which is the right encoding for ASCII only.
  std::string utf16 = "\xFF\xFE";
  for (const char c : "h\xC3\xA9llo " + words) {
    if (c == '\0') break;
    utf16 += c;
    utf16 += '\0';
  }
  // "é" as UTF-16: the two UTF-8 bytes above are replaced by one unit.
  const std::size_t at = utf16.find(std::string("\xC3\0\xA9\0", 4));
  // The lengths are given because these literals contain zero bytes, at which a plain C string
  // would end. E9 00 is the single unit U+00E9.
  utf16.replace(at, 4, std::string("\xE9\0", 2));
  const std::string source = dir.Write("utf16.txt", utf16);
  // AllWords says both that the last word is on the page and that the text takes more than one
  // line: a line cut at the margin loses w60 and stays a single line, while a wrapped one keeps it
  // and becomes several.
  struct {
    const char* Wrap;
    bool AllWords;
  } cases[] = {{"0", false}, {"-1", true}, {"20", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Wrap);
    const std::string pdf = dir / (std::string("wrap") + c.Wrap + ".pdf");
    const TPrinted printed =
        RunPrinttool("'" + source + "' '" + pdf + "' --wrap " + c.Wrap + " --font 'DejaVu Sans Mono' 12");
    // Wrapping at 20 columns turns the 237 characters into a dozen or so lines, which still fit on
    // one page, so reading page 1 is enough.
    ASSERT_EQ(printed.Pages, 1);
    const std::string text = test::PdfPageText(pdf, 1);
    EXPECT_NE(text.find("h\xC3\xA9llo w1 "), std::string::npos) << text;
    EXPECT_EQ(text.find(" w60") != std::string::npos, c.AllWords) << text;
    EXPECT_EQ(TextLines(text).size() > 1, c.AllWords) << text;
  }
}

}  // namespace
}  // namespace scandroft

// The information dialogs offscreen: closing by the header's close square,
// Enter and Escape, the web button, and the letter printed to PDF; the
// print progress window's Cancel; the desktop's icons.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <QApplication>
#include <QImage>
#include <QPlainTextEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QTest>

#include "editor_controls/print/qt/qt_print_device.h"
#include "tests/editor_controls/print/qt/print_qt_pdf.h"
#include "tests/editor_controls/qt/qt_test_app.h"
#include "tests/support/temp_dir.h"
#include "ui/print/text_printer.h"
#include "ui/qt/regex_tool_form.h"
#include "ui/qt/shell_icons.h"
#include "ui/qt/small_controls_qt.h"
#include "ui/qt/text_editor_form.h"
#include "ui/qt/text_print_progress.h"

namespace scandroft::test {
namespace {

// Opens the two information dialogs offscreen and checks how they end and what their web and print
// buttons do, then tests printing with a progress window and the loading of icons. Show brings a
// dialog up and waits until it is exposed, so that clicks and keys reach a window already on
// screen; on a timeout it records a failure and goes on. Links and the print confirmation go
// through callbacks that the tests replace, and printed pages go to PDF files in a temporary
// folder.
void Show(QDialog& dialog) {
  TestApp();
  dialog.show();
  if (!QTest::qWaitForWindowExposed(&dialog)) ADD_FAILURE() << "the dialog is not shown";
  QApplication::processEvents();
}

// The cases sit on both sides of the square's edges: 39 in from the right and 39 down still
// closes, 40 in either direction does not.
TEST(InfoDialogs, TheCloseSquareAloneCloses) {
  TestApp();
  struct Case {
    int fromRight;  // x counted from the picture's right edge
    int y;
    bool closes;
  } cases[] = {{5, 5, true}, {39, 39, true}, {40, 5, false}, {5, 40, false}, {300, 20, false},
               {595, 5, false}};
  // A fresh form each time, since a closing case uses it up.
  for (const Case& c : cases) {
    TFormZelmoraAd form;
    Show(form);
    const int width = form.ImageHeader->width();
    QTest::mouseClick(form.ImageHeader, Qt::LeftButton, {}, QPoint(width - c.fromRight, c.y));
    QApplication::processEvents();
    EXPECT_EQ(!form.isVisible(), c.closes) << c.fromRight << "," << c.y;
    if (c.closes) {
      EXPECT_EQ(form.result(), QDialog::Rejected);
    }
  }
}

// Return and the keypad's Enter accept, Escape rejects, the same in both dialogs.
TEST(InfoDialogs, EnterAndEscapeClose) {
  TestApp();
  struct Case {
    int key;
    QDialog::DialogCode result;
  } cases[] = {{Qt::Key_Return, QDialog::Accepted}, {Qt::Key_Enter, QDialog::Accepted},
               {Qt::Key_Escape, QDialog::Rejected}};
  for (const Case& c : cases) {
    TFormZelmoraAd regexTool;
    Show(regexTool);
    // Sends the key where the keyboard would, to the focused widget. The dialog gets it directly
    // if nothing has the focus.
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &regexTool,
                    static_cast<Qt::Key>(c.key));
    EXPECT_FALSE(regexTool.isVisible()) << c.key;
    EXPECT_EQ(regexTool.result(), c.result) << c.key;

    TFormQuillonProAd textEditor;
    Show(textEditor);
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &textEditor,
                    static_cast<Qt::Key>(c.key));
    EXPECT_FALSE(textEditor.isVisible()) << c.key;
    EXPECT_EQ(textEditor.result(), c.result) << c.key;
  }
}

TEST(InfoDialogs, WebButtonOpensTheSettingsAddress) {
  TestApp();
  TProductLinks links;
  links.RegexToolSite = "https://tools.example.org";
  links.TextEditorSite = "https://editor.example.org";
  TFormZelmoraAd form(nullptr, links);
  std::vector<std::string> opened;
  // Collects the address instead of opening a browser.
  form.OpenLink = [&](const std::string& url) { opened.push_back(url); };
  Show(form);
  QTest::mouseClick(form.BtnWeb, Qt::LeftButton);
  // The page and its query are appended to the site from the settings.
  EXPECT_EQ(opened, std::vector<std::string>{
                        "https://tools.example.org/cgi-bin/adrefweak.pl?adref=scandroft-zelmora-ad"});
  EXPECT_EQ(form.result(), QDialog::Accepted);

  TFormQuillonProAd textEditor(nullptr, links);
  // This dialog's label uses its own setting, with a slash added to the bare site.
  EXPECT_EQ(textEditor.URLLabel->URL, "https://editor.example.org/");
}

TEST(InfoDialogs, TheLetterPrintsToPdf) {
  TestApp();
  TTempDir dir;
  const std::string pdf = dir / "letter.pdf";
  TFormZelmoraAd form;
  form.PrintDevice().SetOutputFile(QString::fromStdString(pdf));
  // The font is fixed because the printed page is compared with a stored picture further down.
  form.TextPrinter.Font = TFontSpec{"DejaVu Sans", 11, 0, clWindowText};
  int asked = 0;
  // Takes the place of the print dialog: true goes ahead, false, as used below, drops the print.
  form.ConfirmPrint = [&](QPrinter&, QWidget*) {
    ++asked;
    return true;
  };
  Show(form);
  QTest::mouseClick(form.BtnPrint, Qt::LeftButton);
  EXPECT_EQ(asked, 1);
  ASSERT_EQ(PdfPageCount(pdf), 1);
  const std::string text = PdfPageText(pdf, 1);
  for (const char* expected : {"Dear Scandroft user,", "Sincerely,", "The Scandroft team",
                               "For more information, and a free evaluation version download, please visit:",
                               "https://www.zelmora.example/"})
    EXPECT_NE(text.find(expected), std::string::npos) << expected << "\n" << text;
  // Positions in the extracted text stand for reading order: the address block follows the
  // signature.
  EXPECT_LT(text.find("Sincerely,"), text.find("For more information"));
  const std::vector<std::string> pages = RenderPdfPages(pdf, dir.Path());
  ASSERT_EQ(pages.size(), 1u);
  ExpectPngMatches(pages[0], "regex-tool-letter.png");

  // A refused print dialog prints nothing.
  const std::string second = dir / "second.pdf";
  // A new name, so that the file from the first print cannot be taken for output of this one.
  form.PrintDevice().SetOutputFile(QString::fromStdString(second));
  form.ConfirmPrint = [](QPrinter&, QWidget*) { return false; };
  QTest::mouseClick(form.BtnPrint, Qt::LeftButton);
  EXPECT_FALSE(QFile::exists(QString::fromStdString(second)));
}

TEST(InfoDialogs, ProgressCancelDropsThePrint) {
  TTempDir dir;
  TestApp();
  // Parent of the progress window, which is how the handler below finds it.
  QWidget owner;
  TQtPrintDevice device;
  device.SetOutputFile(QString::fromStdString(dir / "long.pdf"));
  TTextPrinter printer;
  printer.Device = &device;
  std::vector<int> seen;
  // Called with the number of the page being printed. Cancelling during page 2 means no page 3
  // follows, so seen ends as 1, 2.
  printer.OnPrintPage = [&](TTextPrinter&, int page, int) {
    seen.push_back(page);
    if (page == 2)
      if (auto* progress = owner.findChild<QProgressDialog*>()) progress->cancel();
  };
  // Long enough to reach page 2, where the handler cancels.
  const std::vector<WideString> lines(400, u"A line of the long text.");
  EXPECT_FALSE(PrintTextWithProgress(printer, lines, u"long", &owner));
  EXPECT_EQ(seen, (std::vector<int>{1, 2}));
  EXPECT_TRUE(static_cast<bool>(printer.OnPrintPage)) << "the caller's handler is back";

  // A fresh printer on the same device: a cancelled print must not spoil the next one.
  TTextPrinter whole;
  whole.Device = &device;
  device.SetOutputFile(QString::fromStdString(dir / "short.pdf"));
  EXPECT_TRUE(PrintTextWithProgress(whole, {u"one", u"two"}, u"short", &owner));
  EXPECT_EQ(PdfPageCount(dir / "short.pdf"), 1);
}

TEST(ShellIcons, ThemeNamesAndFiles) {
  TestApp();
  TTempDir dir;
  QImage image(16, 16, QImage::Format_ARGB32);
  image.fill(Qt::red);
  ASSERT_TRUE(image.save(QString::fromStdString(dir / "icon.png")));
  TQtShellImages images;
  std::vector<std::string> cache;
  EXPECT_EQ(TFileActions::GetIconIndex(dir / "icon.png", 0, &images, &cache), 0);
  EXPECT_EQ(TFileActions::GetIconIndex("scandroft-no-such-icon-anywhere", 0, &images, &cache), -1);
  EXPECT_EQ(TFileActions::GetIconIndex(dir / "missing.png", 0, &images, &cache), -1);
  // Asked again, the same file gives the same index and adds no second image. The two failures in
  // between added nothing either, as the count of 1 shows.
  EXPECT_EQ(TFileActions::GetIconIndex(dir / "icon.png", 0, &images, &cache), 0);
  EXPECT_EQ(images.Count(), 1);
  EXPECT_FALSE(images.Icon(0).isNull());
  // An index past the end gives a null icon.
  EXPECT_TRUE(images.Icon(5).isNull());
}

}  // namespace
}  // namespace scandroft::test

// The print preview dialog, offscreen: spins that follow the page count,
// the size box, the parity refusals through a fake messenger, printing
// that closes the dialog or keeps it, zoom limits, keys and the wheel.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QScrollBar>
#include <QComboBox>
#include <QLineEdit>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QTest>
#include <QToolButton>
#include <QWheelEvent>

#include "editor_controls/print/editor_printer.h"
#include "editor_controls/print/qt/print_page_widget.h"
#include "editor_controls/print/qt/print_preview.h"
#include "editor_controls/print/qt/qt_print_device.h"
#include "editor_model/text/editor_text.h"
#include "foundations/editdata/buffered_data.h"
#include "tests/editor_controls/print/qt/print_qt_pdf.h"
#include "tests/editor_controls/qt/qt_test_app.h"
#include "tests/support/file_io.h"
#include "tests/support/temp_dir.h"

namespace scandroft {
namespace {

// Drives the print preview dialog through its own widgets and checks the printer inside it, its
// labels and the PDF file it writes. The fixture makes a new dialog for each test and points its
// device at a file in a temporary folder. Load or LoadPages then attaches a numbered text and
// shows the dialog, which has to happen before the spins and buttons mean anything. The printer
// only borrows the model, and the model the data, so both links are cut before either object goes.
class TLinesText final : public TVXEditorText {
 public:
  explicit TLinesText(TVXEditorBaseView* view) : TVXEditorText(view) {}

 protected:
  // Makes another model of this same class on the given view; it attaches no data, which is left
  // to the caller.
  std::unique_ptr<TVXEditorText> NewInstance(TVXEditorBaseView* view) const override {
    return std::make_unique<TLinesText>(view);
  }
};

// One call of OnStopMessage, kept so that a test can count the refusals and compare their words.
struct TMessage {
  std::string Caption, Text;
};

// A dialog printing numbered lines into a PDF file of its own folder, its
// stop messages collected.
class PrintPreviewTest : public testing::Test {
 protected:
  // Qt needs its application object before the first widget, so TestApp runs before the dialog is
  // made.
  PrintPreviewTest() {
    test::TestApp();
    Dialog = std::make_unique<TVXEditorPrintPreview>();
    Dialog->Device().SetOutputFile(QString::fromStdString(Pdf()));
    Dialog->Device().Printer().setPageSize(QPageSize(QPageSize::A4));
    // The page size was set straight on the QPrinter, so the device is told first and the printer
    // then reads the A4 metrics from it.
    Dialog->Device().PrinterChanged();
    Dialog->Printer().UpdatePrinterMetrics();
    Dialog->OnStopMessage = [this](const std::string& caption, const std::string& text) {
      Messages.push_back({caption, text});
    };
  }
  // Model is destroyed before Dialog, as members go in reverse order, so the printer must let go
  // of it here. Model is null in a test that never loaded a text.
  ~PrintPreviewTest() override {
    Dialog->hide();
    Dialog->Printer().SetEditor(nullptr);
    if (Model) Model->SetData(nullptr);
  }

  std::string Pdf() const { return Dir / "out.pdf"; }

  // lines numbered lines, attached and then shown, as the panes do.
  void Load(int lines) {
    // Hidden first because LoadPages loads twice: the show below is then a new showing that takes
    // up the new page count.
    Dialog->hide();
    std::string text;
    // No line break after the last line: it would start one more line.
    for (int i = 1; i <= lines; ++i) text += (i > 1 ? "\n" : "") + std::string("line ") + std::to_string(i);
    Data = TVXEditorDataBuffered::CreateFromBytes(text, dfUTF8);
    // The dialog's printer is the view this model lays its lines out for.
    Model = std::make_unique<TLinesText>(&Dialog->Printer());
    Model->SetData(Data.get());
    Dialog->Printer().SetEditor(Model.get());
    Dialog->show();
    // A failed ASSERT leaves only Load, not the test that called it.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(Dialog.get()));
  }

  // Lines per page at the current layout.
  int LinesPerPage() const { return Dialog->Printer().PageStarts()[1]; }

  // Loads exactly pages full pages.
  void LoadPages(int pages) {
    Load(400);
    const int perPage = LinesPerPage();
    // The next Load replaces the data and the model, so the printer must not hold the old ones
    // meanwhile.
    Dialog->Printer().SetEditor(nullptr);
    Load(perPage * pages);
    ASSERT_EQ(Dialog->Printer().PageCount(), pages);
  }

  // The order of these members matters: they are destroyed from the last to the first, so Model
  // goes before the Data it reads, both go before the Dialog, and the folder goes last.
  test::TTempDir Dir;
  std::unique_ptr<TVXEditorPrintPreview> Dialog;
  std::unique_ptr<TVXEditorData> Data;
  std::unique_ptr<TLinesText> Model;
  std::vector<TMessage> Messages;
};

TEST_F(PrintPreviewTest, ShowingSelectsEveryPageAndTheDefaultFont) {
  LoadPages(3);
  EXPECT_EQ(Dialog->SpinFrom->value(), 1);
  EXPECT_EQ(Dialog->SpinFrom->minimum(), 1);
  EXPECT_EQ(Dialog->SpinTo->value(), 3);
  EXPECT_EQ(Dialog->LabelPage->text(), "Page 1 of 3");
  EXPECT_EQ(Dialog->ComboFont->currentText(), "Courier New");
  EXPECT_EQ(Dialog->ComboSize->currentText(), "10");
  EXPECT_EQ(Dialog->LabelZoom->text(), QString::number(Dialog->Printer().Zoom()) + "%");
  // A freshly loaded text has no selection to print, so the box is off; page 1 likewise has no
  // page above it.
  EXPECT_FALSE(Dialog->CheckSelectionOnly->isEnabled());
  EXPECT_FALSE(Dialog->BtnPageUp->isEnabled());
  EXPECT_TRUE(Dialog->BtnPageDown->isEnabled());
  EXPECT_FALSE(Dialog->Printed());
}

// A range that ended on the last page keeps ending there when the pages
// grow; a range that ended earlier stays.
TEST_F(PrintPreviewTest, SpinToFollowsThePageCountOnlyFromTheLastPage) {
  for (int spinTo : {7, 5}) {
    SCOPED_TRACE(spinTo);
    // The pass before left a taller top margin. LoadPages measures lines per page at the present
    // margins, so they go back to one inch first.
    Dialog->Printer().SetMargins(1, 1, 1, 1);
    LoadPages(7);
    Dialog->SpinTo->setValue(spinTo);
    // A taller top margin, as after a drag: fewer lines a page.
    float top = 1;
    // Steps of 0.05 inch are small enough to meet 9 pages on the way, and the limit of 5 inches
    // ends the loop if they never come. The margins go in the order left, top, right, bottom.
    while (Dialog->Printer().PageCount() < 9 && top < 5) {
      top += 0.05f;
      Dialog->Printer().SetMargins(1, top, 1, 1);
    }
    ASSERT_EQ(Dialog->Printer().PageCount(), 9);
    // SetMargins is not a drag, so the dialog's handler for the end of one is called by hand.
    Dialog->PrinterMarginChanged();
    EXPECT_EQ(Dialog->SpinTo->maximum(), 9);
    // With 7 pages, 7 was the last page and moves on to 9; 5 was a choice of the user's and stays.
    EXPECT_EQ(Dialog->SpinTo->value(), spinTo == 7 ? 9 : 5);
    EXPECT_EQ(Dialog->SpinFrom->maximum(), 9);
    EXPECT_EQ(Dialog->LabelPage->text(), "Page 1 of 9");
    // Detached because the next pass replaces the model and the data.
    Dialog->Printer().SetEditor(nullptr);
  }
}

// The first page chosen is the lowest last page allowed. From 3 of 4 leaves 3 and 4 to choose
// from; from 4 leaves only 4, so the second spin is disabled.
TEST_F(PrintPreviewTest, SpinFromRaisesAndLocksSpinTo) {
  LoadPages(4);
  Dialog->SpinFrom->setValue(3);
  EXPECT_EQ(Dialog->SpinTo->minimum(), 3);
  EXPECT_EQ(Dialog->SpinTo->value(), 4);
  EXPECT_TRUE(Dialog->SpinTo->isEnabled());
  Dialog->SpinFrom->setValue(4);
  EXPECT_EQ(Dialog->SpinTo->value(), 4);
  EXPECT_FALSE(Dialog->SpinTo->isEnabled());
}

TEST_F(PrintPreviewTest, SizesAreKeptBetweenFiveAndNinetyNine) {
  Load(100);
  struct TCase {
    const char* Typed;
    int Size;
  };
  // Sizes outside the range move to its nearer end, 3 to 5 and 150 to 99. The empty text comes
  // after 12, so getting 10 shows that it gives the default size and not the last one set.
  for (const TCase& c : std::vector<TCase>{{"3", 5}, {"150", 99}, {"12", 12}, {"", 10}}) {
    Dialog->ComboSize->setEditText(c.Typed);
    EXPECT_EQ(Dialog->Printer().Font().Size, c.Size) << c.Typed;
    // Not being typed into, the box shows the size taken.
    EXPECT_EQ(Dialog->ComboSize->currentText(), QString::number(c.Size)) << c.Typed;
  }
  // A smaller font fits more lines: the pages follow.
  Dialog->ComboSize->setEditText("20");
  // The page count at size 20, the larger of the two.
  const int big = Dialog->Printer().PageCount();
  Dialog->ComboSize->setEditText("8");
  EXPECT_LT(Dialog->Printer().PageCount(), big);
}

TEST_F(PrintPreviewTest, LettersCannotBeTypedIntoTheSizeBox) {
  Load(10);
  QLineEdit* edit = Dialog->ComboSize->lineEdit();
  edit->setFocus();
  // The first key replaces the 10 shown instead of adding to it.
  edit->selectAll();
  // The 1 on its own is below the smallest size. If the box were rewritten to 5 while being typed
  // into, the text could not end as 12.
  QTest::keyClicks(edit, "1x2y");
  EXPECT_EQ(edit->text(), "12");
  EXPECT_EQ(Dialog->Printer().Font().Size, 12);
}

TEST_F(PrintPreviewTest, ChoosingAFontPrintsInIt) {
  Load(10);
  const int index = Dialog->ComboFont->findText("DejaVu Sans Mono");
  // findText gives -1 for a font that is not installed, and the test stops here instead of
  // choosing no entry.
  ASSERT_GE(index, 0);
  Dialog->ComboFont->setCurrentIndex(index);
  // QComboBox sends activated for a user's choice but not for setCurrentIndex, so calling the
  // handler here keeps the test independent of which signal is used.
  Dialog->ComboFontChange();
  EXPECT_EQ(Dialog->Printer().Font().Name, "DejaVu Sans Mono");
  EXPECT_EQ(Dialog->ComboFont->currentText(), "DejaVu Sans Mono");
}

// One page of the wrong parity is refused with a stop message, and nothing
// is printed.
TEST_F(PrintPreviewTest, ASinglePageOfTheWrongParityIsRefused) {
  LoadPages(4);
  struct TCase {
    QRadioButton* Radio;
    int Page;
    const char* Text;
  };
  // The texts are compared whole, with their \r\n line break and the page number in both
  // sentences.
  const std::vector<TCase> cases{
      {Dialog->RadioPagesOdd, 2,
       "You chose to print only odd-numbered pages, and print only page 2.\r\n"
       "Since page 2 is even-numbered, nothing will be printed."},
      {Dialog->RadioPagesEven, 3,
       "You chose to print only even-numbered pages, and print only page 3.\r\n"
       "Since page 3 is odd-numbered, nothing will be printed."}};
  for (const TCase& c : cases) {
    Messages.clear();
    c.Radio->click();
    Dialog->SpinTo->setValue(c.Page);
    // With both spins on the same page the range is that one page, which the chosen parity leaves
    // out.
    Dialog->SpinFrom->setValue(c.Page);
    Dialog->BtnPrint->click();
    ASSERT_EQ(Messages.size(), 1u);
    EXPECT_EQ(Messages[0].Caption, Dialog->windowTitle().toStdString());
    EXPECT_EQ(Messages[0].Text, c.Text);
    EXPECT_TRUE(Dialog->isVisible());
    EXPECT_FALSE(Dialog->Printed());
    // No file at all shows that the job was never started, not merely that it had no pages.
    EXPECT_FALSE(test::PathExists(Pdf()));
    // SpinFrom had raised the minimum of SpinTo to its page; going back to 1 opens the whole range
    // for the next case.
    Dialog->SpinFrom->setValue(1);
  }
}

// Every page in one job leaves nothing more to print, so the dialog accepts and closes itself.
TEST_F(PrintPreviewTest, PrintingEveryPageClosesTheDialog) {
  LoadPages(3);
  Dialog->BtnPrint->click();
  EXPECT_FALSE(Dialog->isVisible());
  EXPECT_EQ(Dialog->result(), QDialog::Accepted);
  EXPECT_TRUE(Dialog->Printed());
  EXPECT_EQ(test::PdfPageCount(Pdf()), 3);
  EXPECT_TRUE(Messages.empty());
}

TEST_F(PrintPreviewTest, PrintingPartOfThePagesKeepsTheDialogOpen) {
  LoadPages(4);
  Dialog->SpinFrom->setValue(2);
  Dialog->SpinTo->setValue(3);
  Dialog->CheckReversed->setChecked(true);
  Dialog->BtnPrint->click();
  // Pages 1 and 4 have not been printed, so the dialog stays, yet Printed already tells that a job
  // went out.
  EXPECT_TRUE(Dialog->isVisible());
  EXPECT_TRUE(Dialog->Printed());
  ASSERT_EQ(test::PdfPageCount(Pdf()), 2);
  // Reversed: page 3 first.
  EXPECT_NE(test::PdfPageText(Pdf(), 1).find("line " + std::to_string(2 * LinesPerPage() + 1)),
            std::string::npos);
  EXPECT_NE(test::PdfPageText(Pdf(), 2).find("line " + std::to_string(LinesPerPage() + 1)),
            std::string::npos);
}

// The spins cover all 3 pages, but only 1 and 3 go out. The parity counts as printing a part, just
// as a shorter range does.
TEST_F(PrintPreviewTest, AllPagesOfOnlyOddOnesKeepTheDialogOpen) {
  LoadPages(3);
  Dialog->RadioPagesOdd->click();
  Dialog->BtnPrint->click();
  EXPECT_TRUE(Dialog->isVisible());
  EXPECT_EQ(test::PdfPageCount(Pdf()), 2);
}

TEST_F(PrintPreviewTest, ZoomButtonsStopAtTheirLimits) {
  Load(10);
  // The count of 20 only keeps the test from hanging if the button never goes off at the limit.
  for (int i = 0; i < 20 && Dialog->BtnZoomOut->isEnabled(); ++i) Dialog->BtnZoomOut->click();
  EXPECT_EQ(Dialog->Printer().Zoom(), 33);
  EXPECT_FALSE(Dialog->BtnZoomOut->isEnabled());
  EXPECT_TRUE(Dialog->BtnZoomIn->isEnabled());
  EXPECT_EQ(Dialog->LabelZoom->text(), "33%");
  for (int i = 0; i < 20 && Dialog->BtnZoomIn->isEnabled(); ++i) Dialog->BtnZoomIn->click();
  EXPECT_EQ(Dialog->Printer().Zoom(), 200);
  EXPECT_FALSE(Dialog->BtnZoomIn->isEnabled());
  EXPECT_EQ(Dialog->LabelZoom->text(), "200%");
  // The page widget takes the sheet's size at the zoom.
  EXPECT_EQ(Dialog->Page().width(), Dialog->Printer().PreviewSize().Width);
}

TEST_F(PrintPreviewTest, CtrlWheelZoomsAndThePlainWheelScrolls) {
  Load(10);
  Dialog->Printer().SetZoom(100);
  QWidget* viewport = Dialog->ScrollBox->viewport();
  // Sends one wheel event to the viewport, where a real one over the page would arrive. A delta of
  // 120 is one notch; upward is positive.
  auto wheel = [&](int delta, Qt::KeyboardModifiers modifiers) {
    QWheelEvent event(QPointF(10, 10), viewport->mapToGlobal(QPointF(10, 10)), QPoint(),
                      QPoint(0, delta), Qt::NoButton, modifiers, Qt::NoScrollPhase, false);
    QApplication::sendEvent(viewport, &event);
  };
  wheel(120, Qt::ControlModifier);
  EXPECT_GT(Dialog->Printer().Zoom(), 100);
  wheel(-120, Qt::ControlModifier);
  // The first notch down undoes the one up, the second goes below 100.
  wheel(-120, Qt::ControlModifier);
  EXPECT_LT(Dialog->Printer().Zoom(), 100);
  // At 200 % the sheet is taller than the box, which gives the scroll bar room to move.
  Dialog->Printer().SetZoom(200);
  QScrollBar* bar = Dialog->ScrollBox->verticalScrollBar();
  bar->setValue(0);
  wheel(-120, Qt::NoModifier);
  // One notch moves a single step, not the three lines that are Qt's default.
  EXPECT_EQ(bar->value(), bar->singleStep());
  EXPECT_EQ(Dialog->Printer().Zoom(), 200);
}

TEST_F(PrintPreviewTest, KeysTurnThePages) {
  LoadPages(5);
  // The keys are sent to the Print button, to show that they turn pages while a button has the
  // focus.
  QWidget* focus = Dialog->BtnPrint;
  struct TCase {
    int Key;
    Qt::KeyboardModifiers Modifiers;
    int Page;
  };
  // Each case starts on the page the one before left: from 1 to 2, 3, 2, 5, 1, 5 and back to 1.
  for (const TCase& c : std::vector<TCase>{{Qt::Key_PageDown, Qt::NoModifier, 2},
                                           {Qt::Key_PageDown, Qt::NoModifier, 3},
                                           {Qt::Key_PageUp, Qt::NoModifier, 2},
                                           {Qt::Key_PageDown, Qt::ControlModifier, 5},
                                           {Qt::Key_PageUp, Qt::ControlModifier, 1},
                                           {Qt::Key_End, Qt::NoModifier, 5},
                                           {Qt::Key_Home, Qt::NoModifier, 1}}) {
    QTest::keyClick(focus, static_cast<Qt::Key>(c.Key), c.Modifiers);
    EXPECT_EQ(Dialog->Printer().Page(), c.Page) << c.Key;
  }
  EXPECT_EQ(Dialog->LabelPage->text(), "Page 1 of 5");
  const int zoom = Dialog->Printer().Zoom();
  QTest::keyClick(focus, Qt::Key_Plus, Qt::KeypadModifier);
  const int larger = Dialog->Printer().Zoom();
  EXPECT_GT(larger, zoom);
  QTest::keyClick(focus, Qt::Key_Minus, Qt::KeypadModifier);
  EXPECT_LT(Dialog->Printer().Zoom(), larger);
  // The + of the main keys is text, not a zoom.
  QTest::keyClick(focus, Qt::Key_Plus);
  // Had the main + zoomed in, it would have undone the step of the minus and the zoom would be
  // back at the larger value.
  EXPECT_LT(Dialog->Printer().Zoom(), larger);
}

// The left margin dragged on the page: the printer's margin follows, and
// the dialog hears of it when the button is let go.
TEST_F(PrintPreviewTest, DraggingAMarginOnThePageRepaginates) {
  LoadPages(2);
  TVXEditorPrinter& printer = Dialog->Printer();
  TPrintPageWidget& page = Dialog->Page();
  // The margin in inches times the dots per inch gives device pixels, and ScreenY turns these into
  // pixels of the preview, where the mouse moves.
  const int top = printer.ScreenY(static_cast<int>(printer.MarginTop() * printer.DeviceMetrics().DpiY));
  const int x = page.width() / 2;
  // Moved without a button first: the hint shows that the pointer really is on the margin before
  // the press.
  QTest::mouseMove(&page, QPoint(x, top));
  EXPECT_FALSE(page.HintText().isEmpty());
  QTest::mousePress(&page, Qt::LeftButton, Qt::NoModifier, QPoint(x, top));
  QTest::mouseMove(&page, QPoint(x, top + page.height() / 4));
  QTest::mouseRelease(&page, Qt::LeftButton, Qt::NoModifier, QPoint(x, top + page.height() / 4));
  // A quarter of an A4 sheet is about 2.9 inches, so the margin ends near 3.9 and well above 2.
  EXPECT_GT(printer.MarginTop(), 2.0f);
  EXPECT_GT(printer.PageCount(), 2);
  // SpinTo stood on the last page, so it follows the new count.
  EXPECT_EQ(Dialog->SpinTo->value(), printer.PageCount());
  EXPECT_EQ(Dialog->LabelPage->text(), QString("Page 1 of %1").arg(printer.PageCount()));
}

}  // namespace
}  // namespace scandroft

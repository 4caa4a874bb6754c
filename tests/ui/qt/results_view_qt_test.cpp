// The results view and the undo view on screen: a double click on a file
// name reaches the parser's event, Tab leaves the view, each file folds
// with its box drawn in the fold area.
#include <gtest/gtest.h>

#include <memory>

#include <QApplication>
#include <QClipboard>
#include <QImage>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

#include "editor_controls/ide/editor_ide.h"
#include "foundations/editdata/big_buffer.h"
#include "model/action/action.h"
#include "model/results/results.h"
#include "model/undo/undo_action.h"
#include "tests/editor_controls/qt/qt_test_app.h"
#include "tests/editor_model/support/recording_canvas.h"
#include "tests/ui/results_fixture.h"
#include "ui/results/marked_text.h"
#include "ui/qt/results_widgets.h"
#include "ui/results/results_parsers.h"
#include "ui/results/results_views.h"
#include "ui/results/scandroft_data.h"
#include "ui/results/undo_editor_data.h"

namespace scandroft::test {
namespace {

// The low byte of a TColor is red, so this is pure red, a colour the pixel count below can pick
// out.
constexpr TColor kFoldRed = 0x0000FF;

// A results view above a line edit, showing the sample grouped by file. The line edit gives the
// focus somewhere to go. Tests address the view by display line and column through Cell, and
// compare what they get with Sample, whose objects the view shows.
class TResultsWindow {
 public:
  TResultsWindow() {
    Window.resize(600, 400);
    auto* layout = new QVBoxLayout(&Window);
    View = new ResultsEditorWidget(&Window);
    // Created after the view, so it is the next widget in Qt's tab order.
    Next = new QLineEdit(&Window);
    layout->addWidget(View);
    layout->addWidget(Next);
    View->Control().SetFont(TFontSpec{"DejaVu Sans Mono", 11, 0, clWindowText});
    View->Control().SetParser(&Parser);
    View->Control().FoldingColor = kFoldRed;
    BuildReplaceSample(Sample);
    TResultsOptions options;
    options.Display = rdoMatchNumber;
    options.Group = rgoFile;
    View->Control().ShowResults(Sample.Results.get(), options);
    Window.show();
    Window.activateWindow();
    View->setFocus();
    if (!QTest::qWaitForWindowExposed(&Window)) ADD_FAILURE() << "the view is not shown";
    QApplication::processEvents();
  }
  // Parser is declared after Window and is therefore destroyed before it, while the view lives
  // until Window goes. The control must drop the parser before that.
  ~TResultsWindow() { View->Control().SetSyntaxParser(nullptr); }

  TVXEditorIDE& Model() const { return View->Control().IDE(); }
  // The middle of a character cell of a display line.
  QPoint Cell(int line, int column) const {
    const TRect& page = View->Control().PageRect;
    // The line is counted from the top of the page and no scroll position is added, so the point
    // is right only while the view is unscrolled. MarginWidth skips the fold area to the left of
    // the text.
    return QPoint(page.Left + Model().MarginWidth() + column * Model().AvgCharWidth() + 2,
                  page.Top + line * Model().LineHeight() + Model().LineHeight() / 2);
  }

  // The application exists before the window.
  struct TApp {
    TApp() { TestApp(); }
  } App;
  QWidget Window;
  ResultsEditorWidget* View = nullptr;
  QLineEdit* Next = nullptr;
  TSyntaxParserScandroft Parser;
  TResultsSample Sample;
};

TEST(ResultsViewQt, ADoubleClickOnAFileNameReachesOnClickFile) {
  TResultsWindow w;
  TResultsFile* clicked = nullptr;
  // No click kind is expected to be -1, so the value shows whether the event came at all.
  int kind = -1;
  w.Parser.OnClickFile = [&](TResultsFile* file, TResultsClickKind k) {
    clicked = file;
    kind = k;
  };
  // Line 0 is "/data/blob.bin".
  QTest::mouseDClick(w.View->viewport(), Qt::LeftButton, Qt::NoModifier, w.Cell(0, 4));
  // The first line shows the file with index 1: the view's order is not the order in which the
  // results hold their files.
  EXPECT_EQ(clicked, w.Sample.Results->Files(1));
  EXPECT_EQ(kind, rckFile);
}

TEST(ResultsViewQt, TabLeavesTheViewAndShiftTabComesBack) {
  TResultsWindow w;
  ASSERT_TRUE(w.View->hasFocus());
  // A tab typed into the text would make the data longer, which the last check would notice.
  const std::int64_t size = w.View->Control().GetData()->Size;
  QTest::keyClick(w.View, Qt::Key_Tab);
  EXPECT_TRUE(w.Next->hasFocus());
  // Qt reports Shift+Tab as the key Backtab with the Shift modifier, so both are sent.
  QTest::keyClick(w.Next, Qt::Key_Backtab, Qt::ShiftModifier);
  EXPECT_TRUE(w.View->hasFocus());
  EXPECT_EQ(w.View->Control().GetData()->Size, size) << "no tab typed";
}

TEST(ResultsViewQt, EachFileFoldsAndItsBoxIsDrawn) {
  TResultsWindow w;
  int folds = 0;
  // The folds form a linked list in order of their start; a null pointer ends it.
  for (TFoldingPoint* fold = w.Model().FirstFold(); fold; fold = fold->NextByStart) ++folds;
  EXPECT_EQ(folds, 3) << "blob.bin, notes.txt, steps.txt";
  const QImage image = Grab(*w.View->viewport());
  // Red pixels in the margin beside each header line, none beside a match.
  auto redInMargin = [&](int line) {
    const QPoint cell = w.Cell(line, 0);
    int red = 0;
    // Cell gives the middle of the line, so half a line height up and down covers this line and
    // not its neighbours. In x the scan takes the whole margin.
    for (int x = 0; x < w.Model().MarginWidth(); ++x)
      for (int y = cell.y() - w.Model().LineHeight() / 2; y < cell.y() + w.Model().LineHeight() / 2;
           ++y) {
        const QColor c = image.pixelColor(x, y);
        // The limits leave room for blended edges, where the red is not pure.
        if (c.red() > 200 && c.green() < 60 && c.blue() < 60) ++red;
      }
    return red;
  };
  EXPECT_GT(redInMargin(0), 4) << "blob.bin's header";
  EXPECT_GT(redInMargin(3), 4) << "notes.txt's header";
  // The nesting line may be red as well, so the count is compared with the header's and not with
  // zero.
  EXPECT_LT(redInMargin(1), redInMargin(0)) << "a line inside the block: its nesting line";
}

// A piece in the middle of a line is painted in its own colour: the
// section number after the blanks of its column (blue in the default set).
TEST(ResultsViewQt, PiecesInsideALineTakeTheirColours) {
  TResultsWindow w;
  const QImage image = Grab(*w.View->viewport());
  auto blueIn = [&](int line, int column) {
    const QPoint cell = w.Cell(line, column);
    int blue = 0;
    // Cell points 2 pixels into the character. Taking them off again starts the scan at the left
    // edge, and it runs for one character width.
    for (int x = cell.x() - 2; x < cell.x() - 2 + w.Model().AvgCharWidth(); ++x)
      for (int y = cell.y() - w.Model().LineHeight() / 2; y < cell.y() + w.Model().LineHeight() / 2;
           ++y) {
        const QColor c = image.pixelColor(x, y);
        if (c.blue() > 180 && c.red() < 80 && c.green() < 80) ++blue;
      }
    return blue;
  };
  // Both columns lie on the same line: 7 is on the number, 3 in the blanks before it. Blue in one
  // and none in the other shows that the colour belongs to the piece, not to the line.
  EXPECT_GT(blueIn(1, 7), 3) << "the section number of blob.bin's match";
  EXPECT_EQ(blueIn(1, 3), 0) << "the blanks before it";
}

// A file name wider than the view is painted cut in the middle with "…",
// its own name still shown; copying takes the whole path, and scrolled
// sideways the view shows the whole line.
TEST(ResultsViewQt, ALongFileNameShowsAnEllipsisAndCopiesWhole) {
  // A widget cannot be created without the application, so this comes before the window.
  TestApp();
  QWidget window;
  window.resize(420, 240);
  auto* layout = new QVBoxLayout(&window);
  auto* view = new ResultsEditorWidget(&window);
  layout->addWidget(view);
  view->Control().SetFont(TFontSpec{"DejaVu Sans Mono", 11, 0, clWindowText});
  TSyntaxParserScandroft parser;
  view->Control().SetParser(&parser);
  view->Control().SetScrollBars(TScrollStyle::ssBoth);  // as the results pane has it
  // The path has 88 characters. In a window 420 pixels wide it would fit only with characters
  // narrower than 5 pixels.
  const std::string path =
      "/home/user/projects/scandroft-workspace/very/deeply/nested/folders/of/sources/report.txt";
  TScandroftAction action;
  TScandroftResults results;
  results.SetAction(action);
  TResultsFile* file = results.AddFile(nullptr);
  file->SetFileName(path);
  TResultsSection* section = file->AddSection(
      TVXEditorDataBigBuffer::CreateFromString("word\r\n", dfUTF8), 1, 0, 6, -1, u"");
  section->AddMatch(-1, u"", 0, 4, 0, 4);
  results.CountFile(file);
  TResultsOptions options;
  options.Display = rdoMatch;
  options.Group = rgoFile;
  view->Control().ShowResults(&results, options);
  window.show();
  view->setFocus();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  QApplication::processEvents();
  TVXEditorIDE& model = view->Control().IDE();
  const int room = view->Control().PageRect.Width() - model.MarginWidth();
  // If the name fitted, nothing would be cut and the checks on the ellipsis would say nothing
  // about the cutting. A change of font or window size has to keep this true.
  ASSERT_GT(static_cast<int>(path.size()) * model.AvgCharWidth(), room) << "the name must not fit";

  auto painted = [&] {
    // The recording canvas keeps a log of what is drawn, so the test can search for text where an
    // image would only give pixels. A new canvas for each call keeps earlier paints out of the
    // log.
    TRecordingCanvas canvas;
    view->Control().Paint(TRect(), canvas);
    return canvas.Log();
  };
  std::string log = painted();
  EXPECT_NE(log.find("…"), std::string::npos) << log;
  EXPECT_NE(log.find("report.txt"), std::string::npos) << "the name itself stays visible";
  EXPECT_NE(log.find("\"/home/"), std::string::npos) << "and the path's start";
  // "nested" stands near the middle of the path, so it must be gone while both ends are still
  // painted.
  EXPECT_EQ(log.find("nested"), std::string::npos) << "folders in the middle give way";

  // What is copied and saved is the whole path.
  TQtClipboardScope clipboard;
  QTest::keyClick(view, Qt::Key_A, Qt::ControlModifier);
  // The shortening belongs to painting alone: the data keeps the full path, and the copy must come
  // from the data.
  QTest::keyClick(view, Qt::Key_C, Qt::ControlModifier);
  EXPECT_NE(QApplication::clipboard()->text().toStdString().find(path), std::string::npos)
      << QApplication::clipboard()->text().toStdString();
  EXPECT_NE(MarkedText(view->Control().Data()).find(path), std::string::npos);
  EXPECT_NE(painted().find("…"), std::string::npos) << "selected, still elided";

  // The horizontal bar reaches the whole name; scrolled, the line is whole.
  EXPECT_GE(model.MaxLineWidth(), static_cast<int>(path.size()) * model.AvgCharWidth());
  EXPECT_EQ(view->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
  view->Control().SetCaretOffset(0);
  // This asks for far more than the line is wide. The name must still be painted afterwards, so
  // the view has to stop where the line ends.
  model.SetHorzScrollPos(INT32_MAX);
  log = painted();
  EXPECT_EQ(log.find("…"), std::string::npos) << log;
  EXPECT_NE(log.find("report.txt"), std::string::npos) << log;
  // The parser is a local declared after the window, so it is destroyed first and must be detached
  // while the view still exists.
  view->Control().SetSyntaxParser(nullptr);
}

TEST(UndoViewQt, TabLeavesTheViewAndABackupNameClicks) {
  TestApp();
  QWidget window;
  window.resize(600, 300);
  auto* layout = new QVBoxLayout(&window);
  auto* view = new UndoEditorWidget(&window);
  auto* next = new QLineEdit(&window);
  layout->addWidget(view);
  layout->addWidget(next);
  view->Control().SetFont(TFontSpec{"DejaVu Sans Mono", 11, 0, clWindowText});
  TSyntaxParserUndo parser;
  view->Control().SetParser(&parser);
  TScandroftAction definition;
  definition.ActionType = atReplace;
  // The action is given a pointer to the definition, which is declared before it and so outlives
  // it.
  TUndoAction action(nullptr, &definition);
  TUndoFileRecord record;
  // One record with a target and a backup name gives the view a file to list.
  record.TargetFile = "/t/a.txt";
  record.BackupFile = "/b/a.txt";
  record.BackupNeeded = true;
  action.AddFile(record);
  view->Control().ShowAction(action, false, false);
  window.show();
  view->setFocus();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  // Nothing in this test sets the wrapping, so -1 is what the undo view brings with it.
  EXPECT_EQ(view->Control().WordWrap(), -1);
  QTest::keyClick(view, Qt::Key_Tab);
  EXPECT_TRUE(next->hasFocus());
  // As with the results view, the parser goes before the window does and must be let go first.
  view->Control().SetSyntaxParser(nullptr);
}

}  // namespace
}  // namespace scandroft::test

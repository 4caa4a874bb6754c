// An editor widget over a large text coloured by a parser thread: the
// thread's report reaches the widget as an update posted to the GUI thread.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QTest>
#include <QThread>
#include <QVBoxLayout>
#include <QWidget>

#include "editor_controls/qt/editor_widget.h"
#include "editor_controls/qt/qt_dispatcher_pump.h"
#include "editor_controls/syntax/syntax_data.h"
#include "editor_model/view/editor_view.h"
#include "foundations/editdata/buffered_data.h"
#include "tests/editor_controls/qt/qt_test_app.h"
#include "tests/editor_controls/support/syntax_rig.h"
#include "tests/editor_controls/support/toy_parsers.h"

namespace scandroft {
namespace {

using test::TBlockParser;
using test::TTestEditorSyntax;

const QColor kWordBack(255, 0, 0);

template <typename Done>
bool ProcessUntil(Done done, int limitMs = 20000) {
  QElapsedTimer clock;
  clock.start();
  while (!done() && clock.elapsed() < limitMs)
    QApplication::processEvents(QEventLoop::AllEvents, 10);
  return done();
}

// Lines of words with a comment every few lines, so that colouring cannot
// restart at a line start.
std::string LargeText(std::size_t size) {
  std::string text;
  for (int line = 0; text.size() < size; ++line)
    text += line % 7 == 3 ? "/* remark\n over two lines */\n" : "word then more words 12\n";
  return text;
}

bool HasPixel(const QImage& image, const QColor& color) {
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if (image.pixelColor(x, y) == color) return true;
  return false;
}

// Counts paint events of a widget and whether each came on the GUI thread.
class TPaintWatch final : public QObject {
 public:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint) {
      ++Paints;
      if (QThread::currentThread() != qApp->thread()) ++OffThread;
    }
    return false;
  }
  std::atomic<int> Paints{0};
  std::atomic<int> OffThread{0};
};

// A window with the widget over byte data and the syntax model.
class TColouringWindow {
 public:
  explicit TColouringWindow(const std::string& text) {
    FWindow.resize(400, 200);
    Widget = new EditorWidget(&FWindow);
    new QVBoxLayout(&FWindow);
    FWindow.layout()->addWidget(Widget);
    Widget->View().SetFont(TFontSpec{"DejaVu Sans Mono", 11, 0, clWindowText});
    Data = TVXEditorDataBuffered::CreateFromBytes(AnsiString(text), dfBytes);
    Model = std::make_unique<TTestEditorSyntax>(&Widget->View());
    Model->SetData(Data.get());
    Widget->SetModel(Model.get());
    Widget->viewport()->installEventFilter(&Watch);
    // No focus, so no caret blinks: every paint has a cause the test knows.
    Widget->setFocusPolicy(Qt::NoFocus);
  }
  ~TColouringWindow() {
    Model->SetSyntaxParser(nullptr);
    Widget->SetModel(nullptr);
    Model->SetData(nullptr);
  }
  void Show() {
    FWindow.show();
    if (!QTest::qWaitForWindowExposed(&FWindow)) ADD_FAILURE() << "the window is not shown";
    QApplication::processEvents();
  }

  // The application before any widget.
  QApplication& App = test::TestApp();
  EditorWidget* Widget = nullptr;
  std::unique_ptr<TVXEditorData> Data;
  std::unique_ptr<TTestEditorSyntax> Model;
  TPaintWatch Watch;

 private:
  QWidget FWindow;
};

// The dispatcher served from the Qt loop for one test.
class TPumpScope {
 public:
  TPumpScope() { PumpDispatcherFromQt(); }
  ~TPumpScope() { StopPumpingDispatcher(); }
};

TEST(BackgroundColouringTest, AMegabyteIsRepaintedThroughAPostedInvalidation) {
  test::TReports reports;
  TPumpScope pump;
  const std::string text = LargeText(1 << 20);
  TColouringWindow window(text);
  TBlockParser parser;
  parser.GetSyntaxColors(test::tsWord).BGColor = 0x0000FF;
  // The thread is held before the page until the test lets it go.
  const std::int32_t far = window.Model->LastLine() / 2;
  const std::int64_t gateAt = window.Model->LineStart(far - 100);
  std::atomic<bool> reached{false}, open{false};
  // Let go also when the test fails early: the parser waits for its thread.
  struct TOpenAtEnd {
    std::atomic<bool>& Open;
    ~TOpenAtEnd() { Open.store(true); }
  } openAtEnd{open};
  parser.OnToken = [&](std::int64_t position) {
    if (position < gateAt || open.load()) return;
    reached.store(true);
    while (!open.load()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  };
  window.Model->SetSyntaxParser(&parser);
  window.Model->SetTopLine(far);
  window.Show();
  ASSERT_TRUE(ProcessUntil([&] { return reached.load(); }));
  // Painting gave up waiting: the page shows plain text.
  window.Widget->viewport()->repaint();
  EXPECT_TRUE(window.Model->ThreadWaiting());
  EXPECT_FALSE(HasPixel(test::Grab(*window.Widget), kWordBack));

  const int paintsBefore = window.Watch.Paints.load();
  open.store(true);
  // Only the thread's report, run on the GUI thread, asks for the repaint.
  EXPECT_TRUE(ProcessUntil([&] {
    return !window.Model->ThreadWaiting() && window.Watch.Paints.load() > paintsBefore;
  }));
  EXPECT_TRUE(HasPixel(test::Grab(*window.Widget), kWordBack));
  // The thread colours on to the end while the page is painted.
  EXPECT_TRUE(ProcessUntil([&] {
    window.Widget->viewport()->update();
    return !parser.CheckThread();
  }));
  {
    TSyntaxDataLock lock(*window.Model->SyntaxData());
    EXPECT_EQ(window.Model->SyntaxData()->ParsedTo, window.Data->Size);
  }
  EXPECT_EQ(window.Watch.OffThread.load(), 0);
  EXPECT_TRUE(reports.Messages.empty()) << reports.Messages.front();
}

// The fault the check guards against: an update from a worker is reported
// and carried out on the GUI thread.
TEST(BackgroundColouringTest, AnUpdateFromAWorkerIsReportedAndPostedToTheGuiThread) {
  test::TReports reports;
  TColouringWindow window("a few words\n");
  window.Show();
  const int paintsBefore = window.Watch.Paints.load();
  std::thread worker([&] { window.Widget->View().Host().Invalidate({0, 0, 50, 20}); });
  worker.join();
  EXPECT_TRUE(ProcessUntil([&] { return window.Watch.Paints.load() > paintsBefore; }, 5000));
  EXPECT_EQ(window.Watch.OffThread.load(), 0);
  ASSERT_EQ(reports.Messages.size(), 1u);
  EXPECT_NE(reports.Messages[0].find("worker thread"), std::string::npos);
}

}  // namespace
}  // namespace scandroft

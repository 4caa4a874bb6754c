// Drop events, the error guard, timers and the dispatcher pump.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <QApplication>
#include <QDropEvent>
#include <QElapsedTimer>
#include <QMimeData>
#include <QUrl>

#include "editor_controls/qt/mime_formats.h"
#include "editor_controls/qt/qt_dispatcher_pump.h"
#include "editor_controls/qt/qt_drag.h"
#include "editor_controls/qt/qt_errors.h"
#include "editor_controls/qt/qt_timers.h"
#include "editor_model/clipboard/clipboard_ext.h"
#include "editor_model/clipboard/drag_formats.h"
#include "foundations/editdata/buffered_data.h"
#include "platform/dispatcher.h"
#include "platform/exceptions.h"
#include "tests/editor_controls/qt/qt_test_app.h"

namespace scandroft {
namespace {

using test::TReports;

// Runs the event loop until done() or 5 s have passed.
template <typename Done>
bool ProcessUntil(Done done) {
  QElapsedTimer clock;
  clock.start();
  while (!done() && clock.elapsed() < 5000) QApplication::processEvents(QEventLoop::AllEvents, 10);
  // Asked once more, so a condition met during the last pass counts even if the time ran out.
  // processEvents does not wait for events here, so the loop polls.
  return done();
}

TEST(QtDropTest, ADropEventBringsFilesAddressesAndTextFormats) {
  test::TestApp();
  QMimeData data;
  data.setUrls({QUrl::fromLocalFile("/tmp/a b.txt"), QUrl("https://example.org/x"),
                QUrl::fromLocalFile("/tmp/\xc3\xa9.txt")});
  data.setText(QString::fromUtf8("caf\xc3\xa9"));
  // Both actions are possible, so it is Ctrl that makes the effect deCopy. The drag test below
  // offers the same two without a modifier and gets deMove.
  QDropEvent event(QPointF(5, 6), Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton,
                   Qt::ControlModifier);
  const TDropInfo info = DropInfoOf(event, {5, 6});
  EXPECT_TRUE(info.Ctrl);
  EXPECT_EQ(info.Effect, deCopy);
  EXPECT_EQ(info.Point, (TPoint{5, 6}));
  // Local file URLs become paths in their original order; the web address between them goes to URL
  // instead.
  EXPECT_EQ(info.Files, (std::vector<std::string>{"/tmp/a b.txt", "/tmp/\xc3\xa9.txt"}));
  EXPECT_EQ(info.URL, "https://example.org/x");
  EXPECT_EQ(info.Formats.at(cfUnicodeText), "caf\xc3\xa9");
  EXPECT_EQ(info.Formats.count(ClipboardExt().FormatEditorData), 0u);
}

TEST(QtDropTest, AFirefoxAddressComesFromItsUtf16Type) {
  test::TestApp();
  QMimeData data;
  const std::u16string moz = u"https://example.org/p\nTitle";
  // The length is in bytes, two for each UTF-16 unit. The address ends at the line break, and the
  // title after it is left out.
  data.setData(kMimeMozUrl, QByteArray(reinterpret_cast<const char*>(moz.data()),
                                       static_cast<qsizetype>(moz.size() * 2)));
  QDropEvent event(QPointF(0, 0), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  EXPECT_EQ(DropInfoOf(event, {}).URL, "https://example.org/p");
}

TEST(QtDropTest, ADragCarriesTheSameTypesAsTheClipboardAndComesBackWhole) {
  test::TestApp();
  TVXEditorDataDataFormat source;
  source.SetData(TVXEditorDataBuffered::CreateFromBytes("ab\ncd\n", dfUTF8));
  source.SetRectangular(true);
  // The caller owns the returned data. The drop event only points to it, so it must live until
  // DropInfoOf has read the event.
  std::unique_ptr<QMimeData> data(DragMimeData(source.AllFormats()));
  EXPECT_TRUE(data->hasFormat("application/x-orvane-column-selection"));
  EXPECT_TRUE(data->hasFormat(kMimeUtf8Text));
  EXPECT_EQ(data->text().toStdString(), "ab\ncd\n");

  QDropEvent event(QPointF(1, 1), Qt::CopyAction | Qt::MoveAction, data.get(), Qt::LeftButton,
                   Qt::NoModifier);
  const TDropInfo info = DropInfoOf(event, {1, 1});
  EXPECT_EQ(info.Effect, deMove);
  TVXEditorDataDataFormat target;
  // Closes the circle: the formats read from the event rebuild the source's data, including its
  // rectangular flag.
  ASSERT_TRUE(target.Assign(info.Formats));
  EXPECT_TRUE(target.IsRectangular());
}

TEST(QtDropTest, TheAnswerIsTheChosenEffectWhenTheSourceAllowsIt) {
  test::TestApp();
  QMimeData data;
  data.setText("x");
  struct TCase {
    // A scroll flag beside a move is ignored, while scrolling alone names no action and is
    // refused, as is a move the source does not offer.
    Qt::DropActions possible;
    unsigned effect;
    bool accepted;
    Qt::DropAction action;
  } cases[] = {
      {Qt::CopyAction | Qt::MoveAction, deMove | deScroll, true, Qt::MoveAction},
      {Qt::CopyAction | Qt::MoveAction, deCopy, true, Qt::CopyAction},
      {Qt::CopyAction, deMove, false, Qt::IgnoreAction},
      {Qt::CopyAction | Qt::MoveAction, deScroll, false, Qt::IgnoreAction},
  };
  for (const TCase& c : cases) {
    QDropEvent event(QPointF(0, 0), c.possible, &data, Qt::LeftButton, Qt::NoModifier);
    // Starts from the opposite of the expected answer, so the check passes only if AnswerDrop sets
    // the state itself.
    event.setAccepted(!c.accepted);
    AnswerDrop(event, c.effect);
    EXPECT_EQ(event.isAccepted(), c.accepted);
    if (c.accepted) {
      EXPECT_EQ(event.dropAction(), c.action);
    }
  }
}

TEST(QtErrorGuardTest, AnErrorIsReportedAndTheWidgetPutBackInOrder) {
  TReports reports;
  bool recovered = false;
  EXPECT_FALSE(GuardQtEvent([] { throw EConvertError("bad value"); }, [&] { recovered = true; }));
  EXPECT_TRUE(recovered);
  EXPECT_FALSE(GuardQtEvent([] { throw 42; }));
  // EAbort still returns false but leaves no message, which is why three failures give two reports
  // below. The thrown int has no text and becomes "Unknown error".
  EXPECT_FALSE(GuardQtEvent([] { throw EAbort("quiet"); }));
  recovered = false;
  EXPECT_TRUE(GuardQtEvent([] {}, [&] { recovered = true; }));
  EXPECT_FALSE(recovered);
  EXPECT_EQ(reports.Messages, (std::vector<std::string>{"bad value", "Unknown error"}));
}

TEST(QtTimersTest, ATimerTicksUntilStoppedAndATickThatThrowsIsReported) {
  test::TestApp();
  TReports reports;
  TQtTimerFactory factory;
  int ticks = 0;
  std::unique_ptr<ITimer> timer = factory.CreateTimer([&] {
    // The count rises before the throw, so reaching 3 proves that the timer goes on after a failed
    // tick.
    if (++ticks == 2) throw std::runtime_error("tick failed");
  });
  EXPECT_FALSE(timer->Active());
  timer->Start(5);
  EXPECT_TRUE(timer->Active());
  EXPECT_EQ(timer->Interval(), 5);
  ASSERT_TRUE(ProcessUntil([&] { return ticks >= 3; }));
  timer->Stop();
  const int stopped = ticks;
  // Gives a tick already pending at Stop the chance to run; the count must not move.
  QApplication::processEvents();
  EXPECT_EQ(ticks, stopped);
  EXPECT_EQ(reports.Messages, (std::vector<std::string>{"tick failed"}));

  TSteadyClock clock;
  const auto before = clock.NowMs();
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_GE(clock.NowMs() - before, 20);
}

TEST(QtDispatcherPumpTest, AWorkersCallRunsInTheEventLoopEvenAfterOneFails) {
  test::TestApp();
  TReports reports;
  TQueueDispatcher dispatcher;
  // Binds the dispatcher to the test's thread, so the worker's calls run in this event loop and
  // ran needs no lock.
  dispatcher.BindToCurrentThread();
  PumpDispatcherFromQt(&dispatcher);
  std::vector<int> ran;
  std::thread worker([&] {
    dispatcher.Queue([&] { ran.push_back(1); });
    dispatcher.Queue([] { throw std::runtime_error("queued call failed"); });
    dispatcher.Queue([&] { ran.push_back(3); });
  });
  worker.join();
  // Two and not three: the middle call throws and adds nothing, yet the third still runs.
  EXPECT_TRUE(ProcessUntil([&] { return ran.size() == 2; }));
  // The pump was given a pointer to a local dispatcher, so it must stop before the test returns.
  StopPumpingDispatcher(&dispatcher);
  EXPECT_EQ(ran, (std::vector<int>{1, 3}));
  EXPECT_EQ(reports.Messages, (std::vector<std::string>{"queued call failed"}));
}

}  // namespace
}  // namespace scandroft

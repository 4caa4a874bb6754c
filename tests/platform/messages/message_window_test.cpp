// Message windows within one process.
#include "platform/messages/message_window.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <thread>

#include "platform/dispatcher.h"
#include "tests/platform/messages/message_test_support.h"
#include "tests/support/pump.h"

using namespace scandroft;
using namespace scandroft::test;

namespace {

constexpr std::uint32_t kFirst = WM_USER + 1;
constexpr std::uint32_t kSecond = WM_USER + 2;
constexpr std::uint32_t kThird = WM_USER + 3;

// The message numbers in order of arrival, so that one comparison checks order, count and that
// nothing else came.
std::vector<std::uint32_t> MessagesOf(const TRecordingWindow& w) {
  std::vector<std::uint32_t> result;
  for (const auto& r : w.Received()) result.push_back(r.Msg);
  return result;
}

}  // namespace

TEST(MessageWindow, HandlesArePositiveDistinctAndLiveWhileTheWindowIs) {
  auto a = std::make_unique<TRecordingWindow>();
  TRecordingWindow b;
  const TWindowHandle handle = a->Handle();
  EXPECT_GT(handle, 0);
  EXPECT_NE(handle, b.Handle());
  EXPECT_TRUE(IsWindow(handle));
  EXPECT_TRUE(IsWindow(b.Handle()));
  // Ends the first window while the second lives on; its number must stop counting as a window at
  // once, without any pumping.
  a.reset();
  EXPECT_FALSE(IsWindow(handle));
  EXPECT_FALSE(IsWindow(0));
  EXPECT_FALSE(IsWindow(-5));
}

TEST(MessageWindow, PostsKeepTheirOrderSelfPostsIncluded) {
  TRecordingWindow w;
  w.OnMessage = [&](TMessage& m) {
    // Posted while handling: behind what is already queued.
    if (m.Msg == kFirst) PostMessage(w.Handle(), kThird);
  };
  // The queue starts as kFirst, kSecond. Handling kFirst appends kThird, which leaves kSecond,
  // kThird, so the record ends as first, second, third.
  EXPECT_TRUE(PostMessage(w.Handle(), kFirst, 1, 2));
  EXPECT_TRUE(PostMessage(w.Handle(), kSecond));
  EXPECT_TRUE(w.Received().empty()) << "posts wait for the pump";
  PumpUntil([&] { return w.Received().size() == 3; });
  EXPECT_EQ(MessagesOf(w), (std::vector<std::uint32_t>{kFirst, kSecond, kThird}));
  EXPECT_EQ(w.Received()[0].WParam, 1);
  EXPECT_EQ(w.Received()[0].LParam, 2);
}

TEST(MessageWindow, PostsFromOtherThreadsRunOnTheMainThreadInOrder) {
  TRecordingWindow w;
  std::atomic<int> offMain{0};
  // Adds 1 for each call that runs off the main thread, so 0 at the end means there was none.
  w.OnMessage = [&](TMessage&) { offMain += !IsMainThread(); };
  std::thread poster([&] {
    for (int i = 0; i < 200; ++i) PostMessage(w.Handle(), kFirst, i);
  });
  // Joining before any pumping works because a post does not wait for its handler. All 200 posts
  // are queued by then, and the pump below has to deliver them from the main thread.
  poster.join();
  ASSERT_TRUE(PumpUntil([&] { return w.Received().size() == 200; }));
  EXPECT_EQ(offMain, 0);
  for (int i = 0; i < 200; ++i) EXPECT_EQ(w.Received()[i].WParam, i);
}

TEST(MessageWindow, SendReturnsTheResultOfTheHandlerOnTheMainThread) {
  TRecordingWindow w;
  w.OnMessage = [](TMessage& m) {
    // A handler on the wrong thread would give -1, so 40 + 2 = 42 proves both the thread and that
    // the two parameters arrived.
    m.Result = IsMainThread() ? m.WParam + m.LParam : -1;
  };
  EXPECT_EQ(SendMessage(w.Handle(), kFirst, 40, 2), 42);
  EXPECT_EQ(w.Count(kFirst), 1u) << "handled before the send returned";

  std::atomic<std::intptr_t> fromThread{0};
  std::atomic<bool> done{false};
  std::thread sender([&] {
    fromThread = SendMessage(w.Handle(), kFirst, 5, 6);
    done = true;
  });
  // The handler needs the main thread, so it must pump while the other thread waits in its send.
  // Joining first would leave nobody to serve that send.
  EXPECT_TRUE(PumpUntil([&] { return done.load(); }));
  sender.join();
  EXPECT_EQ(fromThread, 11);
}

TEST(MessageWindow, AHandlerThatThrowsReachesThePumpAndLeavesTheRestQueued) {
  TRecordingWindow w;
  w.OnMessage = [](TMessage& m) {
    if (m.Msg == kFirst) throw EInvalidOperation("handler failed");
  };
  PostMessage(w.Handle(), kFirst);
  PostMessage(w.Handle(), kSecond);
  // The exception leaves through the pump that ran the handler, here PumpFor, and must not take
  // kSecond out of the queue with it.
  EXPECT_THROW(PumpFor(50), EInvalidOperation);
  PumpUntil([&] { return w.Count(kSecond) == 1; });
  // kFirst is missing because the recording window stores a message after OnMessage returns, and
  // here it threw.
  EXPECT_EQ(MessagesOf(w), std::vector<std::uint32_t>{kSecond});
}

TEST(MessageWindow, AWindowThatIsGoneGivesZeroAndFalseAtOnce) {
  auto w = std::make_unique<TRecordingWindow>();
  const TWindowHandle handle = w->Handle();
  // Closes the window but keeps the recording object, so the calls below use a handle that was
  // valid a moment ago.
  w->Destroy();
  EXPECT_EQ(SendMessage(handle, kFirst), 0);
  EXPECT_FALSE(PostMessage(handle, kFirst));
  const char bytes[] = "abc";
  EXPECT_EQ(SendCopyData(0, handle, 2, bytes, sizeof bytes), 0);
  EXPECT_FALSE(PostMessage(0, kFirst));
}

TEST(MessageWindow, PostsQueuedForAWindowDestroyedMeanwhileAreDropped) {
  TRecordingWindow keep;
  auto w = std::make_unique<TRecordingWindow>();
  PostMessage(w->Handle(), kFirst);
  // Queued behind the post to the doomed window, so its arrival shows that the pump got past the
  // dropped one.
  PostMessage(keep.Handle(), kSecond);
  w.reset();
  PumpUntil([&] { return keep.Count(kSecond) == 1; });
  PumpFor(50);
  EXPECT_EQ(MessagesOf(keep), std::vector<std::uint32_t>{kSecond});
}

// Uses a plain TMessageWindow, because a TRecordingWindow still appends to its record after
// OnMessage returns. Without one, the test has to set up the message folder itself.
TEST(MessageWindow, AWindowMayBeDestroyedByItsOwnHandler) {
  std::unique_ptr<TMessageWindow> w;
  int handled = 0;
  UseTestMessageFolder();
  w = std::make_unique<TMessageWindow>([&](TMessage& m) {
    ++handled;
    m.Result = 9;
    // Comes last, since the window holding this handler is gone afterwards and the handler must
    // not use its captures again.
    w.reset();
  });
  const TWindowHandle handle = w->Handle();
  PostMessage(handle, kFirst);
  PostMessage(handle, kSecond);
  PumpFor(50);
  EXPECT_EQ(handled, 1) << "the second post went with the window";
  EXPECT_FALSE(IsWindow(handle));
}

TEST(MessageWindow, CopyDataIsOnlySentAndOnlyFromOurOwnWindows) {
  TRecordingWindow w;
  TRecordingWindow from;
  EXPECT_FALSE(PostMessage(w.Handle(), WM_COPYDATA));
  EXPECT_EQ(SendMessage(w.Handle(), WM_COPYDATA), 0);
  const char bytes[] = "x";
  // Another process's handle, or none that exists: not ours to claim.
  EXPECT_EQ(SendCopyData(from.Handle() + 100000, w.Handle(), 2, bytes, 1), 0);
  // Covers the three refused calls above: none of them may reach the handler, whatever they
  // returned.
  EXPECT_EQ(w.Count(WM_COPYDATA), 0u);
  // Any result but 0 will do here; it tells a delivered message from a refused one, which gives 0.
  w.OnMessage = [](TMessage& m) { m.Result = 7; };
  EXPECT_EQ(SendCopyData(from.Handle(), w.Handle(), 2, bytes, 1), 7);
  ASSERT_EQ(w.Count(WM_COPYDATA), 1u);
  EXPECT_EQ(w.Received()[0].WParam, from.Handle()) << "WParam is the sender";
  EXPECT_EQ(SendCopyData(0, w.Handle(), 2, bytes, 1), 7) << "a sender without a window";
  // Index 1 is the second delivered message, as the refused ones left no record.
  EXPECT_EQ(w.Received()[1].WParam, 0);
}

TEST(MessageWindow, PayloadsOf4GiBOrMoreAreNotSent) {
  TRecordingWindow w;
  w.OnMessage = [](TMessage& m) { m.Result = 1; };
  // One real byte stands behind a claimed size of 4294967296, one more than 32 bits can hold. The
  // handler would answer 1, so a result of 0 means the message was refused.
  const char byte = 0;
  // The size is refused before any byte is read.
  EXPECT_EQ(SendCopyData(0, w.Handle(), 3, &byte, std::uint64_t{1} << 32), 0);
  EXPECT_EQ(w.Count(WM_COPYDATA), 0u);
}

TEST(MessageWindow, FindWindowFindsTheNewestWindowOfAClass) {
  EXPECT_EQ(FindWindow("NoSuchWindow"), 0);
  // Looking up a name with path parts finds nothing and does not throw, whereas creating a window
  // with such a name throws, as the last line checks.
  EXPECT_EQ(FindWindow("../escape"), 0);
  auto older = std::make_unique<TRecordingWindow>("FindMe");
  EXPECT_EQ(FindWindow("FindMe"), older->Handle());
  {
    // Two live windows may share a class name. The inner scope closes the newer one before the
    // older goes, so the last lookup finds no window left.
    TRecordingWindow newer("FindMe");
    EXPECT_EQ(FindWindow("FindMe"), newer.Handle());
  }
  older.reset();
  EXPECT_EQ(FindWindow("FindMe"), 0);
  EXPECT_THROW(TMessageWindow([](TMessage&) {}, "a/b"), EArgumentError);
}

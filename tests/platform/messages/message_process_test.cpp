// Message windows in two processes: this test and message_peer.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "platform/messages/message_window.h"
#include "tests/platform/messages/message_test_support.h"
#include "tests/platform/messages/peer_protocol.h"
#include "tests/support/pump.h"

using namespace scandroft;
using namespace scandroft::test;

namespace {

using Clock = std::chrono::steady_clock;

long long MillisecondsSince(Clock::time_point start) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
}

// Restores the send time limit after a test.
class SendTimeoutGuard {
 public:
  explicit SendTimeoutGuard(int milliseconds) : FSaved(SendTimeout()) { SetSendTimeout(milliseconds); }
  ~SendTimeoutGuard() { SetSendTimeout(FSaved); }

 private:
  int FSaved;
};

}  // namespace

TEST(MessageProcess, SendReturnsThePeersResult) {
  TRecordingWindow test;
  TPeer peer(test);
  const std::intptr_t values[] = {0, 21, -8, std::intptr_t{1} << 40};
  for (std::intptr_t v : values) EXPECT_EQ(SendMessage(peer.Handle(), kPeerDouble, v), v * 2);
}

TEST(MessageProcess, PostsArriveInOrder) {
  TRecordingWindow test;
  TPeer peer(test);
  constexpr int kCount = 2000;
  for (int i = 0; i < kCount; ++i) ASSERT_TRUE(PostMessage(peer.Handle(), kPeerEcho, i, -i));
  ASSERT_TRUE(PumpUntil([&] { return test.Count(kPeerEcho) == kCount; }));
  int next = 0;
  for (const auto& r : test.Received()) {
    if (r.Msg != kPeerEcho) continue;
    EXPECT_EQ(r.WParam, next);
    EXPECT_EQ(r.LParam, -next);
    ++next;
  }
}

TEST(MessageProcess, APostFromAProcessThatEndsAtOnceStillArrives) {
  TRecordingWindow test;
  EXPECT_EQ(RunPeer({"post", std::to_string(test.Handle()), std::to_string(WM_USER + 7), "77"}), 0);
  const TReceived* got = test.WaitFor(WM_USER + 7);
  ASSERT_NE(got, nullptr);
  EXPECT_EQ(got->WParam, 77);
}

TEST(MessageProcess, FindWindowFindsAnotherProcessesWindowByItsClass) {
  TRecordingWindow test;
  TWindowHandle found = 0;
  {
    TPeer peer(test, "PeerWindowClass");
    found = FindWindow("PeerWindowClass");
    EXPECT_EQ(found, peer.Handle());
  }
  EXPECT_EQ(FindWindow("PeerWindowClass"), 0);
  EXPECT_FALSE(IsWindow(found));
}

// The peer sends to us while we send to it: each side, waiting in its own
// send, serves the other's, so both end. Whether the two sends really
// crossed shows in who served what while waiting; a peer too slow to start
// its send first gets another try.
TEST(MessageProcess, BothSidesSendingAtOnceEndWithoutDeadlock) {
  SendTimeoutGuard timeout(20000);
  TRecordingWindow test;
  bool sending = false;
  bool servedWhileSending = false;
  test.OnMessage = [&](TMessage& m) {
    if (m.Msg == kPeerQuestion) {
      servedWhileSending = sending;
      m.Result = m.WParam * 2;
    }
  };
  TPeer peer(test);
  bool crossed = false;
  for (std::size_t attempt = 1; attempt <= 5 && !crossed; ++attempt) {
    servedWhileSending = false;
    ASSERT_TRUE(PostMessage(peer.Handle(), kPeerAsk));
    // Not pumping: the peer's send to us waits while we start ours.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    const auto start = Clock::now();
    sending = true;
    EXPECT_EQ(SendMessage(peer.Handle(), kPeerDouble, 5), 10);
    sending = false;
    EXPECT_LT(MillisecondsSince(start), 10000);
    ASSERT_TRUE(PumpUntil([&] { return test.Count(kPeerAnswer) == attempt; }));
    const TReceived* answer = nullptr;
    for (const auto& r : test.Received())
      if (r.Msg == kPeerAnswer) answer = &r;
    EXPECT_EQ(answer->WParam, 14) << "the peer got our answer";
    crossed = servedWhileSending || answer->LParam != 0;
  }
  EXPECT_TRUE(crossed);
}

TEST(MessageProcess, WhileSendingOnlySendsAreServedPostsWait) {
  TRecordingWindow test;
  TPeer peer(test);
  EXPECT_EQ(SendMessage(peer.Handle(), kPeerProbe), 1);
  EXPECT_EQ(test.Count(kPeerProbeSend), 1u) << "served inside our send";
  EXPECT_EQ(test.Count(kPeerProbePost), 0u) << "posted before it, but waits for the pump";
  ASSERT_NE(test.WaitFor(kPeerProbePost), nullptr);
}

TEST(MessageProcess, ASendToAHungPeerGivesUpAfterTheTimeLimit) {
  SendTimeoutGuard timeout(300);
  TRecordingWindow test;
  TPeer peer(test);
  const auto start = Clock::now();
  EXPECT_EQ(SendMessage(peer.Handle(), kPeerSleep, 1500, 9), 0);
  const long long waited = MillisecondsSince(start);
  EXPECT_GE(waited, 290);
  EXPECT_LT(waited, 1200);
  // Its late answer is not taken for the next one.
  SetSendTimeout(20000);
  EXPECT_EQ(SendMessage(peer.Handle(), kPeerDouble, 4), 8);
}

TEST(MessageProcess, AVanishedPeerGivesZeroAtOnceAndItsClosingIsReported) {
  SendTimeoutGuard timeout(20000);
  TRecordingWindow test;
  TPeer peer(test);
  const TWindowHandle handle = peer.Handle();
  EXPECT_EQ(SendMessage(handle, kPeerDouble, 1), 2);
  peer.Kill();
  const auto start = Clock::now();
  EXPECT_EQ(SendMessage(handle, kPeerDouble, 1), 0);
  EXPECT_FALSE(PostMessage(handle, kPeerEcho));
  EXPECT_LT(MillisecondsSince(start), 2000);
  // (Other windows' closings may be reported too.)
  EXPECT_TRUE(PumpUntil([&] {
    for (const auto& r : test.Received())
      if (r.Msg == WM_PEER_CLOSED && r.WParam == handle) return true;
    return false;
  }));
  EXPECT_FALSE(IsWindow(handle));
}

TEST(MessageProcess, APeerEndingInsideItsHandlerGivesZeroAtOnce) {
  SendTimeoutGuard timeout(20000);
  TRecordingWindow test;
  TPeer peer(test);
  const auto start = Clock::now();
  EXPECT_EQ(SendMessage(peer.Handle(), kPeerDie), 0);
  EXPECT_LT(MillisecondsSince(start), 5000);
  peer.Kill();
}

TEST(MessageProcess, APeerOfAnotherUserIsRefused) {
  TRecordingWindow test;
  TPeer peer(test);
  constexpr std::uint32_t kProbe = WM_USER + 9;
  // Every peer looks like another user: our connection to the peer is
  // refused, and so is its connection to us.
  SetPeerUidSourceForTesting([](int) { return static_cast<unsigned>(::geteuid() + 1); });
  EXPECT_FALSE(PostMessage(peer.Handle(), kPeerEcho, 1));
  EXPECT_EQ(SendMessage(peer.Handle(), kPeerDouble, 1), 0);
  RunPeer({"post", std::to_string(test.Handle()), std::to_string(kProbe), "1"});
  PumpFor(300);
  EXPECT_EQ(test.Count(kProbe), 0u);
  SetPeerUidSourceForTesting(nullptr);
  EXPECT_EQ(SendMessage(peer.Handle(), kPeerDouble, 1), 2);
  RunPeer({"post", std::to_string(test.Handle()), std::to_string(kProbe), "2"});
  ASSERT_NE(test.WaitFor(kProbe), nullptr);
  EXPECT_EQ(test.Received().back().WParam, 2);
}

// As root, a real process of another user reaches our socket (the folders
// opened for it) and is dropped at once; one of ours stays connected.
TEST(MessageProcess, AProcessOfAnotherUserIsDroppedAtOnce) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to run a process as another user";
  const std::string folder = UseTestMessageFolder();
  TRecordingWindow test;
  const std::string socket = folder + "/" + std::to_string(test.Handle());
  const std::string runtime = folder.substr(0, folder.rfind('/'));
  ::chmod(runtime.c_str(), 0711);
  ::chmod(folder.c_str(), 0711);
  ::chmod(socket.c_str(), 0777);
  EXPECT_EQ(RunPeer({"connect-as", "65534", socket}), 0) << "another user's connection is closed";
  EXPECT_EQ(RunPeer({"connect-as", "-1", socket}), 1) << "our own stays open";
  ::chmod(folder.c_str(), 0700);
  ::chmod(runtime.c_str(), 0700);
}

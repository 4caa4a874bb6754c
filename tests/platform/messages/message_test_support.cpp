/*
 * Gives the message tests their two ends: a window in this process that stores what its handler
 * receives, and a message_peer process to talk to. The peer gets the recording window's handle on
 * its command line and answers with a ready post, from which its own handle is read. Waiting means
 * pumping and then searching the record.
 */
#include "tests/platform/messages/message_test_support.h"

#include <gtest/gtest.h>
#include <signal.h>


#include "platform/process.h"
#include "tests/platform/messages/peer_protocol.h"
#include "tests/support/pump.h"

namespace scandroft::test {

TRecordingWindow::TRecordingWindow(const std::string& className) {
  UseTestMessageFolder();
  FWindow = std::make_unique<TMessageWindow>(
      [this](TMessage& m) {
        if (OnMessage) OnMessage(m);
        // Built after OnMessage has returned, so a message whose handler throws leaves no record.
        TReceived r{m.Msg, m.WParam, m.LParam, 0, {}};
        if (m.Msg == WM_COPYDATA) {
          const TCopyDataStruct& data = CopyDataOf(m);
          r.Code = data.DwData;
          r.Bytes.assign(static_cast<const char*>(data.LpData), data.CbData);
        }
        FReceived.push_back(std::move(r));
      },
      className);
}

std::size_t TRecordingWindow::Count(std::uint32_t msg) const {
  std::size_t n = 0;
  for (const auto& r : FReceived) n += r.Msg == msg;
  return n;
}

const TReceived* TRecordingWindow::WaitFor(std::uint32_t msg, int timeoutMs) {
  PumpUntil([&] { return Count(msg) > 0; }, timeoutMs);
  // The record decides, not the result of the pump, so a timeout ends in nullptr. The pointer
  // holds until the next message arrives, as push_back may move the records.
  for (const auto& r : FReceived)
    if (r.Msg == msg) return &r;
  return nullptr;
}

TPeer::TPeer(TRecordingWindow& test, const std::string& className) {
  std::vector<std::string> argv{MESSAGE_PEER, std::to_string(test.Handle())};
  if (!className.empty()) argv.push_back(className);
  FPid = StartProcess(argv);
  // The pid is compared as well, so that with two peers on one window neither takes the other's
  // handle.
  PumpUntil([&] {
    for (const auto& r : test.Received())
      if (r.Msg == kPeerReady && r.WParam == FPid) return true;
    return false;
  });
  for (const auto& r : test.Received())
    if (r.Msg == kPeerReady && r.WParam == FPid) FHandle = static_cast<TWindowHandle>(r.LParam);
  EXPECT_NE(FHandle, 0) << "the peer did not start";
}

TPeer::~TPeer() {
  if (FEnded) return;
  PostMessage(FHandle, kPeerQuit);
  WaitForProcess(FPid);
}

void TPeer::Kill() {
  ::kill(FPid, SIGKILL);
  WaitForProcess(FPid);
  FEnded = true;
}

int RunPeer(const std::vector<std::string>& arguments) {
  std::vector<std::string> argv{MESSAGE_PEER};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  return RunProcess(argv);
}

}  // namespace scandroft::test

// Shared pieces of the message tests: a private message folder for the
// test process, a window that records what it receives, and a peer window
// in another process (message_peer).
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/messages/message_window.h"
#include "tests/support/message_folder.h"

namespace scandroft::test {

struct TReceived {
  std::uint32_t Msg = 0;
  std::intptr_t WParam = 0;
  std::intptr_t LParam = 0;
  std::uint32_t Code = 0;  // WM_COPYDATA: code and bytes
  std::string Bytes;
};

// A window that records every message; OnMessage (when set) runs first
// and may set the result.
class TRecordingWindow {
 public:
  explicit TRecordingWindow(const std::string& className = {});
  TWindowHandle Handle() const { return FWindow->Handle(); }
  const std::vector<TReceived>& Received() const { return FReceived; }
  // How many messages with that number arrived.
  std::size_t Count(std::uint32_t msg) const;
  // Pumps until a message with that number arrived; returns the first.
  const TReceived* WaitFor(std::uint32_t msg, int timeoutMs = 10000);
  void Destroy() { FWindow.reset(); }

  std::function<void(TMessage&)> OnMessage;

 private:
  std::vector<TReceived> FReceived;
  std::unique_ptr<TMessageWindow> FWindow;
};

// message_peer running as a window that knows `test` (see peer_protocol.h).
class TPeer {
 public:
  explicit TPeer(TRecordingWindow& test, const std::string& className = {});
  // Asks the peer to end and waits for it.
  ~TPeer();
  TWindowHandle Handle() const { return FHandle; }
  pid_t Pid() const { return FPid; }
  // Ends the peer at once (SIGKILL) and waits for it.
  void Kill();

 private:
  pid_t FPid = 0;
  TWindowHandle FHandle = 0;
  bool FEnded = false;
};

// Runs message_peer with these arguments and returns its exit code.
int RunPeer(const std::vector<std::string>& arguments);

}  // namespace scandroft::test

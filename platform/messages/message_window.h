// Message windows: how the two programs (and the windows of one program)
// talk to each other.
//
// A message window is an endpoint with a "window handle", a positive
// integer unique among the user's live windows; it is a Unix-domain socket
// named by that number in the user's private message folder
// (platform/messages/private_folder.h). A window may also carry a class name
// by which other processes find it (FindWindow).
//
// Messages are a number with two integer parameters. Posting queues one and
// returns at once; the posts from one process to one window arrive in the
// order they were posted, a window's posts to itself included. Sending
// waits until the receiving window's procedure has handled the message and
// returns its result: 0 at once when the window does not exist (or no
// longer does), and 0 after SendTimeout() when it does not answer, so a
// hung peer cannot block us. WM_COPYDATA carries a block of bytes besides
// (SendCopyData); it can only be sent.
//
// Window procedures run on the main thread (platform/dispatcher.h), called
// from the dispatcher's pump. While the main thread waits in a send it
// still handles sends arriving for its windows (so two windows sending to
// each other at once do not deadlock); posts wait until it pumps again. A
// send returns before any send its peer made after answering it is served.
// An exception from a window procedure passes to the caller of the pump (or
// of the send that served it); a send it was handling gets 0, and the
// messages after it stay queued.
//
// Every connection's peer must be the same user (SO_PEERCRED); a process of
// another user is refused both ways.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "platform/exceptions.h"

namespace scandroft {

using TWindowHandle = std::int32_t;

inline constexpr std::uint32_t WM_COPYDATA = 0x004A;
inline constexpr std::uint32_t WM_USER = 0x0400;
inline constexpr std::uint32_t WM_APP = 0x8000;
// Posted to every window of this process when a connection this process
// opened to another process's window was closed from the other side (that
// window was destroyed or its process ended): WParam = its handle.
inline constexpr std::uint32_t WM_PEER_CLOSED = WM_APP;

// The block of a WM_COPYDATA message: a code and CbData bytes at LpData.
struct TCopyDataStruct {
  std::uint32_t DwData = 0;
  std::uint32_t CbData = 0;
  const void* LpData = nullptr;
};

// One message as a window procedure sees it. For WM_COPYDATA, WParam is the
// sending window (0 for none), taken from the connection, and LParam the
// address of a TCopyDataStruct valid during the call (see CopyDataOf).
struct TMessage {
  std::uint32_t Msg = 0;
  std::intptr_t WParam = 0;
  std::intptr_t LParam = 0;
  std::intptr_t Result = 0;
};

inline const TCopyDataStruct& CopyDataOf(const TMessage& message) {
  return *reinterpret_cast<const TCopyDataStruct*>(message.LParam);
}

// A window procedure: handles the message and sets its Result (0 when left).
using TWindowProc = std::function<void(TMessage&)>;

// Raised when a window cannot be created (no usable message folder, no
// socket).
class EMessageWindow : public Exception {
 public:
  using Exception::Exception;
};

class TMessageWindow {
 public:
  // A window whose messages go to proc; with a class name, FindWindow finds
  // it (the newest of that name). Raises EMessageWindow, EPrivateFolder or
  // EOSError.
  explicit TMessageWindow(TWindowProc proc, const std::string& className = {});
  // The handle stops existing: later posts to it fail and sends return 0,
  // messages still queued for it are dropped, and a send waiting for it
  // returns 0.
  ~TMessageWindow();
  TMessageWindow(const TMessageWindow&) = delete;
  TMessageWindow& operator=(const TMessageWindow&) = delete;

  TWindowHandle Handle() const { return FHandle; }

 private:
  TWindowHandle FHandle = 0;
};

// Queues a message for a window; false when that window does not exist or
// its connection broke. Any thread. WM_COPYDATA cannot be posted (false).
bool PostMessage(TWindowHandle to, std::uint32_t msg, std::intptr_t wParam = 0,
                 std::intptr_t lParam = 0);
// Sends a message and returns the window procedure's result; 0 when the
// window does not exist, its connection broke or SendTimeout() passed.
// Any thread; on the main thread it handles incoming sends while it waits.
// WM_COPYDATA goes through SendCopyData (here it returns 0).
std::intptr_t SendMessage(TWindowHandle to, std::uint32_t msg, std::intptr_t wParam = 0,
                          std::intptr_t lParam = 0);
// Sends WM_COPYDATA from one of this process's windows (or 0): the receiver
// gets its own copy of the bytes, and `from` as WParam. Returns 0 as
// SendMessage does, and without sending when `from` is not a window of this
// process or the block is 4 GiB or more (size counts, CbData aside).
std::intptr_t SendCopyData(TWindowHandle from, TWindowHandle to, std::uint32_t code,
                           const void* data, std::uint64_t size);
inline std::intptr_t SendCopyData(TWindowHandle from, TWindowHandle to,
                                  const TCopyDataStruct& data) {
  return SendCopyData(from, to, data.DwData, data.LpData, data.CbData);
}

// The newest live window with that class name, or 0.
TWindowHandle FindWindow(const std::string& className);
// Whether a window with that handle exists (here or in another process).
bool IsWindow(TWindowHandle window);

// How long a send waits for an answer (30 s unless set; at least 1 ms).
int SendTimeout();
void SetSendTimeout(int milliseconds);

// For tests: the user id taken as a connection peer's, given the socket
// (nullptr: the real one, from SO_PEERCRED).
void SetPeerUidSourceForTesting(std::function<unsigned(int socket)> source);

}  // namespace scandroft

// The process's one message hub (internal to platform/messages): its
// windows, its connections to other processes' windows, the queues of
// received messages and the I/O thread that moves the bytes.
//
// Connections: this process opens one connection to each other process's
// window it talks to and keeps it until that side closes it; it carries our
// posts and sends there and the replies to our sends back. A window accepts
// connections from other processes and receives their posts and sends on
// them, answering sends on the same connection. All socket I/O runs on the
// I/O thread, apart from a first attempt to write a frame at once (so a
// post from a process about to end still leaves); descriptors are closed
// only there, between two polls. Everything is guarded by FLock.
#pragma once

#include <sys/types.h>

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/messages/message_window.h"

namespace scandroft::messages {

// What travels before every message, in host byte order (both ends run on
// one machine).
struct TFrameHeader {
  std::uint32_t Magic = 0;
  std::uint32_t Kind = 0;
  std::uint64_t Id = 0;     // a send and its reply
  std::int64_t From = 0;    // the sending window, 0 for none
  std::uint32_t Msg = 0;
  std::uint32_t Code = 0;   // WM_COPYDATA's DwData
  std::int64_t WParam = 0;
  std::int64_t LParam = 0;  // a reply: the result
  std::uint32_t Length = 0; // WM_COPYDATA's bytes that follow
  std::uint32_t Reserved = 0;
};

inline constexpr std::uint32_t kFrameMagic = 0x4D444353;  // "SCDM"
enum : std::uint32_t { fkPost = 1, fkSend = 2, fkReply = 3 };

class THub {
 public:
  static THub& Instance();

  TWindowHandle CreateWindow(TWindowProc proc, const std::string& className);
  void DestroyWindow(TWindowHandle window);
  bool Post(TWindowHandle to, std::uint32_t msg, std::intptr_t wParam, std::intptr_t lParam);
  std::intptr_t Send(TWindowHandle from, TWindowHandle to, std::uint32_t msg, std::intptr_t wParam,
                     std::intptr_t lParam, std::uint32_t code, const void* data, std::uint64_t size);
  TWindowHandle Find(const std::string& className);
  bool Exists(TWindowHandle window);
  void SetPeerUidSource(std::function<unsigned(int)> source);

 private:
  struct TConnection {
    std::uint64_t Id = 0;
    int Fd = -1;
    bool Outgoing = false;
    TWindowHandle Peer = 0;    // outgoing: the window it leads to
    TWindowHandle Window = 0;  // incoming: our window that accepted it
    std::string Out;           // bytes not yet written, from OutPos on
    std::size_t OutPos = 0;
    TFrameHeader Header;       // the frame being read
    std::size_t HeaderFill = 0;
    std::vector<std::uint8_t> Payload;
    std::size_t PayloadFill = 0;
    bool Dead = false;
  };
  struct TWindowEntry {
    std::shared_ptr<TWindowProc> Proc;
    int ListenFd = -1;
    std::string LinkPath;
  };
  // A send received for one of our windows, waiting for the main thread.
  struct TIncomingSend {
    std::uint64_t ConnectionId = 0;
    TWindowHandle Window = 0;
    TFrameHeader Header;
    std::vector<std::uint8_t> Payload;
  };
  struct TPosted {
    TWindowHandle Window = 0;
    TMessage Message;
  };
  struct TPendingSend {
    std::uint64_t ConnectionId = 0;
    bool Done = false;
    std::intptr_t Result = 0;
  };
  using TLock = std::unique_lock<std::mutex>;

  THub() = default;

  // message_hub.cpp
  std::string FolderLocked(TLock& lock);
  std::shared_ptr<TWindowProc> ProcOf(TWindowHandle window);
  std::intptr_t CallLocal(const std::shared_ptr<TWindowProc>& proc, TMessage& message);
  std::intptr_t WaitForReply(TLock& lock, std::uint64_t id);
  void ServeSend(TIncomingSend& send);
  void Drain();
  bool ScheduleDrainLocked();
  void ScheduleDrain(TLock& lock);
  void PostLocalLocked(TWindowHandle window, const TMessage& message);

  // message_io.cpp
  void StartIoLocked();
  void Wake();
  void IoLoop();
  void ReapLocked();
  void AcceptLocked(TWindowHandle window, int listenFd);
  void ReadLocked(TConnection& connection);
  static bool HeaderAcceptable(const TConnection& connection);
  // Hands a complete frame on; false when the connection must be dropped.
  bool FrameArrivedLocked(TConnection& connection);
  void CollectRepliesLocked();
  void WriteLocked(TConnection& connection);
  bool QueueFrameLocked(TConnection& connection, const TFrameHeader& header,
                        const void* payload = nullptr);
  void MarkDeadLocked(TConnection& connection);
  TConnection* ConnectLocked(TLock& lock, TWindowHandle to);
  TConnection* ConnectionLocked(std::uint64_t id);
  bool PeerIsUsLocked(int fd);
  int ListenLocked(const std::string& folder, TWindowHandle window);

  std::mutex FLock;
  std::condition_variable FChanged;  // a reply or an incoming send arrived
  std::string FFolder;
  std::map<TWindowHandle, TWindowEntry> FWindows;
  std::map<std::uint64_t, std::unique_ptr<TConnection>> FConnections;
  std::map<TWindowHandle, std::uint64_t> FOutgoing;
  std::vector<int> FClosing;  // listening sockets of destroyed windows
  std::deque<TIncomingSend> FSends;
  std::deque<TPosted> FPosts;
  std::map<std::uint64_t, TPendingSend> FPending;
  std::uint64_t FNextId = 0;
  unsigned FNextSlot = 0;
  bool FDrainScheduled = false;
  std::function<unsigned(int)> FPeerUidSource;
  int FWakeFd = -1;
  std::thread FIoThread;
};

}  // namespace scandroft::messages

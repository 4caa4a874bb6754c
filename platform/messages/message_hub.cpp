/*
 * Creates, finds and destroys message windows and routes posts and sends to them. A message for a
 * window of this process goes straight to its queue or handler; one for another process becomes a
 * frame on a connection. Frames received are queued by the I/O thread and handled on the main
 * thread, by Drain or by a main thread send that is waiting for its own reply. Handlers run
 * without FLock, because they may call back into the hub.
 */
#include "platform/messages/message_hub.h"

#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <climits>

#include "platform/dispatcher.h"
#include "platform/messages/message_names.h"
#include "platform/messages/private_folder.h"

namespace scandroft::messages {

namespace {

// Handles are (pid << 9) + slot: unique among live processes without
// asking anyone, and below 2^31 for every pid Linux hands out.
constexpr int kSlotBits = 9;
// Slots run from 1 to 511. Pid 1000 has the base 512000, so its windows are 512001 to 512511.
constexpr unsigned kSlots = (1u << kSlotBits) - 1;

// Milliseconds; read once at the start of each wait for a reply.
std::atomic<int> sendTimeout{30000};

}  // namespace

THub& THub::Instance() {
  // Never destroyed: its I/O thread runs until the process ends.
  static THub* hub = new THub;
  return *hub;
}

// May release the lock while the folder is looked up, so callers must check again whatever they
// read before. When MessageFolder throws, the lock stays released and FFolder empty, and the next
// call tries again.
std::string THub::FolderLocked(TLock& lock) {
  if (FFolder.empty()) {
    lock.unlock();
    std::string folder = MessageFolder();
    lock.lock();
    FFolder = folder;
  }
  return FFolder;
}

// Looks for a free slot, listens on its socket, and then publishes the class name if there is one.
// The folder comes first, because finding it may release the lock; from there on the lock is held
// to the end, so no other thread sees a half made window.
TWindowHandle THub::CreateWindow(TWindowProc proc, const std::string& className) {
  if (!className.empty()) CheckClassName(className);
  TLock lock(FLock);
  const std::string folder = FolderLocked(lock);
  StartIoLocked();
  const TWindowHandle base = static_cast<TWindowHandle>((::getpid() & 0x3FFFFF) << kSlotBits);
  TWindowHandle window = 0;
  int fd = -1;
  for (unsigned tries = 0; tries < kSlots && fd < 0; ++tries) {
    // The counter goes on from the last window, so a handle just given up is not reused at once.
    // ListenLocked answers -1 when a slot's socket belongs to a live process, and the next slot is
    // tried.
    window = base + static_cast<TWindowHandle>(FNextSlot++ % kSlots + 1);
    if (!FWindows.count(window)) fd = ListenLocked(folder, window);
  }
  if (fd < 0) throw EMessageWindow("No message window could be created in \"%s\"", {folder});
  TWindowEntry& entry = FWindows[window];
  // Shared, so that a handler still running outlives the destruction of its window.
  entry.Proc = std::make_shared<TWindowProc>(std::move(proc));
  entry.ListenFd = fd;
  if (!className.empty()) {
    // A fresh link renamed over the old one: a reader sees one or the other.
    entry.LinkPath = ClassLinkPath(folder, className);
    std::string temporary = folder + "/." + className + "." + std::to_string(window);
    ::unlink(temporary.c_str());
    if (::symlink(std::to_string(window).c_str(), temporary.c_str()) != 0 ||
        ::rename(temporary.c_str(), entry.LinkPath.c_str()) != 0) {
      // Kept before the clean-up calls, which can change errno.
      int error = errno;
      ::unlink(temporary.c_str());
      ::unlink(WindowSocketPath(folder, window).c_str());
      FClosing.push_back(fd);
      FWindows.erase(window);
      Wake();
      throw EMessageWindow("Cannot name the message window \"%s\": %s",
                           {className, SysErrorMessage(error)});
    }
  }
  // The I/O thread may be in a poll that does not know the new socket; this makes it build its
  // list again.
  Wake();
  return window;
}

// An unknown handle is ignored. Otherwise the window's files, its accepted connections and its
// queued messages go in one step under the lock. A remote sender still waiting sees its connection
// close and gets 0.
void THub::DestroyWindow(TWindowHandle window) {
  TLock lock(FLock);
  auto it = FWindows.find(window);
  if (it == FWindows.end()) return;
  ::unlink(WindowSocketPath(FFolder, window).c_str());
  if (!it->second.LinkPath.empty()) {
    char target[32];
    // A newer window may have taken over the class name, so the link is removed only while it
    // still holds this handle. readlink adds no NUL, hence the length.
    ssize_t n = ::readlink(it->second.LinkPath.c_str(), target, sizeof target - 1);
    if (n > 0 && ParseHandle(std::string(target, static_cast<std::size_t>(n))) == window)
      ::unlink(it->second.LinkPath.c_str());
  }
  // Only handed over here: the I/O thread may be polling this descriptor, and ReapLocked closes it
  // between two polls.
  FClosing.push_back(it->second.ListenFd);
  FWindows.erase(it);
  for (auto& [id, connection] : FConnections)
    if (!connection->Outgoing && connection->Window == window) MarkDeadLocked(*connection);
  std::erase_if(FPosts, [&](const TPosted& p) { return p.Window == window; });
  std::erase_if(FSends, [&](const TIncomingSend& s) { return s.Window == window; });
  Wake();
}

// Hands out a shared reference, so the caller can run the handler after the lock is gone, even if
// the window is destroyed meanwhile.
std::shared_ptr<TWindowProc> THub::ProcOf(TWindowHandle window) {
  std::lock_guard lock(FLock);
  auto it = FWindows.find(window);
  return it == FWindows.end() ? nullptr : it->second.Proc;
}

void THub::PostLocalLocked(TWindowHandle window, const TMessage& message) {
  FPosts.push_back(TPosted{window, message});
}

// Keeps at most one drain waiting to start. True obliges the caller to queue it, since the flag is
// already set and nobody else will.
bool THub::ScheduleDrainLocked() {
  if (FDrainScheduled || (FPosts.empty() && FSends.empty())) return false;
  FDrainScheduled = true;
  return true;
}

// Always returns with the lock released, so that the dispatcher is not called under it. A caller
// that goes on using the hub's state must lock again.
void THub::ScheduleDrain(TLock& lock) {
  bool schedule = ScheduleDrainLocked();
  lock.unlock();
  if (schedule) MainThreadDispatcher().ForceQueue([this] { Drain(); });
}

// True means queued or written, not handled. WM_COPYDATA is refused because its LParam points to a
// block that lives only as long as the call, and a post's frame carries no payload.
bool THub::Post(TWindowHandle to, std::uint32_t msg, std::intptr_t wParam, std::intptr_t lParam) {
  if (msg == WM_COPYDATA || to <= 0) return false;
  TLock lock(FLock);
  if (FWindows.count(to)) {
    TMessage message;
    message.Msg = msg;
    message.WParam = wParam;
    message.LParam = lParam;
    PostLocalLocked(to, message);
    ScheduleDrain(lock);
    return true;
  }
  TConnection* connection = ConnectLocked(lock, to);
  if (!connection) return false;
  TFrameHeader header;
  header.Kind = fkPost;
  header.Msg = msg;
  header.WParam = wParam;
  header.LParam = lParam;
  return QueueFrameLocked(*connection, header);
}

// Runs the handler on the main thread whichever thread sends; the result is read once it has run.
// Call it without FLock, since the handler may use the hub.
std::intptr_t THub::CallLocal(const std::shared_ptr<TWindowProc>& proc, TMessage& message) {
  if (IsMainThread()) {
    (*proc)(message);
  } else {
    MainThreadDispatcher().Synchronize([&] { (*proc)(message); });
  }
  return message.Result;
}

// Calls the handler directly for a window of this process; otherwise queues a frame and waits for
// the reply. A result of 0 can be the handler's own answer or a failure: the two look the same.
std::intptr_t THub::Send(TWindowHandle from, TWindowHandle to, std::uint32_t msg,
                         std::intptr_t wParam, std::intptr_t lParam, std::uint32_t code,
                         const void* data, std::uint64_t size) {
  if (to <= 0) return 0;
  // The frame's Length has 32 bits, so a larger size is refused here, before the casts below could
  // cut it.
  if (size > UINT32_MAX || (size > 0 && !data)) return 0;
  // A named sender must be a window of this process; 0 stands for none.
  if (msg == WM_COPYDATA && from != 0) {
    std::lock_guard lock(FLock);
    if (!FWindows.count(from)) return 0;
  }
  if (auto proc = ProcOf(to)) {
    TMessage message;
    message.Msg = msg;
    message.WParam = wParam;
    message.LParam = lParam;
    // Lives on this stack frame, which is long enough because CallLocal returns after the handler.
    TCopyDataStruct copyData{code, static_cast<std::uint32_t>(size), data};
    if (msg == WM_COPYDATA) {
      message.WParam = from;
      message.LParam = reinterpret_cast<std::intptr_t>(&copyData);
    }
    return CallLocal(proc, message);
  }
  TLock lock(FLock);
  TConnection* connection = ConnectLocked(lock, to);
  if (!connection) return 0;
  TFrameHeader header;
  header.Kind = fkSend;
  header.Id = ++FNextId;
  header.From = msg == WM_COPYDATA ? from : 0;
  header.Msg = msg;
  header.Code = msg == WM_COPYDATA ? code : 0;
  header.WParam = msg == WM_COPYDATA ? from : wParam;
  // A pointer means nothing in another process, so 0 travels; ServeSend builds the structure again
  // from Code and the payload bytes.
  header.LParam = msg == WM_COPYDATA ? 0 : lParam;
  header.Length = msg == WM_COPYDATA ? static_cast<std::uint32_t>(size) : 0;
  // Entered before the frame is written, so that a reply, or the loss of the connection, finds an
  // entry to mark. The lock stays held until the wait begins.
  FPending[header.Id] = TPendingSend{connection->Id};
  if (!QueueFrameLocked(*connection, header, data)) {
    FPending.erase(header.Id);
    return 0;
  }
  return WaitForReply(lock, header.Id);
}

// Waits until the entry is done or the time is up. A lost connection also marks it done, with the
// result still 0. On the main thread incoming sends are served meanwhile; without that, two
// processes sending to each other would both sit until the timeout. Posts stay queued for Drain.
std::intptr_t THub::WaitForReply(TLock& lock, std::uint64_t id) {
  // Drops the entry however the wait ends (a handler served meanwhile may
  // throw).
  struct TForget {
    THub& Hub;
    TLock& Lock;
    std::uint64_t Id;
    ~TForget() {
      // ServeSend runs unlocked, so an exception from it arrives here without the lock.
      if (!Lock.owns_lock()) Lock.lock();
      Hub.FPending.erase(Id);
    }
  } forget{*this, lock, id};
  // Fixed once: time spent serving other sends counts against this one.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(SendTimeout());
  const bool onMainThread = IsMainThread();
  for (;;) {
    const TPendingSend& pending = FPending[id];
    if (pending.Done) return pending.Result;
    if (onMainThread && !FSends.empty()) {
      TIncomingSend send = std::move(FSends.front());
      FSends.pop_front();
      lock.unlock();
      ServeSend(send);
      lock.lock();
      continue;
    }
    if (FChanged.wait_until(lock, deadline) == std::cv_status::timeout) {
      // The reply may have come between the timeout and getting the lock back.
      const TPendingSend& last = FPending[id];
      return last.Done ? last.Result : 0;
    }
  }
}

// Call it without FLock: the reply's destructor takes the lock itself.
void THub::ServeSend(TIncomingSend& send) {
  // The sender gets its reply (0 when the handler threw) whatever happens.
  struct TReply {
    THub& Hub;
    const TIncomingSend& Send;
    std::intptr_t Result = 0;
    ~TReply() {
      std::lock_guard lock(Hub.FLock);
      // Looked up by id, since the connection may have closed while the handler ran; then there is
      // nobody to answer.
      if (TConnection* connection = Hub.ConnectionLocked(Send.ConnectionId)) {
        TFrameHeader header;
        header.Kind = fkReply;
        header.Id = Send.Header.Id;
        header.LParam = Result;
        Hub.QueueFrameLocked(*connection, header);
      }
    }
  } reply{*this, send};
  std::shared_ptr<TWindowProc> proc = ProcOf(send.Window);
  // The window went away while the send was queued: the destructor answers 0.
  if (!proc) return;
  TMessage message;
  message.Msg = send.Header.Msg;
  message.WParam = static_cast<std::intptr_t>(send.Header.WParam);
  message.LParam = static_cast<std::intptr_t>(send.Header.LParam);
  // Points into send.Payload, so the handler may use the block only until it returns.
  TCopyDataStruct copyData{send.Header.Code, static_cast<std::uint32_t>(send.Payload.size()),
                           send.Payload.data()};
  if (message.Msg == WM_COPYDATA) {
    message.WParam = static_cast<std::intptr_t>(send.Header.From);
    message.LParam = reinterpret_cast<std::intptr_t>(&copyData);
  }
  (*proc)(message);
  reply.Result = message.Result;
}

// Takes one message at a time and looks at the queues afresh after each, because a handler may
// destroy windows or, by sending, serve queued sends itself. Sends go before posts, as a sender is
// waiting for each.
void THub::Drain() {
  // A handler that throws leaves the rest queued for another drain.
  struct TReschedule {
    THub& Hub;
    TLock& Lock;
    ~TReschedule() {
      if (!Lock.owns_lock()) Lock.lock();
      Hub.ScheduleDrain(Lock);
    }
  };
  TLock lock(FLock);
  // Cleared first, so that messages arriving while a handler runs can schedule a drain. One that
  // finds the queues empty just returns.
  FDrainScheduled = false;
  // Declared after the lock and so destroyed before it, while the lock can still be used.
  TReschedule reschedule{*this, lock};
  for (;;) {
    if (!FSends.empty()) {
      TIncomingSend send = std::move(FSends.front());
      FSends.pop_front();
      lock.unlock();
      ServeSend(send);
      lock.lock();
    } else if (!FPosts.empty()) {
      TPosted posted = FPosts.front();
      FPosts.pop_front();
      auto it = FWindows.find(posted.Window);
      if (it == FWindows.end()) continue;
      std::shared_ptr<TWindowProc> proc = it->second.Proc;
      lock.unlock();
      (*proc)(posted.Message);
      lock.lock();
    } else {
      return;
    }
  }
}

// Follows the class link to a handle and then checks that the window answers, since a link can
// outlast its process. A bad name, an absent link and a folder error all give 0.
TWindowHandle THub::Find(const std::string& className) {
  if (!IsClassName(className)) return 0;
  std::string folder;
  {
    TLock lock(FLock);
    try {
      folder = FolderLocked(lock);
    } catch (const EPrivateFolder&) {
      return 0;
    }
  }
  char target[32];
  ssize_t n = ::readlink(ClassLinkPath(folder, className).c_str(), target, sizeof target - 1);
  if (n <= 0) return 0;
  TWindowHandle window = ParseHandle(std::string(target, static_cast<std::size_t>(n)));
  return window > 0 && Exists(window) ? window : 0;
}

// For another process's window the test is a connection, which is kept for later posts and sends.
// The lock may be released on the way.
bool THub::Exists(TWindowHandle window) {
  if (window <= 0) return false;
  TLock lock(FLock);
  if (FWindows.count(window)) return true;
  // A connection whose other side has just closed reads its end now.
  if (auto it = FOutgoing.find(window); it != FOutgoing.end())
    if (TConnection* connection = ConnectionLocked(it->second)) ReadLocked(*connection);
  return ConnectLocked(lock, window) != nullptr;
}

// PeerIsUsLocked calls the source with FLock held, so it must not call back into the hub.
void THub::SetPeerUidSource(std::function<unsigned(int)> source) {
  std::lock_guard lock(FLock);
  FPeerUidSource = std::move(source);
}

}  // namespace scandroft::messages

namespace scandroft {

using messages::THub;

TMessageWindow::TMessageWindow(TWindowProc proc, const std::string& className)
    : FHandle(THub::Instance().CreateWindow(std::move(proc), className)) {}

TMessageWindow::~TMessageWindow() { THub::Instance().DestroyWindow(FHandle); }

bool PostMessage(TWindowHandle to, std::uint32_t msg, std::intptr_t wParam, std::intptr_t lParam) {
  return THub::Instance().Post(to, msg, wParam, lParam);
}

std::intptr_t SendMessage(TWindowHandle to, std::uint32_t msg, std::intptr_t wParam,
                          std::intptr_t lParam) {
  // This form has no sender or payload to pass on; SendCopyData takes them.
  if (msg == WM_COPYDATA) return 0;
  return THub::Instance().Send(0, to, msg, wParam, lParam, 0, nullptr, 0);
}

std::intptr_t SendCopyData(TWindowHandle from, TWindowHandle to, std::uint32_t code,
                           const void* data, std::uint64_t size) {
  return THub::Instance().Send(from, to, WM_COPYDATA, 0, 0, code, data, size);
}

TWindowHandle FindWindow(const std::string& className) { return THub::Instance().Find(className); }

bool IsWindow(TWindowHandle window) { return THub::Instance().Exists(window); }

int SendTimeout() { return messages::sendTimeout.load(std::memory_order_relaxed); }

// Values below 1 become 1. A wait already running keeps its deadline.
void SetSendTimeout(int milliseconds) {
  messages::sendTimeout.store(milliseconds < 1 ? 1 : milliseconds, std::memory_order_relaxed);
}

void SetPeerUidSourceForTesting(std::function<unsigned(int)> source) {
  THub::Instance().SetPeerUidSource(std::move(source));
}

}  // namespace scandroft

// The hub's sockets: listening, connecting, reading and writing frames, and
// the I/O thread's poll loop.
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/uio.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/dispatcher.h"
#include "platform/messages/message_hub.h"
#include "platform/messages/message_names.h"

namespace scandroft::messages {

namespace {

// A peer that does not take our bytes while this many wait is taken for
// hung: its connection is dropped.
constexpr std::size_t kMaxBacklog = std::size_t{64} << 20;
// Bytes read from one connection before the others get their turn.
constexpr std::size_t kReadBudget = std::size_t{8} << 20;
// A payload buffer grows by at most this much per read, so a header that
// promises gigabytes costs nothing until the bytes come.
constexpr std::size_t kPayloadStep = std::size_t{1} << 20;

// False when the path and its NUL do not fit; a path exactly as long as sun_path is refused too,
// having no room for the NUL.
bool MakeAddress(const std::string& path, sockaddr_un& address) {
  std::memset(&address, 0, sizeof address);
  address.sun_family = AF_UNIX;
  if (path.size() >= sizeof address.sun_path) return false;
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  return true;
}

// Non-blocking because connect, send and accept run while FLock is held, where waiting would stop
// the whole hub. Close-on-exec keeps a started program from holding the sockets open.
int NewSocket() { return ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0); }

// Connects without waiting; -1 (errno set) when nobody listens there.
int ConnectTo(const std::string& path) {
  sockaddr_un address;
  if (!MakeAddress(path, address)) {
    // Callers look at errno, so this failure sets it as a failed connect would.
    errno = ENAMETOOLONG;
    return -1;
  }
  int fd = NewSocket();
  if (fd < 0) return -1;
  int result;
  do {
    result = ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
  } while (result != 0 && errno == EINTR);
  if (result != 0) {
    // close can change errno, which ListenLocked needs to tell a dead socket from a live one.
    int error = errno;
    ::close(fd);
    errno = error;
    return -1;
  }
  return fd;
}

}  // namespace

// Does nothing once the thread runs. The event descriptor comes first because IoLoop polls it; if
// it cannot be made, the exception leaves no thread and a later call tries again. The new thread
// waits at FLock until the caller lets go.
void THub::StartIoLocked() {
  if (FIoThread.joinable()) return;
  FWakeFd = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
  if (FWakeFd < 0) RaiseLastOSError(errno, "Cannot start the message thread");
  FIoThread = std::thread([this] { IoLoop(); });
}

// Ends the current poll, so that the loop sees changed windows, connections or waiting output.
// Several wakes add up in one counter that a single read clears. The result can be ignored: if the
// counter is full, the descriptor is readable anyway.
void THub::Wake() {
  if (FWakeFd < 0) return;
  std::uint64_t one = 1;
  [[maybe_unused]] ssize_t n = ::write(FWakeFd, &one, sizeof one);
}

// Accepts a peer only when its user id equals our effective one. If the credentials cannot be
// read, the peer is refused.
bool THub::PeerIsUsLocked(int fd) {
  if (FPeerUidSource) return FPeerUidSource(fd) == ::geteuid();
  ucred credentials{};
  socklen_t length = sizeof credentials;
  if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0) return false;
  return credentials.uid == ::geteuid();
}

// Returns the listening descriptor, or -1 when a live process holds the address, which tells
// CreateWindow to try the next slot. Other failures throw, since another slot would not help. The
// second attempt is for binding again after a dead socket file was removed.
int THub::ListenLocked(const std::string& folder, TWindowHandle window) {
  const std::string path = WindowSocketPath(folder, window);
  sockaddr_un address;
  if (!MakeAddress(path, address))
    throw EMessageWindow("The message folder's name is too long: \"%s\"", {folder});
  for (int attempt = 0; attempt < 2; ++attempt) {
    int fd = NewSocket();
    if (fd < 0) RaiseLastOSError(errno, "Cannot create a message window");
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
      if (::listen(fd, SOMAXCONN) == 0) return fd;
      int error = errno;
      ::close(fd);
      ::unlink(path.c_str());
      RaiseLastOSError(error, "Cannot create a message window");
    }
    int error = errno;
    ::close(fd);
    // The address is in use as soon as its file exists, whether or not anybody listens.
    if (error != EADDRINUSE) RaiseLastOSError(error, "Cannot create a message window");
    // Left behind by an ended process with our pid; a live one (another pid
    // namespace) keeps it.
    int probe = ConnectTo(path);
    if (probe >= 0) ::close(probe);
    // Only a refused connection shows a file without a listener. After any other outcome the file
    // stays and the slot counts as taken.
    if (probe >= 0 || errno != ECONNREFUSED) return -1;
    ::unlink(path.c_str());
  }
  return -1;
}

// Hides dead connections, which stay in the map until ReapLocked frees them. Keep the pointer only
// as long as the lock; across an unlock keep the id.
THub::TConnection* THub::ConnectionLocked(std::uint64_t id) {
  auto it = FConnections.find(id);
  return it == FConnections.end() || it->second->Dead ? nullptr : it->second.get();
}

// Gives the open connection to a window or makes one; null when there is no folder, no listener or
// a peer of another user. The lock may be released during the folder lookup, so earlier findings
// can be out of date. The pointer holds while the lock is kept.
THub::TConnection* THub::ConnectLocked(TLock& lock, TWindowHandle to) {
  if (auto it = FOutgoing.find(to); it != FOutgoing.end())
    if (TConnection* connection = ConnectionLocked(it->second)) return connection;
  std::string folder;
  try {
    folder = FolderLocked(lock);
  } catch (const Exception&) {
    return nullptr;
  }
  // Another thread may have connected while the folder was looked up.
  if (auto it = FOutgoing.find(to); it != FOutgoing.end())
    if (TConnection* connection = ConnectionLocked(it->second)) return connection;
  StartIoLocked();
  int fd = ConnectTo(WindowSocketPath(folder, to));
  if (fd < 0) return nullptr;
  // Checked before the connection is entered, so no frame goes to a stranger.
  if (!PeerIsUsLocked(fd)) {
    ::close(fd);
    return nullptr;
  }
  auto connection = std::make_unique<TConnection>();
  // Connections and sends draw ids from one counter that starts at 1, so 0 names neither.
  connection->Id = ++FNextId;
  connection->Fd = fd;
  connection->Outgoing = true;
  connection->Peer = to;
  TConnection* result = connection.get();
  FOutgoing[to] = connection->Id;
  FConnections[connection->Id] = std::move(connection);
  // The poll under way does not watch this descriptor yet, and replies will come in on it.
  Wake();
  return result;
}

// Only marks: callers further up still hold the reference and a poll may be using the descriptor,
// so ReapLocked closes and frees later. Unanswered sends become done with the result 0, which ends
// their waits at once instead of at the timeout.
void THub::MarkDeadLocked(TConnection& connection) {
  if (connection.Dead) return;
  connection.Dead = true;
  for (auto& [id, pending] : FPending)
    if (pending.ConnectionId == connection.Id && !pending.Done) pending.Done = true;
  if (connection.Outgoing) {
    auto it = FOutgoing.find(connection.Peer);
    // The entry goes only if it still names this connection; a newer one to the same window stays.
    if (it != FOutgoing.end() && it->second == connection.Id) FOutgoing.erase(it);
  }
  FChanged.notify_all();
  Wake();
}

// Writes what the socket takes at once and leaves the rest in Out for the I/O thread. True means
// written or queued, not received. False means the connection is dead.
bool THub::QueueFrameLocked(TConnection& connection, const TFrameHeader& header,
                            const void* payload) {
  if (connection.Dead) return false;
  // Looks at what already waits, not at the new frame: a 100 MiB payload passes on an empty
  // backlog, but the next frame fails while more than 64 MiB of it is unsent.
  if (connection.Out.size() - connection.OutPos > kMaxBacklog) {
    MarkDeadLocked(connection);
    return false;
  }
  TFrameHeader frame = header;
  frame.Magic = kFrameMagic;
  const std::size_t length = payload ? frame.Length : 0;
  std::size_t written = 0;
  // A direct write is allowed only with nothing waiting; otherwise this frame would overtake, or
  // split, an earlier one.
  if (connection.Out.size() == connection.OutPos) {
    iovec parts[2] = {{&frame, sizeof frame}, {const_cast<void*>(payload), length}};
    msghdr message{};
    message.msg_iov = parts;
    message.msg_iovlen = length ? 2 : 1;
    ssize_t n;
    do {
      // MSG_NOSIGNAL turns a closed peer into an error return instead of a SIGPIPE that could end
      // the process.
      n = ::sendmsg(connection.Fd, &message, MSG_NOSIGNAL | MSG_DONTWAIT);
    } while (n < 0 && errno == EINTR);
    if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) {
      MarkDeadLocked(connection);
      return false;
    }
    // A full socket is no error: nothing was written and the whole frame is buffered.
    written = n < 0 ? 0 : static_cast<std::size_t>(n);
    connection.Out.clear();
    connection.OutPos = 0;
  }
  const auto* bytes = reinterpret_cast<const char*>(&frame);
  // The header has 56 bytes. With a payload of 100 and 70 bytes written, the header is out and the
  // last 86 payload bytes are kept. With 20 written, 36 header bytes are kept, written becomes 56,
  // and the whole payload follows.
  if (written < sizeof frame) {
    connection.Out.append(bytes + written, sizeof frame - written);
    written = sizeof frame;
  }
  if (written - sizeof frame < length)
    connection.Out.append(static_cast<const char*>(payload) + (written - sizeof frame),
                          length - (written - sizeof frame));
  if (connection.Out.size() > connection.OutPos) Wake();
  return true;
}

// Sends waiting bytes until the buffer is empty or the socket is full; in the second case POLLOUT
// brings the loop back here.
void THub::WriteLocked(TConnection& connection) {
  while (connection.OutPos < connection.Out.size()) {
    ssize_t n = ::send(connection.Fd, connection.Out.data() + connection.OutPos,
                       connection.Out.size() - connection.OutPos, MSG_NOSIGNAL | MSG_DONTWAIT);
    if (n < 0) {
      if (errno == EINTR) continue;
      if (errno != EAGAIN && errno != EWOULDBLOCK) MarkDeadLocked(connection);
      break;
    }
    connection.OutPos += static_cast<std::size_t>(n);
  }
  if (connection.OutPos == connection.Out.size()) {
    connection.Out.clear();
    connection.OutPos = 0;
  } else if (connection.OutPos > kPayloadStep && connection.OutPos * 2 > connection.Out.size()) {
    // Cutting off the sent part moves the rest, so it waits until more than 1 MiB and more than
    // half is sent. With 8 MiB buffered, 4 MiB sent changes nothing, while 5 MiB sent moves the
    // last 3.
    connection.Out.erase(0, connection.OutPos);
    connection.OutPos = 0;
  }
}

// Takes connections until none is waiting. No Wake is needed, as this runs in the I/O loop, which
// lists the new ones in its next round.
void THub::AcceptLocked(TWindowHandle window, int listenFd) {
  for (;;) {
    int fd = ::accept4(listenFd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (fd < 0) {
      // A client that gave up before being accepted must not keep the others waiting.
      if (errno == EINTR || errno == ECONNABORTED) continue;
      return;
    }
    if (!PeerIsUsLocked(fd)) {
      ::close(fd);
      continue;
    }
    auto connection = std::make_unique<TConnection>();
    connection->Id = ++FNextId;
    connection->Fd = fd;
    connection->Window = window;
    FConnections[connection->Id] = std::move(connection);
  }
}

// Reads frames piece by piece, first the header and then the payload. The fill counts live in the
// connection, so a frame may be spread over many calls. It stops when the socket is empty, the
// connection dies or 8 MiB are read; poll reports what is left again.
void THub::ReadLocked(TConnection& connection) {
  std::size_t budget = kReadBudget;
  while (!connection.Dead && budget > 0) {
    void* target;
    std::size_t want;
    if (connection.HeaderFill < sizeof connection.Header) {
      target = reinterpret_cast<char*>(&connection.Header) + connection.HeaderFill;
      want = sizeof connection.Header - connection.HeaderFill;
    } else {
      const std::size_t length = connection.Header.Length;
      // The buffer grows only when it is full: a payload of 2.5 MiB gets 1, then 2, then 2.5 MiB.
      if (connection.Payload.size() == connection.PayloadFill)
        connection.Payload.resize(std::min(length, connection.PayloadFill + kPayloadStep));
      target = connection.Payload.data() + connection.PayloadFill;
      want = connection.Payload.size() - connection.PayloadFill;
    }
    // The size asked for is never 0, because a frame without payload is finished as soon as its
    // header is. That matters: a return of 0 below is taken for the peer's close.
    ssize_t n = ::recv(connection.Fd, target, std::min(want, budget), MSG_DONTWAIT);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return;
    if (n <= 0) {
      MarkDeadLocked(connection);
      return;
    }
    budget -= static_cast<std::size_t>(n);
    if (connection.HeaderFill < sizeof connection.Header) {
      connection.HeaderFill += static_cast<std::size_t>(n);
      if (connection.HeaderFill < sizeof connection.Header) continue;
      // Checked before any payload is read, so a frame of the wrong form costs no buffer.
      if (!HeaderAcceptable(connection)) {
        MarkDeadLocked(connection);
        return;
      }
    } else {
      connection.PayloadFill += static_cast<std::size_t>(n);
    }
    // With a Length of 0 this falls through straight after the header.
    if (connection.PayloadFill < connection.Header.Length) continue;
    if (!FrameArrivedLocked(connection)) {
      MarkDeadLocked(connection);
      return;
    }
    connection.HeaderFill = 0;
    connection.PayloadFill = 0;
    // Size and fill must both be 0 again, or the next payload would not get its first buffer.
    connection.Payload = {};
  }
}

// Replies are valid only on connections we opened, posts and sends only on those we accepted.
// Payload bytes may follow only a WM_COPYDATA send. An unknown kind is refused, and ReadLocked
// then drops the connection.
bool THub::HeaderAcceptable(const TConnection& connection) {
  const TFrameHeader& header = connection.Header;
  if (header.Magic != kFrameMagic) return false;
  if (connection.Outgoing) return header.Kind == fkReply && header.Length == 0;
  const bool copyData = header.Msg == WM_COPYDATA;
  if (header.Kind == fkPost) return !copyData && header.Length == 0;
  return header.Kind == fkSend && (copyData || header.Length == 0);
}

bool THub::FrameArrivedLocked(TConnection& connection) {
  const TFrameHeader& header = connection.Header;
  if (connection.Outgoing) {
    auto it = FPending.find(header.Id);
    // The reply must come over the connection that carried the send, so one peer cannot answer for
    // another. A reply after the timeout finds no entry and is dropped.
    if (it != FPending.end() && it->second.ConnectionId == connection.Id) {
      it->second.Done = true;
      it->second.Result = static_cast<std::intptr_t>(header.LParam);
      FChanged.notify_all();
    }
    return true;
  }
  if (header.Kind == fkPost) {
    // A post for a destroyed window is dropped without a word, and the connection stays.
    if (FWindows.count(connection.Window)) {
      TMessage message;
      message.Msg = header.Msg;
      message.WParam = static_cast<std::intptr_t>(header.WParam);
      message.LParam = static_cast<std::intptr_t>(header.LParam);
      PostLocalLocked(connection.Window, message);
    }
    return true;
  }
  // Answers 0 at once, so that the sender need not wait for its timeout.
  if (!FWindows.count(connection.Window)) {
    TFrameHeader reply;
    reply.Kind = fkReply;
    reply.Id = header.Id;
    return QueueFrameLocked(connection, reply);
  }
  // Replies written before this send are already in their sockets: take
  // them first, so a send never returns after the requests its peer made
  // once it had answered.
  CollectRepliesLocked();
  TIncomingSend send;
  // The id and not a pointer, since the connection may be freed before the send is served.
  send.ConnectionId = connection.Id;
  send.Window = connection.Window;
  send.Header = header;
  send.Payload = std::move(connection.Payload);
  send.Payload.resize(header.Length);
  FSends.push_back(std::move(send));
  // Wakes a main thread waiting in WaitForReply, which can serve this send. Otherwise the I/O loop
  // schedules a drain before its next poll.
  FChanged.notify_all();
  return true;
}

// Reading these connections marks entries done but adds and removes none, so the walk over
// FPending stays valid. They carry replies only, so the reading does not lead back here.
void THub::CollectRepliesLocked() {
  for (auto& [id, pending] : FPending) {
    if (pending.Done) continue;
    if (TConnection* connection = ConnectionLocked(pending.ConnectionId)) ReadLocked(*connection);
  }
}

// Runs only on the I/O thread between two polls. Closing during a poll could let the system give
// the same number to a new descriptor while the old one is still watched.
void THub::ReapLocked() {
  for (int fd : FClosing) ::close(fd);
  FClosing.clear();
  for (auto it = FConnections.begin(); it != FConnections.end();) {
    TConnection& connection = *it->second;
    if (!connection.Dead) {
      ++it;
      continue;
    }
    ::close(connection.Fd);
    // A lost connection to another process's window is announced to each of our windows, with that
    // window's handle in WParam.
    if (connection.Outgoing) {
      TMessage message;
      message.Msg = WM_PEER_CLOSED;
      message.WParam = connection.Peer;
      for (const auto& [window, entry] : FWindows) PostLocalLocked(window, message);
    }
    // Sends from a closed connection are not answered: their sender is gone.
    std::erase_if(FSends, [&](const TIncomingSend& s) { return s.ConnectionId == connection.Id; });
    it = FConnections.erase(it);
  }
}

// Each round clears away the dead, lists the descriptors, schedules a drain for what has arrived,
// polls unlocked and then serves what is ready. Entry i of watches describes fds[i]; it holds
// handles and ids, not pointers, because anything may change while the lock is off.
void THub::IoLoop() {
  struct TWatch {
    bool Listen;
    TWindowHandle Window;
    std::uint64_t ConnectionId;
  };
  std::vector<pollfd> fds;
  std::vector<TWatch> watches;
  TLock lock(FLock);
  for (;;) {
    ReapLocked();
    // Entry 0 is the wake descriptor, and the loop over the results starts at 1.
    fds.assign(1, pollfd{FWakeFd, POLLIN, 0});
    watches.assign(1, TWatch{false, 0, 0});
    for (const auto& [window, entry] : FWindows) {
      fds.push_back(pollfd{entry.ListenFd, POLLIN, 0});
      watches.push_back(TWatch{true, window, 0});
    }
    for (const auto& [id, connection] : FConnections) {
      short events = POLLIN;
      // Asked for only while bytes wait: a socket with room is always writable, and poll would
      // return at once each time.
      if (connection->OutPos < connection->Out.size()) events |= POLLOUT;
      fds.push_back(pollfd{connection->Fd, events, 0});
      watches.push_back(TWatch{false, 0, id});
    }
    ScheduleDrain(lock);  // unlocks
    // No time limit, so a change made by another thread is noticed only through Wake.
    while (::poll(fds.data(), fds.size(), -1) < 0 && errno == EINTR) {
    }
    lock.lock();
    if (fds[0].revents) {
      std::uint64_t count;
      // Sets the counter back to 0; otherwise the next poll would return immediately.
      [[maybe_unused]] ssize_t n = ::read(FWakeFd, &count, sizeof count);
    }
    for (std::size_t i = 1; i < fds.size(); ++i) {
      if (!fds[i].revents) continue;
      const TWatch& watch = watches[i];
      if (watch.Listen) {
        auto it = FWindows.find(watch.Window);
        // The window may have been destroyed during the poll, so both the entry and its descriptor
        // must still match.
        if (it != FWindows.end() && it->second.ListenFd == fds[i].fd)
          AcceptLocked(watch.Window, fds[i].fd);
        continue;
      }
      TConnection* connection = ConnectionLocked(watch.ConnectionId);
      if (!connection) continue;
      // Hang-up and error are read as well, so that frames sent before the close still arrive
      // before the end is seen.
      if (fds[i].revents & (POLLIN | POLLHUP | POLLERR)) ReadLocked(*connection);
      // The read just done may have marked the connection dead.
      if (!connection->Dead && (fds[i].revents & POLLOUT)) WriteLocked(*connection);
    }
  }
}

}  // namespace scandroft::messages

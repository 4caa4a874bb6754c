// A message window in a process of its own, for the message tests.
//
//   message_peer WINDOW [NAME]     a window (with class NAME) that posts
//                                  kPeerReady to WINDOW and follows
//                                  peer_protocol.h until told to quit or
//                                  WINDOW closes
//   message_peer trylock NAME      exit 0 when the named mutex could be taken
//   message_peer post WINDOW MSG WPARAM
//                                  posts without a window of its own and ends
//   message_peer connect-as UID PATH
//                                  becomes user UID (-1: stays), connects to
//                                  the socket PATH and reports by exit code
//                                  whether the other side closed it at once
//                                  (0), kept it open (1), or could not be
//                                  reached (2); 3: could not change user
#include <grp.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <thread>

#include "platform/dispatcher.h"
#include "platform/messages/copy_data.h"
#include "platform/messages/named_mutex.h"
#include "tests/platform/messages/peer_protocol.h"

using namespace scandroft;
using namespace scandroft::test;

namespace {

int ConnectAs(long uid, const std::string& path) {
  if (uid >= 0) {
    gid_t none[1] = {static_cast<gid_t>(uid)};
    if (::setgroups(1, none) != 0 || ::setgid(static_cast<gid_t>(uid)) != 0 ||
        ::setuid(static_cast<uid_t>(uid)) != 0)
      return 3;
  }
  int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
  if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) return 2;
  pollfd p{fd, POLLIN, 0};
  if (::poll(&p, 1, 2000) == 0) return 1;
  char byte;
  return ::recv(fd, &byte, 1, 0) <= 0 ? 0 : 1;
}

int RunWindow(TWindowHandle test, const std::string& name) {
  bool quit = false;
  bool asking = false;
  bool servedWhileAsking = false;
  std::unique_ptr<TCopyDataTalk> echo;
  std::unique_ptr<TMessageWindow> window;
  window = std::make_unique<TMessageWindow>(
      [&](TMessage& m) {
        switch (m.Msg) {
          case WM_PEER_CLOSED:
            if (m.WParam == test) quit = true;
            break;
          case kPeerQuit:
            quit = true;
            break;
          case kPeerEcho:
            PostMessage(test, kPeerEcho, m.WParam, m.LParam);
            break;
          case kPeerSleep:
            std::this_thread::sleep_for(std::chrono::milliseconds(m.WParam));
            m.Result = m.LParam;
            break;
          case kPeerDouble:
            m.Result = m.WParam * 2;
            servedWhileAsking = asking;
            break;
          case kPeerAsk: {
            servedWhileAsking = false;
            asking = true;
            const std::intptr_t answer = SendMessage(test, kPeerQuestion, 7);
            asking = false;
            PostMessage(test, kPeerAnswer, answer, servedWhileAsking);
            break;
          }
          case kPeerDie:
            std::_Exit(0);
          case kPeerProbe:
            PostMessage(test, kPeerProbePost);
            SendMessage(test, kPeerProbeSend);
            m.Result = 1;
            break;
          case WM_COPYDATA: {
            const TCopyDataStruct& data = CopyDataOf(m);
            auto stream = std::make_unique<TMemoryStream>();
            stream->WriteBuffer(data.LpData, data.CbData);
            echo = std::make_unique<TCopyDataTalk>(window->Handle(), m.WParam);
            echo->SetStream(data.DwData, std::move(stream));
            PostMessage(window->Handle(), kPeerFlush);
            m.Result = PeerCopyDataResult(data.DwData);
            break;
          }
          case kPeerFlush:
            if (echo) echo->Send();
            break;
        }
      },
      name);
  if (!PostMessage(test, kPeerReady, ::getpid(), window->Handle())) return 4;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  const pid_t parent = ::getppid();
  while (!quit && std::chrono::steady_clock::now() < deadline && ::getppid() == parent)
    CheckSynchronize(50);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string mode = argc > 1 ? argv[1] : "";
  if (mode == "trylock" && argc == 3) return TNamedMutex(argv[2]).TryAcquire() ? 0 : 1;
  if (mode == "post" && argc == 5)
    return PostMessage(std::atoi(argv[2]), static_cast<std::uint32_t>(std::atol(argv[3])),
                       std::atol(argv[4]))
               ? 0
               : 1;
  if (mode == "connect-as" && argc == 4) return ConnectAs(std::atol(argv[2]), argv[3]);
  if (argc == 2 || argc == 3) return RunWindow(std::atoi(argv[1]), argc == 3 ? argv[2] : "");
  return 2;
}

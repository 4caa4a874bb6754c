// The messages between the tests and message_peer, the program they start
// as a window in another process.
#pragma once

#include <cstdint>

#include "platform/messages/message_window.h"

namespace scandroft::test {

enum : std::uint32_t {
  // Peer to test, posted when its window is up: WParam = its pid, LParam =
  // its handle.
  kPeerReady = WM_USER + 200,
  // Test to peer, posted: end.
  kPeerQuit,
  // Test to peer, posted: post the same message back (same WParam).
  kPeerEcho,
  // Test to peer, sent: sleep WParam ms, then answer LParam.
  kPeerSleep,
  // Test to peer, sent: answer WParam * 2.
  kPeerDouble,
  // Test to peer, posted: send kPeerQuestion (WParam 7) to the test at once,
  // then post the answer back as kPeerAnswer (WParam = the result, LParam =
  // whether a kPeerDouble was served while the peer waited for it).
  kPeerAsk,
  kPeerQuestion,
  kPeerAnswer,
  // Test to peer, sent: the peer's process ends inside the handler.
  kPeerDie,
  // Test to peer, sent: the peer posts kPeerProbePost to the test, then
  // sends it kPeerProbeSend, then answers 1.
  kPeerProbe,
  kPeerProbePost,
  kPeerProbeSend,
  // The peer to itself: send the prepared echo of a WM_COPYDATA.
  kPeerFlush,
};

// A WM_COPYDATA that the peer receives is answered with 100 + its code, and
// sent back to its sender (deferred, through kPeerFlush) with the same code
// and bytes.
inline std::intptr_t PeerCopyDataResult(std::uint32_t code) { return 100 + code; }

}  // namespace scandroft::test

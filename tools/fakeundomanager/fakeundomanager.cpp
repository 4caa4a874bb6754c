// fakeundomanager Scandroft HANDLE: the undo manager's side of the
// protocol, for the client's tests (and as a reference for the manager
// program). Started by a client as ScandroftUndoManager, with the
// arguments the client gives. One runs per user: a second start hands its
// client to the running one and ends. It ends when its last client has
// unregistered or gone.
//
// Exit status: 0 after serving (or handing over), 1 when no running
// manager could be reached, 2 for arguments other than a client's.
#include <chrono>
#include <cstdio>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "foundations/foundations.h"
#include "model/model.h"
#include "model/undo/undo_protocol.h"
#include "platform/dispatcher.h"
#include "platform/exceptions.h"
#include "platform/messages/message_window.h"
#include "platform/messages/named_mutex.h"
#include "tools/fakeundomanager/fake_manager.h"

using namespace scandroft;

namespace {

// Until the running manager's window shows (it may still be starting), or
// it ends and leaves the mutex to us. True when we are the manager now.
bool HandOver(TNamedMutex& mutex, TWindowHandle client) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (std::chrono::steady_clock::now() < deadline) {
    if (mutex.TryAcquire()) return true;
    const TWindowHandle manager = FindWindow(kUndoManagerClass);
    if (manager && PostMessage(manager, WM_UNDOMANAGER_REGISTER, 0, client)) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  throw Exception("No running undo manager could be reached");
}

}  // namespace

int main(int argc, char** argv) {
  InitFoundations();
  InitModel();
  const std::optional<TWindowHandle> client =
      ParseUndoManagerArguments(std::vector<std::string>(argv + 1, argv + argc));
  if (!client) {
    std::fputs(
        "The Scandroft Undo Manager is used internally by Scandroft to manage the Undo History "
        "and keep it sychronized between multiple Scandroft instances.\n"
        "While you use Scandroft, one instance of the Undo Manager will be active in the "
        "background on your computer.\n"
        "You cannot start or shut down the Undo Manager directly by yourself.  Scandroft will "
        "do so for you.\n",
        stderr);
    return 2;
  }
  try {
    TNamedMutex mutex(kUndoManagerClass);
    if (!HandOver(mutex, *client)) return 0;
    TFakeUndoManager manager(mutex, *client);
    while (manager.Running()) CheckSynchronize(1000);
  } catch (const Exception& e) {
    std::fprintf(stderr, "fakeundomanager: %s\n", e.Message().c_str());
    return 1;
  }
  return 0;
}

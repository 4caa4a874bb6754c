// ScandroftUndoManager Scandroft HANDLE: keeps the undo histories of every
// running Scandroft window of the user. Started by a Scandroft window with
// the handle of its messaging window; a second start hands that window to
// the manager already running and ends. It ends after its last window has
// gone (unregistered, its connection closed, or found gone by a sweep when
// nothing happened for a while), and on SIGTERM, SIGHUP or SIGINT (every
// change is saved when made).
//
// Exit status: 0 after serving (or handing over), 1 when it cannot serve,
// 2 for a command line that is not a Scandroft window's.
#include <signal.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "foundations/foundations.h"
#include "model/model.h"
#include "model/prefs/base_prefs.h"
#include "model/undo/undo_protocol.h"
#include "platform/dispatcher.h"
#include "platform/exceptions.h"
#include "platform/messages/message_window.h"
#include "platform/messages/named_mutex.h"
#include "platform/settings.h"
#include "platform/settings_location.h"
#include "platform/signal_wait.h"
#include "undomanager/undo_manager.h"

using namespace scandroft;

namespace {

std::atomic<bool> Stopping{false};

// How often the manager checks that its clients' windows still exist.
constexpr int kClientSweepMs = 2000;

void ShowInformation() {
  std::fputs(
      "The Scandroft Undo Manager is used internally by Scandroft to manage the Undo History and "
      "keep it sychronized between multiple Scandroft instances.\n"
      "While you use Scandroft, one instance of the Undo Manager will be active in the background "
      "on your computer.\n"
      "You cannot start or shut down the Undo Manager directly by yourself.  Scandroft will do "
      "so for you.\n",
      stderr);
}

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

void LoadManagerPreferences(TScandroftBasePrefs& prefs) {
  try {
    std::unique_ptr<TMemIniFile> settings = OpenSettings();
    prefs.Load(*settings);
  } catch (const Exception&) {
    // Settings that cannot be read leave the defaults.
  }
  SetBasePrefs(&prefs);
}

// Serves what is already queued until nothing more comes for a moment.
void Drain(TUndoManager& manager) {
  while (!manager.Running() && !Stopping && CheckSynchronize(200)) {
  }
}

// A manager that runs meanwhile (it took the mutex) gets our windows.
void HandOverToSuccessor(TUndoManager& manager) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (std::chrono::steady_clock::now() < deadline) {
    const TWindowHandle newest = FindWindow(kUndoManagerClass);
    if (newest && newest != manager.Handle()) {
      manager.HandOverClients(newest);
      return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  throw Exception("The undo manager that took over could not be reached");
}

void Serve(TUndoManager& manager, TNamedMutex& mutex) {
  while (!Stopping) {
    // A client that went without a word is noticed within a sweep.
    auto lastSweep = std::chrono::steady_clock::now();
    while (manager.Running() && !Stopping) {
      CheckSynchronize(kClientSweepMs);
      if (std::chrono::steady_clock::now() - lastSweep >= std::chrono::milliseconds(kClientSweepMs)) {
        manager.DropGoneClients();
        lastSweep = std::chrono::steady_clock::now();
      }
    }
    if (Stopping) return;
    // The last window has gone. A second start that found this window may
    // have registered its window on the way: served first.
    Drain(manager);
    if (manager.Running()) continue;
    // From here a new start takes the mutex and serves by itself; one that
    // found this window just before still reaches it.
    mutex.Release();
    Drain(manager);
    if (!manager.Running()) return;
    if (!mutex.TryAcquire()) {
      HandOverToSuccessor(manager);
      return;
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  InitFoundations();
  InitModel();
  const std::optional<TWindowHandle> client =
      ParseUndoManagerArguments(std::vector<std::string>(argv + 1, argv + argc));
  if (!client) {
    ShowInformation();
    return 2;
  }
  signal(SIGPIPE, SIG_IGN);
  try {
    // Before any other thread, so that none of them takes these signals.
    TSignalWait signals({SIGTERM, SIGHUP, SIGINT}, [](int) {
      Stopping = true;
      MainThreadDispatcher().WakeMainThread();
    });
    TNamedMutex mutex(kUndoManagerClass);
    if (!HandOver(mutex, *client)) return 0;
    TScandroftBasePrefs prefs;
    LoadManagerPreferences(prefs);
    {
      TUndoManagerOptions options;
      // Lets a test make an undo outlast a client's wait without racing it.
      if (const char* delay = std::getenv("SCANDROFT_TEST_UNDO_FILE_DELAY_MS"))
        options.FileDelayForTesting = std::atoi(delay);
      // Lets a test see a small history's checks take many passes.
      if (const char* delay = std::getenv("SCANDROFT_TEST_UNDO_CHECK_DELAY_MS"))
        options.Timing.ActionDelayForTesting = std::atoi(delay);
      TUndoManager manager(*client, options);
      Serve(manager, mutex);
    }
    SetBasePrefs(nullptr);
  } catch (const Exception& e) {
    std::fprintf(stderr, "ScandroftUndoManager: %s\n", e.Message().c_str());
    return 1;
  }
  return 0;
}

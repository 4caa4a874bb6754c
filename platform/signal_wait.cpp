/*
 * Blocked signals queue on a signalfd, and a worker thread polls it together with an eventfd that
 * the destructor writes to stop it.
 */
#include "platform/signal_wait.h"

#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/eventfd.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

#include "platform/exceptions.h"

namespace scandroft {

TSignalWait::TSignalWait(std::initializer_list<int> signals, std::function<void(int)> onSignal)
    : FOnSignal(std::move(onSignal)) {
  sigset_t set;
  sigemptyset(&set);
  for (int number : signals) sigaddset(&set, number);
  if (pthread_sigmask(SIG_BLOCK, &set, nullptr) != 0) RaiseLastOSError(errno, "Cannot block signals");
  FSignals = signalfd(-1, &set, SFD_CLOEXEC);
  if (FSignals < 0) RaiseLastOSError(errno, "Cannot receive signals");
  FStop = eventfd(0, EFD_CLOEXEC);
  if (FStop < 0) {
    const int error = errno;
    close(FSignals);
    RaiseLastOSError(error, "Cannot receive signals");
  }
  // Started last, because Run uses both descriptors at once.
  FThread = std::thread([this] { Run(); });
}

TSignalWait::~TSignalWait() {
  const std::uint64_t one = 1;
  // Retried when interrupted: without this wake-up the join would wait forever.
  while (write(FStop, &one, sizeof one) < 0 && errno == EINTR) {
  }
  // Joined before closing, so Run never polls a closed descriptor.
  FThread.join();
  close(FSignals);
  close(FStop);
}

void TSignalWait::Run() {
  while (true) {
    pollfd fds[2] = {{FStop, POLLIN, 0}, {FSignals, POLLIN, 0}};
    if (poll(fds, 2, -1) < 0) {
      if (errno == EINTR) continue;
      return;
    }
    // Stop is checked first, so a signal pending at shutdown is not delivered.
    if (fds[0].revents) return;
    signalfd_siginfo info;
    if (read(FSignals, &info, sizeof info) == static_cast<ssize_t>(sizeof info))
      FOnSignal(static_cast<int>(info.ssi_signo));
  }
}

}  // namespace scandroft

// Ending a program cleanly on a signal: the signals are blocked in every
// thread, and one thread of our own receives them and says so.
#pragma once

#include <functional>
#include <initializer_list>
#include <thread>

namespace scandroft {

class TSignalWait {
 public:
  // Blocks the signals in the calling thread, and so in the threads it
  // starts afterwards (make it before any other thread), and calls
  // onSignal(number) on a thread of its own for each one that arrives.
  // Raises EOSError when the signals cannot be received.
  TSignalWait(std::initializer_list<int> signals, std::function<void(int)> onSignal);
  // Stops receiving; the signals stay blocked.
  ~TSignalWait();
  TSignalWait(const TSignalWait&) = delete;
  TSignalWait& operator=(const TSignalWait&) = delete;

 private:
  void Run();

  std::function<void(int)> FOnSignal;
  int FSignals = -1;  // signalfd
  int FStop = -1;     // eventfd
  std::thread FThread;
};

}  // namespace scandroft

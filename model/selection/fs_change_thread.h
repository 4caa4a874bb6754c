// The change watch of one drive: a thread that waits for the kernel to
// report changed folders and hands them to the drive on the main thread.
#pragma once

#include <atomic>
#include <string>
#include <vector>

#include "platform/dir_watch.h"
#include "platform/threads.h"

namespace scandroft {

class TFSDrive;

class TFSChangeThread : public TThread {
 public:
  // Raises EOSError when the kernel gives no watch; Start it afterwards.
  explicit TFSChangeThread(TFSDrive* drive);
  // Stops the thread and waits for it; on the main thread a change it is
  // handing over meanwhile is dropped, never applied to a drive in
  // destruction.
  ~TFSChangeThread() override;

  // Watches the folder at osPath, reported as key (its path below the
  // drive). False when the kernel refuses (no watches left) or the watch
  // has failed: the caller must then list the folder again each time.
  bool Watch(const std::string& osPath, const std::string& key);
  bool Failed() const { return FFailed.load(std::memory_order_acquire); }
  TDirectoryWatch& Watcher() { return FWatch; }

 protected:
  void Execute() override;
  void TerminatedSet() override { FWatch.Stop(); }

 private:
  TFSDrive* FDrive;
  TDirectoryWatch FWatch;
  std::atomic<bool> FFailed{false};
};

}  // namespace scandroft

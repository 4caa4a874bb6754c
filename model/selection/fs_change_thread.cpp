/*
 * Waits in the background for reports of changed folders and passes them to the drive through
 * Synchronize, so that the tree changes on the main thread.
 */
#include "model/selection/fs_change_thread.h"

#include "model/selection/fs_drive.h"

namespace scandroft {

TFSChangeThread::TFSChangeThread(TFSDrive* drive) : FDrive(drive) {}

TFSChangeThread::~TFSChangeThread() {
  // Terminate stops the watch through TerminatedSet, which ends a pending Wait; WaitFor could
  // otherwise block.
  Terminate();
  WaitFor();
}

bool TFSChangeThread::Watch(const std::string& osPath, const std::string& key) {
  return !Failed() && FWatch.Add(osPath, key) == 0;
}

void TFSChangeThread::Execute() {
  std::vector<std::string> keys;
  int error = 0;
  while (!Terminated()) {
    switch (FWatch.Wait(keys, error)) {
      case TDirectoryWatch::wrStopped:
        return;
      case TDirectoryWatch::wrChanges:
        Synchronize([&] {
          if (!Terminated()) FDrive->ApplyChanges(keys);
        });
        break;
      case TDirectoryWatch::wrOverflow:
        // Changes were lost: any listing may be stale.
        Synchronize([&] {
          if (!Terminated()) FDrive->ApplyOverflow();
        });
        break;
      case TDirectoryWatch::wrError:
        // No more reports will come: no listing may count as current.
        FFailed.store(true, std::memory_order_release);
        Synchronize([&] {
          if (!Terminated()) FDrive->ApplyOverflow();
        });
        return;
    }
  }
}

}  // namespace scandroft

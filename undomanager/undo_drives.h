// The drives that hold recorded backup and target files, and how the
// manager hears of changes on them.
//
// A drive is a mount point. Its two path trees (model/undo/undo_drive.h)
// list the recorded files found there; each folder that holds one is
// watched (inotify), and a change in it marks the files filed there for a
// re-check. A watched folder that goes (moved, deleted) marks everything
// filed below it; a lost change queue marks the whole drive. Network file
// systems, and drives where the user's watches ran out, are re-checked as a
// whole every poll interval instead.
//
// A volume that is not mounted (a removable or network one, recognised by
// having been mounted in this run or by lying in a usual mount folder such
// as /media/USER/NAME or /mnt/NAME that is now missing or empty) is a drive
// that is not available, so its files never read as deleted; availability
// is decided again whenever the mount table changes.
#pragma once

#include <atomic>
#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "model/undo/undo_drive.h"
#include "platform/mounts.h"

namespace scandroft {

class TDirectoryWatch;

struct TUndoDriveOptions {
  // How often a drive without change notices is re-checked as a whole.
  int PollMilliseconds = 60000;
  // The mount table (a file of /proc/self/mountinfo's form).
  std::string MountInfo = "/proc/self/mountinfo";
  // Watch the table for changes (a thread); off: only Reload() reads it.
  bool WatchMounts = true;
  // Called (on the table's thread, no lock held) after the table changed.
  std::function<void()> OnMountsChanged;
};

class TManagedUndoDrive : public TUndoDrive {
 public:
  TManagedUndoDrive(std::string root, TDriveType type, int pollMilliseconds);
  // Stops its thread before the trees go.
  ~TManagedUndoDrive();

  bool Available() const { return FAvailable.load(std::memory_order_acquire); }
  void SetAvailable(bool available) { FAvailable.store(available, std::memory_order_release); }
  // Re-checked as a whole every poll interval (no change notices).
  bool Polling() const { return FPolling.load(std::memory_order_acquire); }

  // Watches the folder of path, a file registered in one of the trees.
  void Watch(const std::string& path);
  // The entries of folder (absolute) changed: marks the files filed in it,
  // and everything below it when the folder itself is gone.
  void FolderChanged(const std::string& folder);
  // Marks every file filed on the drive.
  void MarkAll();
  // The folders with a kernel watch now.
  std::size_t WatchedFolders() const;

 private:
  void StartThread();
  void Run();
  void PollLoop();
  void UsePolling();
  // Stops watching folders that no longer hold a registered file.
  void DropIdleWatches();
  void DropWatch(const std::string& folder);

  const TDriveType FType;
  const int FPollMilliseconds;
  std::atomic<bool> FAvailable{true};
  std::atomic<bool> FPolling{false};
  std::atomic<bool> FStop{false};
  std::unique_ptr<TDirectoryWatch> FWatch;
  std::set<std::string> FWatched;  // under Lock
  std::size_t FSweepAt = 64;       // under Lock: watch count that triggers DropIdleWatches
  mutable std::mutex FThreadLock;        // guards starting the thread and the poll wait
  std::condition_variable FWake;
  std::thread FThread;
};

class TManagedUndoDrives {
 public:
  explicit TManagedUndoDrives(TUndoDriveOptions options = {});
  ~TManagedUndoDrives();
  TManagedUndoDrives(const TManagedUndoDrives&) = delete;
  TManagedUndoDrives& operator=(const TManagedUndoDrives&) = delete;

  // The drive of an absolute path (an archive member's by its archive),
  // made on first use, its availability brought up to date. Any thread.
  TManagedUndoDrive& DriveOf(const std::string& path);
  // Reads the mount table again and calls OnMountsChanged.
  void Reload();
  // Stops watching the table (no OnMountsChanged after it returns).
  void StopTableWatch();

 private:
  void ReadTable();
  void WatchTable();
  // The root of path's drive and whether it is there now; FLock held.
  std::string RootOf(const std::string& path, bool& available, TDriveType& type) const;

  TUndoDriveOptions FOptions;
  std::mutex FLock;  // the table and the drives; taken alone
  std::vector<TMountEntry> FEntries;
  std::vector<std::string> FMountPoints;
  std::set<std::string> FSeenVolumes;  // removable or network mount points seen in this run
  std::map<std::string, std::unique_ptr<TManagedUndoDrive>> FDrives;
  int FStopEvent = -1;
  std::thread FTableThread;
};

}  // namespace scandroft

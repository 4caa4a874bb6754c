// A drive: the root of a tree, a mount point ("/" for the root file system)
// or a network share.
//
// While its selection keeps and watches listings, a drive runs one change
// watch (TFSChangeThread) with a kernel watch per listed folder; a change
// marks its folder as not listed, so the next scan lists it again. While
// the selection is locked (a run works on a copy) changes wait in a queue
// until Unlock.
#pragma once

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "model/selection/fs_item.h"
#include "platform/mounts.h"

namespace scandroft {

class TFSChangeThread;

class TFSDrive : public TFSFolder {
 public:
  // mountPoint is absolute, without a trailing "/" except for "/" itself.
  TFSDrive(TScandroftFileSelection* owner, std::string mountPoint);
  // A share under a network server.
  TFSDrive(TFSFolder* server, std::string share);
  // Stops the change watch first.
  ~TFSDrive() override;

  // "/" stays "/"; a child of it is "/home", never "//home".
  std::string GetPath(bool trailing) const override;
  std::unique_ptr<TFSFolder> Clone(TFSFolder* newParent, bool withResults) const override;
  // A root drive of another selection with this one's state (no children).
  std::unique_ptr<TFSDrive> CloneForSelection(TScandroftFileSelection* owner) const;
  // The copy for another selection, filtered by level as CopyFiltered does;
  // nullptr when the drive does not pass.
  std::unique_ptr<TFSDrive> CopyTree(TScandroftFileSelection* owner, int level, bool withResults) const;

  // Starts the change watch unless it runs (or could not be started).
  void StartWatching() override;
  // Watches folder's listing (starting the watch); false when it cannot be
  // watched, so the listing must not be kept.
  bool WatchFolder(TFSFolder& folder) override;

  // Main thread, from the change watch: the folders below the drive (""
  // for the drive itself) whose entries changed; queued while locked.
  void ApplyChanges(const std::vector<std::string>& folders);
  // Main thread: reports were lost, so no listing of the drive is current.
  void ApplyOverflow();
  void QueueChangedFolder(const std::string& folder);
  // Applies what was queued while the selection was locked.
  void FlushQueuedChanges();
  int QueuedChangeCount() const;

  TFSChangeThread* ChangeThread() const { return FChangeThread.get(); }
  TDriveType DriveType() const { return FDriveType; }
  // For display: the file system's source ("/dev/sdb1", "//srv/share").
  const std::string& Label() const { return FLabel; }
  void SetDriveInfo(TDriveType type, std::string label) {
    FDriveType = type;
    FLabel = std::move(label);
  }

 protected:
  bool IsDriveRoot() const override { return true; }

 private:
  void ApplyChangedFolder(const std::string& folder);

  std::unique_ptr<TFSChangeThread> FChangeThread;
  bool FWatchFailed = false;
  // Exact names: two folders differing in case are two folders.
  std::unique_ptr<std::set<std::string>> FChangeQueue;
  bool FQueuedOverflow = false;
  TDriveType FDriveType = dtFixed;
  std::string FLabel;
};

}  // namespace scandroft

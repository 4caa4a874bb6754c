/*
 * Gives a mount point or network share its place at the root of a folder tree and keeps its
 * listings current. WatchFolder starts the change thread on demand and registers a folder under
 * its path below the drive. Reports return through ApplyChanges or ApplyOverflow, which act at
 * once or, while the selection is locked, store them for FlushQueuedChanges.
 */
#include "model/selection/fs_drive.h"

#include "model/selection/file_selection.h"
#include "model/selection/fs_change_thread.h"
#include "platform/files.h"
#include "platform/network_paths.h"

namespace scandroft {

TFSDrive::TFSDrive(TScandroftFileSelection* owner, std::string mountPoint)
    : TFSFolder(owner, std::move(mountPoint)) {
  FExists = DirectoryExists(FName);
}

TFSDrive::TFSDrive(TFSFolder* server, std::string share) : TFSFolder(server, std::move(share)) {
  FDriveType = dtNetwork;
}

// Members are destroyed in reverse order of declaration, so without this reset the queue would be
// gone before the thread had stopped.
TFSDrive::~TFSDrive() { FChangeThread.reset(); }

std::string TFSDrive::GetPath(bool trailing) const {
  // A share takes its path from its server; a root drive's name is its whole path.
  if (FParent) return TFSFolder::GetPath(trailing);
  if (!trailing || (!FName.empty() && FName.back() == '/')) return FName;
  return FName + '/';
}

std::unique_ptr<TFSFolder> TFSDrive::Clone(TFSFolder* newParent, bool) const {
  auto copy = std::make_unique<TFSDrive>(newParent, FName);
  CopyFolderState(*copy);
  copy->SetDriveInfo(FDriveType, FLabel);
  return copy;
}

std::unique_ptr<TFSDrive> TFSDrive::CloneForSelection(TScandroftFileSelection* owner) const {
  auto copy = std::make_unique<TFSDrive>(owner, FName);
  CopyFolderState(*copy);
  copy->SetDriveInfo(FDriveType, FLabel);
  return copy;
}

std::unique_ptr<TFSDrive> TFSDrive::CopyTree(TScandroftFileSelection* owner, int level,
                                             bool withResults) const {
  if (!PassesLevel(level)) return nullptr;
  std::unique_ptr<TFSDrive> copy = CloneForSelection(owner);
  CopyFilteredChildren(*copy, level, withResults);
  return copy;
}

// ---- watching ------------------------------------------------------------------

void TFSDrive::StartWatching() {
  if (FChangeThread || FWatchFailed) return;
  try {
    auto thread = std::make_unique<TFSChangeThread>(this);
    // Started before it is stored: if Start raises, FChangeThread stays null and the local pointer
    // destroys the thread.
    thread->Start();
    FChangeThread = std::move(thread);
  } catch (const Exception&) {
    // Without a watch every listing is made again when needed.
    FWatchFailed = true;
  }
}

bool TFSDrive::WatchFolder(TFSFolder& folder) {
  StartWatching();
  if (!FChangeThread) return false;
  const std::string key = &folder == this ? std::string() : folder.GetRelativePath(this, false);
  std::string osPath;
  return TryToOsPath(folder.GetPath(false), osPath) && FChangeThread->Watch(osPath, key);
}

void TFSDrive::ApplyChanges(const std::vector<std::string>& folders) {
  const bool locked = FOwner && FOwner->Locked();
  for (const std::string& folder : folders) {
    if (locked)
      QueueChangedFolder(folder);
    else
      ApplyChangedFolder(folder);
  }
}

void TFSDrive::ApplyOverflow() {
  if (FOwner && FOwner->Locked()) {
    FQueuedOverflow = true;
    return;
  }
  InvalidateScan();
  if (FOwner && FOwner->OnFolderChanged) FOwner->OnFolderChanged(*this);
}

void TFSDrive::ApplyChangedFolder(const std::string& folder) {
  TFSFolder* node = this;
  // Walks down by exact names: "a/b" visits "a", then "b". An empty string skips the loop and
  // means the drive itself.
  for (std::size_t at = 0; node && at < folder.size();) {
    std::size_t end = folder.find('/', at);
    if (end == std::string::npos) end = folder.size();
    node = node->FindFolder(std::string_view(folder).substr(at, end - at));
    at = end + 1;
  }
  // A folder the tree does not hold has no listing to renew.
  if (!node) return;
  node->ClearArchiveScans();
  if (FOwner && FOwner->OnFolderChanged) FOwner->OnFolderChanged(*node);
}

void TFSDrive::QueueChangedFolder(const std::string& folder) {
  if (!FChangeQueue) FChangeQueue = std::make_unique<std::set<std::string>>();
  FChangeQueue->insert(folder);
}

void TFSDrive::FlushQueuedChanges() {
  // A lost report makes every listing stale, which covers the single folders too, so the queue is
  // dropped. The selection must be unlocked by now, or ApplyOverflow would only queue the overflow
  // again.
  if (FQueuedOverflow) {
    FQueuedOverflow = false;
    FChangeQueue.reset();
    ApplyOverflow();
    return;
  }
  if (!FChangeQueue) return;
  // The queue is moved out first, so a change queued by a callback goes into a new set and not
  // into the one being walked.
  const std::unique_ptr<std::set<std::string>> queue = std::move(FChangeQueue);
  // Reverse order handles "a/b" before "a", as a path sorts after its own prefix.
  for (auto it = queue->rbegin(); it != queue->rend(); ++it) ApplyChangedFolder(*it);
}

int TFSDrive::QueuedChangeCount() const {
  return (FChangeQueue ? static_cast<int>(FChangeQueue->size()) : 0) + (FQueuedOverflow ? 1 : 0);
}

}  // namespace scandroft

// A drive: the root of a tree, a mount point ("/" for the root file system).
#pragma once

#include <memory>
#include <string>

#include "model/selection/fs_item.h"

namespace scandroft {

class TFSDrive : public TFSFolder {
 public:
  // mountPoint is absolute, without a trailing "/" except for "/" itself.
  TFSDrive(TScandroftFileSelection* owner, std::string mountPoint);

  // "/" stays "/"; a child of it is "/home", never "//home".
  std::string GetPath(bool trailing) const override;
  // Drives do not watch for changes yet: nothing to start.
  void StartWatching() override {}

  // This drive's own state as a root of owner's tree.
  std::unique_ptr<TFSDrive> CloneForSelection(TScandroftFileSelection* owner) const;
  // The copy for owner reduced by level (as CopyFiltered), or nullptr.
  std::unique_ptr<TFSDrive> CopyTree(TScandroftFileSelection* owner, int level,
                                     bool withResults) const;

 protected:
  bool IsDriveRoot() const override { return true; }
};

}  // namespace scandroft

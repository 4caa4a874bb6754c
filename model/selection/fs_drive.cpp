#include "model/selection/fs_drive.h"

#include "platform/files.h"

namespace scandroft {

TFSDrive::TFSDrive(TScandroftFileSelection* owner, std::string mountPoint)
    : TFSFolder(owner, std::move(mountPoint)) {
  FExists = DirectoryExists(FName);
}

std::string TFSDrive::GetPath(bool trailing) const {
  if (!trailing || (!FName.empty() && FName.back() == '/')) return FName;
  return FName + '/';
}

std::unique_ptr<TFSDrive> TFSDrive::CloneForSelection(TScandroftFileSelection* owner) const {
  auto copy = std::make_unique<TFSDrive>(owner, FName);
  CopyFolderState(*copy);
  return copy;
}

std::unique_ptr<TFSDrive> TFSDrive::CopyTree(TScandroftFileSelection* owner, int level,
                                             bool withResults) const {
  if (!PassesLevel(level)) return nullptr;
  std::unique_ptr<TFSDrive> copy = CloneForSelection(owner);
  CopyFilteredChildren(*copy, level, withResults);
  return copy;
}

}  // namespace scandroft

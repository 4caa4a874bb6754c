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

}  // namespace scandroft

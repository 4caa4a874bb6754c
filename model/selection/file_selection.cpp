#include "model/selection/file_selection.h"

#include "model/selection/fs_archive.h"
#include "model/selection/fs_drive.h"
#include "model/selection/fs_network.h"
#include "model/types/file_names.h"
#include "platform/mounts.h"

namespace scandroft {

TScandroftFileSelection::TScandroftFileSelection() : TScandroftFileSelection(TMountLayout::Read()) {}

TScandroftFileSelection::TScandroftFileSelection(std::shared_ptr<const TMountLayout> mounts)
    : FMounts(mounts ? std::move(mounts) : std::make_shared<const TMountLayout>()),
      FNetwork(std::make_unique<TFSNetwork>(this)) {
  FDrives.push_back(std::make_unique<TFSDrive>(this, "/"));
  for (const TMountEntry& mount : FMounts->Drives()) {
    if (mount.Type == dtNetwork) continue;
    TFSDrive* drive = mount.MountPoint == "/" ? Root() : AddDrive(mount.MountPoint);
    drive->SetDriveInfo(mount.Type, mount.Source);
  }
}

TScandroftFileSelection::~TScandroftFileSelection() {
  FWatching = false;
  // The watches and the enumeration end before anything they report to.
  FNetwork.reset();
  FDrives.clear();
}

TFSDrive* TScandroftFileSelection::AddDrive(const std::string& mountPoint) {
  auto at = FDrives.begin();
  while (at != FDrives.end() && CompareFileNames((*at)->Name(), mountPoint) < 0) ++at;
  return FDrives.insert(at, std::make_unique<TFSDrive>(this, mountPoint))->get();
}

void TScandroftFileSelection::Unlock() {
  FLocked = false;
  for (const auto& drive : FDrives) drive->FlushQueuedChanges();
  for (int i = 0; i < FNetwork->FolderCount(); ++i) {
    TFSFolder& server = *FNetwork->Folders(i);
    for (int j = 0; j < server.FolderCount(); ++j)
      if (auto* share = dynamic_cast<TFSDrive*>(server.Folders(j))) share->FlushQueuedChanges();
  }
}

bool TScandroftFileSelection::IncludesArchive(const TFSArchive& archive) const {
  return FSearchArchives || archive.Kind() == akDocument;
}

void TScandroftFileSelection::SetTimeSpan(TTimeSpanType type, bool negated, TDateTime start,
                                          TDateTime stop, TDateTime relativeStart) {
  FTimeSpanType = type;
  FTimeSpanNegated = negated;
  FTimeSpanStart = start;
  FTimeSpanStop = stop;
  FRelativeStart = relativeStart;
}

void TScandroftFileSelection::SetMaskTexts(const WideString& include, const WideString& exclude,
                                           bool regex) {
  FIncludeMasks = include;
  FExcludeMasks = exclude;
  FRegexMasks = regex;
}

}  // namespace scandroft

#include "model/target/backup_control.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <memory>

#include "model/archive/archive_names.h"
#include "model/archive/listed_zip.h"
#include "model/target/target_control.h"
#include "platform/exceptions.h"
#include "platform/file_time.h"
#include "platform/files.h"
#include "platform/nofollow_folders.h"
#include "platform/streams.h"

namespace scandroft {

namespace {

constexpr const char* kCreateBackupFile = "Unable to create backup file \"%s\"";
constexpr const char* kCreateBackupFolder = "Unable to create backup folder \"%s\"";
constexpr const char* kRenameTarget = "Unable to rename or move the target file into the backup file \"%s\"";
constexpr const char* kSaveBackupFile = "Unable to save backup file \"%s\" in archive \"%s\"";
constexpr const char* kInUse = "Make sure the target file is not in use by another application";
constexpr const char* kBackupOf = "Backup %d of ";

// "a.txt" → "a.~txt"; a name without an extension gets ".~".
std::string TildeName(const std::string& name) {
  const std::string ext = ExtractFileExt(name);
  if (ext.empty()) return name + ".~";
  return name.substr(0, name.size() - ext.size()) + ".~" + ext.substr(1);
}

// A folder handle for a path's folder (name: its final name), closed with
// the object; for files reached by their path (changed in place).
struct TParentHandle {
  explicit TParentHandle(const std::string& path) : Fd(OpenParentHandle(path, Name)) {}
  ~TParentHandle() { close(Fd); }
  TParentHandle(const TParentHandle&) = delete;
  TParentHandle& operator=(const TParentHandle&) = delete;
  std::string Name;
  int Fd;
};

// Where target's current file is reached from, when not through the
// target's own folder handle (below a write root): its held folder of the
// walk, else its path's folder, through a link at its name.
std::unique_ptr<TParentHandle> SourceFolder(TTargetControl& target) {
  if (target.FolderHandle() >= 0) return nullptr;
  return std::make_unique<TParentHandle>(target.HeldFolder().empty() ? ResolveWriteTarget(target.FullPath())
                                                                     : target.DiskPath());
}

TLocationKind LocationKind(TBackupDest dest) {
  switch (dest) {
    case bdSingleFolder:
    case bdFolderTree:
      return lkFolder;
    case bdArchive:
      return lkArchive;
    case bdNumberedArchive:
      return lkNumberedArchive;
    case bdSameFolder:
      break;
  }
  return lkOther;
}

}  // namespace

TBackupControl::TBackupControl(TBackupType backupType, TBackupDest backupDest,
                               const std::string& backupLocation)
    : FBackupType(backupType), FBackupDest(backupDest), FBackupLocation(backupLocation) {}

void TBackupControl::SetSearchFolder(const std::string& folder) {
  FSearchFolderSet = true;
  FSearchFolder = folder;
  ExpandLocation(folder, LocationKind(FBackupDest), FBackupLocation, FBackupFolder,
                 FBackupArchivePath);
}

std::string TBackupControl::RelativeTargetFolder(TTargetControl& target) const {
  const std::string base = target.TargetType() == ttSame
                               ? FSearchFolder
                               : IncludeTrailingPathDelimiter(target.TargetLocation());
  const std::string folder = ExtractFilePath(MembersAsFolders(target.FullPath()));
  if (!base.empty() && folder.compare(0, base.size(), base) == 0) return folder.substr(base.size());
  const std::size_t start = folder.find_first_not_of('/');
  return start == std::string::npos ? std::string() : folder.substr(start);
}

void TBackupControl::HistoryName(TTargetControl& target) {
  if (target.InArchive()) {
    FArchivePath = target.ArchivePath();
    FFolder.clear();
    SwitchArchive(true);
    const std::string base =
        ExtractFilePath(target.ItemName()) + "__history/" + ExtractFileName(target.ItemName());
    for (long long n = 1;; ++n) {
      FItemName = base + ".~" + std::to_string(n) + "~";
      if (!EntryExists(FItemName)) break;
    }
    FFullPath = FArchivePath + "::" + FItemName;
    return;
  }
  FArchivePath.clear();
  FFolder = target.Folder() + "__history/";
  SetWriteRoot(target.WriteRoot().empty() ? target.Folder() : target.WriteRoot());
  const std::string prefix = target.ItemName() + ".~";
  long long highest = 0;
  TDirectoryReader reader;
  TFileInfo info;
  if (reader.Open(FFolder)) {
    while (reader.Next(info)) {
      const std::string& name = info.Name;
      if (name.size() <= prefix.size() + 1 || name.compare(0, prefix.size(), prefix) != 0 || name.back() != '~')
        continue;
      long long n = 0;
      const char* first = name.data() + prefix.size();
      const char* last = name.data() + name.size() - 1;
      const auto [end, error] = std::from_chars(first, last, n);
      if (error == std::errc() && end == last && *first != '-' && n > highest) highest = n;
    }
  }
  FItemName = prefix + std::to_string(highest + 1) + "~";
  FFullPath = FFolder + FItemName;
}

std::string TBackupControl::NameFor(const std::string& entryFolder, const std::string& fileName) {
  std::string name;
  switch (FBackupType) {
    case btSingleBak:
      return entryFolder + fileName + ".bak";
    case btSingleTilde:
      return entryFolder + TildeName(fileName);
    case btMultiBak:
      name = entryFolder + fileName + ".bak";
      for (long long n = 2; EntryExists(name); ++n) name = entryFolder + fileName + ".bak" + std::to_string(n);
      return name;
    case btMultiName:
      for (long long n = 1;; ++n) {
        name = entryFolder + Format(kBackupOf, {n}) + fileName;
        if (!EntryExists(name)) return name;
      }
    case btSame:
      return entryFolder + fileName;
    default:
      // "none" names no backup.
      FUnsafe = true;
      return std::string();
  }
}

void TBackupControl::MakeBackupName(TTargetControl& target, std::string& name) {
  if (!FSearchFolderSet) SetSearchFolder(target.SearchFolder());
  FUnsafe = false;
  FErrorMessage.clear();
  FFolderCreated = false;
  SetWriteRoot(std::string());
  if (FBackupType == btPlaceholders) {
    SetPlaceholderPath(target.FullPath());
    SetPath(PlaceholderBackupPath(target));
    if (InArchive()) {
      FArchivePath = UniqueArchiveName(FArchivePath);
      SwitchArchive(true);
      FItemName = UniqueEntryName(FItemName);
      FFullPath = FArchivePath + "::" + FItemName;
    } else {
      FFolder = UniqueFolderName(FFolder);
      FItemName = UniqueEntryName(FItemName);
      FFullPath = FFolder + FItemName;
    }
  } else if (FBackupType == btHistory) {
    HistoryName(target);
  } else {
    std::string entryFolder;
    switch (FBackupDest) {
      case bdSameFolder:
        FFolder = target.Folder();
        FArchivePath = target.ArchivePath();
        entryFolder = ExtractFilePath(target.ItemName());
        // Beside a target reached without links, the same way; beside a
        // file of the walk, in the folder the walk read.
        if (!InArchive() && !target.WriteRoot().empty()) {
          SetWriteRoot(target.WriteRoot());
        } else {
          FFolderCreated = true;
          if (!InArchive()) UseHeldFolder(target.HeldFolder());
        }
        break;
      case bdSingleFolder:
      case bdFolderTree: {
        const std::string below = FBackupDest == bdFolderTree ? RelativeTargetFolder(target) : std::string();
        FFolder = FBackupFolder + below;
        FArchivePath.clear();
        SetWriteRoot(FBackupFolder);
        if (FBackupFolder.empty() || !IsSafeRelativePath(below)) FUnsafe = true;
        break;
      }
      case bdArchive:
      case bdNumberedArchive:
        FFolder.clear();
        FArchivePath = FBackupArchivePath;
        entryFolder = RelativeTargetFolder(target);
        if (FArchivePath.empty()) FUnsafe = true;
        break;
    }
    if (InArchive()) SwitchArchive(true);
    FItemName = NameFor(entryFolder, target.GetFileName());
    FFullPath = InArchive() ? FArchivePath + "::" + FItemName : FFolder + FItemName;
  }
  name = FFullPath;
}

std::string TBackupControl::PlaceholderBackupPath(TTargetControl& target) {
  std::string path = Expand(FBackupLocation);
  if (path.empty()) return path;
  // A relative path lies beside the file (its archive for a member).
  if (path[0] != '/')
    path = ExtractFilePath(target.InArchive() ? target.ArchivePath() : target.FullPath()) + path;
  // A folder takes the file under its own name.
  if (path.find("::") == std::string::npos && (path.back() == '/' || DirectoryExists(path)))
    path = IncludeTrailingPathDelimiter(path) + target.GetFileName();
  return path;
}

bool TBackupControl::SamePlaceAsTarget(TTargetControl& target) {
  if (FFullPath == target.FullPath()) return true;
  if (InArchive() != target.InArchive()) return false;
  if (!InArchive()) return SameDiskPath(FFullPath, target.FullPath());
  if (FArchive && FArchive == target.Archive()) {
    // Storing under a name the lookup takes for the target's would replace it.
    const int index = FArchive->FindEntry(target.ItemName());
    return index >= 0 && FArchive->FindEntry(FItemName) == index;
  }
  return SameDiskPath(FArchivePath, target.ArchivePath()) && FItemName == target.ItemName();
}

bool TBackupControl::FolderFailure() {
  // A link in the way fails the backup itself, not its folder.
  return LinkInTheWay() ? Fail(Format(kCreateBackupFile, {FFullPath}), FolderError())
                        : Fail(Format(kCreateBackupFolder, {FFolder}), FolderError());
}

bool TBackupControl::Fail(const std::string& text, const std::string& reason) {
  FErrorMessage = JoinMessage(text, reason);
  return false;
}

TBackupControl::~TBackupControl() {
  try {
    ReleaseCurrentArchive();
  } catch (const Exception&) {
    // Its staged files below stay: they may hold the only old copies.
  }
  for (const auto& entry : FStaged) {
    const std::string& archive = entry.first;
    const bool failed = std::any_of(FFailedArchives.begin(), FFailedArchives.end(),
                                    [&](const TFailedArchive& f) { return f.Path == archive; });
    if (!failed) DeleteFileAt(entry.second);
  }
}

bool TBackupControl::BackupsInArchive() const {
  if (FBackupType == btPlaceholders) return FBackupLocation.find("::") != std::string::npos;
  return FBackupType != btHistory && (FBackupDest == bdArchive || FBackupDest == bdNumberedArchive);
}

TFileAt TBackupControl::TakeStagedFile() {
  if (!FStagedNow || FStaged.empty()) return {};
  FStagedNow = false;
  TFileAt staged = std::move(FStaged.back().second);
  FStaged.pop_back();
  return staged;
}

bool TBackupControl::MakeBackup(TTargetControl& target, bool /*move*/, std::string& name) {
  name.clear();
  FStagedNow = false;
  MakeBackupName(target, name);
  const bool unsafe = FUnsafe || FItemName.empty() || (InArchive() && !IsSafeMemberName(FItemName));
  if (unsafe || SamePlaceAsTarget(target)) return Fail(Format(kCreateBackupFile, {FFullPath}), "");
  if (InArchive() && !FArchive) return Fail(Format(kCreateBackupFile, {FFullPath}), FErrorMessage);
  return target.InArchive() ? BackupFromArchive(target) : BackupOnDisk(target);
}

bool TBackupControl::BackupOnDisk(TTargetControl& target) {
  if (InArchive()) {
    std::string reason;
    const std::string failed = Format(kSaveBackupFile, {FItemName, FArchivePath});
    // A run's members go in with one write of the archive at its end; the
    // link that holds each original until then survives the target's
    // replacement.
    TFileAt staged;
    try {
      const std::unique_ptr<TParentHandle> source = SourceFolder(target);
      if (StoreLaterFromFile(source ? source->Fd : target.FolderHandle(), source ? source->Name : target.GetFileName(),
                             FileAge(target.DiskPath()), staged, reason) != srStored)
        return Fail(failed, reason);
    } catch (const Exception& error) {
      return Fail(failed, error.Message());
    }
    FStaged.emplace_back(FArchivePath, std::move(staged));
    FStagedNow = true;
    return true;
  }
  // Below a write root the target's own folder handle is the source's
  // folder, so the backup is of the very file the target write replaces.
  if (!target.WriteRoot().empty() && !target.ForceFolder()) return Fail(Format(kCreateBackupFile, {FFullPath}), target.FolderError());
  if (!ForceFolder()) return FolderFailure();
  try {
    // A hard link (same inode, same date) where the file system allows, else
    // a copy with target's date; an older backup is replaced whole, a link
    // at the backup's name is an error. A held folder of the walk is
    // reached through its handle's path, never the file's own path.
    const std::unique_ptr<TParentHandle> source = SourceFolder(target);
    std::unique_ptr<TParentHandle> backup;
    if (FolderHandle() < 0) backup = std::make_unique<TParentHandle>(DiskPath());
    KeepFileAt(source ? source->Fd : target.FolderHandle(), source ? source->Name : target.GetFileName(),
               backup ? backup->Fd : FolderHandle(), backup ? backup->Name : ExtractFileName(FItemName), FFullPath);
  } catch (const Exception& error) {
    return Fail(JoinMessage(Format(kRenameTarget, {FFullPath}), kInUse), error.Message());
  }
  return true;
}

bool TBackupControl::BackupFromArchive(TTargetControl& target) {
  TListedVCLZip* from = target.Archive();
  const int index = from ? from->FindEntry(target.ItemName()) : -1;
  if (index < 0) return Fail(Format(kCreateBackupFile, {FFullPath}), from ? from->LastError() : "");
  const TDateTime date = from->DateTime(index);
  if (InArchive()) {
    std::string reason;
    const std::string failed = Format(kSaveBackupFile, {FItemName, FArchivePath});
    if (StoreFromArchive(*from, index, date, reason) != srStored) return Fail(failed, reason);
    // In the target's own archive the backup is written with the target.
    return FArchive == from || CommitArchive(failed);
  }
  if (!ForceFolder()) return FolderFailure();
  try {
    // A link standing at the backup's name is an error, never followed.
    std::unique_ptr<TParentHandle> backup;
    if (FolderHandle() < 0) backup = std::make_unique<TParentHandle>(FFullPath);
    AtomicWriteAt(backup ? backup->Fd : FolderHandle(), backup ? backup->Name : ExtractFileName(FItemName), FFullPath,
                  [&](TStream& out) {
                    if (from->UnZipToStream(out, index) != 1) throw EReadError(from->LastError());
                  });
  } catch (const Exception& error) {
    return Fail(Format(kCreateBackupFile, {FFullPath}), error.Message());
  }
  TFileTime exact;
  if (from->ModifiedTime(index, exact))
    SetFileModified(DiskPath(), exact);
  else
    FileSetDate(DiskPath(), date);
  return true;
}

}  // namespace scandroft

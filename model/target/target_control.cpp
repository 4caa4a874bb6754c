/*
 * Works out where the new version of a source file goes and puts it there, on disk or as an
 * archive member. PrepareTarget must come first for each source: it sets the path parts, the
 * archive held and the write root that the later calls read. A caller then either fills temporary
 * files and hands them to SaveTarget, or copies, moves or saves editor data directly. Disk writes
 * go through ForceFolder first, because DiskPath depends on the folder it reached. A refusal is
 * kept until the next PrepareTarget, so later writes to that target fail with the same message.
 */
#include "model/target/target_control.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "foundations/editdata/binary_data.h"
#include "foundations/editdata/editor_file.h"
#include "model/archive/archive_list.h"
#include "model/archive/archive_names.h"
#include "model/archive/listed_zip.h"
#include "platform/exceptions.h"
#include "platform/file_time.h"
#include "platform/files.h"
#include "platform/streams.h"

namespace scandroft {

namespace {

constexpr const char* kCreateTargetFile = "Unable to create target file \"%s\"";
constexpr const char* kCreateTargetFolder = "Unable to create target folder \"%s\"";
constexpr const char* kSaveTargetFile = "Unable to save target file \"%s\" in archive \"%s\"";
constexpr const char* kExtractSourceFile = "Unable to extract source file \"%s\" from archive \"%s\"";
constexpr const char* kDeleteSourceFile = "Unable to delete source file \"%s\"";

// Placeholder targets give lkOther because PrepareTarget expands their location for each source,
// not once per searched folder.
TLocationKind LocationKind(TTargetDest dest) {
  switch (dest) {
    case tdSingleFolder:
    case tdFolderTree:
      return lkFolder;
    case tdArchive:
      return lkArchive;
    case tdNumberedArchive:
      return lkNumberedArchive;
    case tdPlaceholders:
      break;
  }
  return lkOther;
}

}  // namespace

TTargetControl::TTargetControl(TTargetType targetType, TTargetDest targetDest,
                               const std::string& targetLocation)
    : FTempFolder(GetTempPath()),
      FTargetType(targetType),
      FTargetDest(targetDest),
      FTargetLocation(targetLocation) {}

TTargetControl::~TTargetControl() { DeleteTempFiles(); }

// The flag tells "never set" from "set to an empty folder", so the first call expands the location
// even when folder is empty. Later calls with the same folder keep the expanded result.
void TTargetControl::SetSearchFolder(const std::string& folder) {
  if (FSearchFolderSet && folder == FSearchFolder) return;
  FSearchFolderSet = true;
  FSearchFolder = folder;
  ExpandLocation(folder, LocationKind(FTargetDest), FTargetLocation, FTargetFolder,
                 FTargetArchivePath);
}

// With the searched folder "/d/", the source "/d/a.zip::docs/a.txt" gives "a.zip/docs/a.txt". A
// source outside that folder only loses its leading slashes, so "/e/b.txt" gives "e/b.txt", and
// one made of slashes alone gives an empty path.
std::string TTargetControl::RelativeSource() const {
  std::string relative;
  // This is a plain text comparison, so it relies on the folder's trailing "/": without it, "/d/a"
  // would also match "/d/ab/x.txt".
  if (!FSearchFolder.empty() && FSourcePath.compare(0, FSearchFolder.size(), FSearchFolder) == 0)
    relative = FSourcePath.substr(FSearchFolder.size());
  else
    relative = FSourcePath.substr(FSourcePath.find_first_not_of('/') == std::string::npos
                                      ? FSourcePath.size()
                                      : FSourcePath.find_first_not_of('/'));
  return MembersAsFolders(relative);
}

// The message is also kept in FRefusal, since later calls may overwrite FErrorMessage before
// TargetUsable reports the refusal again.
bool TTargetControl::Refuse(const std::string& path) {
  FRefused = true;
  FErrorMessage = Format(kCreateTargetFile, {path});
  FRefusal = FErrorMessage;
  return false;
}

// A failure to open the archive does not end the method early: the path is still completed, so
// targetPath and the message name the whole target.
bool TTargetControl::PrepareTarget(const std::string& source, std::string& targetPath) {
  // A folder or archive target takes its location from the expanded fields, which stay empty until
  // a searched folder has been set.
  if (!FSearchFolderSet) SetSearchFolder(std::string());
  FSourcePath = source;
  FRefused = false;
  FErrorMessage.clear();
  FFolderCreated = false;
  // Drops the previous target's write root. Branches that set none leave FollowLinks true, so a
  // target in place is written through a symbolic link.
  SetWriteRoot(std::string());
  bool usable = true;
  if (FTargetType == ttSame || FTargetType == ttSingle) {
    SetPath(FTargetType == ttSame ? source : FTargetLocation);
    if (InArchive()) usable = SwitchArchive(true);
    // The one file named is reached through its folder, its name never
    // followed: a link there may have been planted by anyone.
    else if (FTargetType == ttSingle) SetWriteRoot(FFolder.empty() ? (FFolder = "./") : FFolder);
  } else if (FTargetDest == tdPlaceholders) {
    SetPlaceholderPath(source);
    SetPath(Expand(FTargetLocation));
    if (InArchive()) {
      // The order matters: the archive name gets its number first, then that archive is opened,
      // and only then can a free member name be found in it. FFullPath is rebuilt last from the
      // final parts.
      FArchivePath = UniqueArchiveName(FArchivePath);
      usable = SwitchArchive(true);
      FItemName = UniqueEntryName(FItemName);
      FFullPath = FArchivePath + "::" + FItemName;
    } else {
      FFolder = UniqueFolderName(FFolder);
      FItemName = UniqueEntryName(FItemName);
      FFullPath = FFolder + FItemName;
      SetWriteRoot(FFolder);
    }
  } else {
    // For the source "/s/x/a.txt" searched from "/s/" with the target folder "/t/", a folder tree
    // gives "/t/x/a.txt" and a single folder "/t/a.txt". An archive target uses the whole relative
    // path "x/a.txt" as the member name.
    const std::string relative = RelativeSource();
    if (FTargetDest == tdArchive || FTargetDest == tdNumberedArchive) {
      FArchivePath = FTargetArchivePath;
      FFolder.clear();
      FItemName = relative;
      FFullPath = FArchivePath + "::" + FItemName;
      usable = !FArchivePath.empty() && SwitchArchive(true);
    } else {
      FArchivePath.clear();
      FItemName = ExtractFileName(relative);
      const std::string below = FTargetDest == tdFolderTree ? ExtractFilePath(relative) : std::string();
      FFolder = FTargetFolder + below;
      FFullPath = FFolder + FItemName;
      // The root is the target folder, not FFolder, so the subfolders taken from the source path
      // are also reached without following links.
      SetWriteRoot(FTargetFolder);
      if (FTargetFolder.empty() || FItemName.empty() || !IsSafeRelativePath(below))
        usable = Refuse(FFullPath);
    }
  }
  // A target in place shares its source's folder, so there is none to create.
  if (FTargetType == ttSame) FFolderCreated = true;
  targetPath = FFullPath;
  if (!usable && !FRefused) {
    // Refuse overwrites FErrorMessage, so the archive's own reason is saved first and then joined
    // to both copies of the message.
    const std::string reason = FErrorMessage;
    Refuse(FFullPath);
    FErrorMessage = FRefusal = JoinMessage(FErrorMessage, reason);
  }
  if (usable && InArchive() && !IsSafeMemberName(FItemName)) usable = Refuse(FFullPath);
  // An empty name can come from a location or source path that ends in "/", which names a folder
  // and no file.
  if (usable && !InArchive() && FItemName.empty()) usable = Refuse(FFullPath);
  return usable;
}

bool TTargetControl::TargetUsable() {
  if (!FRefused) return true;
  FErrorMessage = FRefusal;
  return false;
}

bool TTargetControl::ForceTargetFolder() {
  if (!TargetUsable()) return false;
  // The order of the tests matters: FolderFailure runs only after ForceFolder has failed, and its
  // false becomes the result.
  return FTempInTempFolder || InArchive() || ForceFolder() || FolderFailure();
}

// Temporary files still owned from an earlier call are deleted first, so a caller who wants to
// keep one must take it with TakeTempName before this.
bool TTargetControl::MakeTempName(int mode, std::string& tempName, std::string& tempName2) {
  tempName.clear();
  tempName2.clear();
  DeleteTempFiles();
  if (!TargetUsable()) return false;
  FTempInTempFolder = InArchive();
  try {
    if (FTempInTempFolder) {
      FTempName = MakeTempFileName();
      if (mode == 2) FTempName2 = MakeTempFileName();
    } else {
      // This has to precede DiskFolder, which below a write root gives the folder reached without
      // links only once ForceFolder has succeeded.
      if (!ForceFolder()) return FolderFailure();
      // What a killed run left in this folder goes before it gets more.
      if (FSweptFolders.insert(FFolder).second) RemoveStaleTemps(DiskFolder());
      // Making the file in the target's own folder keeps both on one file system, which rename(2)
      // needs.
      FTempName = CreateUnnamedTemp(DiskFolder(), FItemName);
      if (mode == 2) FTempName2 = CreateUnnamedTemp(DiskFolder(), FItemName);
    }
  } catch (const Exception& failure) {
    // When the second file cannot be made, the first is deleted too, so the caller gets both or
    // neither.
    DeleteTempFiles();
    return DiskFailure(failure.Message());
  }
  tempName = FTempName;
  tempName2 = FTempName2;
  return true;
}

TDateTime TTargetControl::GetArchiveEntryDate(TStream& stream) {
  if (!InArchive() || !FArchive) return -1.0;
  const int index = FArchive->FindEntry(FItemName);
  // UnZipToStream returns 1 when the member was extracted; any other result is reported as -1.
  if (index < 0 || FArchive->UnZipToStream(stream, index) != 1) return -1.0;
  return FArchive->DateTime(index);
}

bool TTargetControl::FolderFailure() {
  // A link in the way fails the file itself, not its folder.
  FErrorMessage = LinkInTheWay() ? JoinMessage(Format(kCreateTargetFile, {FFullPath}), FolderError())
                                 : JoinMessage(Format(kCreateTargetFolder, {FFolder}), FolderError());
  return false;
}

int TTargetControl::CopyMode() const {
  // A copy is for whoever may read its source: a private file stays private.
  struct stat st;
  // The value -1 means that no mode is imposed: for a target in place, for a source inside an
  // archive, which has no file of its own to ask, and when stat fails.
  if (FTargetType == ttSame || SplitArchivePath(FSourcePath) > 0 || ::stat(FSourcePath.c_str(), &st) != 0) return -1;
  // The mask keeps only the read, write and execute bits, so a source with mode 04755 gives 0755
  // and setuid is not carried over.
  return static_cast<int>(st.st_mode & 0777);
}

bool TTargetControl::DiskFailure(const std::string& reason) {
  FErrorMessage = JoinMessage(Format(kCreateTargetFile, {FFullPath}), reason);
  return false;
}

bool TTargetControl::SaveFailure(const std::string& reason) {
  FErrorMessage = JoinMessage(Format(kSaveTargetFile, {FItemName, FArchivePath}), reason);
  return false;
}

bool TTargetControl::SameAsSource() {
  if (FSourcePath == FFullPath) return true;
  // SplitArchivePath gives the one-based position of "::", or 0 for a plain disk path. For
  // "/d/a.zip::x" it is 9, so the first 8 characters are the archive and the member starts at
  // offset 10.
  const int split = SplitArchivePath(FSourcePath);
  // A disk file and an archive member are never the same; two disk paths are left to SameFile.
  if (split == 0 || !InArchive()) return split == 0 && !InArchive() && SameFile(FSourcePath, FFullPath);
  // Two names of one member: a store under the target's name would replace
  // the source itself.
  const std::string sourceArchive = FSourcePath.substr(0, split - 1);
  if (!FArchive || sourceArchive != FArchive->Path()) return false;
  const int index = FArchive->FindEntry(FSourcePath.substr(split + 1));
  // Without the test for a negative index, two names that are both missing could compare as equal.
  return index >= 0 && index == FArchive->FindEntry(FItemName);
}

bool TTargetControl::CopyToTarget() {
  if (!TargetUsable()) return false;
  if (SameAsSource()) return true;
  return SplitArchivePath(FSourcePath) > 0 ? CopyFromMember(false) : CopyFromDisk(false);
}

bool TTargetControl::MoveToTarget() {
  if (!TargetUsable()) return false;
  // Ending here also protects the source: moving a file onto itself would otherwise store it and
  // then delete it.
  if (SameAsSource()) return true;
  return SplitArchivePath(FSourcePath) > 0 ? CopyFromMember(true) : CopyFromDisk(true);
}

bool TTargetControl::CopyFromMember(bool move) {
  const int split = SplitArchivePath(FSourcePath);
  const std::string archivePath = FSourcePath.substr(0, split - 1);
  const std::string member = FSourcePath.substr(split + 1);
  const std::string extractFailed = Format(kExtractSourceFile, {member, archivePath});
  TListedVCLZip* source = nullptr;
  try {
    source = ArchiveList().OpenArchive(archivePath, false);
  } catch (const Exception& error) {
    FErrorMessage = JoinMessage(extractFailed, error.Message());
    return false;
  }
  if (!source) {
    FErrorMessage = extractFailed;
    return false;
  }
  // The source archive is given back on every way out; what it cannot
  // write then stays with the archive list.
  struct THold {
    TTargetControl& Control;
    TListedVCLZip* Archive;
    // An exception must not leave a destructor, as that would end the program, so a failed release
    // is recorded in FArchiveErrors and does not change the method's result.
    ~THold() {
      try {
        ArchiveList().ReleaseArchive(Archive, false);
      } catch (const Exception& error) {
        Control.FArchiveErrors.push_back(error.Message());
      }
    }
  } hold{*this, source};
  int index = source->FindEntry(member);
  if (index < 0) {
    FErrorMessage = JoinMessage(extractFailed, source->LastError());
    return false;
  }
  const TDateTime date = source->DateTime(index);
  std::string reason;
  if (InArchive()) {
    switch (StoreFromArchive(*source, index, date, reason)) {
      case srStored:
        break;
      case srReadFailed:
        FErrorMessage = JoinMessage(extractFailed, reason);
        return false;
      case srStoreFailed:
        return SaveFailure(reason);
    }
    // The archive with the copy is written before the source member is deleted, so a failed write
    // leaves the source in place.
    if (move && !CommitArchive(Format(kSaveTargetFile, {FItemName, FArchivePath}))) return false;
  } else {
    if (!ForceFolder()) {
      FolderFailure();
      return false;
    }
    // Tells a failed read of the member from a failed write of the target, since both arrive as
    // exceptions from WriteDisk and need different messages.
    bool extracted = true;
    try {
      WriteDisk([&](TStream& out) {
        if (source->UnZipToStream(out, index) != 1) {
          extracted = false;
          throw EReadError(source->LastError());
        }
      });
    } catch (const Exception& error) {
      if (!extracted) FErrorMessage = JoinMessage(extractFailed, error.Message());
      return extracted ? DiskFailure(error.Message()) : false;
    }
    TFileTime exact;
    // The member's exact time is preferred; the date read earlier is used only when the archive
    // has none.
    if (source->ModifiedTime(index, exact))
      SetFileModified(DiskPath(), exact);
    else
      FileSetDate(DiskPath(), date);
  }
  if (move) {
    // The member is looked up again because the store may have changed the entries when source and
    // target are the same archive.
    index = source->FindEntry(member);
    if (index >= 0) {
      source->Select(index);
      source->DeleteSelectedEntries();
    }
  }
  return true;
}

bool TTargetControl::CopyFromDisk(bool move) {
  if (InArchive()) {
    std::string reason;
    // A file date that is not above 0 is unusable, so the member gets the current time instead.
    const TDateTime date = FileAge(FSourcePath);
    if (StoreFromFile(FSourcePath, date > 0 ? date : Now(), reason) != srStored) return SaveFailure(reason);
    // A plain copy does not commit here, so many files can be added before the archive is written.
    if (!move) return true;
    // The source goes only once the archive holding its copy is written.
    if (!CommitArchive(Format(kSaveTargetFile, {FItemName, FArchivePath}))) return false;
    // When the deletion fails, the copy is already in the written archive, so the file then exists
    // in both places although the result is false.
    if (!DeleteFile(FSourcePath)) {
      FErrorMessage = JoinMessage(Format(kDeleteSourceFile, {FSourcePath}), SysErrorMessage(errno));
      return false;
    }
    return true;
  }
  if (!ForceFolder()) {
    FolderFailure();
    return false;
  }
  try {
    if (move) {
      if (!ReplaceFile(FSourcePath, DiskPath(), true, FollowLinks())) return DiskFailure(SysErrorMessage(errno));
    } else {
      CopyFile(FSourcePath, DiskPath(), false, FollowLinks());
    }
  } catch (const Exception& error) {
    return DiskFailure(error.Message());
  }
  return true;
}

bool TTargetControl::SaveTarget(int which, TDateTime fileDate) {
  std::string& temp = which == 2 ? FTempName2 : FTempName;
  if (!TargetUsable()) {
    DeleteTempFiles();
    return false;
  }
  // The name is empty when MakeTempName did not make this file, for example file 2 in mode 1, or
  // when TakeTempName has handed it over.
  if (temp.empty()) {
    DeleteTempFiles();
    return DiskFailure("No temporary file holds the new content");
  }
  // The date is set before the move, so the target never appears under its name with a wrong date.
  if (fileDate > 0) FileSetDate(temp, fileDate);
  if (InArchive()) return SaveInArchive(temp, fileDate);
  if (!ForceFolder()) {
    FolderFailure();
    DeleteTempFiles();
    return false;
  }
  try {
    MoveFileReplacing(temp, DiskPath(), {FollowLinks(), CopyMode()});
  } catch (const Exception& error) {
    FlushedTargetFailed(temp, error.Message());
    // FlushedTargetFailed has already discarded this file; clearing the name keeps DeleteTempFiles
    // from discarding it again.
    temp.clear();
    DeleteTempFiles();
    return false;
  }
  // The file is now the target. Its name must be forgotten before DeleteTempFiles, which then
  // removes only the other temporary file.
  temp.clear();
  DeleteTempFiles();
  return true;
}

std::string TTargetControl::TakeTempName(int which) {
  std::string taken;
  // Swapping with an empty string returns the name and clears the field in one step, so neither
  // DeleteTempFiles nor the destructor touches the file afterwards.
  taken.swap(which == 2 ? FTempName2 : FTempName);
  return taken;
}

bool TTargetControl::FlushedTargetFailed(const std::string& temp, const std::string& reason) {
  // The message names FFullPath, so this must be called before PrepareTarget moves on to another
  // target.
  DiskFailure(reason);
  // The target stands as it was and the run can be made again: a copy of
  // the new content would only be left behind.
  DiscardTemp(temp);
  return false;
}

bool TTargetControl::SaveInArchive(const std::string& temp, TDateTime fileDate) {
  if (!FArchive) {
    DeleteTempFiles();
    return SaveFailure(std::string());
  }
  if (!FArchive->ZipFromTempFile(temp, FItemName)) {
    SaveFailure(FArchive->LastError());
    DeleteTempFiles();
    return false;
  }
  // The archive took the file over and deletes it once written.
  (temp == FTempName ? FTempName : FTempName2).clear();
  // Only the temporary file that was not stored is still named here, so only that one is deleted.
  DeleteTempFiles();
  Stamp(fileDate, CopyMode());
  return true;
}

bool TTargetControl::SaveEditorTarget(TVXEditorData& data, bool writeBOM, TDateTime fileDate) {
  if (!TargetUsable()) return false;
  // Only binary editor data can be asked for a byte order mark; for other data writeBOM has no
  // effect in this writer.
  auto write = [&](TStream& stream) {
    if (auto* binary = dynamic_cast<TVXEditorDataBinary*>(&data))
      binary->SaveToStreamWithBOM(stream, writeBOM);
    else
      data.SaveToStream(stream);
  };
  if (InArchive()) {
    if (!FArchive) return SaveFailure(std::string());
    try {
      // The content is built in memory first, so an exception while it is produced leaves the
      // archive's member unchanged.
      TMemoryStream content;
      write(content);
      if (FArchive->ZipFromStream(content, FItemName) != 1) return SaveFailure(FArchive->LastError());
    } catch (const Exception& error) {
      return SaveFailure(error.Message());
    }
    if (fileDate > 0) FArchive->SetDateTime(FArchive->FindEntry(FItemName), fileDate);
    return true;
  }
  if (!ForceFolder()) {
    FolderFailure();
    return false;
  }
  try {
    auto* file = dynamic_cast<TVXEditorFile*>(&data);
    if (file)
      file->SaveAs(FFullPath, std::string(), writeBOM);
    else
      WriteDisk(write);
    if (fileDate > 0) {
      FileSetDate(file ? FFullPath : DiskPath(), fileDate);
      // This follows FileSetDate, which has just changed the date on disk after the editor file
      // saved itself.
      if (file) file->UpdateFileDate();
    }
  } catch (const Exception& error) {
    return DiskFailure(error.Message());
  }
  return true;
}

void TTargetControl::WriteDisk(const std::function<void(TStream&)>& write) {
  // Without a write root the full path is used and links are followed. Below one, DiskPath is
  // used, so the caller must have run ForceFolder first.
  if (FollowLinks()) AtomicWriteFile(FFullPath, write);
  else AtomicWriteFileNoFollow(DiskPath(), write);
}

// Clearing each name makes a repeated call do nothing, which matters because the failure paths,
// MakeTempName and the destructor all call this.
void TTargetControl::DeleteTempFiles() {
  if (!FTempName.empty()) DiscardTemp(FTempName);
  FTempName.clear();
  if (!FTempName2.empty()) DiscardTemp(FTempName2);
  FTempName2.clear();
}

}  // namespace scandroft

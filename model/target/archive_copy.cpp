/*
 * Gives an archive a numbered second name beside it, and later checks such a pair of names and
 * opens their folder for an undo. OpenArchiveCopy accepts the form of name that KeepArchiveCopy
 * makes, in the archive's own folder.
 */
#include "model/target/archive_copy.h"

#include <memory>
#include <string>

#include "platform/exceptions.h"
#include "platform/files.h"
#include "platform/nofollow_folders.h"

namespace scandroft {

std::string DiskArchiveOf(const std::string& archivePath) {
  // Without "::" find gives npos and the whole path comes back; a nested path is cut at its first
  // "::".
  return archivePath.substr(0, archivePath.find("::"));
}

std::string KeepArchiveCopy(int folderFd, const std::string& archiveFile) {
  const std::string name = ExtractFileName(archiveFile);
  std::shared_ptr<const TFolderHandle> folder;
  if (folderFd >= 0) {
    folder = ShareFolderHandle(folderFd, ExtractFilePath(archiveFile));
  } else {
    std::string opened;
    folder = std::make_shared<const TFolderHandle>(OpenParentHandle(archiveFile, opened));
  }
  // Numbered on to the first free name: an older copy may still wait for
  // the undo of an earlier run.
  return KeepNewFileAt(
             folder->Fd(), name, folder, ExtractFilePath(archiveFile),
             [&](int n) { return name + ".~" + std::to_string(n) + "~"; }, 1 << 20, archiveFile)
      .Path;
}

bool OpenArchiveCopy(const std::string& archive, const std::string& copy, TArchiveCopyAt& at) {
  at.ArchiveName = ExtractFileName(archive);
  at.CopyName = ExtractFileName(copy);
  const std::string prefix = at.ArchiveName + ".~";
  // Something must stand between the prefix and the closing "~": for "a.zip" the prefix has 7
  // characters, so "a.zip.~~" (8) fails and "a.zip.~1~" (9) passes.
  if (ExtractFilePath(copy) != ExtractFilePath(archive) || at.CopyName.size() <= prefix.size() + 1 ||
      at.CopyName.compare(0, prefix.size(), prefix) != 0 || at.CopyName.back() != '~')
    return false;
  try {
    std::string name;
    at.Folder = TFolderHandle(OpenParentHandle(archive, name));
  } catch (const Exception&) {
    return false;
  }
  return true;
}

}  // namespace scandroft

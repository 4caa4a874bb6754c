// The whole file of an archive as it was before a run first wrote into it.
//
// A run writes an archive as a new file renamed over the old one, so a
// second name of the old file (a hard link) keeps its bytes, mode and time
// at no cost; where the file system has no links, a copy with its time.
// An undo that finds the archive as the run left it renames the copy back.
#pragma once

#include <string>

#include "platform/nofollow_folders.h"

namespace scandroft {

// The disk file of an archive path ("/d/a.zip::inner.zip" gives "/d/a.zip").
std::string DiskArchiveOf(const std::string& archivePath);

// Keeps archiveFile under the first free name of "NAME.~1~", "NAME.~2~",
// ... beside it, synced; returns that name. Everything happens in the
// folder open as folderFd (-1: the archive's folder, opened now), and a
// symbolic link at the archive's name is never followed. Raises Exception
// when no copy can be made.
std::string KeepArchiveCopy(int folderFd, const std::string& archiveFile);

// An archive's folder, open, with the archive's and its copy's names in it.
struct TArchiveCopyAt {
  TFolderHandle Folder;
  std::string ArchiveName;
  std::string CopyName;
};
// Opens the folder of archive for an undo with copy; false when copy is not
// a numbered copy beside it (a record from elsewhere) or the folder cannot
// be opened.
bool OpenArchiveCopy(const std::string& archive, const std::string& copy, TArchiveCopyAt& at);

}  // namespace scandroft

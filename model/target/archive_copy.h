// The whole file of an archive as it was before a run first wrote into it.
//
// A run writes an archive as a new file renamed over the old one, so a
// second name of the old file (a hard link) keeps its bytes, mode and time
// at no cost; where the file system has no links, a copy with its time.
// An undo that finds the archive as the run left it renames the copy back.
#pragma once

#include <string>

namespace scandroft {

// The disk file of an archive path ("/d/a.zip::inner.zip" gives "/d/a.zip").
std::string DiskArchiveOf(const std::string& archivePath);

// Keeps archiveFile (links followed) under the first free name of
// "NAME.~1~", "NAME.~2~", ... beside it, synced; returns that name. Raises
// Exception when no copy can be made.
std::string KeepArchiveCopy(const std::string& archiveFile);

}  // namespace scandroft

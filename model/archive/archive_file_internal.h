// The file behind an open archive, as libzip reads and writes it.
//
// libzip's own file source writes a changed archive to "NAME.XXXXXX" beside
// it and renames that over the archive; a process killed meanwhile leaves
// it behind for good, and its random name needs a random source that may be
// gone at exit. Ours writes to a temporary file without a name (or, where
// the file system has none, a hidden name that carries our process id, so a
// later run can tell a dead run's leftover and remove it), flushes it and
// renames it over the archive, keeping the archive's mode bits; a link
// stays a link. The file it read from stays open while the source lives, so
// that after a failed rename the archive can be written again from it.
#pragma once

#include <string>
#include <vector>

#include "platform/nofollow_folders.h"

struct zip_source;

namespace scandroft {

// How an archive file is written: afFollow for an archive changed in place
// (path with links already followed); afOwn and afNew for a target or
// backup archive, written in its folder by handle, a link at its name an
// error, never into another user's file (as root); afNew for one that did
// not exist: created only where nothing stands, 0600; afHeld for an
// archive changed in place in a folder held open (the walk's): read and
// written by handle, a link at its name an error, its owner and mode kept.
enum TArchiveFileWrite { afFollow, afOwn, afNew, afHeld };

// How a target or backup archive takes its place.
TWriteAtOptions OwnArchiveOptions(bool isNew);

// A source for zip_open_from_source over the archive file path (for afOwn,
// afNew and afHeld its name in the folder handle folderFd, which the source
// duplicates); nullptr with error set when it cannot be made.
zip_source* CreateArchiveFileSource(const std::string& path, int& error, TArchiveFileWrite how = afFollow,
                                    int folderFd = -1);

// For each entry of the archive file path (in the central directory's
// order), whether its data overlaps another entry's: a zip bomb's entries
// share one member's data so that it inflates once per entry. Empty when
// the directory cannot be read (libzip then says why).
std::vector<bool> OverlappingMembers(const std::string& path);

}  // namespace scandroft

// The file behind an open archive, as libzip reads and writes it.
//
// libzip's own file source writes a changed archive to "NAME.XXXXXX" beside
// it and renames that over the archive; a process killed meanwhile leaves
// it behind for good, and its random name needs a random source that may be
// gone at exit. Ours writes to a temporary file without a name (or, where
// the file system has none, a hidden name that carries our process id, so a
// later run can tell a dead run's leftover and remove it), flushes it and
// renames it over the archive, keeping the archive's mode bits; a link
// stays a link.
#pragma once

#include <string>
#include <vector>

struct zip_source;

namespace scandroft {

// A source for zip_open_from_source over the archive file path (links
// already followed); nullptr with error set when it cannot be made.
zip_source* CreateArchiveFileSource(const std::string& path, int& error);

// For each entry of the archive file path (in the central directory's
// order), whether its data overlaps another entry's: a zip bomb's entries
// share one member's data so that it inflates once per entry. Empty when
// the directory cannot be read (libzip then says why).
std::vector<bool> OverlappingMembers(const std::string& path);

}  // namespace scandroft

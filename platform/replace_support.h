// What the writers of new file contents share (file_replace.cpp and the
// writes relative to folder handles).
#pragma once

#include <sys/stat.h>

#include <string>

namespace scandroft {

// The process's umask, read without changing it.
mode_t CurrentUmask();
// The user's extended attributes and the access list of the file at from
// (or open as fromFd), copied onto fd; a file system without them, or an
// attribute refused, leaves the new file without it. Whether any was copied.
bool CopyExtendedAttributes(const std::string& from, int fd);
bool CopyExtendedAttributesFd(int fromFd, int fd);
// Gives fd, the new content of a file that had old's owner and group, the
// same (as sed -i does). Where they cannot be kept, mode loses its setuid
// and setgid bits: a file must never run as someone it no longer belongs
// to. Returns whether fd's owner or group changed.
bool KeepOwner(int fd, const struct stat& old, mode_t& mode);

}  // namespace scandroft

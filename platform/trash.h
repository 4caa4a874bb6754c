// Moving files to the desktop's trash (the freedesktop.org trash: the
// user's $XDG_DATA_HOME/Trash, or a trash folder at the top of the file's
// own file system), from where the user's file manager can restore them.
#pragma once

#include <string>

namespace scandroft {

// Moves a file, folder or link (the link itself) to the trash. Returns
// false (errno set) when there is no usable trash on the file's file
// system or the move fails; the file is then untouched. trashedAs receives
// the path it has in the trash.
bool MoveToTrash(const std::string& path, std::string* trashedAs = nullptr);

// The user's own trash folder ($XDG_DATA_HOME/Trash, by default
// ~/.local/share/Trash).
std::string HomeTrashFolder();

}  // namespace scandroft

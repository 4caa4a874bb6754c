// The two folder verbs ("Search with Scandroft...", "Search subfolders with
// Scandroft...") in the desktop's menus: desktop entries and file-manager
// service menus under the user's data folder, each marked as ours so that
// "/uninstall" removes only what we wrote.
#pragma once

#include <string>
#include <vector>

namespace scandroft {

// The key every file we write carries; a file of the same name without it
// belongs to someone else and is never overwritten or removed.
inline constexpr char kGeneratedKey[] = "X-Scandroft-Generated";

struct TFolderVerbFile {
  std::string RelativePath;  // below the data folder, e.g. "applications/x.desktop"
  std::string Content;
  bool Executable = false;   // Dolphin runs only executable service menus
};

// One argument of an Exec line, quoted by the Desktop Entry rules (reserved
// characters inside double quotes, '"', '`', '$' and '\' escaped, '%' doubled)
// and then escaped as a string value, so that a reader gets the exact text.
std::string DesktopExecArgument(const std::string& argument);

// The files for the program at programPath, in the order they are written.
std::vector<TFolderVerbFile> FolderVerbFiles(const std::string& programPath);

// Writes every file whose content differs from what stands there (so a
// second start changes no modification time), skipping files without our
// mark; then refreshes the desktop database of the applications folder
// when update-desktop-database is installed. Errors are swallowed: the
// program starts without the verbs. Returns how many files were written.
int RegisterFolderContextMenu(const std::string& programPath, const std::string& dataFolder);

// Removes the files of FolderVerbFiles that carry our mark and refreshes
// the database; errors are swallowed. Returns how many files were removed.
int UnregisterFolderContextMenu(const std::string& dataFolder);

// Whether the text of a desktop entry carries our mark.
bool IsGeneratedByUs(const std::string& content);

}  // namespace scandroft

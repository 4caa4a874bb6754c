// Where the program and the user's files live.
#pragma once

#include <sys/types.h>

#include <string>

namespace scandroft {

// The running program's file ("/proc/self/exe" resolved); empty when unknown.
std::string ProgramFileName();
// Its folder, with a trailing "/".
std::string ProgramFolder();
// The user's home folder ($HOME, else the password database), no trailing "/".
std::string HomeFolder();
// $XDG_CONFIG_HOME (absolute values only) or ~/.config, no trailing "/".
std::string UserConfigFolder();
// $XDG_DATA_HOME (absolute values only) or ~/.local/share, no trailing "/".
std::string UserDataFolder();
// The user's documents folder, no trailing "/": XDG_DOCUMENTS_DIR of
// user-dirs.dirs in UserConfigFolder() (a "$HOME/..." or an absolute
// value), else ~/Documents when it exists, else the home folder.
std::string UserDocumentsFolder();
// The same for XDG_DESKTOP_DIR, else ~/Desktop, else the home folder.
std::string UserDesktopFolder();
// The value of XDG_<name>_DIR in user-dirs.dirs ("DOCUMENTS", "DESKTOP"),
// made absolute, no trailing "/"; empty when the file does not set it.
std::string UserDirFolder(const std::string& name);

// True when the device that holds files with this device number is a
// removable disk, by the kernel's flag under sysRoot (a partition asks its
// disk). False for anything without a block device (tmpfs, network file
// systems, overlays).
bool IsRemovableDevice(dev_t device, const std::string& sysRoot = "/sys");
// Portable mode for a program in folder: the folder lies on a removable
// device, or a file "Scandroft.portable" stands in it.
bool IsPortableProgramFolder(const std::string& folder);
// The running program's portable mode: its settings and undo history live
// beside it. Decided on the first call and fixed for the process's life.
bool ProgramOnRemovableDrive();

}  // namespace scandroft

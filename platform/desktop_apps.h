// Which program the Linux desktop opens a file with: shared-mime-info globs
// give the file's MIME type, mimeapps.list and mimeinfo.cache the desktop
// entry of its default application, the entry's Exec line the program.
// Every lookup reads the files when asked; callers cache what they keep.
#pragma once

#include <string>
#include <vector>

namespace scandroft {

// The desktop's data folders, most important first: UserDataFolder(), then
// $XDG_DATA_DIRS (absolute items only; /usr/local/share:/usr/share when
// unset or empty). No trailing "/".
std::vector<std::string> DesktopDataFolders();
// The desktop's configuration folders, most important first:
// UserConfigFolder(), then $XDG_CONFIG_DIRS (/etc/xdg when unset).
std::vector<std::string> DesktopConfigFolders();

// The MIME type of a file of this name by the globs of every data folder's
// "mime/globs2" (else "mime/globs"): the match of highest weight, then one
// that minds case, then the longest pattern, then the most important folder.
// Case counts only for globs marked so. Empty when no glob matches.
std::string MimeTypeForFileName(const std::string& fileName);

// The desktop file id ("org.gnome.gedit.desktop") of the application that
// opens mimeType: "Default Applications" of each mimeapps.list in lookup
// order, then their "Added Associations", then the data folders'
// "applications/mimeinfo.cache"; only ids that are installed and not named
// under "Removed Associations" of a list read before. Empty when none.
std::string DefaultApplicationFor(const std::string& mimeType);

// The file of a desktop file id in the data folders' "applications"
// folders (a "-" of the id may stand for a subfolder: "kde-foo.desktop" is
// also "kde/foo.desktop"); empty when not installed.
std::string FindDesktopFile(const std::string& desktopId);

// The arguments of an Exec value (already unescaped as a desktop entry
// string): blanks separate, double quotes group with "\"", "\`", "\$" and
// "\\" escaped inside them; field codes (%f %F %u %U %i %c %k and the
// deprecated %d %D %n %N %v %m) are dropped, "%%" is "%" (inside quotes
// too, as the entry's whole value is expanded first). An argument that
// was only a field code disappears.
std::vector<std::string> SplitExecLine(const std::string& exec);

}  // namespace scandroft

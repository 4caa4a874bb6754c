// The installed colouring schemes, shared by every preferences object, and
// the folder they live in.
#pragma once

#include <string>

namespace scandroft {

class TCSCSList;

// Where the schemes live: the program's folder when the program runs
// portable or schemes stand beside it (a developer build); else
// userDataFolder + "/Scandroft/schemes/", which the first start fills from
// the installed copies. With a trailing "/".
std::string SchemeFolder(bool portable, const std::string& programFolder,
                         const std::string& userDataFolder);
// The running program's.
std::string SchemeFolder();

// The schemes of SchemeFolder(), listed on first use. Main thread only.
TCSCSList& InstalledSchemes();
// Lists folder's schemes in place of the installed ones (tools, tests);
// the preferences objects bind their extensions again on their next
// SetDefaults or LoadPrefs.
void ListInstalledSchemes(const std::string& folder);

}  // namespace scandroft

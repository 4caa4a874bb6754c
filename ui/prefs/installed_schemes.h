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

// Where an installed program's shipped schemes stand: share/scandroft/schemes/
// of the prefix whose lib/scandroft/ holds the program. With a trailing "/".
std::string ShippedSchemeFolder(const std::string& programFolder);
// Copies each shipped scheme (".vxcscs") that userFolder lacks, making the
// folder; a file already there is never overwritten (the user may have
// edited it). Errors are swallowed. Returns how many were copied.
int InstallShippedSchemes(const std::string& shippedFolder, const std::string& userFolder);
// At start: fills the running program's scheme folder from its shipped
// schemes when that folder is not the program's own.
void PrepareSchemeFolder();

// The schemes of SchemeFolder(), listed on first use. Main thread only.
TCSCSList& InstalledSchemes();
// Lists folder's schemes in place of the installed ones (tools, tests);
// the preferences objects bind their extensions again on their next
// SetDefaults or LoadPrefs.
void ListInstalledSchemes(const std::string& folder);

}  // namespace scandroft

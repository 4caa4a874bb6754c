/*
 * Picks the folder the colouring schemes live in, fills it from the shipped copies and holds one
 * shared list of what it contains. PrepareSchemeFolder belongs before the first InstalledSchemes
 * call, because that call builds the list and later calls return it as it stands.
 * ListInstalledSchemes turns the same list to another folder.
 */
#include "ui/prefs/installed_schemes.h"

#include <memory>
#include <vector>

#include "editor_controls/schemes/cscs_list.h"
#include "platform/environment.h"
#include "platform/files.h"

namespace scandroft {

namespace {
std::unique_ptr<TCSCSList> GInstalledSchemes;
}  // namespace

std::string SchemeFolder(bool portable, const std::string& programFolder,
                         const std::string& userDataFolder) {
  if (portable || TCSCSList(programFolder).GetCount() > 0)
    return IncludeTrailingPathDelimiter(programFolder);
  return IncludeTrailingPathDelimiter(userDataFolder) + "Scandroft/schemes/";
}

std::string SchemeFolder() {
  return SchemeFolder(ProgramOnRemovableDrive(), ProgramFolder(), UserDataFolder());
}

std::string ShippedSchemeFolder(const std::string& programFolder) {
  // A program in /usr/lib/scandroft/ gets /usr/lib/scandroft/../../share/scandroft/schemes/, which
  // is /usr/share/scandroft/schemes/.
  return IncludeTrailingPathDelimiter(programFolder) + "../../share/scandroft/schemes/";
}

int InstallShippedSchemes(const std::string& shippedFolder, const std::string& userFolder) {
  int copied = 0;
  try {
    const std::string from = IncludeTrailingPathDelimiter(shippedFolder);
    const std::string to = IncludeTrailingPathDelimiter(userFolder);
    std::vector<TFileInfo> entries = ListDirectory(from);
    for (const TFileInfo& entry : entries) {
      if (entry.IsDirectory || ExtractFileExt(entry.Name) != ".vxcscs") continue;
      if (FileExists(to + entry.Name)) continue;
      // Waits until a file is due, so no empty folder appears when there is nothing to copy.
      if (copied == 0 && !ForceDirectories(to)) return 0;
      if (CopyFile(from + entry.Name, to + entry.Name, true)) ++copied;
    }
  } catch (const std::exception&) {
    // No shipped schemes: the user installs their own.
  }
  return copied;
}

void PrepareSchemeFolder() {
  const std::string program = IncludeTrailingPathDelimiter(ProgramFolder());
  const std::string folder = SchemeFolder();
  // Both paths end in a delimiter; without it equal folders could differ as text and the program's
  // own folder would be filled.
  if (folder != program) InstallShippedSchemes(ShippedSchemeFolder(program), folder);
}

TCSCSList& InstalledSchemes() {
  if (!GInstalledSchemes) GInstalledSchemes = std::make_unique<TCSCSList>(SchemeFolder());
  return *GInstalledSchemes;
}

void ListInstalledSchemes(const std::string& folder) {
  if (!GInstalledSchemes) {
    GInstalledSchemes = std::make_unique<TCSCSList>(folder);
    return;
  }
  // The list object is kept, so references handed out by InstalledSchemes stay valid.
  GInstalledSchemes->Folder = IncludeTrailingPathDelimiter(folder);
  GInstalledSchemes->Refresh();
}

}  // namespace scandroft

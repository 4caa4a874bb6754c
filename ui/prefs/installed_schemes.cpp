#include "ui/prefs/installed_schemes.h"

#include <memory>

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

TCSCSList& InstalledSchemes() {
  if (!GInstalledSchemes) GInstalledSchemes = std::make_unique<TCSCSList>(SchemeFolder());
  return *GInstalledSchemes;
}

void ListInstalledSchemes(const std::string& folder) {
  if (!GInstalledSchemes) {
    GInstalledSchemes = std::make_unique<TCSCSList>(folder);
    return;
  }
  GInstalledSchemes->Folder = IncludeTrailingPathDelimiter(folder);
  GInstalledSchemes->Refresh();
}

}  // namespace scandroft

/*
 * Builds the settings path from the portable or per-user folder and constructs the store there,
 * which loads the file at once.
 */
#include "platform/settings_location.h"

#include "platform/environment.h"
#include "platform/files.h"
#include "platform/settings.h"

namespace scandroft {

std::string SettingsFolder(bool portable, const std::string& programFolder) {
  if (portable) return IncludeTrailingPathDelimiter(programFolder);
  return UserConfigFolder() + "/Scandroft/";
}

std::string SettingsFolder() { return SettingsFolder(ProgramOnRemovableDrive(), ProgramFolder()); }

// Appends name unchanged, relying on the separator that both folder forms end with.
std::string SettingsFileName(const std::string& name) { return SettingsFolder() + name; }

std::unique_ptr<TMemIniFile> OpenSettings(const std::string& name) {
  return std::make_unique<TMemIniFile>(SettingsFileName(name));
}

}  // namespace scandroft

// Where the settings store lives, and opening it. Both programs open the
// same store.
#pragma once

#include <memory>
#include <string>

namespace scandroft {

class TMemIniFile;

inline constexpr char kSettingsFileName[] = "Scandroft3.ini";

// The folder of the settings files, with a trailing "/": programFolder in
// portable mode, else $XDG_CONFIG_HOME/Scandroft/ (~/.config/Scandroft/
// when the variable is unset or not absolute).
std::string SettingsFolder(bool portable, const std::string& programFolder);
// The running program's (ProgramOnRemovableDrive, ProgramFolder).
std::string SettingsFolder();
std::string SettingsFileName(const std::string& name = kSettingsFileName);

// Opens the running program's store of that name: an empty store when the
// file does not exist yet (the first save creates it and its folder). A
// file that exists but cannot be read raises ESettingsError naming it, so
// no save replaces settings that were never seen.
std::unique_ptr<TMemIniFile> OpenSettings(const std::string& name = kSettingsFileName);

}  // namespace scandroft

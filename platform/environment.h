// Where the program and the user's files live.
#pragma once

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

}  // namespace scandroft

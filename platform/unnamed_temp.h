// Switching unnamed temporary files off (CreateUnnamedTemp in files.h).
#pragma once

#include <string>

namespace scandroft {

// With false, CreateUnnamedTemp takes the hidden-name way, as on a file
// system without unnamed files (tests).
void UseUnnamedTemps(bool use);
// Whether a folder entry's name has the form of a hidden temporary output
// (".<name>.Scandroft~Temp~<pid>~<random>"): never searched, only swept.
bool IsHiddenTempName(const std::string& name);

}  // namespace scandroft

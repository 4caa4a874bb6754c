// Switching unnamed temporary files off (CreateUnnamedTemp in files.h).
#pragma once

#include <string>

namespace scandroft {

// With false, CreateUnnamedTemp takes the hidden-name way, as on a file
// system without unnamed files (tests).
void UseUnnamedTemps(bool use);
bool UnnamedTempsUsed();
// Whether a folder entry's name has the form of a hidden temporary output
// (".<name>.Scandroft~Temp~<pid>~<random>"): never searched, only swept.
bool IsHiddenTempName(const std::string& name);
// Eight random lower-case letters and digits, for names that must not clash.
std::string RandomNamePart();
// A fresh hidden temporary name beside target, of the form above (not
// created): for a name that must exist for a moment, such as a link.
std::string HiddenTempPath(const std::string& target);
// Gives the unnamed temp (CreateUnnamedTemp) the name path, which must not
// exist; 0, or the errno (EEXIST when something stands there). The temp
// stays held: DiscardTemp it afterwards.
int LinkTempAs(const std::string& temp, const std::string& path);

}  // namespace scandroft

// The gallery's pictures of the preferences dialog and the colour palette.
#pragma once

#include <string>

namespace scandroft {

// Saves prefs-<page>.png for each of the eight pages and color-palette.png
// in out; the number of pictures that could not be saved.
int PrefsShots(const std::string& out);

}  // namespace scandroft

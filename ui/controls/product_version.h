// The program's version (the project's, from CMakeLists.txt) and its release
// date (the date of the commit it was built from, as "9 September 2006").
// The build writes their one definition into a generated file of its own,
// so a new date recompiles that file alone.
#pragma once

namespace scandroft {

const char* ProductVersion();
const char* ProductReleaseDate();

}  // namespace scandroft

// The folder picker's rules that need no window: typing a path selects its
// deepest existing folder in the tree.
#pragma once

#include <optional>
#include <string>

namespace scandroft {

// The deepest existing folder of path, with a trailing "/" ("/" itself for
// the root); nothing when no part of it exists (a relative path that
// leads nowhere).
std::optional<std::string> DeepestExistingFolder(const std::string& path);

}  // namespace scandroft

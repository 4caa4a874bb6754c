// The user's private folder for message sockets and lock files.
#pragma once

#include <string>

#include "platform/exceptions.h"

namespace scandroft {

// A folder that may not be used: someone else could reach into it.
class EPrivateFolder : public Exception {
 public:
  using Exception::Exception;
};

// Creates the folder (mode 0700) when it is missing, then checks it without
// following links: it must be a folder (not a link), owned by us, with no
// access for group or others. Raises EPrivateFolder otherwise.
void EnsurePrivateFolder(const std::string& path);

// "$XDG_RUNTIME_DIR/scandroft" (when that variable holds an absolute path
// under which the folder can be made), otherwise "/tmp/scandroft-<uid>";
// ensured as above. No trailing "/".
std::string MessageFolder();

}  // namespace scandroft

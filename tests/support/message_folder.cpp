/*
 * Sets XDG_RUNTIME_DIR to a temporary folder on the first call; later calls reuse it through the
 * function's static.
 */
#include "tests/support/message_folder.h"

#include <cstdlib>

#include "tests/support/temp_dir.h"

namespace scandroft::test {

std::string UseTestMessageFolder() {
  static TTempDir* runtime = [] {
    static TTempDir folder;
    ::setenv("XDG_RUNTIME_DIR", folder.Path().c_str(), 1);
    return &folder;
  }();
  return runtime->Path() + "/scandroft";
}

}  // namespace scandroft::test

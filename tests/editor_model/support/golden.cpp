/*
 * Compares a test's text with a stored log file, or overwrites the file when the environment asks
 * for it.
 */
#include "tests/editor_model/support/golden.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "tests/support/file_io.h"

namespace scandroft::test {

void ExpectGolden(const std::string& name, const std::string& actual) {
  const std::string path = std::string(SCANDROFT_EDITOR_GOLDEN_DIR) + "/" + name + ".log";
  const char* update = std::getenv("SCANDROFT_UPDATE_GOLDEN");
  // Only the exact value "1" rewrites; with any other value, or none, the comparison runs.
  if (update && std::string(update) == "1") {
    WriteFile(path, actual);
    return;
  }
  if (!PathExists(path)) {
    // A missing file is a non-fatal failure, so the calling test goes on.
    ADD_FAILURE() << "no golden log " << path
                  << " (run with SCANDROFT_UPDATE_GOLDEN=1 to write it); actual:\n"
                  << actual;
    return;
  }
  EXPECT_EQ(ReadFile(path), actual) << "golden log " << path;
}

}  // namespace scandroft::test

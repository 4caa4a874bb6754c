#include "tests/editor_model/support/golden.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace scandroft::testing {

void ExpectGolden(const std::string& name, const std::string& actual) {
  const std::string path = std::string(SCANDROFT_EDITOR_GOLDEN_DIR) + "/" + name + ".log";
  const char* update = std::getenv("SCANDROFT_UPDATE_GOLDEN");
  if (update && std::string(update) == "1") {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << actual;
    ASSERT_TRUE(out.good()) << "cannot write " << path;
    return;
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    ADD_FAILURE() << "no golden log " << path
                  << " (run with SCANDROFT_UPDATE_GOLDEN=1 to write it); actual:\n"
                  << actual;
    return;
  }
  std::ostringstream expected;
  expected << in.rdbuf();
  EXPECT_EQ(expected.str(), actual) << "golden log " << path;
}

}  // namespace scandroft::testing

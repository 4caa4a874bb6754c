/*
 * Saves a variable's old value, changes it, and puts it back on destruction.
 */
#include "tests/support/scoped_env.h"

#include <cstdlib>

namespace scandroft::test {

TScopedEnv::TScopedEnv(const char* name, const char* value) : FName(name) {
  if (const char* old = std::getenv(name)) {
    FOld = old;
    // Tells a variable that was unset from one set to an empty string.
    FHad = true;
  }
  if (value)
    setenv(name, value, 1);
  else
    unsetenv(name);
}

TScopedEnv::~TScopedEnv() {
  if (FHad)
    setenv(FName.c_str(), FOld.c_str(), 1);
  else
    unsetenv(FName.c_str());
}

}  // namespace scandroft::test

// An environment variable set (or unset, for nullptr) for one scope and
// restored afterwards.
#pragma once

#include <string>

namespace scandroft::test {

class TScopedEnv {
 public:
  TScopedEnv(const char* name, const char* value);
  TScopedEnv(const char* name, const std::string& value) : TScopedEnv(name, value.c_str()) {}
  ~TScopedEnv();
  TScopedEnv(const TScopedEnv&) = delete;
  TScopedEnv& operator=(const TScopedEnv&) = delete;

 private:
  std::string FName;
  std::string FOld;
  bool FHad = false;
};

}  // namespace scandroft::test

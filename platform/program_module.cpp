#include "platform/program_module.h"

#include <dlfcn.h>

#include "platform/files.h"

namespace scandroft {

void* LoadProgramModule(const std::string& file, const std::vector<std::string>& folders,
                        const char* entry, std::string& failure) {
  failure.clear();
  for (const std::string& folder : folders) {
    if (folder.empty()) continue;
    const std::string path = IncludeTrailingPathDelimiter(folder) + file;
    // Every reference resolved now: a module that does not fit the
    // program fails here, with the loader's reason, not at its first use.
    void* module = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!module) {
      if (const char* error = ::dlerror(); failure.empty() && error) failure = error;
      continue;
    }
    if (void* found = ::dlsym(module, entry)) {
      failure.clear();
      return found;
    }
    failure = path + ": no " + entry;
  }
  if (failure.empty()) failure = file + " is in none of the program's folders";
  return nullptr;
}

}  // namespace scandroft

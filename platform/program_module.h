// Shared objects that hold what only some runs need (poppler, the window
// with Qt), loaded on first use so that no program starts with them.
#pragma once

#include <mutex>
#include <string>
#include <vector>

namespace scandroft {

// The entry named entry of the module file (a bare file name) from the
// first of folders that holds one that loads; empty folders are skipped.
// The module stays loaded for the process's life. Null when none loads,
// with the loader's first complaint (or the missing entry) in failure,
// which is empty on success.
void* LoadProgramModule(const std::string& file, const std::vector<std::string>& folders,
                        const char* entry, std::string& failure);

// The same, loaded on the first call only: later calls give the first
// call's entry and failure. TEntry (the entry's type: a table of functions
// or a function) tells one module's load from another's, so each module
// has one. folders() gives the folders, asked on the first call only: a
// module's functions are fetched per call (an archive's, many times per
// member), and finding the program's folder costs a system call.
template <class TEntry, class TFolders>
TEntry* ProgramModuleEntry(const char* file, const TFolders& folders, const char* entry, std::string& failure) {
  static std::once_flag once;
  static void* found = nullptr;
  static std::string why;
  std::call_once(once, [&] { found = LoadProgramModule(file, folders(), entry, why); });
  failure = why;
  return reinterpret_cast<TEntry*>(found);
}

}  // namespace scandroft

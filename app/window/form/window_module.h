// The interface between Scandroft and the module that holds its window
// (libscandroft_window.so): Qt and what needs it are loaded only when a
// window opens, so a batch run starts without them. The module uses the
// program's own copies of everything free of Qt (the program exports them),
// so no global exists twice; its entries take the program's own types.
#pragma once

#include <string>
#include <vector>

namespace scandroft {

inline constexpr const char* kWindowModuleFile = "libscandroft_window.so";
inline constexpr const char* kWindowModuleEntry = "ScandroftWindowEntries";

// What the module offers: RunWindowProgram and RunUninstall of
// window_program.h.
struct TWindowEntries {
  int (*RunWindowProgram)(const std::vector<std::string>& arguments);
  int (*RunUninstall)(bool display);
};

}  // namespace scandroft

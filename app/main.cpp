#include <cctype>
#include <cstdio>
#include <string>
#include <vector>

#include "app/batch/batch_run.h"
#include "app/cmdline/command_line.h"
#include "app/desktop/folder_verbs.h"
#include "app/window/form/window_module.h"
#include "foundations/foundations.h"
#include "model/archive/archive_list.h"
#include "model/model.h"
#include "platform/batch_memory.h"
#include "platform/environment.h"
#include "platform/program_module.h"
#include "ui/prefs/installed_schemes.h"
#include "ui/ui.h"

namespace {

// The window's module, beside the program or where the build put it; null
// (and said on standard error) when it does not load.
const scandroft::TWindowEntries* WindowEntries() {
  std::string failure;
  const auto* entries = static_cast<const scandroft::TWindowEntries*>(scandroft::LoadProgramModule(
      scandroft::kWindowModuleFile, {scandroft::ProgramFolder(), SCANDROFT_MODULE_DIR},
      scandroft::kWindowModuleEntry, failure));
  if (!entries) std::fprintf(stderr, "Scandroft cannot open its window: %s\n", failure.c_str());
  return entries;
}

// Archives still open are written while everything they need still
// stands, not by the list's destructor after the libraries have ended;
// what cannot be written is said and fails the exit status.
int CloseArchives(int status) {
  for (const std::string& error : scandroft::ArchiveList().ReleaseAll()) {
    std::fprintf(stderr, "Scandroft: %s\n", error.c_str());
    if (status == 0) status = 1;
  }
  return status;
}

bool IsUninstall(const std::string& argument) {
  std::string lower = argument;
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return lower == "/uninstall";
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> arguments(argv + 1, argv + argc);
  if (arguments.size() == 1 && (arguments[0] == "--help" || arguments[0] == "-help")) {
    std::fputs(scandroft::CommandLineUsage(), stdout);
    return 0;
  }
  // Not portable: the folder verbs point at this copy, or "/uninstall"
  // takes them away. A portable copy leaves the user's desktop alone.
  if (!scandroft::ProgramOnRemovableDrive()) {
    if (!arguments.empty() && IsUninstall(arguments[0])) {
      const scandroft::TWindowEntries* window = WindowEntries();
      return window ? window->RunUninstall(!scandroft::NoDisplay()) : 2;
    }
    scandroft::RegisterFolderContextMenu(scandroft::ProgramFileName(), scandroft::UserDataFolder());
  }
  scandroft::InitFoundations();
  scandroft::InitModel();
  scandroft::InitUi();
  scandroft::PrepareSchemeFolder();
  if (scandroft::StartsBatchRun(arguments, scandroft::NoDisplay())) {
    // A batch run walks many files and exits: it takes the batch heap. A
    // window's threads keep their own arenas.
    scandroft::UseBatchAllocation();
    return CloseArchives(scandroft::RunBatchCommandLine(arguments));
  }
  const scandroft::TWindowEntries* window = WindowEntries();
  return window ? CloseArchives(window->RunWindowProgram(arguments)) : 2;
}

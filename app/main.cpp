#include <cctype>
#include <cstdio>
#include <string>
#include <vector>

#include "app/batch/batch_run.h"
#include "app/desktop/folder_verbs.h"
#include "app/window/form/window_module.h"
#include "foundations/foundations.h"
#include "model/model.h"
#include "platform/batch_memory.h"
#include "platform/environment.h"
#include "platform/program_module.h"
#include "ui/prefs/installed_schemes.h"
#include "ui/ui.h"

namespace {

const char kUsage[] =
    "Usage: Scandroft [FILE...] [OPTION...]\n"
    "Without arguments Scandroft opens its window; files and options fill its panes and may\n"
    "start a run there. With -quit, or without a display, it runs once without a window:\n"
    "  Scandroft ACTION.mxa -folderrecurse DIR -preview -save out.txt -quit\n"
    "  Scandroft -replace -searchtext OLD -replacetext NEW -folderrecurse DIR -execute -quit\n"
    "Files: .mxa action, .mxf file selection, .mxr results, .mxl library, .mxu undo history,\n"
    "  a folder (searched with its subfolders), anything else opens in the editor.\n"
    "Options: -search -replace -collect -find -searchtext T -replacetext T -searchbytes HEX\n"
    "  -replacebytes HEX -regex -literal -delimitprefix T -delimitsearch T -delimitreplace T\n"
    "  -optnonoverlap 0|1 -optdotall 0|1 -optwords 0|1 -optcase 0|1 -optadaptive 0|1\n"
    "  -optinvert 0|1 -target TYPE [DEST [LOCATION]] -backup TYPE [DEST [LOCATION]]\n"
    "  -optbinary 0|1 -optarchives 0|1 -folder LIST -folderrecurse LIST\n"
    "  -masks INCLUDE EXCLUDE REGEX -resultsoptions N... -save FILE [ENCODING]\n"
    "  -preview -execute -quick -quit\n"
    "A run without a window exits with 0 on success, 1 when the run or a file reported an\n"
    "error or it was interrupted, 2 for a bad command line or input file.\n"
    "Scandroft /uninstall removes its folder verbs from the desktop's menus and exits with 1;\n"
    "while a Scandroft window is open it removes nothing and exits with 0.\n";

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

bool IsUninstall(const std::string& argument) {
  std::string lower = argument;
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return lower == "/uninstall";
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> arguments(argv + 1, argv + argc);
  if (arguments.size() == 1 && (arguments[0] == "--help" || arguments[0] == "-help")) {
    std::fputs(kUsage, stdout);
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
    return scandroft::RunBatchCommandLine(arguments);
  }
  const scandroft::TWindowEntries* window = WindowEntries();
  return window ? window->RunWindowProgram(arguments) : 2;
}

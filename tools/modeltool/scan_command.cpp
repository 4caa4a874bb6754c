// modeltool scan PATH [--include MASKS] [--recurse] [--hidden]: marks the
// folder PATH (with the include masks, recursing into subfolders when
// asked), walks it as a run does and prints each included file, then
// "N files, S bytes". Folders that cannot be read go to standard error
// and make the exit status 1.
#include <cstdio>
#include <string>

#include "model/prefs/base_prefs.h"
#include "model/selection/file_selection.h"
#include "model/selection/fs_archive.h"
#include "model/selection/fs_drive.h"
#include "platform/files.h"
#include "tools/modeltool/commands.h"

namespace scandroft::modeltool {

namespace {

void PrintIncluded(const TFSFolder& folder, std::string& out) {
  for (int i = 0; i < folder.FolderCount(); ++i) PrintIncluded(*folder.Folders(i), out);
  for (int i = 0; i < folder.ArchiveCount(); ++i) PrintIncluded(*folder.Archives(i), out);
  for (int i = 0; i < folder.FileCount(); ++i) {
    const TFSFile& file = *folder.Files(i);
    if (!file.Included()) continue;
    out += file.GetPath(false);
    out += '\n';
    // Large trees print in pieces.
    if (out.size() > (1 << 16)) {
      Print(out);
      out.clear();
    }
  }
}

}  // namespace

int ScanCommand(const std::vector<std::string>& args) {
  std::string path, include;
  bool recurse = false, hidden = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--include" && i + 1 < args.size())
      include = args[++i];
    else if (args[i] == "--recurse")
      recurse = true;
    else if (args[i] == "--hidden")
      hidden = true;
    else if (path.empty() && args[i].rfind("--", 0) != 0)
      path = args[i];
    else
      return Usage();
  }
  if (path.empty()) return Usage();
  path = ExpandFileName(path);
  if (!DirectoryExists(path)) throw Exception("There is no folder \"" + path + "\"");

  TScandroftBasePrefs prefs;
  prefs.HiddenFiles = hidden;
  SetBasePrefs(&prefs);
  TScandroftFileSelection selection;
  TFSItem* item = path == "/" ? selection.Root()
                              : selection.Root()->FindOrCreateChild(path.substr(1) + "/", true, true, false);
  auto* folder = dynamic_cast<TFSFolder*>(item);
  int status = 0;
  TScanEvents events;
  events.Error = [&](const std::string& where, const std::string& message) {
    std::fprintf(stderr, "modeltool: %s: %s\n", where.c_str(), message.c_str());
    status = 1;
  };
  folder->SetMarks(true, false);
  folder->SetMasks(Utf8ToWide(include), u"", false);
  folder->SetRecurseMasks(recurse);
  selection.Root()->UpdateIncluded(false, true);
  folder->Scan(smRun, events);
  selection.Root()->UpdateIncluded(false, true);
  std::string out;
  PrintIncluded(*folder, out);
  Print(out + std::to_string(folder->IncludedFiles()) + " files, " +
        std::to_string(folder->IncludedSize()) + " bytes\n");
  SetBasePrefs(nullptr);
  return status;
}

}  // namespace scandroft::modeltool

// modeltool watch PATH [--count N]: lists the folder PATH and every folder
// below it as a view keeping its listings would, prints "watching N
// folders", then one line "changed<TAB>folder" for each change the watch
// reports (the folder is listed again, so it stays watched). Ends after N
// changes, or when interrupted.
#include <cstdio>
#include <string>

#include "model/selection/file_selection.h"
#include "model/selection/fs_change_thread.h"
#include "model/selection/fs_drive.h"
#include "platform/dispatcher.h"
#include "platform/exceptions.h"
#include "platform/files.h"
#include "tools/modeltool/commands.h"

namespace scandroft::modeltool {

namespace {

void ListAll(TFSFolder& folder) {
  folder.Scan(smDisplay);
  for (int i = 0; i < folder.FolderCount(); ++i) ListAll(*folder.Folders(i));
}

}  // namespace

int WatchCommand(const std::vector<std::string>& args) {
  std::string path;
  long count = -1;
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--count" && i + 1 < args.size())
      count = std::stol(args[++i]);
    else if (path.empty() && args[i].rfind("--", 0) != 0)
      path = args[i];
    else
      return Usage();
  }
  if (path.empty()) return Usage();
  path = ExcludeTrailingPathDelimiter(ExpandFileName(path));
  if (!DirectoryExists(path)) throw Exception("There is no folder \"" + path + "\"");

  TScandroftFileSelection selection;
  selection.SetKeepScans(true);
  selection.SetWatching(true);
  TFSDrive* drive = selection.AddDrive(path);
  ListAll(*drive);
  const std::size_t watched = drive->ChangeThread() ? drive->ChangeThread()->Watcher().Count() : 0;
  Print("watching " + std::to_string(watched) + " folders\n");
  std::fflush(stdout);
  long seen = 0;
  selection.OnFolderChanged = [&](TFSFolder& folder) {
    Print("changed\t" + folder.GetPath(false) + "\n");
    std::fflush(stdout);
    ++seen;
  };
  while (count < 0 || seen < count) {
    if (CheckSynchronize(1000)) ListAll(*drive);
  }
  return 0;
}

}  // namespace scandroft::modeltool

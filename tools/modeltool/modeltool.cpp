// modeltool: the core model from the command line, for tests, fuzzing seeds,
// benchmarks and checking files by hand.
//
//   modeltool action FILE
//   modeltool zip-ls PATH
//   modeltool scan PATH [--include MASKS] [--recurse] [--hidden]
//   modeltool undo FILE
//   modeltool selection FILE [--level N]
//   modeltool mounts [--mountinfo FILE]
//   modeltool watch PATH [--count N]
//   modeltool target --type T --dest D --location L [--search F] [--copy|--move] SOURCE...
//   modeltool backup-name --type T --dest D --location L [--search F] [--make] SOURCE...
//   modeltool roundtrip FILE
//   modeltool load-old FILE
//
// "action" reads FILE, an XML document whose root element is "action" (the
// XML declaration may be missing), prints the action's description (lines
// ended by LF, carriage returns dropped), an empty line, and the action
// written back as a document of its own.
//
// "zip-ls" lists an archive (PATH may name a nested one, "a.zip::b.zip"),
// members of nested archives too: "size<TAB>yyyy-mm-dd hh:nn:ss<TAB>path".
//
// "scan" walks the folder PATH as a run does and prints the included
// files and their count and size.
//
// "undo" reads the undo history FILE and writes it to standard output; the
// status is 1 when that is not FILE's bytes exactly.
//
// "mounts" prints the drives of a selection made from the mount table.
//
// "watch" lists PATH and its folders and prints the folders that change.
//
// "selection" reads the selection element that is FILE's root and writes
// it back (level 0 as stored files hold it, or N of 0..3).
//
// "target" prints the target path of each source, "backup-name" the backup
// path of each source's target (target_command.cpp has their options).
//
// "roundtrip" loads the stored file FILE of any kind, writes it again with
// the writer of its kind and compares: the status is 1 when the bytes
// differ (the first differing byte is named).
//
// "load-old" converts FILE, a file list, action or results file of versions
// 1 and 2, and prints the "fileselection" and "action" elements it gives.
//
// Exit status: 0 on success, 1 when a command reported errors on the way, 2
// for bad arguments or input that cannot be read (the message on standard
// error).
#include <cstdio>
#include <string>
#include <vector>

#include "foundations/foundations.h"
#include "model/archive/archive_list.h"
#include "model/model.h"
#include "platform/exceptions.h"
#include "tools/modeltool/commands.h"

namespace scandroft::modeltool {

int Usage() {
  std::fputs("usage: modeltool action FILE\n"
             "       modeltool zip-ls PATH\n"
             "       modeltool scan PATH [--include MASKS] [--recurse] [--hidden]\n"
             "       modeltool undo FILE\n"
             "       modeltool selection FILE [--level N]\n"
             "       modeltool mounts [--mountinfo FILE]\n"
             "       modeltool watch PATH [--count N]\n"
             "       modeltool target --type T --dest D --location L [--search F] [--copy|--move] SOURCE...\n"
             "       modeltool backup-name --type T --dest D --location L [--search F] [--make] SOURCE...\n"
             "       modeltool roundtrip FILE\n"
             "       modeltool load-old FILE\n",
             stderr);
  return 2;
}

void Print(const std::string& text) { std::fwrite(text.data(), 1, text.size(), stdout); }

}  // namespace scandroft::modeltool

int main(int argc, char** argv) {
  using namespace scandroft;
  InitFoundations();
  InitModel();
  if (argc < 2) return modeltool::Usage();
  const std::string command = argv[1];
  const std::vector<std::string> args(argv + 2, argv + argc);
  int status;
  try {
    if (command == "action")
      status = modeltool::ActionCommand(args);
    else if (command == "zip-ls")
      status = modeltool::ZipListCommand(args);
    else if (command == "scan")
      status = modeltool::ScanCommand(args);
    else if (command == "undo")
      status = modeltool::UndoCommand(args);
    else if (command == "selection")
      status = modeltool::SelectionCommand(args);
    else if (command == "mounts")
      status = modeltool::MountsCommand(args);
    else if (command == "watch")
      status = modeltool::WatchCommand(args);
    else if (command == "target")
      status = modeltool::TargetCommand(args);
    else if (command == "backup-name")
      status = modeltool::BackupNameCommand(args);
    else if (command == "roundtrip")
      status = modeltool::RoundTripCommand(args);
    else if (command == "load-old")
      status = modeltool::LoadOldCommand(args);
    else
      return modeltool::Usage();
  } catch (const Exception& error) {
    std::fprintf(stderr, "modeltool: %s\n", error.Message().c_str());
    status = 2;
  }
  for (const std::string& error : ArchiveList().ReleaseAll()) {
    std::fprintf(stderr, "modeltool: %s\n", error.c_str());
    status = 2;
  }
  return status;
}

// write_action: an action file (.mxa) built from options, for the scripts
// that run the engine from the command line.
//
//   write_action OUT.mxa [--action NAME] [--type NAME] [--search TEXT]
//                [--search-file PATH]
//                [--item TEXT]... [--replace TEXT] [--case] [--words]
//                [--target NAME] [--backup NAME]
//
// NAMEs are the stored names ("replace", "literal list", "same",
// "multi name"). Several --item options make a list; texts are UTF-8.
// Defaults: a case-insensitive regex search, no target, no backup.
#include <cstdio>
#include <string>

#include "foundations/foundations.h"
#include "model/action/action.h"
#include "model/model.h"
#include "model/stored/stored_files.h"
#include "model/types/enums.h"
#include "platform/exceptions.h"

namespace {

std::string ReadWholeFile(const std::string& path) {
  std::string text;
  if (FILE* f = std::fopen(path.c_str(), "rb")) {
    char buffer[65536];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, f)) > 0;) text.append(buffer, n);
    std::fclose(f);
  }
  return text;
}

int Usage() {
  std::fputs("usage: write_action OUT.mxa [--action NAME] [--type NAME] [--search TEXT] [--item TEXT]...\n"
             "                    [--replace TEXT] [--case] [--words] [--target NAME] [--backup NAME]\n",
             stderr);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace scandroft;
  InitFoundations();
  InitModel();
  if (argc < 2) return Usage();
  TScandroftAction action;
  action.BackupType = btNone;
  try {
    for (int i = 2; i < argc; ++i) {
      const std::string option = argv[i];
      if (option == "--case") {
        action.CaseSensitive = true;
        continue;
      }
      if (option == "--words") {
        action.WholeWords = true;
        continue;
      }
      if (i + 1 >= argc) return Usage();
      const std::string value = argv[++i];
      if (option == "--action")
        action.ActionType = StrToActionType(value);
      else if (option == "--type")
        action.SearchType = StrToSearchType(value);
      else if (option == "--search")
        action.SearchText = Utf8ToWide(value);
      else if (option == "--search-file")  // texts too long for a command line
        action.SearchText = Utf8ToWide(ReadWholeFile(value));
      else if (option == "--item")
        action.SearchTexts.push_back(Utf8ToWide(value));
      else if (option == "--replace")
        action.Replacement = Utf8ToWide(value);
      else if (option == "--target")
        action.TargetType = StrToTargetType(value);
      else if (option == "--backup")
        action.BackupType = StrToBackupType(value);
      else
        return Usage();
    }
    SaveActionFile(argv[1], nullptr, action);
  } catch (const Exception& error) {
    std::fprintf(stderr, "write_action: %s\n", error.Message().c_str());
    return 2;
  }
  return 0;
}

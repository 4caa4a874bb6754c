// modeltool target --type T --dest D --location L [--search F] [--copy |
//   --move] [--sources FILE] SOURCE...
// prints the target path of each source (as a run with that action's
// target settings would use it); --copy or --move also copies or moves the
// source there.
//
// modeltool backup-name --type T --dest D --location L [--search F]
//   [--target-type T --target-dest D --target-location L] [--make]
//   [--sources FILE] SOURCE...
// prints the backup path of each source's target (the target type "same"
// unless given); --make also makes the backup of a target that exists.
//
// Types and places are the stored names ("copy all", "folder tree",
// "multi bak", ...). --search names the searched folder (default: the
// first source's folder); --sources reads more sources, one a line. A
// refused or failed file goes to standard error and makes the status 1.
#include <cstdio>
#include <fstream>
#include <map>
#include <string>

#include "model/target/backup_control.h"
#include "model/target/target_control.h"
#include "model/types/enums.h"
#include "platform/exceptions.h"
#include "platform/files.h"
#include "tools/modeltool/commands.h"

namespace scandroft::modeltool {

namespace {

struct TOptions {
  std::map<std::string, std::string> Values;  // "--type" → "copy all"
  std::map<std::string, bool> Flags;
  std::vector<std::string> Sources;

  std::string Value(const std::string& name, const std::string& fallback = "") const {
    const auto it = Values.find(name);
    return it == Values.end() ? fallback : it->second;
  }
};

bool Parse(const std::vector<std::string>& args, const std::vector<std::string>& valueNames,
           const std::vector<std::string>& flagNames, TOptions& options) {
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (std::find(valueNames.begin(), valueNames.end(), arg) != valueNames.end() && i + 1 < args.size()) {
      options.Values[arg] = args[++i];
    } else if (std::find(flagNames.begin(), flagNames.end(), arg) != flagNames.end()) {
      options.Flags[arg] = true;
    } else if (arg == "--sources" && i + 1 < args.size()) {
      std::ifstream list(args[++i]);
      if (!list) throw EFOpenError("Cannot open \"%s\"", {args[i]});
      for (std::string line; std::getline(list, line);)
        if (!line.empty()) options.Sources.push_back(line);
    } else if (arg.rfind("--", 0) == 0) {
      return false;
    } else {
      options.Sources.push_back(arg);
    }
  }
  return !options.Sources.empty() && options.Values.count("--type") && options.Values.count("--dest");
}

// One line per message: CR LF pairs become "; ".
void Report(const std::string& source, std::string message) {
  for (std::size_t at; (at = message.find("\r\n")) != std::string::npos;) message.replace(at, 2, "; ");
  std::fprintf(stderr, "modeltool: %s: %s\n", source.c_str(), message.c_str());
}

std::string SearchFolder(const TOptions& options) {
  return IncludeTrailingPathDelimiter(options.Value("--search", ExtractFilePath(options.Sources.front())));
}

}  // namespace

int TargetCommand(const std::vector<std::string>& args) {
  TOptions options;
  if (!Parse(args, {"--type", "--dest", "--location", "--search"}, {"--copy", "--move"}, options)) return Usage();
  TTargetControl targets(StrToTargetType(options.Value("--type")), StrToTargetDest(options.Value("--dest")),
                         options.Value("--location"));
  targets.SetSearchFolder(SearchFolder(options));
  const bool copy = options.Flags.count("--copy"), move = options.Flags.count("--move");
  int status = 0;
  std::string out;
  for (const std::string& source : options.Sources) {
    std::string path;
    bool ok = targets.PrepareTarget(source, path);
    if (ok && (copy || move)) ok = move ? targets.MoveToTarget() : targets.CopyToTarget();
    if (!ok) {
      Report(source, targets.ErrorMessage());
      status = 1;
      continue;
    }
    out += path + '\n';
    if (out.size() > (1 << 16)) {
      Print(out);
      out.clear();
    }
  }
  Print(out);
  try {
    targets.ReleaseCurrentArchive();
  } catch (const Exception& error) {
    Report(options.Value("--location"), error.Message());
    status = 1;
  }
  return status;
}

int BackupNameCommand(const std::vector<std::string>& args) {
  TOptions options;
  if (!Parse(args, {"--type", "--dest", "--location", "--search", "--target-type", "--target-dest",
                    "--target-location"},
             {"--make"}, options))
    return Usage();
  TTargetControl targets(StrToTargetType(options.Value("--target-type", "same")),
                         StrToTargetDest(options.Value("--target-dest", "single folder")),
                         options.Value("--target-location"));
  TBackupControl backups(StrToBackupType(options.Value("--type")), StrToBackupDest(options.Value("--dest")),
                         options.Value("--location"));
  targets.SetSearchFolder(SearchFolder(options));
  backups.SetSearchFolder(SearchFolder(options));
  const bool make = options.Flags.count("--make");
  int status = 0;
  for (const std::string& source : options.Sources) {
    std::string path, name;
    if (!targets.PrepareTarget(source, path)) {
      Report(source, targets.ErrorMessage());
      status = 1;
      continue;
    }
    if (make && targets.FileExists()) {
      if (!backups.MakeBackup(targets, true, name)) {
        Report(source, backups.ErrorMessage());
        status = 1;
        continue;
      }
    } else {
      backups.MakeBackupName(targets, name);
    }
    Print(name + '\n');
  }
  try {
    backups.ReleaseCurrentArchive();
    targets.ReleaseCurrentArchive();
  } catch (const Exception& error) {
    Report(options.Value("--location"), error.Message());
    status = 1;
  }
  return status;
}

}  // namespace scandroft::modeltool

// Runs of tools/runaction over small trees on disk, and what a run left
// behind: file bytes, modes and dates, backups, temporary files, the undo
// record.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <ctime>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "model/types/enums.h"

namespace scandroft {

class TScandroftAction;
class TScandroftFileSelection;
class TScandroftPrefs;
struct TUndoFileRecord;

namespace e2e {

// Every fixture file gets this modification time, far from now, so that a
// kept date and a fresh one differ plainly.
inline constexpr std::time_t kFixtureTime = 1000000000;

struct TFixtureFile {
  std::string Path;  // relative to the tree's root
  std::string Bytes;
  mode_t Mode = 0644;
};

// Writes the files (folders as needed) with their modes and kFixtureTime.
void MakeTree(const std::string& root, const std::vector<TFixtureFile>& files);

struct TFileState {
  std::string Bytes;
  mode_t Mode = 0;  // permission bits
  std::timespec MTime{};
  bool operator==(const TFileState& other) const {
    return Bytes == other.Bytes && Mode == other.Mode && MTime.tv_sec == other.MTime.tv_sec &&
           MTime.tv_nsec == other.MTime.tv_nsec;
  }
};

// Every regular file below root (hidden ones too), by path relative to it.
std::map<std::string, TFileState> Snapshot(const std::string& root);
// Paths (relative) of the engine's temporary files below root.
std::vector<std::string> TempLeftovers(const std::string& root);

// One line of runaction's per-file output.
struct TFileLine {
  std::int64_t Matches = 0;
  int Error = 0;  // 0 for "-"
  std::string Message;
};

struct TRunResult {
  int Status = -1;  // exit status; -signal when a signal ended it
  std::string Out;
  std::string Err;
  // By path, relative to the run's root where it lies below it; in output
  // order in Order.
  std::map<std::string, TFileLine> Files;
  std::vector<std::string> Order;
  // Lines that were no file line but the rest of the message before them.
  int SplitLines = 0;
};

// The path of the runaction program, empty when the build has none.
std::string RunactionPath();
// Why a test that needs feature ("search", "replace", "collect-single",
// "find-move", ...) cannot run yet; empty when runaction has it.
std::string Missing(const std::string& feature);

// A place to run in: the tree's root, the action and undo files, and a
// private configuration, data (trash) and runtime folder for the program.
class TRunPlace {
 public:
  explicit TRunPlace(const std::string& folder);

  const std::string& Root() const { return FRoot; }
  std::string Path(const std::string& relative) const { return FRoot + "/" + relative; }
  // A path below the root made relative to it; any other path unchanged.
  std::string Relative(const std::string& path) const;
  const std::string& UndoFile() const { return FUndoFile; }
  const std::string& ResultsFile() const { return FResultsFile; }
  const std::string& DataHome() const { return FDataHome; }

  // From now on the action file carries this selection, and a run given
  // no arguments runs over it instead of the root.
  void UseActionSelection(std::shared_ptr<TScandroftFileSelection> selection) { FSelection = std::move(selection); }

  // Writes the preferences the program reads, changed by edit.
  void SetPrefs(const std::function<void(TScandroftPrefs&)>& edit) const;
  // Saves the action and returns runaction's command line for it: mode,
  // undo and results files, extra options, then the arguments (without
  // any: the root, or nothing when the action carries a selection).
  std::vector<std::string> CommandLine(const TScandroftAction& action, TExecutionMode mode,
                                       const std::vector<std::string>& options = {},
                                       const std::vector<std::string>& arguments = {}) const;
  // Runs it to its end (a watchdog kills it after timeoutSeconds).
  TRunResult Run(const TScandroftAction& action, TExecutionMode mode,
                 const std::vector<std::string>& options = {},
                 const std::vector<std::string>& arguments = {}, int timeoutSeconds = 60,
                 bool unprivileged = false) const;
  // Starts a command line with this place's environment; stdout and
  // stderr go to the files named. Unprivileged runs it as "nobody" when the
  // test runs as root. The child's process id.
  pid_t Start(const std::vector<std::string>& commandLine, const std::string& outFile,
              const std::string& errFile, bool unprivileged = false) const;
  // Waits for a started run (killing it after timeoutSeconds) and parses
  // its output.
  TRunResult Finish(pid_t child, const std::string& outFile, const std::string& errFile,
                    int timeoutSeconds = 60) const;

 private:
  std::shared_ptr<TScandroftFileSelection> FSelection;
  std::string FFolder, FRoot, FConfigHome, FDataHome, FRuntime, FActionFile, FUndoFile,
      FResultsFile;
};

// A selection with the folder and everything below it marked.
std::shared_ptr<TScandroftFileSelection> FolderSelection(const std::string& folder);

// The files of the newest action of an undo history; empty when the file
// is missing or holds no action.
std::vector<TUndoFileRecord> NewestUndoFiles(const std::string& historyFile);

// A path below root made relative to it; any other path unchanged.
std::string RelativePath(const std::string& root, std::string path);
// Parses runaction's per-file output; paths below root become relative.
void ParseOutput(const std::string& root, TRunResult& run);

}  // namespace e2e
}  // namespace scandroft

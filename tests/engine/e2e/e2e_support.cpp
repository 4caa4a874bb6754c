/*
 * Sets up a folder tree with its own settings, runs the runaction program on it in a child
 * process, and turns the printed lines, the files on disk and the saved undo history into values
 * that tests can compare. Run does the whole round: it saves the action, builds the command line,
 * starts the child with its output sent to two files, waits for it and parses the result. Start
 * and Finish can also be called apart, when a test has to act while the child runs. Paths below
 * the tree are reported relative to its root.
 */
#include "tests/engine/e2e/e2e_support.h"

#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <thread>

#include "model/action/action.h"
#include "model/selection/file_selection.h"
#include "model/selection/fs_item.h"
#include "model/stored/stored_files.h"
#include "model/undo/undo_action.h"
#include "model/undo/undo_history.h"
#include "model/undo/undo_journal.h"
#include "platform/settings.h"
#include "platform/streams.h"
#include "tests/support/child_process.h"
#include "tests/support/file_io.h"
#include "ui/prefs/prefs.h"

namespace fs = std::filesystem;

namespace scandroft::e2e {

// A failed ASSERT leaves this function but not the calling test, so the tree may then be
// incomplete.
void MakeTree(const std::string& root, const std::vector<TFixtureFile>& files) {
  for (const TFixtureFile& file : files) {
    const std::string path = root + "/" + file.Path;
    fs::create_directories(fs::path(path).parent_path());
    test::WriteFile(path, file.Bytes);
    // The mode is set explicitly, since the umask limits the mode a new file gets.
    ASSERT_EQ(chmod(path.c_str(), file.Mode), 0) << path;
    const timespec times[2] = {{kFixtureTime, 0}, {kFixtureTime, 0}};
    // Comes last, because writing the content would set a new modification time.
    ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0) << path;
  }
}

std::map<std::string, TFileState> Snapshot(const std::string& root) {
  std::map<std::string, TFileState> files;
  std::error_code error;
  // With an error code the walk ends instead of throwing, so a missing root gives an empty map.
  for (auto it = fs::recursive_directory_iterator(root, error); !error && it != fs::end(it);
       it.increment(error)) {
    struct stat info;
    // lstat does not follow links, so symbolic links are skipped like folders.
    if (lstat(it->path().c_str(), &info) != 0 || !S_ISREG(info.st_mode)) continue;
    TFileState& state = files[fs::relative(it->path(), root).string()];
    state.Bytes = test::ReadFile(it->path());
    // Drops the file type and keeps the permission, setuid, setgid and sticky bits: 0100644
    // becomes 0644.
    state.Mode = info.st_mode & 07777;
    state.MTime = info.st_mtim;
  }
  return files;
}

std::vector<std::string> TempLeftovers(const std::string& root) {
  std::vector<std::string> found;
  std::error_code error;
  for (auto it = fs::recursive_directory_iterator(root, error); !error && it != fs::end(it);
       it.increment(error))
    if (it->path().filename().string().find(".Scandroft~Temp~") != std::string::npos)
      found.push_back(fs::relative(it->path(), root).string());
  return found;
}

std::string RunactionPath() {
#ifdef RUNACTION_PATH
  return RUNACTION_PATH;
#else
  return {};
#endif
}

// Returns an empty text if the feature can be tested, otherwise the reason why not. The missing
// program is checked first, as no feature works without it.
std::string Missing(const std::string& feature) {
  // What runaction can do so far; grows as its pieces land.
  static const std::set<std::string> built = {"search", "replace", "replace-copy", "collect", "collect-single", "find", "find-list", "find-copy", "find-move", "find-delete"};
  if (RunactionPath().empty()) return "tools/runaction is not built";
  if (!built.count(feature)) return "runaction cannot " + feature + " yet";
  return {};
}

TRunPlace::TRunPlace(const std::string& folder)
    : FFolder(folder),
      FRoot(folder + "/tree"),
      FConfigHome(folder + "/env/config"),
      FDataHome(folder + "/env/data"),
      FRuntime(folder + "/env/runtime"),
      FActionFile(folder + "/env/action.mxa"),
      FUndoFile(folder + "/env/history.mxu"),
      FResultsFile(folder + "/env/results.mxr") {
  // This also creates the "env" folder above the last three, which is why it is listed separately
  // for chmod below.
  for (const std::string& path : {FRoot, FConfigHome, FDataHome, FRuntime})
    fs::create_directories(path);
  // The XDG rules want the runtime folder to be open to its owner alone, so it is left out of the
  // loop below.
  fs::permissions(FRuntime, fs::perms::owner_all);
  // A run as "nobody" must reach the whole place.
  for (const std::string& path : {FFolder, FFolder + "/env", FRoot, FConfigHome, FDataHome})
    chmod(path.c_str(), 0777);
}

// Starts from default settings, so values from an earlier call are not kept. The file lies under
// the folder that Start passes on as XDG_CONFIG_HOME, so this must be called before the child
// starts.
void TRunPlace::SetPrefs(const std::function<void(TScandroftPrefs&)>& edit) const {
  TScandroftPrefs prefs;
  edit(prefs);
  TMemIniFile store(FConfigHome + "/Scandroft/Scandroft3.ini");
  prefs.SavePrefs(store);
  store.UpdateFile();
}

std::vector<std::string> TRunPlace::CommandLine(const TScandroftAction& action, TExecutionMode mode,
                                                const std::vector<std::string>& options,
                                                const std::vector<std::string>& arguments) const {
  // Building the line also writes the action file. Its name is fixed, so a second call replaces
  // the action that an earlier line refers to.
  SaveActionFile(FActionFile, FSelection.get(), action);
  std::vector<std::string> line = {RunactionPath(),  "--mode",    std::string(StoredName(mode)),
                                   "--undo",         FUndoFile,   "--results",
                                   FResultsFile};
  line.insert(line.end(), options.begin(), options.end());
  line.push_back(FActionFile);
  // Without arguments the tree root is searched, unless a selection stored in the action file
  // already names the files.
  if (arguments.empty()) {
    if (!FSelection) line.push_back(FRoot);
  } else {
    line.insert(line.end(), arguments.begin(), arguments.end());
  }
  return line;
}

pid_t TRunPlace::Start(const std::vector<std::string>& commandLine, const std::string& outFile,
                       const std::string& errFile, bool unprivileged) const {
  return test::StartChild([&] {
    // Opened before the change of user, so an unprivileged child can still write to files it could
    // not open itself. The exit codes 120, 121 and 122 tell which step of the start failed.
    const int out = open(outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
    const int err = open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
    if (out < 0 || err < 0 || dup2(out, 1) < 0 || dup2(err, 2) < 0) _exit(120);
    setenv("XDG_CONFIG_HOME", FConfigHome.c_str(), 1);
    setenv("XDG_DATA_HOME", FDataHome.c_str(), 1);
    setenv("XDG_RUNTIME_DIR", FRuntime.c_str(), 1);
    setenv("LC_ALL", "C.UTF-8", 1);
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    // The order matters: after setuid the process may no longer change its groups. If the tests do
    // not run as root, this is skipped and the child keeps the current user.
    if (unprivileged && geteuid() == 0 &&
        (setgroups(0, nullptr) != 0 || setgid(65534) != 0 || setuid(65534) != 0))
      _exit(121);
    std::vector<char*> argv;
    // execv wants pointers to non-const text but does not change it. The pointers belong to
    // commandLine, which must live until the call.
    for (const std::string& arg : commandLine) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    // Returns only on failure. It does not search PATH, so an empty or wrong program path ends in
    // code 122.
    execv(argv[0], argv.data());
    _exit(122);
  });
}

TRunResult TRunPlace::Finish(pid_t child, const std::string& outFile, const std::string& errFile,
                             int timeoutSeconds) const {
  TRunResult run;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeoutSeconds);
  int status = 0;
  for (;;) {
    // Asks without blocking, so that the deadline can be checked between the pauses of 5 ms.
    const pid_t done = waitpid(child, &status, WNOHANG);
    if (done == child) break;
    if (std::chrono::steady_clock::now() >= deadline) {
      kill(child, SIGKILL);
      ADD_FAILURE() << "runaction did not finish within " << timeoutSeconds << " s";
      // The killed child must still be collected, or it would remain as a zombie and status would
      // not be set.
      waitpid(child, &status, 0);
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  // A signal is stored as a negative number, so a child killed after the timeout gives -9, while a
  // normal exit with code 3 gives 3.
  run.Status = WIFSIGNALED(status) ? -WTERMSIG(status) : WEXITSTATUS(status);
  // Read after the child has ended, so its output is complete.
  run.Out = test::ReadFile(outFile);
  run.Err = test::ReadFile(errFile);
  ParseOutput(FRoot, run);
  return run;
}

TRunResult TRunPlace::Run(const TScandroftAction& action, TExecutionMode mode,
                          const std::vector<std::string>& options,
                          const std::vector<std::string>& arguments, int timeoutSeconds,
                          bool unprivileged) const {
  // The names are fixed, so the next run overwrites them; Finish has copied the texts into its
  // result by then.
  const std::string out = FFolder + "/env/out.txt", err = FFolder + "/env/err.txt";
  const pid_t child = Start(CommandLine(action, mode, options, arguments), out, err, unprivileged);
  return Finish(child, out, err, timeoutSeconds);
}

std::string RelativePath(const std::string& root, std::string path) {
  // The slash is part of the comparison: for the root "/t/tree", "/t/tree/a/b" becomes "a/b", but
  // "/t/tree2/a" stays whole.
  if (path.compare(0, root.size() + 1, root + "/") == 0) path.erase(0, root.size() + 1);
  return path;
}

std::string TRunPlace::Relative(const std::string& path) const { return RelativePath(FRoot, path); }

// Expects lines of path, match count and error, separated by tabs, with "-" for no error. A line
// with fewer than two tabs is taken as the continuation of the message before it.
void ParseOutput(const std::string& root, TRunResult& run) {
  std::size_t start = 0;
  while (start < run.Out.size()) {
    std::size_t end = run.Out.find('\n', start);
    // The last line may lack its line break.
    if (end == std::string::npos) end = run.Out.size();
    const std::string line = run.Out.substr(start, end - start);
    start = end + 1;
    const std::size_t tab1 = line.find('\t');
    const std::size_t tab2 = tab1 == std::string::npos ? tab1 : line.find('\t', tab1 + 1);
    if (tab2 == std::string::npos) {
      // The rest of a message that held a line break.
      if (run.Order.empty()) {
        ADD_FAILURE() << "not a file line: " << line;
      } else {
        run.Files[run.Order.back()].Message += "\n" + line;
        ++run.SplitLines;
      }
      continue;
    }
    const std::string path = RelativePath(root, line.substr(0, tab1));
    // If a path is printed twice, both lines share this entry and the later count wins, while
    // Order lists the path twice.
    TFileLine& file = run.Files[path];
    file.Matches = std::atoll(line.substr(tab1 + 1, tab2 - tab1 - 1).c_str());
    const std::string error = line.substr(tab2 + 1);
    if (error != "-") {
      // atoi stops at the space: "13 Permission denied" gives the error 13 and the message
      // "Permission denied".
      file.Error = std::atoi(error.c_str());
      const std::size_t space = error.find(' ');
      if (space != std::string::npos) file.Message = error.substr(space + 1);
    }
    run.Order.push_back(path);
  }
}

std::shared_ptr<TScandroftFileSelection> FolderSelection(const std::string& folder) {
  auto selection = std::make_shared<TScandroftFileSelection>();
  auto* node = dynamic_cast<TFSFolder*>(selection->FindItem(folder + "/", false, true, false));
  // On failure the test is marked as failed, and the caller still gets a selection instead of a
  // null pointer.
  if (!node) {
    ADD_FAILURE() << folder << " cannot be placed in a selection";
    return selection;
  }
  node->SetMarks(true, false);
  node->SetRecurseMasks(true);
  selection->UpdateIncluded();
  return selection;
}

// A missing file and a history without actions both give an empty list.
std::vector<TUndoFileRecord> NewestUndoFiles(const std::string& historyFile) {
  std::vector<TUndoFileRecord> files;
  if (!test::PathExists(historyFile)) return files;
  const std::unique_ptr<TScandroftUndo> history = LoadUndoHistoryFile(historyFile);
  if (history->Count() == 0) return files;
  TUndoAction& action = history->Actions(0);
  for (int i = 0; i < action.FileCount(); ++i) {
    const TUndoFile& file = action.Files(i);
    // The values are copied, since the history and its files are destroyed when this function
    // returns.
    TUndoFileRecord record;
    record.SourceFile = file.SourceFile;
    record.TargetFile = file.TargetFile;
    record.BackupFile = file.BackupFile;
    record.BackupNeeded = file.BackupNeeded;
    files.push_back(record);
  }
  return files;
}

}  // namespace scandroft::e2e

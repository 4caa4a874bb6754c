// A replace killed outright (SIGKILL, no chance to clean up) at several
// moments: no temporary output is ever visible, and every file is its old
// self or its new self with its backup.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <map>

#include <gtest/gtest.h>

#include "platform/files.h"
#include "platform/unnamed_temp.h"
#include "tests/engine/run/run_support.h"
#include "tests/support/file_io.h"

namespace scandroft::test {
namespace {

constexpr int kFiles = 300;

std::string Name(int i) { return "d" + std::to_string(i % 3) + "/f" + std::to_string(i) + ".txt"; }
std::string Old(int i) { return "line cat " + std::to_string(i) + "\ncat again\n"; }
std::string New(int i) { return "line dog " + std::to_string(i) + "\ndog again\n"; }

class KillRun : public TRunTest {
 protected:
  KillRun() {
    SetLiteral(Action, atReplace, "cat", "dog");
    Action.TargetType = ttSame;
    Action.BackupType = btSingleBak;
  }

  // Runs the replace in a child that kills itself as file killAt (1-based)
  // starts; 0: never. The child's end status.
  int RunKilled(int killAt, bool unnamed = true) {
    const pid_t child = fork();
    if (child == 0) {
      UseUnnamedTemps(unnamed);
      int started = 0;
      Core.OnProgressSearch = [&](const std::string&, std::int64_t) {
        if (++started == killAt) raise(SIGKILL);
      };
      Run(emExecute);
      _exit(0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    return status;
  }

  // What is wrong with the tree: stray names, and files neither old nor
  // new-with-backup. Counts the new ones.
  std::string Faults(int& changed) const {
    std::string faults;
    changed = 0;
    std::map<std::string, bool> expected;
    for (int i = 0; i < kFiles; ++i) expected[Dir / Name(i)] = true;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(Dir.Path())) {
      if (entry.is_directory()) continue;
      std::string path = entry.path().string();
      if (path.size() > 4 && path.compare(path.size() - 4, 4, ".bak") == 0) path.resize(path.size() - 4);
      if (!expected.count(path)) faults += "stray " + entry.path().string() + "\n";
    }
    for (int i = 0; i < kFiles; ++i) {
      const std::string path = Dir / Name(i);
      const std::string now = ReadFile(path);
      const bool hasBackup = std::filesystem::exists(path + ".bak");
      // A backup made just before the kill may stand beside the old file.
      if (hasBackup && ReadFile(path + ".bak") != Old(i)) faults += "bad backup " + path + "\n";
      if (now == New(i)) {
        ++changed;
        if (!hasBackup) faults += "changed without backup " + path + "\n";
      } else if (now != Old(i)) {
        faults += "neither old nor new " + path + "\n";
      }
    }
    return faults;
  }
};

TEST_F(KillRun, KilledAtEachMomentLeavesOldOrNewFilesOnly) {
  // Moments around the placement batches of 64 files: before the first
  // placement, just before and after a batch, late in the run; 0 runs to
  // the end.
  const int moments[] = {2, 40, 64, 65, 66, 129, 200, kFiles, 0};
  for (const int killAt : moments) {
    SCOPED_TRACE("killed as file " + std::to_string(killAt) + " starts");
    for (int i = 0; i < kFiles; ++i) {
      Put(Name(i), Old(i));
      std::filesystem::remove(Dir / Name(i) + ".bak");
    }
    const int status = RunKilled(killAt);
    if (killAt > 0) {
      ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
    } else {
      ASSERT_TRUE(WIFEXITED(status)) << status;
    }
    int changed = 0;
    EXPECT_EQ(Faults(changed), "");
    EXPECT_EQ(Leftovers(), "");
    if (killAt == 0) {
      EXPECT_EQ(changed, kFiles);
    } else if (killAt == 2) {
      EXPECT_EQ(changed, 0);
    }
    EXPECT_LT(changed, killAt == 0 ? kFiles + 1 : killAt);
  }
}

TEST_F(KillRun, HiddenTemporariesOfAKilledRunGoWithTheNextRun) {
  // Where unnamed files are refused, a killed run's outputs wait under
  // hidden names; the next run in their folders removes them.
  for (int i = 0; i < kFiles; ++i) Put(Name(i), Old(i));
  const int status = RunKilled(40, false);
  ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
  EXPECT_NE(Leftovers(".Scandroft~Temp~"), "");
  int changed = 0;
  EXPECT_EQ(Faults(changed).find("neither"), std::string::npos);
  EXPECT_EQ(changed, 0);
  // A leftover holding the search text is swept, never searched.
  const pid_t ended = fork();
  if (ended == 0) _exit(0);
  waitpid(ended, nullptr, 0);
  Put("d0/.f0.txt.Scandroft~Temp~" + std::to_string(ended) + "~ab", "cat");
  ASSERT_TRUE(WIFEXITED(RunKilled(0, false)));
  EXPECT_EQ(Leftovers(), "");
  EXPECT_EQ(Faults(changed), "");
  EXPECT_EQ(changed, kFiles);
}

}  // namespace
}  // namespace scandroft::test

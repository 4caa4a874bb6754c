// A replace over many files killed outright (SIGKILL) at many moments:
// afterwards no temporary output is visible (a hidden one of the dead run
// may stay until the undo sweeps it), every file is its old self or
// its new self with its backup, and the record the run wrote as it went is
// taken into the history by the built undo manager, whose undo gives back
// every original byte for byte.
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <set>
#include <sstream>
#include <thread>

#include <gtest/gtest.h>

#include "engine/run/scandroft_core.h"
#include "model/undo/undo_run_record.h"
#include "platform/unnamed_temp.h"
#include "tests/engine/run/run_support.h"
#include "tests/support/child_process.h"
#include "tests/support/file_io.h"
#include "tests/support/temp_dir.h"

namespace scandroft::test {
namespace {

namespace fs = std::filesystem;

constexpr int kFiles = 600;

std::string Name(int i) { return "d" + std::to_string(i % 4) + "/f" + std::to_string(i) + ".txt"; }
std::string Old(int i) { return "line cat " + std::to_string(i) + "\ncat again\n"; }
std::string New(int i) { return "line dog " + std::to_string(i) + "\ndog again\n"; }

struct TClientRun {
  int Status = -1;
  std::string Out;
};

class KilledRunUndo : public TRunTest {
 protected:
  KilledRunUndo() {
    SetLiteral(Action, atReplace, "cat", "dog");
    Action.TargetType = ttSame;
    Action.BackupType = btSingleBak;
    fs::create_directories(Home / "history");
  }

  std::string History() const { return Home / "history/undo.mxu"; }

  // The manager a client started outlives it for a moment and may still
  // save the history; a reset under it would see the old history come back.
  void WaitForManagerEnd() const {
    const fs::path folder = Home / "scandroft";
    if (!fs::exists(folder)) return;
    for (const auto& entry : fs::directory_iterator(folder)) {
      if (entry.path().extension() != ".lock") continue;
      const int handle = open(entry.path().c_str(), O_RDWR | O_CLOEXEC);
      if (handle < 0) continue;
      const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
      bool free = false;
      while (!(free = flock(handle, LOCK_EX | LOCK_NB) == 0) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
      close(handle);
      ASSERT_TRUE(free) << entry.path() << " is still held";
    }
  }

  void Reset() {
    WaitForManagerEnd();
    for (int i = 0; i < kFiles; ++i) {
      Put(Name(i), Old(i));
      fs::remove(Dir / Name(i) + ".bak");
    }
    for (const auto& entry : fs::directory_iterator(Home / "history")) fs::remove(entry.path());
  }

  // Runs the replace in a child that dies as file killAt (1-based) starts,
  // or is killed after delay; neither: it runs to its end. Its status.
  int RunKilled(int killAt, std::chrono::microseconds delay = {}) {
    const pid_t child = fork();
    LastRun = child;
    if (child == 0) {
      Core.UndoHistoryFile = History();
      int started = 0;
      Core.OnProgressSearch = [&](const std::string&, std::int64_t) {
        if (++started == killAt) raise(SIGKILL);
      };
      // The record is never handed over: like a kill just before that.
      Run(emExecute);
      _exit(0);
    }
    if (delay.count() > 0) {
      std::this_thread::sleep_for(delay);
      kill(child, SIGKILL);
    }
    int status = 0;
    waitpid(child, &status, 0);
    return status;
  }

  TClientRun UndoClient(const std::vector<std::string>& arguments) {
    std::vector<std::string> all{"--manager", MANAGER_PATH, "--history", History()};
    all.insert(all.end(), arguments.begin(), arguments.end());
    const std::string out = Home / "client.log";
    const std::string home = Home.Path();
    const pid_t child = test::StartProgram(
        UNDOCLIENT_PATH, all,
        {{"HOME", home}, {"XDG_CONFIG_HOME", home + "/.config"}, {"XDG_RUNTIME_DIR", home}}, out,
        out);
    int status = 0;
    waitpid(child, &status, 0);
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, ReadFile(out)};
  }

  // What is wrong with the tree: stray names, and files neither old nor
  // new with their backup. Counts the new ones.
  std::string Faults(int& changed) const {
    std::string faults;
    changed = 0;
    std::set<std::string> expected;
    for (int i = 0; i < kFiles; ++i) expected.insert(Dir / Name(i));
    for (const auto& entry : fs::recursive_directory_iterator(Dir.Path())) {
      if (entry.is_directory()) continue;
      std::string path = entry.path().string();
      if (path.size() > 4 && path.compare(path.size() - 4, 4, ".bak") == 0) path.resize(path.size() - 4);
      if (IsHiddenTempName(entry.path().filename().string())) continue;
      if (!expected.count(path)) faults += "stray " + entry.path().string() + "\n";
    }
    for (int i = 0; i < kFiles; ++i) {
      const std::string path = Dir / Name(i);
      const std::string now = ReadFile(path);
      const bool hasBackup = fs::exists(path + ".bak");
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

  // Files not back to their old bytes, and names that should not be there.
  std::string NotUndone() const {
    std::string faults;
    std::set<std::string> expected;
    for (int i = 0; i < kFiles; ++i) expected.insert(Dir / Name(i));
    for (const auto& entry : fs::recursive_directory_iterator(Dir.Path()))
      if (!entry.is_directory() && !expected.count(entry.path().string()))
        faults += "stray " + entry.path().string() + "\n";
    for (int i = 0; i < kFiles; ++i)
      if (ReadFile(Dir / Name(i)) != Old(i)) faults += "not undone " + Name(i) + "\n";
    return faults;
  }

  // Temporary outputs left in sight; hidden ones wait for the undo's sweep.
  std::string VisibleLeftovers() const {
    std::string visible;
    std::istringstream lines(Leftovers());
    for (std::string line; std::getline(lines, line);)
      if (!IsHiddenTempName(fs::path(line).filename().string())) visible += line + "\n";
    return visible;
  }

  std::string RunRecords() const {
    std::string names;
    for (const auto& entry : fs::directory_iterator(Home / "history")) {
      const std::string name = entry.path().filename().string();
      if (name.find(".run~") != std::string::npos) names += name + " ";
    }
    return names;
  }

  TTempDir Home;
  pid_t LastRun = 0;
};

TEST_F(KilledRunUndo, KilledAtEachMomentTheRecordWrittenSoFarUndoesEveryChange) {
  // A run to its end whose record was never handed over gives the length
  // of a run for the kills timed from outside.
  Reset();
  const auto start = std::chrono::steady_clock::now();
  ASSERT_TRUE(WIFEXITED(RunKilled(0)));
  const auto length = std::chrono::duration_cast<std::chrono::microseconds>(
      std::chrono::steady_clock::now() - start);
  // Kills as a file starts, around the batches of 64 files put in place
  // together, and kills from outside at fractions of the run, which land
  // anywhere, also between a batch's renames.
  struct TMoment {
    int KillAt;
    double Fraction;
  };
  std::vector<TMoment> moments = {{0, 0}};  // the whole run first
  for (const int at : {2, 64, 65, 66, 129, 200, 257, 300, 385, 449, 513, 577, 600})
    moments.push_back({at, 0});
  for (const double fraction : {0.15, 0.3, 0.45, 0.6, 0.7, 0.8, 0.9}) moments.push_back({0, fraction});
  for (const TMoment& moment : moments) {
    SCOPED_TRACE("killed at file " + std::to_string(moment.KillAt) + ", at " +
                 std::to_string(moment.Fraction) + " of the run");
    if (moment.KillAt != 0 || moment.Fraction != 0) {
      Reset();
      const int status = RunKilled(moment.KillAt, std::chrono::microseconds(static_cast<std::int64_t>(
                                                      length.count() * moment.Fraction)));
      if (moment.KillAt > 0) {
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
      }
    }
    int changed = 0;
    EXPECT_EQ(Faults(changed), "");
    EXPECT_EQ(VisibleLeftovers(), "");
    if (moment.KillAt == 2) {
      EXPECT_EQ(changed, 0);
    } else if (moment.KillAt == 0 && moment.Fraction == 0) {
      EXPECT_EQ(changed, kFiles);
    }
    if (changed == 0 && RunRecords().empty()) continue;
    EXPECT_NE(RunRecords(), "");
    // A kill between naming a new content and its rename leaves it hidden
    // beside its target; one is planted so that every undo shows the sweep.
    for (int i = 0; i < kFiles; ++i)
      if (ReadFile(Dir / Name(i)) == New(i)) {
        Put("d" + std::to_string(i % 4) + "/.f" + std::to_string(i) + ".txt.Scandroft~Temp~" +
                std::to_string(LastRun) + "~planted",
            "new content");
        break;
      }
    // The manager takes the record in as it opens the history.
    const TClientRun query = UndoClient({"query"});
    ASSERT_EQ(query.Status, 0) << query.Out;
    EXPECT_EQ(RunRecords(), "");
    // A run killed before its first file leaves a record with nothing to
    // undo, which the manager may drop.
    if (changed == 0 && query.Out.rfind("1 ", 0) != 0) continue;
    ASSERT_EQ(query.Out.rfind("1 ", 0), 0u) << query.Out;
    const TClientRun undo = UndoClient({"undo", "1"});
    EXPECT_EQ(undo.Status, 0) << undo.Out;
    EXPECT_EQ(NotUndone(), "") << undo.Out;
  }
}

TEST_F(KilledRunUndo, ARecordHandedOverOrOfARunStillGoingIsNotTakenIn) {
  Reset();
  // A run whose record went into the history removes the one on disk.
  {
    TRunOutcome outcome;
    Core.UndoHistoryFile = History();
    outcome = Run(emExecute);
    ASSERT_TRUE(outcome.RunRecord);
    EXPECT_NE(RunRecords(), "");
    // Still held by its run: the manager leaves it alone.
    const TClientRun query = UndoClient({"query"});
    EXPECT_EQ(query.Status, 0) << query.Out;
    EXPECT_EQ(query.Out.find("1 "), std::string::npos) << query.Out;
    outcome.RunRecord->Remove();
  }
  EXPECT_EQ(RunRecords(), "");
}

}  // namespace
}  // namespace scandroft::test

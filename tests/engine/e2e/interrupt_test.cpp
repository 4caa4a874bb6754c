// A replace over many files interrupted: killed with SIGKILL at random
// moments, or stopped with SIGTERM after a given number of files. No byte
// may be lost: every file is its original, or its new text with a complete
// backup of the original.
//
// SCANDROFT_KILL_ROUNDS, SCANDROFT_KILL_FILES and SCANDROFT_KILL_SEED set
// the kill test's size (5 rounds of 200 files by default; the script
// kill_replace.sh beside this file runs 20 rounds of 1,000).
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <set>
#include <thread>

#include "model/action/action.h"
#include "model/model.h"
#include "model/undo/undo_action.h"
#include "tests/engine/e2e/e2e_support.h"
#include "tests/support/file_io.h"
#include "tests/support/temp_dir.h"

namespace scandroft::e2e {
namespace {

int EnvNumber(const char* name, int fallback) {
  const char* value = std::getenv(name);
  return value && *value ? std::atoi(value) : fallback;
}

std::string Replaced(std::string text) {
  for (std::size_t at = 0; (at = text.find("needle", at)) != std::string::npos; at += 3)
    text.replace(at, 6, "pin");
  return text;
}

// Files of 1 to 16 KiB in ten folders; four in five hold "needle".
std::vector<TFixtureFile> ReplaceTree(int count, std::uint32_t seed) {
  std::mt19937 random(seed);
  const char* words[] = {"alpha", "bravo", "needle", "delta", "echo", "golf", "hotel"};
  std::vector<TFixtureFile> files;
  for (int i = 0; i < count; ++i) {
    const bool matched = random() % 5 != 0;
    const std::size_t size = 1024 + random() % (15 * 1024);
    std::string text;
    while (text.size() < size) {
      std::string word = words[random() % 7];
      if (!matched && word == "needle") word = "noodle";
      text += word;
      text += random() % 9 ? ' ' : '\n';
    }
    if (matched) text += "needle\n";
    char name[32];
    std::snprintf(name, sizeof name, "d%d/f%04d.txt", i % 10, i);
    files.push_back({name, text});
  }
  return files;
}

TScandroftAction NeedleToPin() {
  TScandroftAction action;
  action.ActionType = atReplace;
  action.SearchType = stLiteral;
  action.SearchText = u"needle";
  action.CaseSensitive = true;
  action.Replacement = u"pin";
  action.TargetType = ttSame;
  action.BackupType = btSingleBak;
  action.BackupDest = bdSameFolder;
  return action;
}

// Every file is whole: original, or new beside a complete backup. Returns
// the files that are new.
std::set<std::string> CheckNothingLost(const std::string& root, const std::vector<TFixtureFile>& files,
                                       const std::string& when) {
  std::set<std::string> changed;
  const auto now = Snapshot(root);
  for (const TFixtureFile& file : files) {
    const auto it = now.find(file.Path);
    if (it == now.end()) {
      ADD_FAILURE() << when << ": " << file.Path << " is missing";
      continue;
    }
    const std::string& bytes = it->second.Bytes;
    const auto backup = now.find(file.Path + ".bak");
    if (backup != now.end()) {
      EXPECT_EQ(backup->second.Bytes, file.Bytes) << when << ": backup of " << file.Path << " is not whole";
    }
    if (bytes == file.Bytes) continue;
    if (bytes != Replaced(file.Bytes)) {
      ADD_FAILURE() << when << ": " << file.Path << " is neither original nor new (" << bytes.size() << " of "
                    << file.Bytes.size() << " bytes)";
      continue;
    }
    EXPECT_NE(backup, now.end()) << when << ": " << file.Path << " changed without its backup";
    changed.insert(file.Path);
  }
  return changed;
}

// After a complete run every file that held the text is new with its
// backup, the others untouched.
void CheckAllReplaced(const std::string& root, const std::vector<TFixtureFile>& files, const std::string& when) {
  const std::set<std::string> changed = CheckNothingLost(root, files, when);
  for (const TFixtureFile& file : files)
    EXPECT_EQ(changed.count(file.Path), file.Bytes.find("needle") != std::string::npos ? 1u : 0u)
        << when << ": " << file.Path;
}

std::set<std::string> UndoTargets(const TRunPlace& place) {
  std::set<std::string> targets;
  for (const TUndoFileRecord& file : NewestUndoFiles(place.UndoFile()))
    targets.insert(place.Relative(file.TargetFile));
  return targets;
}

int CountBackups(const std::string& root) {
  int count = 0;
  std::error_code error;
  for (auto it = std::filesystem::recursive_directory_iterator(root, error);
       !error && it != std::filesystem::end(it); it.increment(error))
    count += it->path().extension() == ".bak";
  return count;
}

// Waits until the run made `backups` backups (so it is that far into its
// files) or ended; true when it still runs.
bool WaitForBackups(pid_t child, const std::string& root, int backups, int timeoutMs = 60000) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (std::chrono::steady_clock::now() < deadline) {
    if (CountBackups(root) >= backups) return true;
    siginfo_t info{};
    if (waitid(P_PID, static_cast<id_t>(child), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
        info.si_pid == child)
      return false;
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  return true;
}

TEST(InterruptedReplace, KilledAtRandomMomentsLosesNothing) {
  InitModel();
  if (const std::string missing = Missing("replace"); !missing.empty()) GTEST_SKIP() << missing;
  const int rounds = EnvNumber("SCANDROFT_KILL_ROUNDS", 5);
  const int count = EnvNumber("SCANDROFT_KILL_FILES", 200);
  const auto seed = static_cast<std::uint32_t>(EnvNumber("SCANDROFT_KILL_SEED", 1));
  const std::vector<TFixtureFile> files = ReplaceTree(count, seed);
  const TScandroftAction action = NeedleToPin();

  // A whole run first, to learn how long one takes.
  test::TTempDir calibration;
  TRunPlace whole(calibration.Path());
  MakeTree(whole.Root(), files);
  const auto start = std::chrono::steady_clock::now();
  const TRunResult full = whole.Run(action, emExecute, {}, {}, 600);
  const auto span = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start);
  ASSERT_EQ(full.Status, 0) << full.Err;
  CheckAllReplaced(whole.Root(), files, "whole run");
  EXPECT_EQ(TempLeftovers(whole.Root()), std::vector<std::string>());

  std::mt19937 random(seed);
  for (int round = 0; round < rounds; ++round) {
    test::TTempDir dir;
    TRunPlace place(dir.Path());
    MakeTree(place.Root(), files);
    const auto moment = std::chrono::microseconds(random() % std::max<std::int64_t>(1, span.count()));
    const std::string when = "round " + std::to_string(round) + ", killed after " +
                             std::to_string(moment.count()) + " us";
    const std::string out = dir / "out.txt", err = dir / "err.txt";
    const pid_t child = place.Start(place.CommandLine(action, emExecute), out, err);
    std::this_thread::sleep_for(moment);
    kill(child, SIGKILL);
    int status;
    waitpid(child, &status, 0);
    const std::size_t changed = CheckNothingLost(place.Root(), files, when).size();
    std::printf("%s: %zu of %d files new\n", when.c_str(), changed, count);

    // The next run finishes the work; temporary files of the killed one may
    // stay.
    const TRunResult next = place.Run(action, emExecute, {}, {}, 600);
    EXPECT_EQ(next.Status, 0) << when << "\n" << next.Err;
    CheckAllReplaced(place.Root(), files, when + ", then run again");
    if (HasFailure()) break;
  }
}

// SIGTERM once the run backed up the given number of files: the run ends
// at once with status 1, leaves no temporary file, and its undo record names
// exactly the files it changed.
TEST(InterruptedReplace, TerminatedAfterNFilesLeavesNoTemporaryFile) {
  InitModel();
  if (const std::string missing = Missing("replace"); !missing.empty()) GTEST_SKIP() << missing;
  // Far more files than the last stop point: a loaded machine may let the
  // run go on for a while between the count and the signal.
  const std::vector<TFixtureFile> files = ReplaceTree(1000, 7);
  const TScandroftAction action = NeedleToPin();
  for (int after : {1, 20, 120}) {
    SCOPED_TRACE("SIGTERM after " + std::to_string(after) + " files");
    test::TTempDir dir;
    TRunPlace place(dir.Path());
    MakeTree(place.Root(), files);
    const std::string out = dir / "out.txt", err = dir / "err.txt";
    const pid_t child = place.Start(place.CommandLine(action, emExecute), out, err);
    ASSERT_TRUE(WaitForBackups(child, place.Root(), after)) << "the run ended first";
    kill(child, SIGTERM);
    const TRunResult run = place.Finish(child, out, err, 60);
    EXPECT_EQ(run.Status, 1) << run.Err;
    EXPECT_EQ(TempLeftovers(place.Root()), std::vector<std::string>());
    const std::set<std::string> changed = CheckNothingLost(place.Root(), files, "terminated");
    EXPECT_EQ(UndoTargets(place), changed);
  }
}

}  // namespace
}  // namespace scandroft::e2e

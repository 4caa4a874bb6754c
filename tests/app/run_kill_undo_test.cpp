// A replace over many files, a move into a folder and a copy into an
// archive, each killed outright (SIGKILL) at many moments: afterwards no
// temporary output is visible (a hidden one of the dead run may stay until
// the undo sweeps it), every file is its old self or its new self with its
// backup, and the record the run wrote as it went is taken into the
// history by the built undo manager, whose undo gives back every original
// byte for byte, with its exact modification time.
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zip.h>

#include <chrono>
#include <filesystem>
#include <initializer_list>
#include <map>
#include <set>
#include <sstream>
#include <thread>
#include <vector>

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

// When a killed run dies: as file KillAt starts, or from outside after
// Fraction of a whole run's length. {0, 0} is the whole run, unkilled.
struct TKillMoment {
  int KillAt;
  double Fraction;
  bool WholeRun() const { return KillAt == 0 && Fraction == 0; }
  std::string Trace() const {
    return "killed at file " + std::to_string(KillAt) + ", at " + std::to_string(Fraction) + " of the run";
  }
  std::chrono::microseconds After(std::chrono::microseconds length) const {
    return std::chrono::microseconds(static_cast<std::int64_t>(length.count() * Fraction));
  }
};

// The whole run first, then kills as each of `files` starts and at each of
// `fractions` of the run.
std::vector<TKillMoment> KillMoments(std::initializer_list<int> files, std::initializer_list<double> fractions) {
  std::vector<TKillMoment> moments = {{0, 0}};
  for (const int at : files) moments.push_back({at, 0});
  for (const double fraction : fractions) moments.push_back({0, fraction});
  return moments;
}

// How long `run` takes, which times the kills from outside.
template <class Run>
std::chrono::microseconds LengthOf(Run&& run) {
  const auto start = std::chrono::steady_clock::now();
  run();
  return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start);
}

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

  // The replace run whole (its length times the kills from outside), then
  // killed at each moment: the tree shows no fault (TreeFaults), and the
  // record the run wrote so far, taken in by the manager, undoes every
  // change.
  void KillTable(std::initializer_list<int> files, std::initializer_list<double> fractions) {
    ResetTree();
    const auto length = LengthOf([&] { ASSERT_TRUE(WIFEXITED(RunKilled(0))); });
    if (HasFatalFailure()) return;
    for (const TKillMoment& moment : KillMoments(files, fractions)) {
      SCOPED_TRACE(moment.Trace());
      if (!moment.WholeRun()) {
        ResetTree();
        const int status = RunKilled(moment.KillAt, moment.After(length));
        if (moment.KillAt > 0) {
          ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
        }
      }
      int changed = 0;
      EXPECT_EQ(TreeFaults(changed, moment.WholeRun()), "");
      EXPECT_EQ(VisibleLeftovers(), "");
      if (moment.KillAt == 2) {
        EXPECT_EQ(changed, 0);
      } else if (moment.WholeRun()) {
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

  virtual void ResetTree() { Reset(); }
  // What is wrong with the tree after a run killed at some moment (or
  // whole); counts the files changed.
  virtual std::string TreeFaults(int& changed, bool /*wholeRun*/) const { return Faults(changed); }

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
  // Kills as a file starts, around the batches of 64 files put in place
  // together, and kills from outside at fractions of the run, which land
  // anywhere, also between a batch's renames.
  KillTable({2, 64, 65, 66, 129, 200, 257, 300, 385, 449, 513, 577, 600}, {0.15, 0.3, 0.45, 0.6, 0.7, 0.8, 0.9});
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

// Moves into one folder (a third of the names there before, kept as
// backups) and copies into a new archive, killed at moments as above.
enum class TTargetKind { MoveIntoFolder, CopyIntoArchive };

std::string Flat(int i) { return "f" + std::to_string(i) + ".txt"; }
std::string Older(int i) { return "older " + std::to_string(i) + "\n"; }
bool HadTarget(int i) { return i % 3 == 0; }
// A modification time to the nanosecond, its own per file.
timespec TimeOf(int i) { return {1600000000 + 7 * i, 123456789 - i}; }

void SetTime(const std::string& path, timespec when) {
  const timespec times[2] = {when, when};
  ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0) << path;
}

bool HasTime(const std::string& path, timespec when) {
  struct stat info {};
  return stat(path.c_str(), &info) == 0 && info.st_mtim.tv_sec == when.tv_sec &&
         info.st_mtim.tv_nsec == when.tv_nsec;
}

// "f<number>.txt", or with ".bak" after it.
bool IsTargetName(const std::string& name, bool backup) {
  const std::string tail = backup ? ".txt.bak" : ".txt";
  if (name.size() <= 1 + tail.size() || name[0] != 'f') return false;
  if (name.compare(name.size() - tail.size(), tail.size(), tail) != 0) return false;
  return name.find_first_not_of("0123456789", 1) == name.size() - tail.size();
}

// Member name -> content of an archive; empty when there is none.
std::map<std::string, std::string> Members(const std::string& archive) {
  std::map<std::string, std::string> members;
  zip_t* zip = zip_open(archive.c_str(), ZIP_RDONLY, nullptr);
  if (!zip) return members;
  for (zip_int64_t i = 0; i < zip_get_num_entries(zip, 0); ++i) {
    const char* name = zip_get_name(zip, static_cast<zip_uint64_t>(i), 0);
    members[name] = ArchiveMember(archive, name);
  }
  zip_discard(zip);
  return members;
}

// The replace again, its backups kept in an archive, which is written at
// the run's end while the files change as the run goes: killed at any
// moment, every file is its old self, or its new self with an original
// the undo restores byte for byte.
class KilledZipBackupRunUndo : public KilledRunUndo {
 protected:
  KilledZipBackupRunUndo() {
    Action.BackupDest = bdArchive;
    Action.BackupLocation = Backups / "bak.zip";
  }

  void ResetTree() override {
    Reset();
    for (const auto& entry : fs::directory_iterator(Backups.Path())) fs::remove_all(entry.path());
  }

  // Files neither old nor new, strays beside them, anything but the
  // archive and hidden names beside it; the whole run leaves the archive
  // alone there, holding every original.
  std::string TreeFaults(int& changed, bool wholeRun) const override {
    std::string faults;
    changed = 0;
    std::set<std::string> expected;
    for (int i = 0; i < kFiles; ++i) expected.insert(Dir / Name(i));
    for (const auto& entry : fs::recursive_directory_iterator(Dir.Path()))
      if (!entry.is_directory() && !expected.count(entry.path().string()) &&
          !IsHiddenTempName(entry.path().filename().string()))
        faults += "stray " + entry.path().string() + "\n";
    for (int i = 0; i < kFiles; ++i) {
      const std::string now = ReadFile(Dir / Name(i));
      if (now == New(i)) ++changed;
      else if (now != Old(i)) faults += "neither old nor new " + Name(i) + "\n";
    }
    for (const auto& entry : fs::directory_iterator(Backups.Path())) {
      const std::string name = entry.path().filename().string();
      if (name != "bak.zip" && (name[0] != '.' || wholeRun)) faults += "beside the archive " + name + "\n";
    }
    if (wholeRun) {
      const std::map<std::string, std::string> members = Members(Backups / "bak.zip");
      for (int i = 0; i < kFiles; ++i) {
        const auto member = members.find(Name(i) + ".bak");
        if (member == members.end() || member->second != Old(i)) faults += "no original of " + Name(i) + "\n";
      }
    }
    return faults;
  }

  TTempDir Backups;
};

TEST_F(KilledZipBackupRunUndo, KilledAtEachMomentEveryChangedFileIsUndoneFromItsArchiveOrItsStagedOriginal) {
  // Late kills land while the archive is written and the staged files go.
  KillTable({2, 64, 65, 66, 129, 300, 577, 600}, {0.2, 0.4, 0.6, 0.8, 0.9, 0.95, 0.98});
}

class KilledTargetRunUndo : public KilledRunUndo {
 protected:
  static constexpr int kTargets = 300;

  void Use(TTargetKind kind) {
    Kind = kind;
    SetLiteral(Action, atFind, "cat");
    Action.TargetType = kind == TTargetKind::MoveIntoFolder ? ttMove : ttCopyModified;
    Action.TargetDest = kind == TTargetKind::MoveIntoFolder ? tdSingleFolder : tdArchive;
    Action.TargetLocation = kind == TTargetKind::MoveIntoFolder ? Out.Path() : Archive();
    Action.BackupType = btSingleBak;
  }
  std::string Archive() const { return Out / "out.zip"; }

  void ResetTargets() {
    WaitForManagerEnd();
    for (const TTempDir* dir : {&Dir, &Out})
      for (const auto& entry : fs::directory_iterator(dir->Path())) fs::remove_all(entry.path());
    for (int i = 0; i < kTargets; ++i) {
      SetTime(Put(Name(i), Old(i)), TimeOf(i));
      if (Kind == TTargetKind::MoveIntoFolder && HadTarget(i)) {
        WriteFile(Out / Flat(i), Older(i));
        SetTime(Out / Flat(i), TimeOf(kTargets + i));
      }
    }
    for (const auto& entry : fs::directory_iterator(Home / "history")) fs::remove(entry.path());
  }

  // Every file as it was, or moved whole with the one it replaced kept as
  // its backup (or, between the two steps of a move, in both places); no
  // stray or visible temporary name; an archive holds every copy or is
  // not there. Counts the files that reached their target.
  std::string TargetFaults(int& arrived) const {
    std::string faults;
    arrived = 0;
    for (const auto& entry : fs::recursive_directory_iterator(Out.Path())) {
      const std::string name = entry.path().filename().string();
      if (IsHiddenTempName(name)) continue;
      const bool known = Kind == TTargetKind::CopyIntoArchive
                             ? name == "out.zip"
                             : IsTargetName(name, false) || IsTargetName(name, true);
      if (!known) faults += "stray " + entry.path().string() + "\n";
    }
    if (Kind == TTargetKind::CopyIntoArchive) {
      const std::map<std::string, std::string> members = Members(Archive());
      if (!members.empty() && members.size() != std::size_t(kTargets))
        faults += "an archive of " + std::to_string(members.size()) + " members\n";
      for (const auto& [name, content] : members) {
        const std::string flat = fs::path(name).filename().string();
        const int i = std::stoi(flat.substr(1));
        if (flat != Flat(i) || content != Old(i)) faults += "bad member " + name + "\n";
      }
      arrived = static_cast<int>(members.size());
    }
    for (int i = 0; i < kTargets; ++i) {
      const std::string source = Dir / Name(i), target = Out / Flat(i);
      const bool moved = !fs::exists(source);
      if (!moved && (ReadFile(source) != Old(i) || !HasTime(source, TimeOf(i))))
        faults += "source changed " + source + "\n";
      if (Kind == TTargetKind::CopyIntoArchive) {
        if (moved) faults += "copied source gone " + source + "\n";
        continue;
      }
      const bool arrivedHere = fs::exists(target) && ReadFile(target) == Old(i);
      if (arrivedHere) {
        ++arrived;
        if (!HasTime(target, TimeOf(i))) faults += "moved without its time " + target + "\n";
      } else if (moved) {
        faults += "lost " + source + "\n";
      } else if (HadTarget(i) ? ReadFile(target) != Older(i) : fs::exists(target)) {
        faults += "target changed " + target + "\n";
      }
      const bool backup = fs::exists(target + ".bak");
      if (backup && (!HadTarget(i) || ReadFile(target + ".bak") != Older(i)))
        faults += "bad backup " + target + "\n";
      if (arrivedHere && HadTarget(i) && !backup) faults += "replaced without backup " + target + "\n";
    }
    return faults;
  }

  // After the undo: sources back with their bytes and times, targets there
  // before back with theirs, nothing else, no temporary file at all.
  std::string TargetsNotUndone() const {
    std::string faults;
    for (const TTempDir* dir : {&Dir, &Out})
      for (const auto& entry : fs::recursive_directory_iterator(dir->Path())) {
        if (entry.is_directory()) continue;
        const std::string name = entry.path().filename().string();
        const bool expected = IsTargetName(name, false);
        if (!expected) faults += "left " + entry.path().string() + "\n";
      }
    for (int i = 0; i < kTargets; ++i) {
      const std::string source = Dir / Name(i), target = Out / Flat(i);
      if (ReadFile(source) != Old(i) || !HasTime(source, TimeOf(i)))
        faults += "not back " + source + "\n";
      if (Kind == TTargetKind::MoveIntoFolder && HadTarget(i)
              ? ReadFile(target) != Older(i) || !HasTime(target, TimeOf(kTargets + i))
              : fs::exists(target))
        faults += "target not as before " + target + "\n";
    }
    return faults;
  }

  void KillAndUndo(TTargetKind kind) {
    Use(kind);
    ResetTargets();
    const auto length = LengthOf([&] { ASSERT_TRUE(WIFEXITED(RunKilled(0))); });
    if (HasFatalFailure()) return;
    for (const TKillMoment& moment : KillMoments({2, 65, 150, 257, 300}, {0.2, 0.5, 0.8, 0.95})) {
      SCOPED_TRACE(moment.Trace());
      if (!moment.WholeRun()) {
        ResetTargets();
        RunKilled(moment.KillAt, moment.After(length));
      }
      int arrived = 0;
      EXPECT_EQ(TargetFaults(arrived), "");
      // A move's first file is in place before the second starts; an
      // archive is written at the end of the run.
      if (moment.KillAt == 2) {
        EXPECT_LE(arrived, 1);
      } else if (moment.WholeRun()) {
        EXPECT_EQ(arrived, kTargets);
      }
      if (arrived == 0 && RunRecords().empty()) continue;
      const TClientRun query = UndoClient({"query"});
      ASSERT_EQ(query.Status, 0) << query.Out;
      EXPECT_EQ(RunRecords(), "");
      if (arrived == 0 && query.Out.rfind("1 ", 0) != 0) continue;
      ASSERT_EQ(query.Out.rfind("1 ", 0), 0u) << query.Out;
      const TClientRun undo = UndoClient({"undo", "1"});
      EXPECT_EQ(undo.Status, 0) << undo.Out;
      EXPECT_EQ(TargetsNotUndone(), "") << undo.Out;
    }
  }

  TTargetKind Kind = TTargetKind::MoveIntoFolder;
  TTempDir Out;
};

// Each held a fault: a move killed between its rename and its record stayed
// moved, the file it replaced kept as its backup, with nothing to undo it
// by; and a copy into an archive recorded its members without sizes and
// dates, so the undo kept every one aside as changed and left the archive.
TEST_F(KilledTargetRunUndo, AMoveIntoAFolderKilledAtEachMomentIsUndoneWithItsTimes) {
  KillAndUndo(TTargetKind::MoveIntoFolder);
}

TEST_F(KilledTargetRunUndo, ACopyIntoAnArchiveKilledAtEachMomentIsUndone) {
  KillAndUndo(TTargetKind::CopyIntoArchive);
}

}  // namespace
}  // namespace scandroft::test

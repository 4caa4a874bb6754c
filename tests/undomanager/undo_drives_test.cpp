// Drives, their watches and the status threads: the disk's changes reach
// the statuses, also through polling, and unmounted volumes never read as
// deleted.
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <set>
#include <thread>

#include "model/model.h"
#include "model/undo/undo_history.h"
#include "platform/files.h"
#include "tests/support/file_io.h"
#include "tests/support/temp_dir.h"
#include "tests/undomanager/undomanager_fixture.h"
#include "undomanager/managed_history.h"
#include "undomanager/status_thread.h"
#include "undomanager/undo_drives.h"
#include "undomanager/undo_engine.h"

namespace scandroft {
namespace {

using namespace undomanagertest;
using test::WriteFile;

// Added to the current time as the deadline for UpdateStatus, far enough away that time does not
// cut a check short.
const auto kLater = std::chrono::hours(1);

// Calls `done` on the test's own thread about every 5 ms until it holds or the time is up. The
// condition is tested before the clock, so it runs at least once, and one that already holds
// returns without sleeping.
bool Eventually(const std::function<bool()>& done, int timeoutMs = 10000) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

// With WatchMounts off, a test that rewrites its mount table has to call Reload itself. The 100 ms
// poll lets a polled drive be re-checked many times within the 10 s that Eventually waits.
TUndoDriveOptions Quiet(const std::string& mountInfo = "/proc/self/mountinfo") {
  TUndoDriveOptions options;
  options.WatchMounts = false;
  options.PollMilliseconds = 100;
  options.MountInfo = mountInfo;
  return options;
}

class UndoDrives : public testing::Test {
 protected:
  void SetUp() override { InitModel(); }

  // The action's files checked (and so registered) now.
  static void CheckNow(TUndoAction& action, TManagedUndoDrives& drives) {
    // Flags are cleared on the action and on each file, so that no earlier result can stand in for
    // a new check.
    action.StatusValid = false;
    for (int i = 0; i < action.FileCount(); ++i) action.Files(i).StatusValid = false;
    // ASSERT_TRUE returns from the enclosing function, so this helper must be void, and a failure
    // here ends the helper but not the test that called it.
    ASSERT_TRUE(UpdateStatus(action, &drives, std::chrono::steady_clock::now() + kLater));
  }

  test::TTempDir FTemp;
};

TEST_F(UndoDrives, AChangedFolderMarksItsFilesAndAGoneFolderEverythingBelow) {
  const std::string root = FTemp.Path();
  // The position in this list is the file's number in Marked. The last entry repeats the first:
  // two files with the same target must both be marked. The archive member at 1 counts as lying in
  // folder a.
  const char* paths[] = {"a/x.txt", "a/b.zip::m.txt", "a/sub/y.txt", "c/z.txt", "a/x.txt"};
  // While folder a still exists, a change to it marks 0, 1 and 4 but not 2, which lies one level
  // deeper in a/sub. Once a is gone, 2 is marked as well. File 3, in c, stays valid in every case.
  struct TCase {
    const char* Folder;
    const char* Removed;  // made to go first
    std::set<int> Marked;
  } cases[] = {
      {"a", nullptr, {0, 1, 4}},
      {"a/sub", nullptr, {2}},
      {"a/sub", "a/sub", {2}},
      {"a", "a", {0, 1, 2, 4}},
      {"elsewhere", nullptr, {}},
      {"", nullptr, {}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Folder);
    // Made anew for each case, since an earlier one may have removed them. Only the folders exist,
    // never the files, so what gets marked depends on the folders alone.
    ForceDirectories(root + "/a/sub");
    ForceDirectories(root + "/c");
    // Declared before the action, so the drive outlives the files linked to it.
    TManagedUndoDrive drive(root, dtFixed, 60000);
    std::unique_ptr<TUndoAction> action = RunRecord();
    for (const char* path : paths) {
      TUndoFileRecord record;
      record.TargetFile = root + "/" + path;
      action->AddFile(record).LinkTargetDrive(&drive);
    }
    // Set by hand without any check, so a flag found cleared later was cleared by FolderChanged.
    for (int i = 0; i < action->FileCount(); ++i) action->Files(i).StatusValid = true;
    action->StatusValid = true;
    if (c.Removed) {
      ASSERT_EQ(0, system(("rm -rf " + root + "/" + c.Removed).c_str()));
    }
    // An empty Folder stands for the root itself. No file lies directly in it, so nothing may be
    // marked although all of them lie somewhere below.
    drive.FolderChanged(std::string(c.Folder).empty() ? root : root + "/" + c.Folder);
    std::set<int> marked;
    for (int i = 0; i < action->FileCount(); ++i)
      if (!action->Files(i).StatusValid) marked.insert(i);
    EXPECT_EQ(c.Marked, marked);
    // The action must lose its flag exactly when at least one of its files does.
    EXPECT_EQ(!c.Marked.empty(), !action->StatusValid);
  }
}

TEST_F(UndoDrives, WatchedFoldersMarkTheFilesTheDiskChanged) {
  struct TCase {
    const char* Name;
    std::function<void(const std::string& dir)> Change;
    int File;  // the one that must be marked
  } cases[] = {
      {"target edited", [](const std::string& d) { WriteFile(d + "/t/a.txt", "edited"); }, 0},
      {"backup deleted", [](const std::string& d) { DeleteFile(d + "/b/b.txt.bak"); }, 1},
      {"target's folder moved away",
       [](const std::string& d) { RenameFile(d + "/t", d + "/t2"); }, 0},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    // Each case damages its files, so each gets its own folder. It is declared before the drives
    // and the action and therefore removed after them.
    test::TTempDir temp;
    ForceDirectories(temp / "t");
    ForceDirectories(temp / "b");
    WriteFile(temp / "t/a.txt", "old a");
    WriteFile(temp / "b/b.txt", "old b");
    TManagedUndoDrives drives(Quiet());
    std::unique_ptr<TUndoAction> action = RunRecord();
    action->AddFile(ReplaceByHand(temp / "t/a.txt", "new a"));
    action->AddFile(ReplaceByHand(temp / "b/b.txt", "new b"));
    CheckNow(*action, drives);
    ASSERT_EQ(usaFully, action->Status);
    // Not polling means that the mark awaited below has to come from a watch, not from a periodic
    // re-check.
    EXPECT_FALSE(drives.DriveOf(temp / "t/a.txt").Polling());
    c.Change(temp.Path());
    EXPECT_TRUE(Eventually([&] { return !action->Files(c.File).StatusValid; }));
    EXPECT_FALSE(action->StatusValid);
  }
}

// Watches of folders whose files were unregistered go: at the folder's next
// change, and in a sweep when the count of watches has grown.
TEST_F(UndoDrives, AWatchGoesWhenItsFolderHoldsNoRegisteredFileAnyMore) {
  TManagedUndoDrives drives(Quiet());
  std::vector<std::unique_ptr<TUndoAction>> actions;
  // One folder, one file and one action each, so resetting an action leaves its folder without a
  // registered file.
  auto registerFolder = [&](const std::string& name) {
    const std::string folder = FTemp / name;
    ForceDirectories(folder);
    WriteFile(folder + "/a.txt", "old");
    actions.push_back(RunRecord());
    actions.back()->AddFile(ReplaceByHand(folder + "/a.txt", "new"));
    CheckNow(*actions.back(), drives);
  };
  for (int i = 0; i < 64; ++i) registerFolder("f" + std::to_string(i));
  TManagedUndoDrive& drive = drives.DriveOf(FTemp / "f0/a.txt");
  ASSERT_FALSE(drive.Polling());
  EXPECT_EQ(drive.WatchedFolders(), 64u);

  // Leaves only actions[63], the one for f63, alive.
  for (int i = 0; i < 63; ++i) actions[static_cast<std::size_t>(i)].reset();
  EXPECT_EQ(drive.WatchedFolders(), 64u) << "nothing changed yet";
  // The new file is not registered anywhere; any change in f0 is enough to drop its idle watch,
  // taking the count from 64 to 63.
  WriteFile(FTemp / "f0/other.txt", "x");
  EXPECT_TRUE(Eventually([&] { return drive.WatchedFolders() == 63; }));

  registerFolder("g1");
  // g1 brings the 63 watches back to 64 and g2 adds one more; dropping the 62 idle ones leaves
  // f63, g1 and g2.
  registerFolder("g2");  // the sweep: f1 to f62 are idle
  EXPECT_EQ(drive.WatchedFolders(), 3u);
  // The kept folders still report their changes.
  WriteFile(FTemp / "f63/a.txt", "edited");
  EXPECT_TRUE(Eventually([&] { return !actions[63]->Files(0).StatusValid; }));
}

// A mount table of our own: the root, and a network share mounted at
// FTemp/vol while `mounted`.
class UndoVolumes : public UndoDrives {
 protected:
  // Only writes the table as text, nothing is really mounted. The drives see the new table at the
  // next Reload.
  void Mount(bool mounted) {
    std::string table = "20 1 8:1 / / rw,relatime - ext4 /dev/sda1 rw\n";
    if (mounted) table += "30 20 0:61 / " + FTemp.Path() + "/vol rw - nfs4 srv:/export rw\n";
    WriteFile(FTemp / "mountinfo", table);
  }
};

TEST_F(UndoVolumes, AnUnmountedVolumeIsNoDriveNeverDeleted) {
  ForceDirectories(FTemp / "vol/docs");
  WriteFile(FTemp / "vol/docs/a.txt", "old");
  Mount(true);
  std::atomic<int> tableChanges{0};
  TUndoDriveOptions options = Quiet(FTemp / "mountinfo");
  options.OnMountsChanged = [&] { ++tableChanges; };
  TManagedUndoDrives drives(options);
  std::unique_ptr<TUndoAction> action = RunRecord();
  TUndoFile& file = action->AddFile(ReplaceByHand(FTemp / "vol/docs/a.txt", "new"));
  CheckNow(*action, drives);
  ASSERT_EQ(usaFully, action->Status);
  TManagedUndoDrive& drive = drives.DriveOf(FTemp / "vol/docs/a.txt");
  // The drive's root is the mount point from the table, not the folder that holds the file.
  EXPECT_EQ(FTemp / "vol", drive.Root);
  // A network drive has no change notices: it is re-checked every interval.
  EXPECT_TRUE(drive.Polling());
  // Nothing on the disk has changed since the check; the interval alone makes the status stale.
  EXPECT_TRUE(Eventually([&] { return !file.StatusValid; }));

  // Unmounted: the folder is empty now.
  ASSERT_EQ(0, system(("mv " + FTemp / "vol/docs" + " " + FTemp / "away").c_str()));
  Mount(false);
  drives.Reload();
  // Exactly one, from the Reload above: neither building the drives nor the first check may report
  // a change.
  EXPECT_EQ(1, tableChanges);
  // The same reference is used across Reload, so the drive object has to survive a change of the
  // table.
  EXPECT_FALSE(drive.Available());
  CheckNow(*action, drives);
  // The backup is missing from the disk, yet the status must blame the drive and not report a
  // deleted backup.
  EXPECT_EQ(usfBackupDrive, file.Status);
  EXPECT_EQ(usaNoDrive, action->Status);

  // Mounted again: as before.
  ASSERT_EQ(0, system(("mv " + FTemp / "away" + " " + FTemp / "vol/docs").c_str()));
  Mount(true);
  drives.Reload();
  CheckNow(*action, drives);
  EXPECT_EQ(usfOk, file.Status);
  EXPECT_EQ(usaFully, action->Status);
}

TEST_F(UndoVolumes, AMissingFolderWhereVolumesAreMountedIsNoDrive) {
  Mount(false);
  TManagedUndoDrives drives(Quiet(FTemp / "mountinfo"));
  // The process id keeps the name from matching a folder that exists.
  const std::string absent = "/mnt/scandroft-absent-" + std::to_string(getpid());
  TManagedUndoDrive& drive = drives.DriveOf(absent + "/docs/a.txt");
  EXPECT_FALSE(drive.Available());
  // The missing volume is taken to be the first level below /mnt, so docs is not part of the root.
  EXPECT_EQ(absent, drive.Root);
  std::unique_ptr<TUndoAction> action = RunRecord();
  TUndoFileRecord record;
  record.TargetFile = absent + "/docs/a.txt";
  action->AddFile(record);
  CheckNow(*action, drives);
  EXPECT_EQ(usfTargetDrive, action->Files(0).Status);
  EXPECT_EQ(usaNoDrive, action->Status);
  // A plain folder of the root file system is a folder like any other.
  EXPECT_TRUE(drives.DriveOf(FTemp / "x").Available());
}

TEST_F(UndoDrives, AnActionThatCannotBeCheckedDoesNotStopTheOthers) {
  TManagedUndoDrives drives(Quiet());
  TManagedUndoHistory history;
  // A damaged history: a relative path cannot be placed on any drive.
  ASSERT_EQ(0, chdir(FTemp.Path().c_str()));
  WriteFile(FTemp / "rel.txt", "x");
  std::unique_ptr<TUndoAction> bad = RunRecord();
  TUndoFileRecord relative = RecordOf(FTemp / "rel.txt");
  relative.TargetFile = "rel.txt";
  bad->AddFile(relative);
  WriteFile(FTemp / "a.txt", "old");
  std::unique_ptr<TUndoAction> good = RunRecord();
  good->AddFile(ReplaceByHand(FTemp / "a.txt", "new"));
  history.AddAction(std::move(good));
  history.AddAction(std::move(bad));  // newest: checked first
  // The newest action comes first: 0 is the bad one, 1 the good one. Both start from usaPartially,
  // so reaching usaFully counts as a change for the good one.
  for (int i = 0; i < 2; ++i) {
    history.Actions(i).StatusValid = false;
    history.Actions(i).Files(0).StatusValid = false;
    history.Actions(i).Status = usaPartially;
  }
  int changes = 0;
  std::vector<std::int32_t> changedIds;
  const auto onChanged = [&](const std::vector<std::int32_t>& ids, bool settled) {
    ++changes;
    changedIds = ids;
    EXPECT_TRUE(settled);
  };
  TStatusThreadTiming timing;
  timing.SliceMilliseconds = 1000;
  EXPECT_TRUE(TUndoHistoryStatusThread::Pass(history, &drives, onChanged, timing));
  EXPECT_EQ(usaFully, history.Actions(1).Status);
  EXPECT_EQ(1, changes);
  // Only the good action is reported, although the bad one was tried before it.
  EXPECT_EQ(std::vector<std::int32_t>{history.Actions(1).Id}, changedIds);
  // The second pass finds nothing left to do: an action that cannot be checked must not keep the
  // passes going.
  EXPECT_FALSE(TUndoHistoryStatusThread::Pass(history, &drives, onChanged, timing));
  // The working directory belongs to the whole process, and FTemp is removed after the test, so
  // leave it first.
  ASSERT_EQ(0, chdir("/"));
}

TEST_F(UndoDrives, TheStatusThreadFollowsTheDiskAndSaysWhenSomethingMoved) {
  TManagedUndoDrives drives(Quiet());
  TManagedUndoHistory history;
  WriteFile(FTemp / "a.txt", "old");
  std::unique_ptr<TUndoAction> action = RunRecord();
  action->AddFile(ReplaceByHand(FTemp / "a.txt", "new"));
  action->Status = usaPartially;  // as a loaded file may say
  history.AddAction(std::move(action));
  history.Actions(0).StatusValid = false;
  history.Actions(0).Files(0).StatusValid = false;
  std::atomic<int> changes{0};
  TStatusThreadTiming fast;
  fast.BusyPause = 10;
  fast.IdlePause = 20;
  // The status thread writes these fields, so both are copied out together under the history's
  // lock.
  auto status = [&] {
    std::lock_guard<std::recursive_mutex> guard(history.Lock());
    return std::make_pair(history.Actions(0).Status, history.Actions(0).Files(0).Status);
  };
  {
    // The inner block destroys the thread object before the final check and before `changes`,
    // which its callback holds by reference.
    TUndoHistoryStatusThread thread(
        history, drives,
        [&](const std::vector<std::int32_t>& ids, bool) { changes += ids.empty() ? 0 : 1; }, fast);
    EXPECT_TRUE(Eventually([&] { return status().first == usaFully; }));
    // Waited for separately, since the status can be visible before the callback has run. Calls
    // without ids are not counted.
    EXPECT_TRUE(Eventually([&] { return changes == 1; }));
    WriteFile(FTemp / "a.txt", "edited by hand");
    EXPECT_TRUE(Eventually([&] { return status().second == usfTargetModified; }));
    EXPECT_TRUE(Eventually([&] { return changes == 2; }));
    DeleteFile(FTemp / "a.txt.bak");
    EXPECT_TRUE(Eventually([&] { return status().first == usaNo; }));
  }
  // The target is still edited by hand, but the missing backup takes precedence over
  // usfTargetModified.
  EXPECT_EQ(usfBackupDeleted, status().second);
}

}  // namespace
}  // namespace scandroft

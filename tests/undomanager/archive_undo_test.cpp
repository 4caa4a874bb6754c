// Replaces inside zip archives that other programs wrote, run by the
// engine and undone by the real manager: the archive comes back byte for
// byte with its time; one changed after the run is restored member by
// member and the undo says so; a wipe removes the archive's copy.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "model/action/action.h"
#include "model/model.h"
#include "model/stored/stored_files.h"
#include "model/types/enums.h"
#include "platform/files.h"
#include "tests/support/file_io.h"
#include "tests/support/message_folder.h"
#include "tests/support/run_program.h"
#include "tests/support/small_disk.h"
#include "tests/support/temp_dir.h"

namespace scandroft {
namespace {

using test::ReadFile;
using test::WriteFile;

const std::string kManager = UNDO_MANAGER_PROGRAM;
const std::string kUndoClient = UNDOCLIENT_PROGRAM;
const std::string kRunAction = RUNACTION_PROGRAM;

// Two members with extra fields of their own, and an archive comment.
constexpr char kPythonZip[] = R"(import sys, zipfile
method = zipfile.ZIP_STORED if sys.argv[1] == 'stored' else zipfile.ZIP_DEFLATED
with zipfile.ZipFile('archive.zip', 'w', method) as z:
    for name in ('a.txt', 'b.txt'):
        info = zipfile.ZipInfo(name, (2019, 5, 6, 7, 8, 10))
        info.compress_type = method
        info.extra = b'\xfe\xca\x04\x00' + name[:1].encode() * 4
        z.writestr(info, open(name, 'rb').read())
    z.comment = b'made by hand'
)";

// One way of making the archive the tests start from; Name only labels failures, in SCOPED_TRACE.
struct TMaker {
  const char* Name;
  const char* Command;  // run in the folder: archive.zip from a.txt and b.txt
};

// The later tests pick entries by index, 0 for Info-ZIP deflated and 2 for Python stored, so new
// makers belong at the end.
const TMaker kMakers[] = {
    {"Info-ZIP, deflated", "zip -q archive.zip a.txt b.txt"},
    {"Info-ZIP, stored", "zip -q -0 archive.zip a.txt b.txt"},
    {"Python, stored", "python3 make.py stored"},
    {"Python, deflated", "python3 make.py deflated"},
};

// The struct is zeroed first, so a path that stat fails on reads as time 0, which never equals the
// time MakeArchive stamps.
struct timespec TimeOf(const std::string& path) {
  struct stat st {};
  stat(path.c_str(), &st);
  return st.st_mtim;
}

// Each test goes through the same steps: MakeArchive sets up the tree and names a new history,
// Replace runs the engine and has it write rec.mxu, and UndoClient adds that record before it
// undoes or wipes action 1. MakeArchive must come first, since the other helpers use the files and
// the history name it leaves.
class ArchiveUndo : public testing::Test {
 protected:
  void SetUp() override {
    InitModel();
    test::UseTestMessageFolder();
    for (const char* tool : {"zip", "unzip", "python3"}) {
      // The shell's "command -v" exits 0 when it finds the tool. FAIL and GTEST_SKIP below both
      // return from SetUp, and the test body is then not run.
      if (test::RunProgram(std::string("command -v ") + tool + " >/dev/null").Status == 0) continue;
      if (test::MustRunEveryTest()) FAIL() << tool << " is not installed";
      GTEST_SKIP() << tool << " is not installed";
    }
  }

  // tree/archive.zip made by maker, dated in the past to the nanosecond;
  // its bytes.
  std::string MakeArchive(const TMaker& maker) {
    ForceDirectories(Dir / "tree");
    // zip updates an archive that already exists, so members of the last round, such as a.txt.bak,
    // would otherwise stay in the new one.
    DeleteFile(Archive());
    // With the last round's record gone, only one written by this round's run can be added.
    DeleteFile(Dir / "rec.mxu");
    // A history of its own: the manager may still hold the last one.
    History = Dir / ("h" + std::to_string(++FRound) + ".mxu");
    WriteFile(Dir / "tree/a.txt", "the cat sat\n");
    WriteFile(Dir / "tree/b.txt", "no match\n");
    WriteFile(Dir / "tree/make.py", kPythonZip);
    // The / binds tighter than the +, so Dir / "tree" is a whole path before it joins the command.
    EXPECT_EQ(0, test::RunProgram("cd " + Dir / "tree" + " && " + maker.Command).Status) << maker.Command;
    // The loose sources must go: the run covers the whole tree, and the tests expect archive.zip
    // to be the only name in it.
    for (const char* name : {"a.txt", "b.txt", "make.py"}) DeleteFile(Dir / ("tree/" + std::string(name)));
    // Access and modification time alike. The nanoseconds are not zero, so a restore that kept
    // whole seconds only would show.
    const struct timespec times[2] = {{1577934245, 123456789}, {1577934245, 123456789}};
    utimensat(AT_FDCWD, Archive().c_str(), times, 0);
    return ReadFile(Archive());
  }

  std::string Archive() const { return Dir / "tree/archive.zip"; }
  // unzip -p writes just the member's bytes to standard output; a member that is not there gives
  // an empty string, which is how a test sees that a backup is gone.
  std::string Member(const std::string& name) {
    return test::RunProgram("unzip -p " + Archive() + " " + name).Out;
  }

  // Replaces "cat" by "dog" in the archive's members; false when runaction
  // failed.
  bool Replace(TBackupType type, TBackupDest dest = bdSameFolder) {
    TScandroftAction action;
    action.ActionType = atReplace;
    action.SearchType = stLiteral;
    action.SearchText = u"cat";
    action.Replacement = u"dog";
    action.TargetType = ttSame;
    action.BackupType = type;
    action.BackupDest = dest;
    action.BackupLocation = Dir / "backups";
    SaveActionFile(Dir / "action.mxa", nullptr, action);
    // A configuration folder inside Dir keeps the user's own settings out of the run.
    ForceDirectories(Dir / "config");
    // The spaces that end "rec.mxu " and "action.mxa " separate the arguments, as each path is
    // joined before the + applies.
    const test::TRun run = test::RunProgram("XDG_CONFIG_HOME=" + Dir / "config" + " " + kRunAction + " --archives --undo " +
                                            Dir / "rec.mxu " + Dir / "action.mxa " + Dir / "tree 2>&1");
    // An ASSERT cannot be used in a function that returns a value, so the failure is noted here
    // and the caller's ASSERT_TRUE ends the test.
    EXPECT_EQ(0, run.Status) << run.Out;
    return run.Status == 0;
  }

  // Errors are merged into Out, so a check that Out begins with a status also fails when a message
  // comes before it.
  test::TRun UndoClient(const std::string& command) {
    return test::RunProgram(kUndoClient + " --manager " + kManager + " --history " + History + " " + command +
                            " 2>&1");
  }

  std::vector<std::string> Names(const std::string& folder) {
    std::vector<std::string> names;
    // A folder that was never made counts as empty, so the check of "backups" also holds for runs
    // that keep backups in the archive.
    if (!DirectoryExists(folder)) return names;
    for (const TFileInfo& entry : ListDirectory(folder)) names.push_back(entry.Name);
    return names;
  }

  test::TTempDir Dir;
  std::string History;
  // Counts the calls of MakeArchive within one test, giving h1.mxu, h2.mxu and so on; googletest
  // makes a new fixture for each test, so it starts again at 0.
  int FRound = 0;
};

TEST_F(ArchiveUndo, UndoGivesTheArchiveBackByteForByteWithItsTime) {
  for (const TMaker& maker : kMakers) {
    // Four makers by two places for backups make eight rounds, with histories h1.mxu to h8.mxu.
    for (const TBackupDest dest : {bdSameFolder, bdSingleFolder}) {
      SCOPED_TRACE(std::string(maker.Name) + (dest == bdSameFolder ? ", backups in the archive" : ", backups in a folder"));
      const std::string before = MakeArchive(maker);
      const struct timespec time = TimeOf(Archive());
      ASSERT_TRUE(Replace(btSingleBak, dest));
      ASSERT_EQ("the dog sat\n", Member("a.txt"));
      // Shows that the run did change the archive; without this an undo that did nothing could
      // pass the byte comparison below.
      ASSERT_NE(before, ReadFile(Archive()));

      const test::TRun added = UndoClient("add " + Dir / "rec.mxu");
      ASSERT_EQ(0, added.Status) << added.Out;
      // Position 0 means the output starts with this text. The id is 1 in every round because each
      // has a history of its own.
      EXPECT_EQ(0u, added.Out.find("1 fully ")) << added.Out;
      const test::TRun undone = UndoClient("undo 1");
      EXPECT_EQ(0, undone.Status) << undone.Out;
      EXPECT_EQ(0u, undone.Out.find("1 allundone ")) << undone.Out;
      EXPECT_EQ(before, ReadFile(Archive()));
      const struct timespec restored = TimeOf(Archive());
      EXPECT_EQ(time.tv_sec, restored.tv_sec);
      EXPECT_EQ(time.tv_nsec, restored.tv_nsec);
      // Neither the copy nor a backup stays behind.
      EXPECT_EQ(std::vector<std::string>{"archive.zip"}, Names(Dir / "tree"));
      EXPECT_TRUE(Names(Dir / "backups").empty());
    }
  }
}

TEST_F(ArchiveUndo, AnArchiveChangedAfterTheRunIsRestoredMemberByMemberAndTheUndoSaysSo) {
  MakeArchive(kMakers[0]);
  ASSERT_TRUE(Replace(btSingleBak));
  ASSERT_EQ(0, UndoClient("add " + Dir / "rec.mxu").Status);
  WriteFile(Dir / "tree/c.txt", "added later\n");
  // Adding c.txt changes the archive after the run, so putting the old copy back whole would lose
  // that member. The loose c.txt is removed to leave the folder as the last check expects it.
  ASSERT_EQ(0, test::RunProgram("cd " + Dir / "tree" + " && zip -q archive.zip c.txt && rm c.txt").Status);

  const test::TRun undone = UndoClient("undo 1");
  EXPECT_NE(std::string::npos, undone.Out.find("was changed after the action")) << undone.Out;
  EXPECT_EQ("the cat sat\n", Member("a.txt"));
  EXPECT_EQ("no match\n", Member("b.txt"));
  EXPECT_EQ("added later\n", Member("c.txt"));
  EXPECT_EQ("", Member("a.txt.bak"));
  // The copy from before the run is of no use once the members are back.
  EXPECT_EQ(std::vector<std::string>{"archive.zip"}, Names(Dir / "tree"));
}

TEST_F(ArchiveUndo, AWipeRemovesTheArchivesCopyAndARunWithoutBackupsMakesNone) {
  MakeArchive(kMakers[2]);
  ASSERT_TRUE(Replace(btSingleBak));
  // The archive and its copy; the backup a.txt.bak is a member inside the archive and adds no name
  // here.
  ASSERT_EQ(2u, Names(Dir / "tree").size());
  ASSERT_EQ(0, UndoClient("add " + Dir / "rec.mxu").Status);
  const test::TRun wiped = UndoClient("wipe 1");
  EXPECT_EQ(0, wiped.Status) << wiped.Out;
  EXPECT_EQ(std::vector<std::string>{"archive.zip"}, Names(Dir / "tree"));
  // A wipe gives up the means to undo but leaves the replaced text.
  EXPECT_EQ("the dog sat\n", Member("a.txt"));

  // Starts over with the original text, as the archive above no longer holds "cat". This round's
  // record is not added to a history; only what the run leaves on disk counts.
  MakeArchive(kMakers[2]);
  ASSERT_TRUE(Replace(btNone));
  EXPECT_EQ("the dog sat\n", Member("a.txt"));
  EXPECT_EQ(std::vector<std::string>{"archive.zip"}, Names(Dir / "tree"));
}

}  // namespace
}  // namespace scandroft

// Two files of a run that come to one target name: the second never
// replaces what the run put there for the first.
#include <gtest/gtest.h>

#include <filesystem>

#include "model/archive/archive_list.h"
#include "model/archive/listed_zip.h"
#include "model/results/results.h"
#include "model/results/results_file.h"
#include "model/selection/file_selection.h"
#include "model/undo/undo_action.h"
#include "platform/files.h"
#include "platform/streams.h"
#include "tests/engine/run/run_support.h"
#include "tests/support/file_io.h"

namespace scandroft::test {
namespace {

using TargetNames = TRunTest;

// Both sources reduce to x.txt in one single folder, and the checks expect a/x.txt to be handled
// first. Each case then proves three things about b/x.txt: its text stays in place, its record
// holds the error, and the undo record leaves it out.
TEST_F(TargetNames, TheSecondFileOfOneTargetNameIsAnErrorAndStaysWhereItWas) {
  struct TCase {
    const char* Name;
    TActionType Type;
    TTargetType Target;
    TBackupType Backup;
    bool TargetExisted;  // the folder held x.txt before the run
  };
  const TCase cases[] = {
      {"move", atFind, ttMove, btNone, false},
      {"move over a file that was there", atFind, ttMove, btSingleBak, true},
      {"copy", atFind, ttCopyModified, btNone, false},
      {"replace into copies", atReplace, ttCopyModified, btNone, false},
      {"replace, copying all", atReplace, ttCopyAll, btSingleBak, true},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    // A new target folder per case keeps the x.txt of an earlier case from passing for a file that
    // was there before the run.
    TTempDir out;
    const std::string a = Put("a/x.txt", "text of a");
    const std::string b = Put("b/x.txt", "text of b");
    if (c.TargetExisted) WriteFile(out / "x.txt", "there before");
    // Action belongs to the fixture and keeps its values between cases, so every field a case
    // depends on is set again here.
    SetLiteral(Action, c.Type, "text", "TEXT");
    Action.TargetType = c.Target;
    Action.TargetDest = tdSingleFolder;
    Action.TargetLocation = out.Path();
    Action.BackupType = c.Backup;
    Action.BackupDest = bdSameFolder;
    TRunOutcome run = Run(emExecute);

    // Only atReplace changes the text: "text of a" becomes "TEXT of a". The atFind cases carry it
    // over as it was.
    const std::string first = c.Type == atReplace ? "TEXT of a" : "text of a";
    EXPECT_EQ(ReadFile(out / "x.txt"), first);
    // The backup must hold the text from before the run. Had the second file also gone through,
    // "text of a" would be expected in x.txt.bak instead.
    if (c.TargetExisted) {
      EXPECT_EQ(ReadFile(out / "x.txt.bak"), "there before");
    }
    EXPECT_EQ(ReadFile(b), "text of b");
    // A move takes the first source away, while both kinds of copy leave it.
    EXPECT_EQ(PathExists(a), c.Target != ttMove);
    ASSERT_EQ(Record(run, a)->ErrorType(), etNone) << Record(run, a)->ErrorMessage();
    const TResultsFile& second = *Record(run, b);
    EXPECT_EQ(second.ErrorType(), etTargetFail);
    // The message has to name both the contested target and the source that already took it.
    EXPECT_NE(second.ErrorMessage().find(out / "x.txt"), std::string::npos) << second.ErrorMessage();
    EXPECT_NE(second.ErrorMessage().find(a), std::string::npos) << second.ErrorMessage();
    ASSERT_TRUE(run.UndoRecord);
    ASSERT_EQ(run.UndoRecord->FileCount(), 1);
    // A backup is needed for undo only where the first file replaced one that existed before the
    // run.
    EXPECT_EQ(run.UndoRecord->Files(0).BackupNeeded, c.TargetExisted);
    std::filesystem::remove_all(Dir / "a");
    std::filesystem::remove_all(Dir / "b");
  }
}

TEST_F(TargetNames, AMemberTheArchiveWouldTakeForTheFirstIsNotReplaced) {
  // The archive finds "A/x.txt" for "a/x.txt" when it stores: one name.
  TTempDir out;
  // These are two separate files only on a file system that tells upper from lower case.
  const std::string upper = Put("A/x.txt", "text of A");
  const std::string lower = Put("a/x.txt", "text of a");
  SetLiteral(Action, atFind, "text");
  Action.TargetType = ttCopyModified;
  Action.TargetDest = tdArchive;
  Action.TargetLocation = out / "out.zip";
  TRunOutcome run = Run(emExecute);
  // The member still has the first file's text, so the second was refused before it was stored.
  EXPECT_EQ(ArchiveMember(out / "out.zip", "A/x.txt"), "text of A");
  EXPECT_EQ(Record(run, upper)->ErrorType(), etNone);
  EXPECT_EQ(Record(run, lower)->ErrorType(), etTargetFail);
  ASSERT_TRUE(run.UndoRecord);
  EXPECT_EQ(run.UndoRecord->FileCount(), 1);
}

// With tdFolderTree the targets are a/x.txt and b/x.txt below the target folder. Nothing collides,
// so both moves succeed and both are recorded for undo.
TEST_F(TargetNames, FilesOfOneNameInASingleFolderTreeKeepTheirOwnPlaces) {
  TTempDir out;
  Put("a/x.txt", "text of a");
  Put("b/x.txt", "text of b");
  SetLiteral(Action, atFind, "text");
  Action.TargetType = ttMove;
  Action.TargetDest = tdFolderTree;
  Action.TargetLocation = out.Path();
  TRunOutcome run = Run(emExecute);
  EXPECT_EQ(ReadFile(out / "a/x.txt"), "text of a");
  EXPECT_EQ(ReadFile(out / "b/x.txt"), "text of b");
  ASSERT_TRUE(run.UndoRecord);
  EXPECT_EQ(run.UndoRecord->FileCount(), 2);
}

}  // namespace
}  // namespace scandroft::test

// A killed run's record, taken into the history: a move recorded as
// pending before its rename counts when the disk shows it done.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "model/undo/undo_action.h"
#include "model/undo/undo_run_record.h"
#include "platform/files.h"
#include "tests/support/file_io.h"
#include "tests/support/temp_dir.h"

namespace scandroft::test {
namespace {

enum class TStep { None, BackedUp, Copied, Renamed };

TEST(RunRecordTakeIn, APendingMoveCountsWhereTheDiskShowsItDone) {
  const struct {
    const char* Name;
    bool TargetBefore;
    TStep Step;
    bool Taken;       // the move is in the action taken in
    bool AsMove;      // undone by moving the file back
    bool BackupStays;
  } cases[] = {
      {"killed before the backup", true, TStep::None, false, false, false},
      {"killed after the backup", true, TStep::BackedUp, false, false, false},
      {"killed after the rename", true, TStep::Renamed, true, true, true},
      {"killed between copy and delete", true, TStep::Copied, true, false, true},
      {"new name, killed before the rename", false, TStep::None, false, false, false},
      {"new name, killed after the rename", false, TStep::Renamed, true, true, false},
      {"new name, killed between copy and delete", false, TStep::Copied, true, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    TTempDir dir;
    const std::string history = dir / "history.mxu";
    TUndoFileRecord move;
    move.SourceFile = dir.Write("a.txt", "moving");
    move.TargetFile = dir / "x.txt";
    move.TargetSize = 6;
    move.BackupNeeded = c.TargetBefore;
    if (c.TargetBefore) {
      dir.Write("x.txt", "there before");
      move.BackupFile = move.TargetFile + ".bak";
    }
    {
      // The header names a file of its own, which every action taken in holds.
      TUndoFileRecord other;
      other.TargetFile = dir / "other.txt";
      TUndoRunRecord run(history, *TUndoAction::CreateSingleFile(other));
      run.Add({move}, false, true);
      if (c.Step != TStep::None && c.TargetBefore) {
        ASSERT_EQ(link(move.TargetFile.c_str(), move.BackupFile.c_str()), 0);
      }
      if (c.Step == TStep::Copied) {
        const std::string copy = dir.Write("x.tmp", "moving");
        ASSERT_EQ(std::rename(copy.c_str(), move.TargetFile.c_str()), 0);
      }
      if (c.Step == TStep::Renamed) {
        ASSERT_EQ(std::rename(move.SourceFile.c_str(), move.TargetFile.c_str()), 0);
      }
    }
    std::vector<std::unique_ptr<TUndoAction>> taken;
    TakeRunRecords(history, [&](std::unique_ptr<TUndoAction> action) { taken.push_back(std::move(action)); });
    ASSERT_EQ(taken.size(), 1u);
    ASSERT_EQ(taken[0]->FileCount(), c.Taken ? 2 : 1);
    if (c.Taken) {
      const TUndoFile& file = taken[0]->Files(1);
      EXPECT_EQ(file.TargetFile, move.TargetFile);
      EXPECT_EQ(file.SourceFile, c.AsMove ? move.SourceFile : "");
      EXPECT_EQ(file.BackupFile, move.BackupFile);
      EXPECT_EQ(file.BackupNeeded, c.TargetBefore);
    }
    EXPECT_EQ(PathExists(move.TargetFile + ".bak"), c.BackupStays);
  }
}

// A file recorded again keeps its last record (its backup, staged at
// first, then named in its archive); one put back as it was is left out,
// also when a pending record of it follows.
TEST(RunRecordTakeIn, ATargetRecordedAgainKeepsItsLastRecordAndOnePutBackIsLeftOut) {
  TTempDir dir;
  const std::string history = dir / "history.mxu";
  auto file = [&](const std::string& name, const std::string& backup) {
    TUndoFileRecord record;
    record.TargetFile = dir / name;
    record.BackupFile = backup;
    record.BackupNeeded = true;
    return record;
  };
  {
    TUndoRunRecord run(history, *TUndoAction::CreateSingleFile(file("header.txt", "")));
    run.Add({file("a.txt", dir / ".bak.zip.1.tmp"), file("b.txt", dir / ".bak.zip.2.tmp"),
             file("c.txt", dir / ".bak.zip.3.tmp")},
            true);
    run.Add({file("a.txt", dir / "bak.zip::a.txt.bak")}, true);
    run.Drop({dir / "b.txt"}, true);
    run.Add({file("b.txt", dir / "b.txt.bak")}, false, true);
  }
  std::vector<std::unique_ptr<TUndoAction>> taken;
  TakeRunRecords(history, [&](std::unique_ptr<TUndoAction> action) { taken.push_back(std::move(action)); });
  ASSERT_EQ(taken.size(), 1u);
  std::string files;
  for (int i = 0; i < taken[0]->FileCount(); ++i)
    files += ExtractFileName(taken[0]->Files(i).TargetFile) + "=" + taken[0]->Files(i).BackupFile + " ";
  EXPECT_EQ(files, "header.txt= a.txt=" + dir / "bak.zip::a.txt.bak" + " c.txt=" + dir / ".bak.zip.3.tmp" + " ");
}

}  // namespace
}  // namespace scandroft::test

// A run that keeps no record of files without results counts the same
// files, matched files and matches as one that keeps them all, and holds
// exactly the records that have something to show.
#include <sys/stat.h>

#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "engine/run/batch_runner.h"
#include "model/results/results.h"
#include "model/results/results_file.h"
#include "model/selection/file_selection.h"
#include "model/selection/fs_drive.h"
#include "model/selection/fs_item.h"
#include "tests/engine/run/run_support.h"

namespace scandroft::test {
namespace {

// The files with results the tree counts, over every drive.
std::int64_t TreeResultFiles(const TScandroftFileSelection& selection) {
  std::int64_t files = 0;
  for (int i = 0; i < selection.DriveCount(); ++i) files += selection.Drives(i)->ResultFiles();
  return files;
}

class RecordsRun : public TRunTest {
 protected:
  void PutTree() {
    // Unreadable from the run before, and written again now.
    ::chmod((Dir / "sub/f.txt").c_str(), 0644);
    Put("a.txt", "hit one\n");
    Put("sub/b.txt", "nothing here\n");
    Put("sub/c.txt", "hit two hit\n");
    Put("d.bin", std::string("\0\0\0binary hit\n", 15));
    Put("e.txt", "plain two\n");
    const std::string locked = Put("sub/f.txt", "hit\n");
    ::chmod(locked.c_str(), 0);
  }

  TRunOutcome RunKeeping(bool keep, TExecutionMode mode) {
    PutTree();
    Core.KeepFilesWithoutResults = keep;
    return RunSearchingBinary(mode, false);
  }

  // The names of the records, below the folder; with shown, only those a
  // listing or pane shows when files without results are left out.
  std::string Names(const TScandroftResults& results, bool shown) const {
    std::string names;
    for (int i = 0; i < results.FileCount(); ++i) {
      const TResultsFile& f = *results.Files(i);
      if (shown && !f.Matched() && f.MatchCount() == 0 && f.ErrorType() == etNone && !f.SkippedBinary())
        continue;
      names += f.FileName().substr(Dir.Path().size() + 1) + " ";
    }
    return names;
  }
};

TEST_F(RecordsRun, CountsAreTheSameWhetherFilesWithoutResultsAreKeptOrNot) {
  struct TCase {
    const char* Name;
    TExecutionMode Mode;
    std::function<void(TScandroftAction&)> Set;
  };
  const TCase cases[] = {
      {"search", emExecute, [](TScandroftAction& a) { SetLiteral(a, atSearch, "hit"); }},
      {"quick search", emQuick, [](TScandroftAction& a) { SetRegex(a, atSearch, "h[a-z]t"); }},
      {"find", emPreview, [](TScandroftAction& a) { SetLiteral(a, atFind, "hit"); }},
      {"inverted find", emPreview,
       [](TScandroftAction& a) {
         SetLiteral(a, atFind, "hit");
         a.InvertResults = true;
       }},
      {"find all of a list", emExecute,
       [](TScandroftAction& a) {
         SetList(a, atSearch, {"hit", "two"});
         a.FindAll = true;
       }},
      {"replace preview", emPreview, [](TScandroftAction& a) { SetLiteral(a, atReplace, "hit", "HIT"); }},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    Action = TScandroftAction();
    Action.BackupType = btNone;
    c.Set(Action);
    const TRunOutcome all = RunKeeping(true, c.Mode);
    const TRunOutcome shown = RunKeeping(false, c.Mode);
    const TScandroftResults& a = *all.Results;
    const TScandroftResults& s = *shown.Results;
    EXPECT_EQ(a.FileTotal(), a.FileCount());
    EXPECT_EQ(s.FileTotal(), a.FileTotal());
    EXPECT_EQ(s.MatchedFileCount(), a.MatchedFileCount());
    EXPECT_EQ(s.MatchCount(), a.MatchCount());
    EXPECT_EQ(Names(s, false), Names(a, true));
    // Files with nothing to show leave no record behind.
    EXPECT_LT(s.FileCount(), a.FileCount());
    EXPECT_EQ(TreeResultFiles(*shown.FileSelection), TreeResultFiles(*all.FileSelection));
  }
}

TEST_F(RecordsRun, ARunOverManyFilesKeepsRecordsOnlyForFilesWithMatches) {
  for (int i = 0; i < 300; ++i)
    Put("d" + std::to_string(i % 7) + "/f" + std::to_string(i) + ".txt", i % 100 == 42 ? "a needle\n" : "hay\n");
  SetLiteral(Action, atSearch, "needle");
  Core.KeepFilesWithoutResults = false;
  for (TExecutionMode mode : {emExecute, emQuick}) {
    const TRunOutcome out = Run(mode);
    const TScandroftResults& r = *out.Results;
    EXPECT_EQ(r.FileCount(), 3);
    EXPECT_EQ(r.FileTotal(), 300);
    EXPECT_EQ(r.MatchedFileCount(), 3);
    EXPECT_EQ(r.MatchCount(), 3);
    for (int i = 0; i < r.FileCount(); ++i) {
      EXPECT_TRUE(r.Files(i)->Matched());
      // The tree's node and its record still point at each other.
      ASSERT_NE(r.Files(i)->SourceFile(), nullptr);
      EXPECT_EQ(r.Files(i)->SourceFile()->ResultsFile(), r.Files(i));
    }
    EXPECT_EQ(TreeResultFiles(*out.FileSelection), 3);
  }
}

}  // namespace
}  // namespace scandroft::test

// Aborting a run at fixed points and from another thread: the run always
// finishes once, changes only what it completed and leaves no temporary
// output behind.
#include <atomic>
#include <chrono>
#include <set>
#include <thread>

#include <gtest/gtest.h>

#include "model/archive/archive_list.h"
#include "model/archive/listed_zip.h"
#include "model/results/results.h"
#include "model/results/results_file.h"
#include "model/selection/file_selection.h"
#include "model/selection/fs_item.h"
#include "model/undo/undo_action.h"
#include "tests/engine/run/run_support.h"
#include "platform/files.h"
#include "platform/streams.h"
#include "tests/support/file_io.h"
#include "tests/support/small_disk.h"
#include "tests/support/temp_dir.h"

namespace scandroft::test {
namespace {

class AbortRun : public TRunTest {
 protected:
  AbortRun() {
    for (const char* name : {"1.txt", "2.txt", "3.txt"}) Paths.push_back(Put(name, "cat"));
    SetList(Action, atReplace, {"c", "a"}, {"C", "A"});
    Action.Concurrent = false;  // two passes
    Action.TargetType = ttSame;
    Action.BackupType = btSingleBak;
    Core.OnProgressDone = [this](bool aborted) {
      ++Done;
      Aborted = aborted;
    };
  }
  std::vector<std::string> Paths;
  int Done = 0;
  bool Aborted = false;
};

enum TAbortPoint { apGlob, apSearchOfSecond, apConfirmOfSecond, apBetweenPassesOfSecond };

TEST_F(AbortRun, AtEachFixedPointTable) {
  struct {
    const char* Name;
    TAbortPoint Point;
    int Changed;  // files changed before the abort took hold
    int After;    // the last file done, which the results name; -1 none
  } cases[] = {
      {"while folders are counted", apGlob, 0, -1},
      {"when the second file starts", apSearchOfSecond, 1, 0},
      {"while confirming the second file's write", apConfirmOfSecond, 1, 0},
      {"between the second file's passes", apBetweenPassesOfSecond, 1, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    for (const std::string& p : Paths) WriteFile(p, "cat");
    for (const std::string& p : Paths) ::unlink((p + ".bak").c_str());
    Done = 0;
    int confirms = 0;
    Core.OnProgressGlob = [&](const std::string&) {
      if (c.Point == apGlob) Core.Abort();
    };
    Core.OnProgressSearch = [&](const std::string& name, std::int64_t) {
      if (c.Point == apSearchOfSecond && name == Paths[1]) Core.Abort();
    };
    Core.OnConfirmActionWrite = [&](const std::string& name) {
      ++confirms;
      if (name != Paths[1]) return;
      // The second file's first pass asks once; its second pass again.
      if (c.Point == apConfirmOfSecond) Core.Abort();
      if (c.Point == apBetweenPassesOfSecond && confirms == 4) Core.Abort();
    };
    TRunOutcome out = Run(emExecute);
    EXPECT_EQ(Done, 1);
    EXPECT_TRUE(Aborted);
    EXPECT_TRUE(out.Aborted);
    ASSERT_TRUE(out.Results);
    EXPECT_TRUE(out.Results->Aborted());
    EXPECT_EQ(out.Results->AbortedAfter(), c.After < 0 ? std::string() : Paths[c.After]);
    int changed = 0;
    for (const std::string& p : Paths) changed += ReadFile(p) != "cat";
    EXPECT_EQ(changed, c.Changed);
    EXPECT_EQ(ReadFile(Paths[1]), "cat");
    EXPECT_EQ(Leftovers(), "");
    EXPECT_EQ(out.UndoRecord ? out.UndoRecord->FileCount() : 0, c.Changed);
  }
}

TEST_F(AbortRun, ALongSearchIsCutShortFromAnotherThread) {
  // Sixteen million one-letter matches take far longer than the abort.
  Put("long.txt", std::string(16 << 20, 'a'));
  SetRegex(Action, atSearch, "(?:a|b)");
  Core.OnProgressSearch = nullptr;
  std::atomic<bool> stop{false};
  const auto started = std::chrono::steady_clock::now();
  TRunOutcome out;
  {
    TScandroftFileSelection selection;
    MarkFolderRecursive(selection, Dir.Path());
    Core.SetFileSelection(selection);
    Core.SetAction(Action);
    Core.Prepare();
    std::thread aborter([&] {
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
      Core.Abort();
      stop = true;
    });
    out = RunBatch(Core, emPreview);
    aborter.join();
  }
  EXPECT_TRUE(out.Aborted);
  EXPECT_TRUE(out.Results->Aborted());
  // The file cut short is not one the run finished.
  EXPECT_NE(out.Results->AbortedAfter(), Dir / "long.txt");
  EXPECT_EQ(Done, 1);
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(30));
}

TEST_F(AbortRun, AnAbortBetweenRunsDoesNotReachTheNextOne) {
  Core.Abort();
  TRunOutcome out = Run(emExecute);
  EXPECT_FALSE(out.Aborted);
  EXPECT_FALSE(out.Results->Aborted());
  for (const std::string& p : Paths) EXPECT_EQ(ReadFile(p), "CAt");
}

// The folders an abort left count what the results hold, up to the root.
TEST_F(AbortRun, TheSelectionsCountsFollowTheResultsAfterAnAbort) {
  Put("sub/inner/4.txt", "cat");
  Put("sub/inner/5.txt", "cat");
  Put("sub/inner/6.txt", "cat");
  SetLiteral(Action, atSearch, "a");
  Core.OnProgressSearch = [&](const std::string& name, std::int64_t) {
    if (name == Dir / "sub/inner/5.txt") Core.Abort();
  };
  const TRunOutcome out = Run(emPreview);
  ASSERT_TRUE(out.Aborted);
  ASSERT_TRUE(out.FileSelection);
  int matched = 0;
  for (int i = 0; i < out.Results->FileCount(); ++i) matched += out.Results->Files(i)->Matched();
  ASSERT_EQ(matched, 4);  // the three at the top and the first one inside
  for (const std::string& path : {Dir.Path(), Dir / "sub", Dir / "sub/inner"}) {
    SCOPED_TRACE(path);
    auto* folder = dynamic_cast<TFSFolder*>(out.FileSelection->FindItem(path, false, false, false));
    ASSERT_NE(folder, nullptr);
    EXPECT_EQ(folder->ResultFiles(), path == Dir.Path() ? 4 : 1);
    EXPECT_EQ(folder->ResultMatches(), path == Dir.Path() ? 4 : 1);
  }
}

// An abort stops a run's archive writes, also one under way: what the
// archive had not written yet is left out of it (its earlier content
// stands byte for byte) and out of the undo record. Copies are simply not
// made; files whose backups it would have held are put back as they were.
TEST_F(AbortRun, AnAbortLeavesWhatAnArchiveHadNotWrittenOutOfItAndOutOfTheRecord) {
  enum TWhen { wLastFileStarts, wArchiveWritten };
  struct TCase {
    const char* Label;
    bool Copy;  // else a replace with its backups in the archive
    TWhen When;
  };
  constexpr int kFiles = 12;
  for (const TCase& c : {TCase{"copy, as the last file starts", true, wLastFileStarts},
                         TCase{"copy, while the archive is written", true, wArchiveWritten},
                         TCase{"replace, as the last file starts", false, wLastFileStarts},
                         TCase{"replace, while the archive is written", false, wArchiveWritten}}) {
    SCOPED_TRACE(c.Label);
    TTempDir tree, out;
    std::vector<std::string> files;
    for (int i = 0; i < kFiles; ++i) files.push_back(tree.Write("f" + std::to_string(i) + ".txt", SlowToDeflate(2 << 20, i)));
    const std::string zip = out / "out.zip";
    {
      TListedVCLZip* archive = ArchiveList().OpenArchive(zip, true);
      TMemoryStream old;
      old.Write("kept", 4);
      archive->ZipFromStream(old, "old.txt");
      ArchiveList().ReleaseArchive(archive, true);
    }
    const std::string before = ReadFile(zip);
    SetLiteral(Action, c.Copy ? atFind : atReplace, "cat", "dog");
    Action.TargetType = c.Copy ? ttCopyModified : ttSame;
    Action.TargetDest = c.Copy ? tdArchive : tdSingleFolder;
    Action.TargetLocation = c.Copy ? zip : std::string();
    Action.BackupType = c.Copy ? btNone : btSingleBak;
    Action.BackupDest = bdArchive;
    Action.BackupLocation = c.Copy ? std::string() : zip;
    std::thread aborter;
    std::set<std::string> started;
    Core.OnProgressSearch = [&](const std::string& name, std::int64_t) {
      if (!started.insert(name).second || started.size() != kFiles) return;
      if (c.When == wLastFileStarts) Core.Abort();
      // Once the last file is done the archive is written, which takes
      // deflate far longer than this wait.
      else aborter = std::thread([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        Core.Abort();
      });
    };
    Done = 0;
    TRunOutcome run = Run(emExecute, tree.Path());
    if (aborter.joinable()) aborter.join();
    Core.OnProgressSearch = nullptr;
    EXPECT_TRUE(run.Aborted);
    EXPECT_EQ(Done, 1);
    EXPECT_TRUE(ReadFile(zip) == before) << "the archive changed";
    EXPECT_FALSE(run.UndoRecord && run.UndoRecord->FileCount() > 0) << run.UndoRecord->FileCount();
    for (int i = 0; i < kFiles; ++i) {
      EXPECT_TRUE(ReadFile(files[i]) == SlowToDeflate(2 << 20, i)) << files[i] << " changed";
      const TResultsFile* record = Record(run, files[i]);
      if (record && record->Matched()) {
        EXPECT_NE(record->ErrorType(), etNone) << files[i];
      }
    }
    // Nothing is left beside the archive, nor waits to be written at the end.
    EXPECT_EQ(ListDirectory(out.Path()).size(), 1u);
    EXPECT_EQ(ArchiveList().Count(), 0);
  }
}

}  // namespace
}  // namespace scandroft::test

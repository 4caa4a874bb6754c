// A replace in place while another process swaps a folder of the tree with
// a link to a folder outside it: nothing outside is written, linked or left.
#include <fcntl.h>
#include <stdio.h>

#include <atomic>
#include <filesystem>
#include <thread>

#include <gtest/gtest.h>

#include "model/archive/archive_list.h"
#include "model/archive/listed_zip.h"
#include "model/results/results.h"
#include "model/results/results_file.h"
#include "model/selection/file_selection.h"
#include "platform/streams.h"
#include "tests/engine/run/run_support.h"
#include "tests/support/file_io.h"

namespace scandroft::test {
namespace {

namespace fs = std::filesystem;

class SwapRun : public TRunTest {
 protected:
  std::string At(const std::string& name) const { return Dir / name; }
  // name -> content of every entry of folder.
  static std::map<std::string, std::string> Contents(const std::string& folder) {
    std::map<std::string, std::string> contents;
    for (const auto& entry : fs::directory_iterator(folder))
      contents[entry.path().filename().string()] = ReadFile(entry.path().string());
    return contents;
  }
  static bool Exchange(const std::string& a, const std::string& b) {
    return renameat2(AT_FDCWD, a.c_str(), AT_FDCWD, b.c_str(), RENAME_EXCHANGE) == 0;
  }
  // Files "fNNNN.txt" of folder holding text N.
  void Fill(const std::string& folder, int count, const std::string& text) {
    char name[32];
    for (int i = 0; i < count; ++i) {
      std::snprintf(name, sizeof name, "f%04d.txt", i);
      Put(folder + "/" + name, text + " " + std::to_string(i));
    }
  }
  void ReplaceInPlace() {
    SetLiteral(Action, atReplace, "OldName", "NewName");
    Action.CaseSensitive = true;
    Action.TargetType = ttSame;
  }
  // Runs run() while src/sub and src/link swap places non-stop from the
  // first file searched on; puts them back; the number of swaps.
  template <class TBody>
  long SwappingSubAndLink(TBody run) {
    std::atomic<bool> started{false}, stop{false};
    std::atomic<long> swaps{0};
    Core.OnProgressSearch = [&](const std::string&, std::int64_t) { started = true; };
    std::thread swapper([&] {
      while (!stop)
        if (started && Exchange(At("src/sub"), At("src/link"))) ++swaps;
        else std::this_thread::yield();
    });
    run();
    stop = true;
    swapper.join();
    Core.OnProgressSearch = nullptr;
    if (fs::is_symlink(At("src/sub"))) Exchange(At("src/sub"), At("src/link"));
    return swaps.load();
  }
};

TEST_F(SwapRun, AFolderSwappedWithALinkWhileItsFilesAreReplacedTakesNoWriteOutside) {
  constexpr int kFiles = 3000;
  Fill("outside", kFiles, "Kept");
  fs::create_directories(At("src"));
  fs::create_directory_symlink("../outside", At("src/link"));
  const auto outside = Contents(At("outside"));
  ReplaceInPlace();
  for (const TBackupType backup : {btNone, btMultiName}) {
    SCOPED_TRACE(backup == btNone ? "no backup" : "backups beside the files");
    fs::remove_all(At("src/sub"));
    Fill("src/sub", kFiles, "OldName");
    Action.BackupType = backup;
    Action.BackupDest = bdSameFolder;
    // The swaps start with the first file, once the tree is listed.
    EXPECT_GT(SwappingSubAndLink([&] { Run(emExecute, At("src")); }), 0);
    EXPECT_EQ(Contents(At("outside")), outside);
    EXPECT_EQ(Leftovers(), "");
    // The run's own files were each replaced in their folder or left alone.
    const auto inside = Contents(At("src/sub"));
    int replaced = 0;
    for (const auto& [name, content] : inside) {
      if (name.rfind("Backup ", 0) == 0) continue;
      const std::string n = std::to_string(std::stoi(name.substr(1, 4)));
      EXPECT_TRUE(content == "NewName " + n || content == "OldName " + n) << name << ": " << content;
      replaced += content == "NewName " + n;
    }
    EXPECT_GT(replaced, 0);
  }
}

// Archives whose members are replaced, backups kept beside them and a copy
// of each archive kept for the undo, while their folder and a link to a
// folder of same-named archives swap places non-stop.
TEST_F(SwapRun, ArchivesInAFolderSwappedWithALinkTakeNoWriteOutside) {
  constexpr int kArchives = 60;
  auto makeZips = [&](const std::string& folder, const std::string& text) {
    fs::create_directories(At(folder));
    for (int i = 0; i < kArchives; ++i) {
      TListedVCLZip* zip = ArchiveList().OpenArchive(At(folder + "/z" + std::to_string(i) + ".zip"), true);
      const std::string content = text + " " + std::to_string(i);
      TMemoryStream in;
      in.Write(content.data(), content.size());
      zip->ZipFromStream(in, "m.txt");
      ArchiveList().ReleaseArchive(zip, true);
    }
  };
  makeZips("outside", "Kept OldName");
  makeZips("src/sub", "OldName");
  fs::create_directory_symlink("../outside", At("src/link"));
  const auto outside = Contents(At("outside"));
  ReplaceInPlace();
  Action.BackupType = btSingleBak;
  Action.BackupDest = bdSameFolder;
  TScandroftFileSelection selection;
  MarkFolderRecursive(selection, At("src"));
  selection.SetSearchArchives(true);
  selection.UpdateIncluded();
  Core.SetFileSelection(selection);
  Core.SetAction(Action);
  Core.Prepare();
  EXPECT_GT(SwappingSubAndLink([&] { RunBatch(Core, emExecute); }), 0);
  EXPECT_EQ(Contents(At("outside")), outside);
  EXPECT_EQ(Leftovers(), "");
  // Each archive's member was replaced in it or left alone.
  int replaced = 0;
  for (int i = 0; i < kArchives; ++i) {
    const std::string member = ArchiveMember(At("src/sub/z" + std::to_string(i) + ".zip"), "m.txt");
    EXPECT_TRUE(member == "NewName " + std::to_string(i) || member == "OldName " + std::to_string(i)) << member;
    replaced += member == "NewName " + std::to_string(i);
  }
  EXPECT_GT(replaced, 0);
}

// A folder listed as a folder that is a link when the walk gets to it is
// not entered: its files are not read or written through the link.
TEST_F(SwapRun, AFolderThatBecameALinkAfterTheListingIsAnErrorAndNotEntered) {
  Put("src/a/first.txt", "OldName 0");
  Fill("src/b", 3, "OldName");
  Fill("outside", 3, "OldName");
  fs::create_directory_symlink("../outside", At("src/link"));
  const auto outside = Contents(At("outside"));
  ReplaceInPlace();
  bool swapped = false;
  Core.OnProgressSearch = [&](const std::string&, std::int64_t) {
    if (!swapped) swapped = Exchange(At("src/b"), At("src/link"));
  };
  TRunOutcome out = Run(emExecute, At("src"));
  Core.OnProgressSearch = nullptr;
  ASSERT_TRUE(swapped);
  EXPECT_EQ(Contents(At("outside")), outside);
  EXPECT_EQ(ReadFile(At("src/a/first.txt")), "NewName 0");
  const TResultsFile* record = Record(out, At("src/b"));
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(record->ErrorType(), etFileOpen);
  EXPECT_NE(record->ErrorMessage().find("is a symbolic link"), std::string::npos) << record->ErrorMessage();
}

// Backups bound for an archive wait beside it until it is written. Its
// folder is swapped for a link to "outside" after the first folder's files
// were replaced, and the run is aborted before the archive is written: each
// replaced file gets its original back from the folder the archive was
// opened in, and nothing outside is touched.
TEST_F(SwapRun, FilesArePutBackFromBesideAnArchiveWhoseFolderWasSwappedForALink) {
  // Enough files in the first folder for the run to place them as a batch.
  const std::map<std::string, int> files{{"src/a", 64}, {"src/b", 4}};
  for (const auto& [folder, count] : files) Fill(folder, count, "OldName");
  Fill("outside", 2, "Kept");
  fs::create_directories(At("M"));
  fs::create_directory_symlink(At("outside"), At("M.link"));
  const auto outside = Contents(At("outside"));
  ReplaceInPlace();
  Action.BackupType = btSame;
  Action.BackupDest = bdArchive;
  Action.BackupLocation = At("M/bak.zip");
  // The first folder's files are placed, their originals staged, before
  // the walk reaches the second.
  bool swapped = false;
  Core.OnProgressSearch = [&](const std::string& name, std::int64_t) {
    if (name.find("/src/b/") == std::string::npos) return;
    if (!swapped) swapped = Exchange(At("M"), At("M.link"));
    if (name.find("f0003") != std::string::npos) Core.Abort();
  };
  TRunOutcome out = Run(emExecute, At("src"));
  Core.OnProgressSearch = nullptr;
  ASSERT_TRUE(swapped);
  ASSERT_TRUE(fs::is_symlink(At("M")));
  EXPECT_TRUE(out.Aborted);
  EXPECT_EQ(Contents(At("outside")), outside);
  for (const auto& [folder, count] : files) {
    int i = 0;
    for (const auto& [name, content] : Contents(At(folder))) EXPECT_EQ(content, "OldName " + std::to_string(i++)) << name;
    EXPECT_EQ(i, count) << folder;
  }
  const TResultsFile* record = Record(out, At("src/a/f0000.txt"));
  ASSERT_NE(record, nullptr);
  EXPECT_NE(record->ErrorMessage().find("put back"), std::string::npos) << record->ErrorMessage();
  // No original is left waiting in the archive's real folder either.
  EXPECT_TRUE(Contents(At("M.link")).empty());
}

}  // namespace
}  // namespace scandroft::test

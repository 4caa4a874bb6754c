// Change watching: changes on disk clear the listings of their folders on
// the main thread, wait while the selection is locked, and an overflow or a
// failed watch leaves no listing counted as current.
#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <map>
#include <memory>
#include <string>
#include <thread>

#include "model/selection/file_selection.h"
#include "model/selection/fs_change_thread.h"
#include "model/selection/fs_drive.h"
#include "platform/files.h"
#include "platform/mounts.h"
#include "tests/support/pump.h"
#include "tests/support/temp_dir.h"

namespace scandroft {
namespace {

using test::PumpFor;
using test::PumpUntil;
using test::TTempDir;

// A temporary folder as the one drive of a watching selection that keeps
// its listings, listed two levels deep; every change it reports counted
// per folder.
class ChangeWatch : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* folder : {"data", "data/deep", "other"}) ASSERT_TRUE(ForceDirectories(FDir / folder));
    FDir.Write("data/old.txt", "x");
    const std::string table = "1 0 8:1 / " + FDir.Path() + " rw - ext4 /dev/sda1 rw\n";
    FSelection = std::make_unique<TScandroftFileSelection>(
        std::make_shared<const TMountLayout>(TMountLayout::FromMountInfo(table, nullptr)));
    FSelection->SetKeepScans(true);
    FSelection->SetWatching(true);
    FSelection->OnFolderChanged = [this](TFSFolder& folder) { ++FChanged[folder.GetPath(false)]; };
    FDrive = FindDrive();
    ASSERT_NE(FDrive, nullptr);
    ListAll();
  }

  TFSDrive* FindDrive() const {
    for (int i = 0; i < FSelection->DriveCount(); ++i)
      if (FSelection->Drives(i)->Name() == FDir.Path()) return FSelection->Drives(i);
    return nullptr;
  }

  // Lists the drive and its folders as a view expanding them would.
  void ListAll() {
    FDrive->Scan(smDisplay);
    for (int i = 0; i < FDrive->FolderCount(); ++i) {
      FDrive->Folders(i)->Scan(smDisplay);
      for (int j = 0; j < FDrive->Folders(i)->FolderCount(); ++j) FDrive->Folders(i)->Folders(j)->Scan(smDisplay);
    }
  }

  TFSFolder& Folder(const std::string& path) {
    auto* folder = dynamic_cast<TFSFolder*>(FDrive->FindOrCreateChild(path, true, false, false));
    EXPECT_NE(folder, nullptr) << path;
    return *folder;
  }

  int Changed(const std::string& relative) {
    return FChanged[relative.empty() ? FDir.Path() : FDir / relative];
  }

  TTempDir FDir;
  std::unique_ptr<TScandroftFileSelection> FSelection;
  TFSDrive* FDrive = nullptr;
  std::map<std::string, int> FChanged;
};

TEST_F(ChangeWatch, ABurstOfChangesClearsItsFolderOnce) {
  ASSERT_TRUE(Folder("data").Scanned());
  ASSERT_TRUE(FDrive->Scanned());
  ASSERT_NE(FDrive->ChangeThread(), nullptr);
  EXPECT_EQ(FDrive->ChangeThread()->Watcher().Count(), 4u);  // the drive and its three folders
  FDir.Write("data/a.txt", "a");
  FDir.Write("data/b.txt", "b");
  ASSERT_TRUE(PumpUntil([&] { return !Folder("data").Scanned(); }));
  PumpFor(150);
  EXPECT_EQ(Changed("data"), 1);
  EXPECT_TRUE(FDrive->Scanned());
  EXPECT_TRUE(Folder("data/deep").Scanned());
  EXPECT_TRUE(Folder("other").Scanned());

  // Listed again, the folder shows the new files and is watched again.
  Folder("data").Scan(smDisplay);
  EXPECT_TRUE(Folder("data").Scanned());
  EXPECT_EQ(Folder("data").FileCount(), 3);
  FDir.Write("new-at-top.txt", "t");
  ASSERT_TRUE(PumpUntil([&] { return !FDrive->Scanned(); }));
  EXPECT_TRUE(Folder("data").Scanned());
}

TEST_F(ChangeWatch, WhileLockedChangesWaitForUnlockThenEachFolderOnce) {
  FSelection->Lock();
  FDir.Write("data/a.txt", "a");
  FDir.Write("other/b.txt", "b");
  ASSERT_TRUE(PumpUntil([&] { return FDrive->QueuedChangeCount() == 2; }));
  FDir.Write("data/c.txt", "c");
  PumpFor(150);
  EXPECT_EQ(FDrive->QueuedChangeCount(), 2);
  EXPECT_TRUE(Folder("data").Scanned());
  EXPECT_TRUE(Folder("other").Scanned());
  EXPECT_TRUE(FChanged.empty());

  FSelection->Unlock();
  EXPECT_FALSE(Folder("data").Scanned());
  EXPECT_FALSE(Folder("other").Scanned());
  EXPECT_TRUE(Folder("data/deep").Scanned());
  EXPECT_EQ(Changed("data"), 1);
  EXPECT_EQ(Changed("other"), 1);
  EXPECT_EQ(FDrive->QueuedChangeCount(), 0);
}

TEST_F(ChangeWatch, AnOverflowInvalidatesTheWholeDrive) {
  FDrive->ChangeThread()->Watcher().InjectOverflow();
  ASSERT_TRUE(PumpUntil([&] { return !FDrive->Scanned(); }));
  for (const char* folder : {"data", "data/deep", "other"}) EXPECT_FALSE(Folder(folder).Scanned()) << folder;
  EXPECT_EQ(Changed(""), 1);
  // Listing again brings watched listings back.
  ListAll();
  EXPECT_TRUE(Folder("data/deep").Scanned());
}

// The watch failing is like an overflow, and afterwards nothing counts as
// listed: every scan lists again.
TEST_F(ChangeWatch, AFailedWatchLeavesNoListingKept) {
  FDrive->ChangeThread()->Watcher().InjectError(EIO);
  ASSERT_TRUE(PumpUntil([&] { return !FDrive->Scanned(); }));
  EXPECT_TRUE(FDrive->ChangeThread()->Failed());
  ListAll();
  EXPECT_FALSE(FDrive->Scanned());
  EXPECT_FALSE(Folder("data").Scanned());
  FDir.Write("data/seen.txt", "s");
  Folder("data").Scan(smDisplay);
  EXPECT_NE(Folder("data").FindOrCreateChild("seen.txt", true, false, false), nullptr);
}

// No watch left (the kernel's limit): the folder is listed all the same,
// but its listing is not kept.
TEST_F(ChangeWatch, AFolderWithoutAWatchIsListedEachTime) {
  FDrive->ChangeThread()->Watcher().SetLimit(FDrive->ChangeThread()->Watcher().Count());
  ASSERT_TRUE(ForceDirectories(FDir / "data/late"));
  FDir.Write("data/late/one.txt", "1");
  Folder("data").InvalidateScan();
  Folder("data").Scan(smDisplay);
  TFSFolder& late = Folder("data/late");
  late.Scan(smDisplay);
  EXPECT_EQ(late.FileCount(), 1);
  EXPECT_FALSE(late.Scanned());
  FDir.Write("data/late/two.txt", "2");
  late.Scan(smDisplay);
  EXPECT_EQ(late.FileCount(), 2);
}

TEST_F(ChangeWatch, ChangesInFoldersTheTreeDoesNotHoldAreIgnored) {
  FDrive->ApplyChanges({"never/listed", "data/missing"});
  EXPECT_TRUE(FChanged.empty());
  EXPECT_TRUE(Folder("data").Scanned());
  FDrive->ApplyChanges({"data/deep"});
  EXPECT_FALSE(Folder("data/deep").Scanned());
  EXPECT_TRUE(Folder("data").Scanned());
}

// A drive destroyed while its thread waits for the main thread to take a
// change: the destruction serves the waiting call (without applying it)
// and ends at once.
TEST_F(ChangeWatch, DestroyingWhileTheThreadWaitsInSynchronizeEndsPromptly) {
  FDir.Write("data/a.txt", "a");
  // Not pumping: the thread reads the change and blocks handing it over.
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  FSelection.reset();
  EXPECT_TRUE(FChanged.empty());
}

}  // namespace
}  // namespace scandroft

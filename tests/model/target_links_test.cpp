// Target and backup folders with symbolic links planted in them: nothing is
// written through a link, and a folder swapped for one while a run goes
// changes nothing either.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <thread>

#include "model/target/backup_control.h"
#include "model/target/target_control.h"
#include "platform/files.h"
#include "tests/model/archive_fixture.h"
#include "tests/support/file_io.h"

namespace scandroft {
namespace {

namespace fs = std::filesystem;
using test::ReadFile;
using test::WriteFile;

class TargetLinksTest : public test::TArchiveTest {
 protected:
  std::string At(const std::string& text) const { return FTemp.Path() + "/" + text; }
  std::string Make(const std::string& name, const std::string& content) {
    fs::create_directories(fs::path(At(name)).parent_path());
    WriteFile(At(name), content);
    return At(name);
  }
  void Link(const std::string& to, const std::string& name) {
    fs::create_directories(fs::path(At(name)).parent_path());
    ASSERT_EQ(symlink(to.c_str(), At(name).c_str()), 0) << name;
  }
  // Everything below the folder, as names relative to it.
  std::vector<std::string> Listing(const std::string& name) {
    std::vector<std::string> names;
    for (const auto& entry : fs::recursive_directory_iterator(At(name)))
      names.push_back(fs::relative(entry.path(), At(name)).string());
    return names;
  }
};

// How a target is written: copied, moved, or a replace's new content.
enum TWrite { wCopy, wMove, wReplace };

struct TLinkCase {
  const char* Name;
  TTargetDest Dest;
  const char* LinkAt;  // below the test folder, pointing at "outside"
  const char* LinkTo;
  TWrite Write;
};

TEST_F(TargetLinksTest, ALinkInATargetFolderFailsTheFileAndNothingIsWrittenThroughIt) {
  const TLinkCase cases[] = {
      {"copy onto a linked name", tdSingleFolder, "dest/a.txt", "../outside/victim", wCopy},
      {"replace onto a linked name", tdSingleFolder, "dest/a.txt", "../outside/victim", wReplace},
      {"move onto a linked name", tdFolderTree, "dest/sub/a.txt", "../../outside/victim", wMove},
      {"copy into a linked folder", tdFolderTree, "dest/sub", "../outside", wCopy},
      {"replace into a linked folder", tdFolderTree, "dest/sub", "../outside", wReplace},
      {"copy into a link to a folder's own parent", tdFolderTree, "dest/sub", ".", wCopy},
  };
  for (const TLinkCase& c : cases) {
    SCOPED_TRACE(c.Name);
    fs::remove_all(At("data"));
    fs::remove_all(At("dest"));
    fs::remove_all(At("outside"));
    Make("outside/victim", "victim's own");
    const std::string source = Make("data/sub/a.txt", "the source");
    Link(c.LinkTo, c.LinkAt);
    TTargetControl control(c.Write == wMove ? ttMove : c.Write == wCopy ? ttCopyAll : ttCopyModified, c.Dest,
                           At("dest"));
    control.SetSearchFolder(At("data/"));
    std::string path, temp, temp2;
    ASSERT_TRUE(control.PrepareTarget(source, path));
    bool written;
    if (c.Write == wReplace) {
      written = control.ForceTargetFolder() && control.MakeTempName(1, temp, temp2);
      if (written) {
        WriteFile(temp, "NewName a");
        written = control.SaveTarget(1, 0);
      }
    } else {
      written = c.Write == wMove ? control.MoveToTarget() : control.CopyToTarget();
    }
    EXPECT_FALSE(written);
    EXPECT_NE(control.ErrorMessage().find("is a symbolic link"), std::string::npos) << control.ErrorMessage();
    EXPECT_NE(control.ErrorMessage().find("Unable to create target file"), std::string::npos);
    EXPECT_EQ(ReadFile(At("outside/victim")), "victim's own");
    EXPECT_EQ(Listing("outside"), std::vector<std::string>{"victim"});
    EXPECT_EQ(ReadFile(source), "the source");
    EXPECT_TRUE(fs::is_symlink(At(c.LinkAt)));
  }
}

TEST_F(TargetLinksTest, ALinkInABackupFolderFailsTheBackupAndTheTargetStays) {
  const std::string target = Make("data/sub/a.txt", "old");
  Make("outside/victim", "victim's own");
  for (const char* linkAt : {"bk/sub", "bk/sub/a.txt"}) {
    SCOPED_TRACE(linkAt);
    fs::remove_all(At("bk"));
    Link(std::string(linkAt) == "bk/sub" ? At("outside") : At("outside/victim"), linkAt);
    TTargetControl targets(ttSame, tdSingleFolder, "");
    TBackupControl backups(btSame, bdFolderTree, At("bk"));
    targets.SetSearchFolder(At("data/"));
    backups.SetSearchFolder(At("data/"));
    std::string path, name;
    ASSERT_TRUE(targets.PrepareTarget(target, path));
    EXPECT_FALSE(backups.MakeBackup(targets, true, name));
    EXPECT_NE(backups.ErrorMessage().find("is a symbolic link"), std::string::npos) << backups.ErrorMessage();
    EXPECT_EQ(Listing("outside"), std::vector<std::string>{"victim"});
    EXPECT_EQ(ReadFile(At("outside/victim")), "victim's own");
  }
  EXPECT_EQ(ReadFile(target), "old");
}

// A thread swaps a folder of the run with a link to "outside" (and back),
// as fast as it can, while the run writes a file after another into it.
class TSwapper {
 public:
  TSwapper(const std::string& folder, const std::string& link) : FFolder(folder), FLink(link) {
    FThread = std::thread([this] {
      while (!FStop.load()) {
        if (renameat2(AT_FDCWD, FFolder.c_str(), AT_FDCWD, FLink.c_str(), RENAME_EXCHANGE) == 0) ++FSwaps;
      }
    });
  }
  ~TSwapper() { Stop(); }
  // Stops swapping and puts the folder back in its place.
  void Stop() {
    if (!FThread.joinable()) return;
    FStop = true;
    FThread.join();
    if (fs::is_symlink(FFolder)) renameat2(AT_FDCWD, FFolder.c_str(), AT_FDCWD, FLink.c_str(), RENAME_EXCHANGE);
  }
  long Swaps() const { return FSwaps.load(); }

 private:
  std::string FFolder, FLink;
  std::atomic<bool> FStop{false};
  std::atomic<long> FSwaps{0};
  std::thread FThread;
};

TEST_F(TargetLinksTest, AFolderSwappedForALinkDuringARunTakesNoFileOutside) {
  constexpr int kFiles = 400;
  for (const bool backup : {true, false}) {
    SCOPED_TRACE(backup ? "backup folder" : "target folder");
    fs::remove_all(At("data"));
    fs::remove_all(At("out"));
    fs::remove_all(At("outside"));
    fs::remove(At("out.link"));
    fs::create_directories(At("outside"));
    for (int i = 0; i < kFiles; ++i) Make("data/f" + std::to_string(i) + ".txt", "content " + std::to_string(i));
    fs::create_directories(At("out"));
    Link(At("outside"), "out.link");
    TTargetControl targets(backup ? ttSame : ttCopyAll, tdSingleFolder, At("out"));
    TBackupControl backups(btSame, bdSingleFolder, At("out"));
    targets.SetSearchFolder(At("data/"));
    backups.SetSearchFolder(At("data/"));
    // The run's first file opens the folder, before any swap.
    std::string path, name;
    targets.PrepareTarget(At("data/f0.txt"), path);
    int done = backup ? backups.MakeBackup(targets, true, name) : targets.CopyToTarget();
    {
      TSwapper swapper(At("out"), At("out.link"));
      for (int i = 1; i < kFiles; ++i) {
        std::string path, name;
        targets.PrepareTarget(At("data/f" + std::to_string(i) + ".txt"), path);
        // A file may fail while the folder's name is a link; none goes outside.
        done += backup ? backups.MakeBackup(targets, true, name) : targets.CopyToTarget();
      }
      swapper.Stop();
      EXPECT_GT(swapper.Swaps(), 0);
    }
    EXPECT_EQ(done, kFiles);
    EXPECT_TRUE(Listing("outside").empty()) << Listing("outside").size() << " files went outside";
    EXPECT_EQ(Listing("out").size(), static_cast<std::size_t>(kFiles));
  }
}

// Every file of "outside" and its bytes, to see that nothing there changed.
std::map<std::string, std::string> Contents(const std::string& folder) {
  std::map<std::string, std::string> contents;
  for (const auto& entry : fs::recursive_directory_iterator(folder))
    contents[fs::relative(entry.path(), folder).string()] =
        fs::is_symlink(entry.path()) ? "-> link" : fs::is_directory(entry.path()) ? "/" : ReadFile(entry.path());
  return contents;
}

TEST_F(TargetLinksTest, BackupsBesideTargetsInASwappedSubfolderStayInTheTree) {
  constexpr int kFiles = 300;
  fs::create_directories(At("outside"));
  for (int i = 0; i < kFiles; ++i) {
    const std::string name = "f" + std::to_string(i) + ".txt";
    Make("data/sub/" + name, "new " + std::to_string(i));
    Make("dest/sub/" + name, "old " + std::to_string(i));
    // Same names outside: a backup made by path would link these.
    Make("outside/" + name, "outside " + std::to_string(i));
  }
  Link(At("outside"), "dest/sub.link");
  const auto outside = Contents(At("outside"));
  TTargetControl targets(ttCopyAll, tdFolderTree, At("dest"));
  TBackupControl backups(btMultiName, bdSameFolder, "");
  targets.SetSearchFolder(At("data/"));
  backups.SetSearchFolder(At("data/"));
  int backedUp = 0;
  {
    TSwapper swapper(At("dest/sub"), At("dest/sub.link"));
    for (int i = 0; i < kFiles; ++i) {
      std::string path, name;
      if (!targets.PrepareTarget(At("data/sub/f" + std::to_string(i) + ".txt"), path)) continue;
      // A file may fail while its folder's name is a link; none goes outside.
      if (!backups.MakeBackup(targets, false, name)) continue;
      ++backedUp;
      targets.CopyToTarget();
    }
    swapper.Stop();
    EXPECT_GT(swapper.Swaps(), 0);
  }
  EXPECT_GT(backedUp, 0);
  EXPECT_EQ(Contents(At("outside")), outside);
  for (const std::string& name : Listing("dest/sub"))
    EXPECT_TRUE(name.rfind("f", 0) == 0 || name.rfind("Backup 1 of f", 0) == 0) << name;
}

TEST_F(TargetLinksTest, AnArchiveOpenedBeforeItsFolderIsSwappedIsWrittenThere) {
  constexpr int kArchives = 8, kFiles = 40;
  fs::create_directories(At("outside"));
  for (int i = 0; i < kFiles; ++i) Make("data/f" + std::to_string(i) + ".txt", "content " + std::to_string(i));
  std::vector<std::unique_ptr<TTargetControl>> controls;
  for (int a = 0; a < kArchives; ++a) {
    const std::string zip = "t" + std::to_string(a) + ".zip";
    Make("outside/" + zip, "someone else's " + zip);
    controls.push_back(std::make_unique<TTargetControl>(ttCopyAll, tdArchive, At("dest/sub/" + zip)));
    controls.back()->SetSearchFolder(At("data/"));
  }
  fs::create_directories(At("dest/sub"));
  Link(At("outside"), "dest/sub.link");
  const auto outside = Contents(At("outside"));
  // Each archive is opened, its folder with it, before any swap.
  for (auto& control : controls) {
    std::string path;
    ASSERT_TRUE(control->PrepareTarget(At("data/f0.txt"), path)) << control->ErrorMessage();
    ASSERT_TRUE(control->CopyToTarget()) << control->ErrorMessage();
  }
  {
    TSwapper swapper(At("dest/sub"), At("dest/sub.link"));
    for (auto& control : controls) {
      for (int i = 1; i < kFiles; ++i) {
        std::string path;
        control->PrepareTarget(At("data/f" + std::to_string(i) + ".txt"), path);
        EXPECT_TRUE(control->CopyToTarget()) << control->ErrorMessage();
      }
      // Written now, while the folder's name comes and goes.
      control->ReleaseCurrentArchive();
    }
    swapper.Stop();
    EXPECT_GT(swapper.Swaps(), 0);
  }
  EXPECT_EQ(Contents(At("outside")), outside);
  EXPECT_EQ(Listing("dest/sub").size(), static_cast<std::size_t>(kArchives));
  for (int a = 0; a < kArchives; ++a) {
    struct stat st {};
    ASSERT_EQ(stat(At("dest/sub/t" + std::to_string(a) + ".zip").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);  // new: private, whatever the umask
  }
}

// A file's backup bound for an archive waits in a file beside the archive
// until the archive is written. The archive's folder, opened with the
// archive, is swapped for a link to "outside" before the next backups:
// their waiting files are made, read and removed in the folder the archive
// was opened in, never in the one the folder's path names by then.
TEST_F(TargetLinksTest, BackupsWaitingBesideAnArchiveStayInItsFolderWhenTheFolderIsSwapped) {
  const std::string names[] = {"a.txt", "b.txt", "c.txt"};
  for (const std::string& name : names) Make("data/" + name, "old " + name);
  Make("outside/victim", "victim's own");
  fs::create_directories(At("bak/sub"));
  Link(At("outside"), "bak/sub.link");
  const auto outside = Contents(At("outside"));
  {
    TTargetControl targets(ttSame, tdSingleFolder, "");
    TBackupControl backups(btSame, bdArchive, At("bak/sub/b.zip"));
    targets.SetSearchFolder(At("data/"));
    backups.SetSearchFolder(At("data/"));
    std::string path, name;
    ASSERT_TRUE(targets.PrepareTarget(At("data/a.txt"), path));
    ASSERT_TRUE(backups.MakeBackup(targets, true, name)) << backups.ErrorMessage();
    // "bak/sub" now names the link; the real folder is "bak/sub.link".
    ASSERT_EQ(renameat2(AT_FDCWD, At("bak/sub").c_str(), AT_FDCWD, At("bak/sub.link").c_str(), RENAME_EXCHANGE), 0);
    ASSERT_TRUE(fs::is_symlink(At("bak/sub")));
    ASSERT_TRUE(targets.PrepareTarget(At("data/b.txt"), path));
    ASSERT_TRUE(backups.MakeBackup(targets, true, name)) << backups.ErrorMessage();
    const TFileAt taken = backups.TakeStagedFile();
    ASSERT_FALSE(taken.Empty());
    EXPECT_TRUE(fs::exists(At("bak/sub.link/" + taken.Name)));
    ASSERT_TRUE(targets.PrepareTarget(At("data/c.txt"), path));
    ASSERT_TRUE(backups.MakeBackup(targets, true, name)) << backups.ErrorMessage();
    EXPECT_EQ(Contents(At("outside")), outside);
    // The targets are replaced: the waiting files keep the old contents.
    for (const std::string& file : names) {
      unlink(At("data/" + file).c_str());
      WriteFile(At("data/" + file), "new " + file);
    }
    backups.ReleaseCurrentArchive();
    EXPECT_TRUE(DeleteFileAt(taken));
  }
  EXPECT_EQ(Contents(At("outside")), outside);
  EXPECT_EQ(ZipCheck(At("bak/sub.link/b.zip")), "ok\n"
                                                "a.txt\t9\t" + test::Hex("old a.txt") + "\n"
                                                "b.txt\t9\t" + test::Hex("old b.txt") + "\n"
                                                "c.txt\t9\t" + test::Hex("old c.txt") + "\n");
  // Nothing of the wait is left in the archive's folder either.
  EXPECT_EQ(Listing("bak/sub.link"), std::vector<std::string>{"b.zip"});
}

}  // namespace
}  // namespace scandroft

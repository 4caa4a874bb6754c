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

}  // namespace
}  // namespace scandroft

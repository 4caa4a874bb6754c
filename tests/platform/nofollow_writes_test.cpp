// Writes relative to a folder handle: they land in the folder opened, and a
// link at the final name is refused, never followed.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "platform/exceptions.h"
#include "platform/nofollow_folders.h"
#include "platform/streams.h"
#include "platform/unnamed_temp.h"
#include "tests/support/file_io.h"
#include "tests/support/temp_dir.h"

namespace scandroft {
namespace {

namespace fs = std::filesystem;
using test::ReadFile;

// Each test runs twice, with the parameter handed to UseUnnamedTemps. FDir is an open handle on
// "dir", the folder the writes are relative to, while "outside" holds the files that planted links
// point at, so damage there shows a link was followed.
class NoFollowWritesTest : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override {
    UseUnnamedTemps(GetParam());
    fs::create_directories(FTemp / "dir");
    fs::create_directories(FTemp / "outside");
    FDir = OpenFolderHandle(FTemp / "dir");
    ASSERT_GE(FDir, 0);
  }
  // The temp setting lives outside the fixture, so it is put back to true here; otherwise the
  // false run would carry over into later tests of the same program.
  void TearDown() override {
    close(FDir);
    UseUnnamedTemps(true);
  }
  // Directory order is unspecified, so the names are sorted before comparing. Names beginning with
  // a dot are listed too, which lets the exact lists in the tests expose a temp left behind.
  std::vector<std::string> Names(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(FTemp / folder)) names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    return names;
  }
  test::TTempDir FTemp;
  int FDir = -1;
};

INSTANTIATE_TEST_SUITE_P(Temps, NoFollowWritesTest, ::testing::Values(true, false),
                         [](const auto& info) { return info.param ? "Unnamed" : "Hidden"; });

TEST_P(NoFollowWritesTest, AWriteLandsInTheFolderOpenedEvenWhenItsPathNowNamesAnother) {
  FTemp.Write("dir/a.txt", "old");
  // A mode that differs from usual defaults, so the later permission check proves the new file
  // took over the old one's bits.
  ASSERT_EQ(chmod((FTemp / "dir/a.txt").c_str(), 0640), 0);
  // The folder's path now names another folder: the handle still holds the first.
  fs::rename(FTemp / "dir", FTemp / "moved");
  // An empty folder now sits at the old path. A write that went by path instead of by FDir would
  // put its file here, and Names("dir") would no longer be empty.
  fs::create_directories(FTemp / "dir");
  AtomicWriteAt(FDir, "a.txt", "dir/a.txt", [](TStream& s) { s.WriteBuffer("new", 3); });
  EXPECT_EQ(ReadFile(FTemp / "moved/a.txt"), "new");
  EXPECT_EQ(fs::status(FTemp / "moved/a.txt").permissions(), fs::perms(0640));
  EXPECT_TRUE(Names("dir").empty());
  EXPECT_EQ(Names("moved"), std::vector<std::string>{"a.txt"});
}

// One link has an existing target and one dangles. Following the first would overwrite the victim;
// following the second would create outside/none, which is why the listing of "outside" is checked
// as well as the victim's text.
TEST_P(NoFollowWritesTest, ALinkAtTheFinalNameIsRefusedAndWhatItNamesStays) {
  FTemp.Write("outside/victim", "victim's own");
  ASSERT_EQ(symlink("../outside/victim", (FTemp / "dir/a.txt").c_str()), 0);
  ASSERT_EQ(symlink("../outside/none", (FTemp / "dir/dangling").c_str()), 0);
  for (const char* name : {"a.txt", "dangling"}) {
    SCOPED_TRACE(name);
    try {
      AtomicWriteAt(FDir, name, std::string("dir/") + name, [](TStream& s) { s.WriteBuffer("new", 3); });
      ADD_FAILURE() << "written";
    } catch (const EWriteError& error) {
      // The message quotes the third argument, the path meant for the reader, and not the bare
      // name that is looked up in the handle.
      EXPECT_EQ(error.Message(), "\"dir/" + std::string(name) + "\" is a symbolic link");
    }
  }
  EXPECT_EQ(ReadFile(FTemp / "outside/victim"), "victim's own");
  EXPECT_EQ(Names("outside"), std::vector<std::string>{"victim"});
  EXPECT_EQ(Names("dir"), (std::vector<std::string>{"a.txt", "dangling"}));
}

// Takes the two halves of a write separately, so that the link can appear between making the temp
// and placing it. At CreateTempAt the name is still free, so the refusal has to come from
// ReplaceAt.
TEST_P(NoFollowWritesTest, ALinkPlantedAfterTheTempIsMadeIsReplacedNotFollowed) {
  FTemp.Write("outside/victim", "victim's own");
  TTempAt temp = CreateTempAt(FDir, "a.txt", "dir/a.txt");
  ASSERT_EQ(write(temp.Fd, "new", 3), 3);
  ASSERT_EQ(symlink("../outside/victim", (FTemp / "dir/a.txt").c_str()), 0);
  // The check at placing refuses it; a link planted after that check is
  // taken away by the rename, never written through.
  EXPECT_THROW(ReplaceAt(FDir, "a.txt", temp, "dir/a.txt"), EWriteError);
  EXPECT_EQ(ReadFile(FTemp / "outside/victim"), "victim's own");
  // The one name left is the planted link itself: the refused temp is gone as well, also in the
  // run where temps have names.
  EXPECT_EQ(Names("dir"), std::vector<std::string>{"a.txt"});
}

TEST_P(NoFollowWritesTest, NoReplaceKeepsAnExistingFileAndATempFromTheHandleReplacesOne) {
  FTemp.Write("dir/a.txt", "old");
  TWriteAtOptions options;
  options.NoReplace = true;
  EXPECT_FALSE(AtomicWriteAt(FDir, "a.txt", "a.txt", [](TStream& s) { s.WriteBuffer("new", 3); }, options));
  // An existing file under NoReplace is an expected outcome: the call returns false with EEXIST in
  // errno and does not throw. errno is checked before ReadFile, whose system calls could change
  // it.
  EXPECT_EQ(errno, EEXIST);
  EXPECT_EQ(ReadFile(FTemp / "dir/a.txt"), "old");
  EXPECT_TRUE(AtomicWriteAt(FDir, "b.txt", "b.txt", [](TStream& s) { s.WriteBuffer("new", 3); }, options));
  EXPECT_EQ(ReadFile(FTemp / "dir/b.txt"), "new");
  // The walk's way: a flushed temp made in the handle takes the name's place.
  TTempAt temp = CreateTempAt(FDir, "a.txt", "a.txt");
  ASSERT_EQ(write(temp.Fd, "newer", 5), 5);
  ASSERT_EQ(fsync(temp.Fd), 0);
  TWriteAtOptions flushed;
  // Flushed goes with the fsync above: the caller states that the temp's data has already been
  // synced.
  flushed.Flushed = true;
  EXPECT_TRUE(ReplaceAt(FDir, "a.txt", temp, "a.txt", flushed));
  // ReplaceAt takes over the descriptor and leaves -1 in its place, so the caller has nothing to
  // close after a successful call.
  EXPECT_EQ(temp.Fd, -1);
  EXPECT_EQ(ReadFile(FTemp / "dir/a.txt"), "newer");
  EXPECT_EQ(Names("dir"), (std::vector<std::string>{"a.txt", "b.txt"}));
}

// The callback fails after four bytes were written. Its exception must reach the caller, with the
// old content whole and the half-written temp removed.
TEST_P(NoFollowWritesTest, AFailedWriteLeavesTheFileAndNoTemp) {
  FTemp.Write("dir/a.txt", "old");
  EXPECT_THROW(AtomicWriteAt(FDir, "a.txt", "a.txt", [](TStream& s) {
                 s.WriteBuffer("half", 4);
                 throw EWriteError("disk full");
               }),
               EWriteError);
  EXPECT_EQ(ReadFile(FTemp / "dir/a.txt"), "old");
  EXPECT_EQ(Names("dir"), std::vector<std::string>{"a.txt"});
}

TEST_P(NoFollowWritesTest, KeepFileAtLinksAndReplacesAnOlderKeptFileButNeverALink) {
  FTemp.Write("dir/a.txt", "content");
  FTemp.Write("dir/kept", "older");
  KeepFileAt(FDir, "a.txt", FDir, "kept", "kept");
  EXPECT_EQ(ReadFile(FTemp / "dir/kept"), "content");
  // A count of two, for "a.txt" and "kept", shows that the file was hard linked and its bytes were
  // not copied.
  EXPECT_EQ(fs::hard_link_count(FTemp / "dir/a.txt"), 2u);
  FTemp.Write("outside/victim", "victim's own");
  ASSERT_EQ(symlink("../outside/victim", (FTemp / "dir/linked").c_str()), 0);
  EXPECT_THROW(KeepFileAt(FDir, "a.txt", FDir, "linked", "linked"), EFCreateError);
  // A source that is a link is not kept either: it may name anything.
  EXPECT_THROW(KeepFileAt(FDir, "linked", FDir, "k2", "k2"), EFCreateError);
  EXPECT_EQ(ReadFile(FTemp / "outside/victim"), "victim's own");
  EXPECT_EQ(Names("dir"), (std::vector<std::string>{"a.txt", "kept", "linked"}));
}

TEST_P(NoFollowWritesTest, AWriteByPathRefusesALinkAtTheNameButFollowsLinksInItsFolders) {
  FTemp.Write("outside/victim", "victim's own");
  ASSERT_EQ(symlink("../outside/victim", (FTemp / "dir/a.txt").c_str()), 0);
  // Here the path's last part is the link, which is refused.
  EXPECT_THROW(AtomicWriteNoLink(FTemp / "dir/a.txt", "new"), EWriteError);
  EXPECT_EQ(ReadFile(FTemp / "outside/victim"), "victim's own");
  // The folder named through a link is the user's choice.
  ASSERT_EQ(symlink("outside", (FTemp / "via").c_str()), 0);
  // Here "via" is a link in the middle of the path and "b.txt" is a new name, so the write goes
  // through and lands in "outside".
  AtomicWriteNoLink(FTemp / "via/b.txt", "new");
  EXPECT_EQ(ReadFile(FTemp / "outside/b.txt"), "new");
}

}  // namespace
}  // namespace scandroft

// Temporary outputs without a name: invisible while written, put in place
// by link and rename, kept visibly when they cannot be placed, and what a
// killed process left under a hidden name swept by the next one.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <set>

#include "platform/exceptions.h"
#include "platform/files.h"
#include "platform/unnamed_temp.h"
#include "platform/streams.h"
#include "tests/support/file_io.h"
#include "tests/support/temp_dir.h"

using namespace scandroft;

namespace {

using test::ReadFile;
using test::WriteFile;

std::set<std::string> Names(const std::string& folder) {
  std::set<std::string> names;
  for (const auto& info : ListDirectory(folder)) names.insert(info.Name);
  return names;
}

void Fill(const std::string& temp, const std::string& bytes) {
  TFileStream out(temp, fmCreate);
  out.WriteBuffer(bytes.data(), bytes.size());
}

// The id of a process that has ended.
pid_t EndedPid() {
  const pid_t child = fork();
  if (child == 0) _exit(0);
  waitpid(child, nullptr, 0);
  return child;
}

}  // namespace

TEST(UnnamedTemp, InvisibleUntilPlacedThenReplacesKeepingMode) {
  test::TTempDir dir;
  WriteFile(dir / "a.txt", "old");
  ASSERT_EQ(chmod((dir / "a.txt").c_str(), 0640), 0);
  const std::string temp = CreateUnnamedTemp(dir.Path(), "a.txt");
  ASSERT_TRUE(IsUnnamedTemp(temp)) << temp;
  Fill(temp, "new content");
  // Written, dated and stat'ed through its name, yet nothing in the folder.
  EXPECT_EQ(ReadFile(temp), "new content");
  EXPECT_EQ(Names(dir.Path()), std::set<std::string>{"a.txt"});
  MoveFileReplacing(temp, dir / "a.txt");
  EXPECT_FALSE(IsUnnamedTemp(temp));
  EXPECT_EQ(ReadFile(dir / "a.txt"), "new content");
  struct stat st;
  ASSERT_EQ(stat((dir / "a.txt").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  EXPECT_EQ(st.st_nlink, 1u);
  EXPECT_EQ(Names(dir.Path()), std::set<std::string>{"a.txt"});
}

TEST(UnnamedTemp, FlushedPlacementAndDiscard) {
  test::TTempDir dir;
  WriteFile(dir / "b.txt", "old");
  const std::string temp = CreateUnnamedTemp(dir.Path(), "b.txt");
  TFileStream out(temp, fmCreate);
  out.WriteBuffer("flushed", 7);
  ASSERT_EQ(fsync(out.Handle()), 0);
  EXPECT_EQ(MoveFlushedFileReplacing(out.Handle(), temp, dir / "b.txt"), dir / "b.txt");
  EXPECT_EQ(ReadFile(dir / "b.txt"), "flushed");

  const std::string dropped = CreateUnnamedTemp(dir.Path(), "b.txt");
  Fill(dropped, "never placed");
  DiscardTemp(dropped);
  EXPECT_FALSE(IsUnnamedTemp(dropped));
  EXPECT_EQ(Names(dir.Path()), std::set<std::string>{"b.txt"});
}

TEST(UnnamedTemp, KeptVisiblyWhenItCannotBePlaced) {
  test::TTempDir dir;
  WriteFile(dir / "c.txt", "old");
  WriteFile(dir / "c.txt.Scandroft~Temp~1", "someone's");
  const std::string temp = CreateUnnamedTemp(dir.Path(), "c.txt");
  Fill(temp, "new");
  const std::string kept = KeepTemp(temp, dir / "c.txt");
  EXPECT_EQ(kept, dir / "c.txt.Scandroft~Temp~2");
  EXPECT_EQ(ReadFile(kept), "new");
  EXPECT_EQ(ReadFile(dir / "c.txt.Scandroft~Temp~1"), "someone's");
  EXPECT_FALSE(IsUnnamedTemp(temp));
}

TEST(UnnamedTemp, SweepRemovesOnlyDeadMakersHiddenFiles) {
  test::TTempDir dir;
  const std::string dead = std::to_string(EndedPid());
  const std::string live = std::to_string(getppid());
  const std::string self = std::to_string(getpid());
  struct {
    std::string Name;
    bool Removed;
  } cases[] = {
      {".a.txt.Scandroft~Temp~" + dead + "~k3x9", true},
      {"..Scandroft~Temp~" + dead + "~zz", true},
      {".a.txt.Scandroft~Temp~" + live + "~k3x9", false},  // its maker still runs
      {".a.txt.Scandroft~Temp~" + self + "~k3x9", false},  // ours
      {"a.txt.Scandroft~Temp~" + dead + "~k3x9", false},   // visible: a kept output
      {"a.txt.Scandroft~Temp~1", false},
      {".a.txt.Scandroft~Temp~" + dead, false},            // not our form
      {".a.txt.Scandroft~Temp~" + dead + "~K!", false},
      {".notes.txt", false},
  };
  for (const auto& c : cases) WriteFile(dir / c.Name, "x");
  ASSERT_EQ(mkdir((dir / (".d.Scandroft~Temp~" + dead + "~ab")).c_str(), 0700), 0);
  int expected = 0;
  for (const auto& c : cases) expected += c.Removed;
  EXPECT_EQ(RemoveStaleTemps(dir.Path()), expected);
  const std::set<std::string> left = Names(dir.Path());
  for (const auto& c : cases) EXPECT_EQ(left.count(c.Name) == 0, c.Removed) << c.Name;
  EXPECT_EQ(left.count(".d.Scandroft~Temp~" + dead + "~ab"), 1u);  // folders are never swept
}

TEST(UnnamedTemp, HiddenNameWhereUnnamedFilesAreRefused) {
  test::TTempDir dir;
  WriteFile(dir / "d.txt", "old");
  UseUnnamedTemps(false);
  const std::string placed = CreateUnnamedTemp(dir.Path(), "d.txt");
  const std::string failed = CreateUnnamedTemp(dir.Path(), "d.txt");
  UseUnnamedTemps(true);
  for (const std::string& temp : {placed, failed}) {
    EXPECT_FALSE(IsUnnamedTemp(temp));
    const std::string leaf = ExtractFileName(temp);
    EXPECT_EQ(leaf.rfind(".d.txt.Scandroft~Temp~" + std::to_string(getpid()) + "~", 0), 0u) << leaf;
  }
  Fill(placed, "new");
  MoveFileReplacing(placed, dir / "d.txt");
  EXPECT_EQ(ReadFile(dir / "d.txt"), "new");
  // One that cannot be placed is kept under a visible name.
  Fill(failed, "kept");
  EXPECT_EQ(KeepTemp(failed, dir / "d.txt"), dir / "d.txt.Scandroft~Temp~1");
  EXPECT_EQ(ReadFile(dir / "d.txt.Scandroft~Temp~1"), "kept");
  EXPECT_EQ(Names(dir.Path()), (std::set<std::string>{"d.txt", "d.txt.Scandroft~Temp~1"}));
}

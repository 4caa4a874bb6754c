// Temporary outputs without a name: invisible while written, put in place
// by link and rename, kept visibly when they cannot be placed, and what a
// killed process left under a hidden name swept by the next one.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <set>

#include "platform/exceptions.h"
#include "platform/files.h"
#include "platform/nofollow_folders.h"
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

// Writes through the path as any writer would and closes the stream on return, so the caller
// places a finished file.
void Fill(const std::string& temp, const std::string& bytes) {
  TFileStream out(temp, fmCreate);
  out.WriteBuffer(bytes.data(), bytes.size());
}

// The id of a process that has ended.
pid_t EndedPid() {
  // The child must be reaped as well: a zombie still holds its process id and would look alive. It
  // leaves by _exit so that it runs none of the exit handlers inherited from the test program.
  const pid_t child = fork();
  if (child == 0) _exit(0);
  waitpid(child, nullptr, 0);
  return child;
}

}  // namespace

TEST(UnnamedTemp, InvisibleUntilPlacedThenReplacesKeepingMode) {
  test::TTempDir dir;
  WriteFile(dir / "a.txt", "old");
  // A mode unlike the usual defaults, so that finding it again shows it was carried over from the
  // replaced file.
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
  // Placing goes through a link and a rename; a hidden name left behind would show as a count of
  // 2.
  EXPECT_EQ(st.st_nlink, 1u);
  EXPECT_EQ(Names(dir.Path()), std::set<std::string>{"a.txt"});
}

TEST(UnnamedTemp, FlushedPlacementAndDiscard) {
  test::TTempDir dir;
  WriteFile(dir / "b.txt", "old");
  const std::string temp = CreateUnnamedTemp(dir.Path(), "b.txt");
  TFileStream out(temp, fmCreate);
  out.WriteBuffer("flushed", 7);
  // Flushing is the caller's part and comes before the placement, which takes the still open
  // handle along with the path.
  ASSERT_EQ(fsync(out.Handle()), 0);
  EXPECT_EQ(MoveFlushedFileReplacing(out.Handle(), temp, dir / "b.txt"), dir / "b.txt");
  EXPECT_EQ(ReadFile(dir / "b.txt"), "flushed");

  const std::string dropped = CreateUnnamedTemp(dir.Path(), "b.txt");
  Fill(dropped, "never placed");
  DiscardTemp(dropped);
  EXPECT_FALSE(IsUnnamedTemp(dropped));
  EXPECT_EQ(Names(dir.Path()), std::set<std::string>{"b.txt"});
}

TEST(UnnamedTemp, SweepRemovesOnlyDeadMakersHiddenFiles) {
  test::TTempDir dir;
  const std::string dead = std::to_string(EndedPid());
  // A process other than this one that is still running, to show that the sweep spares more than
  // its own files.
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
  // Its name has the form that is swept, so only its being a folder keeps it.
  ASSERT_EQ(mkdir((dir / (".d.Scandroft~Temp~" + dead + "~ab")).c_str(), 0700), 0);
  int expected = 0;
  // Each true adds one, which makes 2 here; the folder must not be counted.
  for (const auto& c : cases) expected += c.Removed;
  EXPECT_EQ(RemoveStaleTemps(dir.Path()), expected);
  const std::set<std::string> left = Names(dir.Path());
  for (const auto& c : cases) EXPECT_EQ(left.count(c.Name) == 0, c.Removed) << c.Name;
  EXPECT_EQ(left.count(".d.Scandroft~Temp~" + dead + "~ab"), 1u);  // folders are never swept
}

TEST(UnnamedTemp, HiddenNameWhereUnnamedFilesAreRefused) {
  test::TTempDir dir;
  WriteFile(dir / "d.txt", "old");
  // The switch holds for the whole process, so it is turned back on right after the two creations.
  // Placing and discarding then run with it on and have to go by the path they are given.
  UseUnnamedTemps(false);
  const std::string placed = CreateUnnamedTemp(dir.Path(), "d.txt");
  const std::string failed = CreateUnnamedTemp(dir.Path(), "d.txt");
  UseUnnamedTemps(true);
  for (const std::string& temp : {placed, failed}) {
    EXPECT_FALSE(IsUnnamedTemp(temp));
    const std::string leaf = ExtractFileName(temp);
    // Searching backwards from position 0 can match only at the start, so this tests for a prefix:
    // a leading dot, the target's name, the marker and this process's id.
    EXPECT_EQ(leaf.rfind(".d.txt.Scandroft~Temp~" + std::to_string(getpid()) + "~", 0), 0u) << leaf;
  }
  Fill(placed, "new");
  MoveFileReplacing(placed, dir / "d.txt");
  EXPECT_EQ(ReadFile(dir / "d.txt"), "new");
  // One that is not placed goes.
  DiscardTemp(failed);
  EXPECT_EQ(Names(dir.Path()), (std::set<std::string>{"d.txt"}));
}

namespace {

// Names in folder other than the given ones.
std::string Strays(const std::string& folder, const std::set<std::string>& known) {
  // Each name is followed by a blank, so the result is empty only when nothing unknown is there.
  std::string strays;
  for (const std::string& name : Names(folder))
    if (!known.count(name)) strays += name + " ";
  return strays;
}

}  // namespace

TEST(UnnamedTemp, AtomicWritesAndCopiesShowNoNameWhileWrittenAndLeaveNoneWhenKilled) {
  // Each case runs in a child killed in the middle of writing: a save is
  // killed from its writer, after reporting what it saw of the folder; a
  // copy by the file-size limit (SIGXFSZ) halfway through its output.
  struct {
    const char* What;
    bool Unnamed;
    bool Exists;
    bool Copy;
  } cases[] = {
      {"save over a file", true, true, false},
      {"save of a new file", true, false, false},
      {"copy over a file", true, true, true},
      {"copy to a new name", true, false, true},
      {"save where unnamed files are refused", false, true, false},
      {"copy where unnamed files are refused", false, false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    test::TTempDir dir;
    // 65536 bytes against the 4096-byte limit set for the copying child, so the copy is stopped
    // after the first 4096.
    WriteFile(dir / "src", std::string(1 << 16, 's'));
    if (c.Exists) WriteFile(dir / "t", "old");
    const std::set<std::string> before = Names(dir.Path());
    int seen[2];
    ASSERT_EQ(pipe(seen), 0);
    const pid_t child = fork();
    if (child == 0) {
      close(seen[0]);
      // Changes the child's memory only; the parent keeps its own setting for the cases that
      // follow.
      UseUnnamedTemps(c.Unnamed);
      try {
        if (c.Copy) {
          const rlimit none{0, 0}, small{4096, 4096};
          // SIGXFSZ dumps core by default, and a core file could turn up as a stray.
          setrlimit(RLIMIT_CORE, &none);
          close(seen[1]);
          setrlimit(RLIMIT_FSIZE, &small);
          CopyFile(dir / "src", dir / "t", false);
        } else {
          AtomicWriteFile(dir / "t", [&](TStream& out) {
            out.WriteBuffer("half", 4);
            std::string strays = Strays(dir.Path(), before);
            // A dash stands for an empty list, so the parent can tell a writer that saw no strays
            // from one that never got this far.
            if (strays.empty()) strays = "-";
            (void)!write(seen[1], strays.data(), strays.size());
            close(seen[1]);
            // SIGKILL cannot be caught, so no destructor or handler gets to tidy up, as in a real
            // crash.
            raise(SIGKILL);
          });
        }
      } catch (...) {
      }
      // Reached only when the child was not killed. It keeps the child from going on with the
      // parent's tests, and the normal exit then fails the signal check.
      _exit(1);
    }
    // With its own writing end open the parent would wait forever in read once the child died
    // without a report.
    close(seen[1]);
    char buffer[512];
    const ssize_t got = read(seen[0], buffer, sizeof buffer);
    close(seen[0]);
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == (c.Copy ? SIGXFSZ : SIGKILL)) << status;
    if (!c.Copy) {
      ASSERT_GT(got, 0);
      const std::string strays(buffer, static_cast<std::size_t>(got));
      // Unnamed, the writer must have seen nothing new; otherwise the first stray has to be the
      // hidden name made for t.
      EXPECT_TRUE(c.Unnamed ? strays == "-" : strays.find(".t.Scandroft~Temp~") == 0) << strays;
    }
    // The old file stands whole; a hidden leftover goes with the next sweep.
    if (c.Exists) {
      EXPECT_EQ(ReadFile(dir / "t"), "old");
    }
    // Checked before the sweep: a file without a name vanishes with its last descriptor, so the
    // kill itself must have removed it.
    if (c.Unnamed) {
      EXPECT_EQ(Strays(dir.Path(), before), "");
    }
    // Works on the hidden leftover because waitpid has already reaped its maker, whose id now
    // counts as ended.
    RemoveStaleTemps(dir.Path());
    EXPECT_EQ(Strays(dir.Path(), before), "");
  }
}

// Runs KeepFileAt against four states of the backup name, each planted just before the call. Where
// it succeeds, a.bak must be a second name for a.txt; where a link stands there, the call must
// raise and leave both the link and its target as they were.
TEST(UnnamedTemp, KeptFileReplacesAnOlderOneThroughNoVisibleNameAndRefusesALink) {
  test::TTempDir dir;
  WriteFile(dir / "a.txt", "current");
  const struct {
    const char* What;
    std::function<void()> Plant;
    bool Refused = false;
  } cases[] = {
      {"no older backup", [] {}},
      {"an older backup", [&] { WriteFile(dir / "a.bak", "older"); }},
      {"a link planted at the backup's name", [&] {
         WriteFile(dir / "elsewhere", "someone's");
         ASSERT_EQ(symlink("elsewhere", (dir / "a.bak").c_str()), 0);
       }, true},
      {"the same file already", [&] { ASSERT_EQ(link((dir / "a.txt").c_str(), (dir / "a.bak").c_str()), 0); }},
  };
  const TFolderHandle folder(OpenFolderHandle(dir.Path()));
  ASSERT_GE(folder.Fd(), 0);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    c.Plant();
    std::set<std::string> expected{"a.txt", "a.bak"};
    if (c.Refused) {
      // The link points to an existing file, so following it would have overwritten that file's
      // content.
      EXPECT_THROW(KeepFileAt(folder.Fd(), "a.txt", folder.Fd(), "a.bak", dir / "a.bak"), EFCreateError);
      EXPECT_TRUE(std::filesystem::is_symlink(dir / "a.bak"));
    } else {
      KeepFileAt(folder.Fd(), "a.txt", folder.Fd(), "a.bak", dir / "a.bak");
      struct stat file, backup;
      ASSERT_EQ(stat((dir / "a.txt").c_str(), &file), 0);
      // Read with lstat so that a link at the backup's name would show its own inode and fail the
      // comparison.
      ASSERT_EQ(lstat((dir / "a.bak").c_str(), &backup), 0);
      // Equal inodes prove that the backup is the same file under another name, not a copy.
      EXPECT_EQ(file.st_ino, backup.st_ino);
      EXPECT_EQ(ReadFile(dir / "a.bak"), "current");
    }
    // The link case creates this file and nothing deletes it, so it is still expected in the case
    // after that.
    if (FileExists(dir / "elsewhere")) {
      EXPECT_EQ(ReadFile(dir / "elsewhere"), "someone's");
      expected.insert("elsewhere");
    }
    // Comparing the whole set also catches any intermediate name left from the replacement.
    EXPECT_EQ(Names(dir.Path()), expected);
    // Clears the backup name for the next case, whose symlink or link call would fail on an
    // existing one.
    DeleteFile(dir / "a.bak");
  }
}

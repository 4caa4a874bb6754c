/*
 * Checks ReplaceFile and WriteFileAtomically on real files in temporary folders. ReplaceFile is
 * tried as a move and as a copy, which differ in how they fail: a move returns false, a copy from
 * a missing source raises. WriteFileAtomically hands a stream to a callback, and the tests look at
 * the file, its mode and its backup when the callback succeeds, when it throws and when the backup
 * cannot be made. Many tests end by counting the folder's entries, which would reveal a temporary
 * file left behind.
 */
#include "foundations/editdata/file_replace.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <stdexcept>

#include "platform/exceptions.h"
#include "platform/files.h"
#include "platform/streams.h"
#include "tests/support/file_io.h"
#include "tests/support/temp_dir.h"

namespace scandroft {
namespace {

using namespace test;

// The file must exist, since st is filled only when stat succeeds. A link is followed, so the time
// is that of its target.
struct timespec MTime(const std::string& name) {
  struct stat st;
  ::stat(name.c_str(), &st);
  return st.st_mtim;
}

// The mask keeps the permission bits and the set-id and sticky bits, and drops the file type that
// st_mode also holds.
mode_t Mode(const std::string& name) {
  struct stat st;
  ::stat(name.c_str(), &st);
  return st.st_mode & 07777;
}

// Sets access and modification time alike, with zero nanoseconds, so whole seconds can be compared
// exactly.
void SetMTime(const std::string& name, time_t seconds) {
  const struct timespec times[2] = {{seconds, 0}, {seconds, 0}};
  ::utimensat(AT_FDCWD, name.c_str(), times, 0);
}

TEST(ReplaceFileTest, MoveReplacesAnExistingFile) {
  TTempDir dir;
  WriteFile(dir / "a", "new");
  WriteFile(dir / "b", "old content");
  EXPECT_TRUE(ReplaceFile(dir / "a", dir / "b", true));
  EXPECT_FALSE(PathExists(dir / "a"));
  EXPECT_EQ(ReadFile(dir / "b"), "new");
  EXPECT_EQ(dir.Count(), 1);
}

// Covers both sides of a failed move: a source that is missing and a destination folder that is
// missing. The file that does exist must keep its contents.
TEST(ReplaceFileTest, AFailedMoveReportsFalseAndTouchesNothing) {
  TTempDir dir;
  WriteFile(dir / "b", "old");
  EXPECT_FALSE(ReplaceFile(dir / "missing", dir / "b", true));
  EXPECT_EQ(ReadFile(dir / "b"), "old");
  WriteFile(dir / "a", "new");
  EXPECT_FALSE(ReplaceFile(dir / "a", dir / "no-such-folder/b", true));
  EXPECT_EQ(ReadFile(dir / "a"), "new");
}

TEST(ReplaceFileTest, CopyKeepsSourceItsDateAndMode) {
  TTempDir dir;
  WriteFile(dir / "a", "content");
  ::chmod((dir / "a").c_str(), 0640);
  // A time far in the past cannot be mistaken for the moment of copying, so finding it on the
  // destination proves that it was carried over.
  SetMTime(dir / "a", 1000000000);
  WriteFile(dir / "b", "old");
  EXPECT_TRUE(ReplaceFile(dir / "a", dir / "b", false));
  EXPECT_EQ(ReadFile(dir / "a"), "content");
  EXPECT_EQ(ReadFile(dir / "b"), "content");
  EXPECT_EQ(MTime(dir / "b").tv_sec, 1000000000);
  EXPECT_EQ(Mode(dir / "b"), 0640u);
  EXPECT_EQ(dir.Count(), 2);  // no temporary file left behind
}

TEST(ReplaceFileTest, CopyFromAMissingSourceRaisesAndCreatesNothing) {
  TTempDir dir;
  EXPECT_THROW(ReplaceFile(dir / "missing", dir / "b", false), EFOpenError);
  EXPECT_FALSE(PathExists(dir / "b"));
  WriteFile(dir / "c", "old");
  EXPECT_THROW(ReplaceFile(dir / "missing", dir / "c", false), EFOpenError);
  EXPECT_EQ(ReadFile(dir / "c"), "old");
  EXPECT_EQ(dir.Count(), 1);
}

// A rename cannot cross file systems, so here the move has to copy the contents and the date and
// then remove the source. The test needs two folders with different device numbers and is skipped
// where /dev/shm is absent or on the same device.
TEST(ReplaceFileTest, MoveAcrossFileSystemsCopies) {
  TTempDir a("/dev/shm");
  TTempDir b;
  struct stat sa, sb;
  if (!a.Ok() || ::stat(a.Path().c_str(), &sa) != 0 || ::stat(b.Path().c_str(), &sb) != 0 ||
      sa.st_dev == sb.st_dev)
    GTEST_SKIP() << "no second file system";
  WriteFile(a / "f", "across");
  SetMTime(a / "f", 1200000000);
  WriteFile(b / "f", "old");
  EXPECT_TRUE(ReplaceFile(a / "f", b / "f", true));
  EXPECT_FALSE(PathExists(a / "f"));
  EXPECT_EQ(ReadFile(b / "f"), "across");
  EXPECT_EQ(MTime(b / "f").tv_sec, 1200000000);
  EXPECT_EQ(b.Count(), 1);
}

TEST(ReplaceFileTest, ALinkAsDestinationStaysALink) {
  for (const bool move : {false, true}) {
    SCOPED_TRACE(move ? "move" : "copy");
    TTempDir dir;
    WriteFile(dir / "target", "old");
    // The link holds a relative name, which resolves against the link's own folder.
    ASSERT_EQ(::symlink("target", (dir / "link").c_str()), 0);
    WriteFile(dir / "a", "new");
    EXPECT_TRUE(ReplaceFile(dir / "a", dir / "link", move));
    struct stat st;
    // lstat looks at the link itself. stat would follow it and report a regular file even with the
    // link intact.
    ASSERT_EQ(::lstat((dir / "link").c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    EXPECT_EQ(ReadFile(dir / "target"), "new");
    EXPECT_EQ(PathExists(dir / "a"), !move);
  }
}

void WriteText(TStream& s, const std::string& text) { s.WriteBuffer(text.data(), text.size()); }

TEST(WriteFileAtomicallyTest, ReplacesTheFileAndKeepsItsMode) {
  TTempDir dir;
  WriteFile(dir / "f", "old");
  ::chmod((dir / "f").c_str(), 0604);
  // With an empty backup name no backup is made, so the folder ends up with a single entry.
  WriteFileAtomically(dir / "f", "", [](TStream& s) { WriteText(s, "new content"); });
  EXPECT_EQ(ReadFile(dir / "f"), "new content");
  EXPECT_EQ(Mode(dir / "f"), 0604u);
  EXPECT_EQ(dir.Count(), 1);
}

// The callback fails after part of the data is written. The exception must reach the caller, and
// the half-written text must not show up under the real name. Two entries remain, the original and
// its backup.
TEST(WriteFileAtomicallyTest, AFailedWriteLeavesTheOriginalWhole) {
  TTempDir dir;
  WriteFile(dir / "f", "original");
  EXPECT_THROW(WriteFileAtomically(dir / "f", dir / "f.bak",
                                   [](TStream& s) {
                                     WriteText(s, "half");
                                     throw EWriteError("disk full");
                                   }),
               EWriteError);
  EXPECT_EQ(ReadFile(dir / "f"), "original");
  EXPECT_EQ(ReadFile(dir / "f.bak"), "original");  // the backup was made first
  EXPECT_EQ(dir.Count(), 2);
}

TEST(WriteFileAtomicallyTest, KeepsTheOldVersionAsBackup) {
  TTempDir dir;
  WriteFile(dir / "f", "one");
  // An existing backup is overwritten: it must end up holding "one", the version just replaced.
  WriteFile(dir / "f.bak", "older backup");
  WriteFileAtomically(dir / "f", dir / "f.bak", [](TStream& s) { WriteText(s, "two"); });
  EXPECT_EQ(ReadFile(dir / "f"), "two");
  EXPECT_EQ(ReadFile(dir / "f.bak"), "one");
  EXPECT_EQ(dir.Count(), 2);
}

TEST(WriteFileAtomicallyTest, AFailedBackupStopsTheSave) {
  TTempDir dir;
  WriteFile(dir / "f", "original");
  // Set inside the callback, so if it is still false the backup was tried before any new data was
  // written.
  bool written = false;
  EXPECT_THROW(WriteFileAtomically(dir / "f", dir / "missing-folder/f.bak",
                                   [&](TStream& s) {
                                     written = true;
                                     WriteText(s, "new");
                                   }),
               EFileStreamError);
  EXPECT_FALSE(written);
  EXPECT_EQ(ReadFile(dir / "f"), "original");
  EXPECT_EQ(dir.Count(), 1);
}

// With no earlier version there is nothing to back up, so the backup name is ignored and no error
// is raised.
TEST(WriteFileAtomicallyTest, CreatesANewFile) {
  TTempDir dir;
  WriteFileAtomically(dir / "new", dir / "new.bak", [](TStream& s) { WriteText(s, "x"); });
  EXPECT_EQ(ReadFile(dir / "new"), "x");
  EXPECT_FALSE(PathExists(dir / "new.bak"));
  // Only the owner's read and write bits are checked, because the umask decides about the others.
  EXPECT_EQ(Mode(dir / "new") & 0600, 0600u);
}

}  // namespace
}  // namespace scandroft

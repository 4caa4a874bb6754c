/*
 * Moves real files, folders and links to the trash and checks where they land, what the info
 * record says and that a failed move leaves the source alone. The fixture points XDG_DATA_HOME
 * into a temporary folder, so the home trash of the person running the tests is not used. The last
 * test needs a second file system and therefore works in /dev/shm, where it removes its own
 * traces.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "platform/files.h"
#include "platform/trash.h"
#include "tests/support/file_io.h"
#include "tests/support/temp_dir.h"

using namespace scandroft;

namespace {

using test::ReadFile;
using test::WriteFile;

// Points $XDG_DATA_HOME into a temporary folder for one test.
class TrashTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* old = std::getenv("XDG_DATA_HOME");
    // Copied because the setenv below may invalidate the pointer; the flag keeps a variable set to
    // nothing apart from one not set.
    if (old) FOld = old, FHadOld = true;
    setenv("XDG_DATA_HOME", (FDir / "data").c_str(), 1);
  }
  void TearDown() override {
    if (FHadOld) setenv("XDG_DATA_HOME", FOld.c_str(), 1);
    else unsetenv("XDG_DATA_HOME");
  }
  test::TTempDir FDir;

 private:
  std::string FOld;
  bool FHadOld = false;
};

}  // namespace

TEST_F(TrashTest, FilesGoToTheHomeTrashWithInfo) {
  const std::string trash = FDir / "data/Trash";
  EXPECT_EQ(HomeTrashFolder(), trash);
  ASSERT_TRUE(CreateDir(FDir / "work"));
  // The blank and the percent sign stay as they are in the files folder but are escaped in the
  // info record, as %20 and %25.
  WriteFile(FDir / "work/a file%.txt", "one");
  std::string where;
  ASSERT_TRUE(MoveToTrash(FDir / "work/a file%.txt", &where));
  EXPECT_EQ(where, trash + "/files/a file%.txt");
  EXPECT_FALSE(FileExists(FDir / "work/a file%.txt"));
  EXPECT_EQ(ReadFile(where), "one");
  std::string info = ReadFile(trash + "/info/a file%.txt.trashinfo");
  // The record holds the resolved path, which differs when the temporary folder is reached through
  // a link.
  std::string real = std::filesystem::canonical(FDir.Path()).string();
  EXPECT_NE(info.find("[Trash Info]\nPath=" + real + "/work/a%20file%25.txt\nDeletionDate=20"),
            std::string::npos)
      << info;
  // The same name again takes a new slot; the first stays.
  WriteFile(FDir / "work/a file%.txt", "two");
  ASSERT_TRUE(MoveToTrash(FDir / "work/a file%.txt", &where));
  EXPECT_EQ(where, trash + "/files/a file%.txt.2");
  EXPECT_EQ(ReadFile(trash + "/files/a file%.txt"), "one");
  EXPECT_TRUE(FileExists(trash + "/info/a file%.txt.2.trashinfo"));
}

TEST_F(TrashTest, FoldersAndLinks) {
  ASSERT_TRUE(ForceDirectories(FDir / "work/sub/deeper"));
  WriteFile(FDir / "target", "kept");
  ASSERT_EQ(symlink((FDir / "target").c_str(), (FDir / "work/link").c_str()), 0);
  // The trailing slash must not hide the folder's own name, sub.
  ASSERT_TRUE(MoveToTrash(FDir / "work/sub/"));
  EXPECT_TRUE(DirectoryExists(FDir / "data/Trash/files/sub/deeper"));
  std::string where;
  ASSERT_TRUE(MoveToTrash(FDir / "work/link", &where));
  struct stat st;
  ASSERT_EQ(lstat(where.c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));  // the link itself, not what it names
  EXPECT_EQ(ReadFile(FDir / "target"), "kept");
}

TEST_F(TrashTest, FailuresLeaveTheFileAlone) {
  // Cleared so that ENOENT can only come from the call.
  errno = 0;
  EXPECT_FALSE(MoveToTrash(FDir / "missing"));
  EXPECT_EQ(errno, ENOENT);
  // The home trash's place is taken by a file: no trash, file untouched.
  ASSERT_TRUE(CreateDir(FDir / "data"));
  WriteFile(FDir / "data/Trash", "not a folder");
  WriteFile(FDir / "f", "f");
  EXPECT_FALSE(MoveToTrash(FDir / "f"));
  EXPECT_EQ(ReadFile(FDir / "f"), "f");
}

TEST_F(TrashTest, OtherFileSystemsUseTheirOwnTrash) {
  struct stat a, b;
  if (stat("/dev/shm", &b) != 0 || stat(FDir.Path().c_str(), &a) != 0 || a.st_dev == b.st_dev ||
      access("/dev/shm", W_OK) != 0)
    GTEST_SKIP() << "no second file system";
  const std::string trash = "/dev/shm/.Trash-" + std::to_string(getuid());
  // A trash that was there before may hold someone's files, so only one made by this test is
  // removed whole.
  const bool existed = DirectoryExists(trash);
  const std::string name = "scandroft-trash-test-" + std::to_string(getpid());
  WriteFile("/dev/shm/" + name, "shm");
  std::string where;
  ASSERT_TRUE(MoveToTrash("/dev/shm/" + name, &where));
  EXPECT_EQ(where, trash + "/files/" + name);
  // Paths in a file system's own trash are relative to its top.
  EXPECT_NE(ReadFile(trash + "/info/" + name + ".trashinfo").find("\nPath=" + name + "\n"), std::string::npos);
  DeleteFile(where);
  DeleteFile(trash + "/info/" + name + ".trashinfo");
  if (!existed) std::filesystem::remove_all(trash);
}

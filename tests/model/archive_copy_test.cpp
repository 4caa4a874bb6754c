// The copy an archive keeps of itself before a run writes into it: a second
// name of the very file, numbered past older copies, made in the folder the
// archive is written in and never through a symbolic link.
#include "model/target/archive_copy.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/exceptions.h"
#include "tests/support/file_io.h"
#include "tests/support/temp_dir.h"

namespace scandroft {
namespace {

namespace fs = std::filesystem;

ino_t Inode(const std::string& path) {
  struct stat st {};
  return lstat(path.c_str(), &st) == 0 ? st.st_ino : 0;
}

std::vector<std::string> Names(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

TEST(ArchiveCopyTest, IsASecondNameOfTheArchiveNumberedPastOlderCopies) {
  test::TTempDir dir;
  const std::string archive = dir.Write("a.zip", "PK archive");
  dir.Write("a.zip.~1~", "an older run's copy");
  const std::string copy = KeepArchiveCopy(-1, archive);
  EXPECT_EQ(dir / "a.zip.~2~", copy);
  EXPECT_EQ(Inode(archive), Inode(copy));
  EXPECT_EQ("an older run's copy", test::ReadFile(dir / "a.zip.~1~"));
}

TEST(ArchiveCopyTest, ALinkAtTheArchivesNameIsNeverFollowed) {
  test::TTempDir dir;
  fs::create_directory(dir / "outside");
  const std::string victim = dir.Write("outside/theirs.zip", "another user's archive");
  fs::create_directory(dir / "tree");
  ASSERT_EQ(0, symlink(victim.c_str(), (dir / "tree/a.zip").c_str()));
  EXPECT_THROW(KeepArchiveCopy(-1, dir / "tree/a.zip"), Exception);
  EXPECT_EQ(std::vector<std::string>{"theirs.zip"}, Names(dir / "outside"));
  EXPECT_EQ(std::vector<std::string>{"a.zip"}, Names(dir / "tree"));
}

// The archive's folder, held open, is renamed and a link to "outside" takes
// its name: the copy is made in the folder held, where the archive will be
// written, not in the one the path now names.
TEST(ArchiveCopyTest, IsMadeInTheFolderHeldWhateverItsPathNamesMeanwhile) {
  test::TTempDir dir;
  fs::create_directory(dir / "outside");
  dir.Write("outside/a.zip", "outside's archive");
  fs::create_directory(dir / "tree");
  dir.Write("tree/a.zip", "PK archive");
  const int folder = open((dir / "tree").c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  ASSERT_GE(folder, 0);
  ASSERT_EQ(0, rename((dir / "tree").c_str(), (dir / "held").c_str()));
  ASSERT_EQ(0, symlink((dir / "outside").c_str(), (dir / "tree").c_str()));
  const std::string copy = KeepArchiveCopy(folder, dir / "tree/a.zip");
  close(folder);
  EXPECT_EQ(dir / "tree/a.zip.~1~", copy);
  EXPECT_EQ(std::vector<std::string>{"a.zip"}, Names(dir / "outside"));
  EXPECT_EQ((std::vector<std::string>{"a.zip", "a.zip.~1~"}), Names(dir / "held"));
  EXPECT_EQ(Inode(dir / "held/a.zip"), Inode(dir / "held/a.zip.~1~"));
}

// An undo renames only a numbered copy beside its archive.
TEST(ArchiveCopyTest, AnUndoOpensOnlyANumberedCopyBesideItsArchive) {
  test::TTempDir dir;
  struct TCase {
    std::string Copy;
    bool Opened;
  };
  const TCase cases[] = {
      {dir / "a.zip.~1~", true},     {dir / "a.zip.~12~", true},   {dir / "b.zip.~1~", false},
      {dir / "sub/a.zip.~1~", false}, {dir / "a.zip", false},      {dir / "a.zip.~", false},
      {dir / "a.zip.~1", false},      {"/etc/passwd", false},
  };
  for (const TCase& c : cases) {
    TArchiveCopyAt at;
    EXPECT_EQ(c.Opened, OpenArchiveCopy(dir / "a.zip", c.Copy, at)) << c.Copy;
    if (c.Opened) {
      EXPECT_GE(at.Folder.Fd(), 0);
      EXPECT_EQ("a.zip", at.ArchiveName);
      EXPECT_EQ(fs::path(c.Copy).filename().string(), at.CopyName);
    }
  }
}

}  // namespace
}  // namespace scandroft

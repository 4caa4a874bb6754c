// The built program copying files into an archive on a disk too small for
// it: it says so, counts it, and ends with status 1 (never a crash at exit).
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/child_process.h"
#include "tests/support/file_io.h"
#include "tests/support/small_disk.h"
#include "tests/support/temp_dir.h"

namespace scandroft {
namespace {

TEST(BatchArchive, ACopyIntoAnArchiveOnAFullDiskFailsWithItsErrorsCounted) {
  test::TSmallDisk disk(512);
  if (!disk.Ok()) GTEST_SKIP() << disk.Reason();
  test::TTempDir dir;
  std::filesystem::create_directories(dir / "home");
  std::filesystem::create_directories(dir / "tree");
  const std::string a = dir.Write("tree/a.txt", test::Incompressible(300000, 1));
  const std::string b = dir.Write("tree/b.txt", test::Incompressible(300000, 2));
  const std::string home = dir / "home";
  // Run a few times: the crash at exit came and went with the moment the
  // libraries ended.
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    const pid_t child = test::StartProgram(
        SCANDROFT_PATH,
        {"-find", "-searchtext", "find me", "-target", "1", "2", disk / "out.zip", "-backup", "0",
         "-folderrecurse", dir / "tree", "-execute", "-quit"},
        {{"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}, {"QT_QPA_PLATFORM", ""}, {"HOME", home},
         {"XDG_CONFIG_HOME", home + "/.config"}, {"XDG_RUNTIME_DIR", home}},
        dir / "out.log", dir / "err.log");
    EXPECT_EQ(test::WaitChild(child), 1);
    const std::string err = test::ReadFile(dir / "err.log");
    EXPECT_NE(err.find("No space left"), std::string::npos) << err;
    EXPECT_NE(err.find(a + ": "), std::string::npos) << err;
    EXPECT_NE(err.find(b + ": "), std::string::npos) << err;
    // Both files, and the archive itself.
    EXPECT_EQ(test::ReadFile(dir / "out.log"), "2 files, 2 with matches, 0 matches, 3 errors\n");
    EXPECT_EQ(disk.Names(), "");
    EXPECT_EQ(test::ReadFile(a), test::Incompressible(300000, 1));
  }
}

// A replace whose backups go into an archive, on a disk nearly full: the
// files are changed as the run goes, the archive cannot be written at its
// end, and every file it would have held is put back as it was. Nothing is
// left to undo and nothing stands beside the files.
TEST(BatchArchive, AReplaceWhoseBackupArchiveDoesNotFitPutsEveryFileBack) {
  test::TSmallDisk disk(4096);
  SCANDROFT_SKIP_WITHOUT(disk);
  test::TTempDir dir;
  std::filesystem::create_directories(dir / "home");
  std::filesystem::create_directories(disk / "tree");
  constexpr int kFiles = 40;
  std::vector<std::string> files;
  std::set<std::string> sorted = {"M/", "tree/"};
  for (int i = 0; i < kFiles; ++i) {
    files.push_back(disk / ("tree/f" + std::to_string(i) + ".txt"));
    test::WriteFile(files.back(), test::IncompressibleText(60000, i + 1));
  }
  for (int i = 0; i < kFiles; ++i) sorted.insert("tree/f" + std::to_string(i) + ".txt");
  std::string names;
  for (const std::string& name : sorted) names += (names.empty() ? "" : " ") + name;
  const std::string home = dir / "home";
  const pid_t child = test::StartProgram(
      SCANDROFT_PATH,
      {"-replace", "-searchtext", "find me", "-replacetext", "found it here", "-literal", "-backup", "5", "3",
       disk / "M/bak.zip", "-folderrecurse", disk / "tree", "-execute", "-quit"},
      {{"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}, {"QT_QPA_PLATFORM", ""}, {"HOME", home},
       {"XDG_CONFIG_HOME", home + "/.config"}, {"XDG_RUNTIME_DIR", home}},
      dir / "out.log", dir / "err.log");
  EXPECT_EQ(test::WaitChild(child), 1);
  const std::string err = test::ReadFile(dir / "err.log");
  EXPECT_NE(err.find("No space left"), std::string::npos) << err;
  EXPECT_NE(err.find("put back"), std::string::npos) << err;
  // Each file says why it was left as it was; the archive's failure is the run's.
  for (int i = 0; i < kFiles; ++i)
    EXPECT_TRUE(test::ReadFile(files[i]) == test::IncompressibleText(60000, i + 1)) << files[i] << " changed";
  EXPECT_EQ(disk.Names(), names);
  EXPECT_EQ(test::ReadFile(dir / "out.log"), "40 files, 40 with matches, 40 matches, 41 errors\n");
}

}  // namespace
}  // namespace scandroft

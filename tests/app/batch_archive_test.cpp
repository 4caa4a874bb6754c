// The built program copying files into an archive on a disk too small for
// it: it says so, counts it, and ends with status 1 (never a crash at exit).
#include <filesystem>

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

}  // namespace
}  // namespace scandroft

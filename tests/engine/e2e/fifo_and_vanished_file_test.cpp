// Files that are not what the scan saw, and files that are no plain files:
// a run must finish (a watchdog stands by) and report them, losing nothing.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "model/action/action.h"
#include "model/model.h"
#include "tests/engine/e2e/e2e_support.h"
#include "tests/support/file_io.h"
#include "tests/support/temp_dir.h"

namespace scandroft::e2e {
namespace {

TScandroftAction SearchCat() {
  TScandroftAction action;
  action.SearchType = stLiteral;
  action.SearchText = u"cat";
  action.CaseSensitive = true;
  return action;
}

// A FIFO is never opened: opening one blocks until a writer comes.
TEST(FifosAndVanishedFiles, FifoInTheTreeIsSkipped) {
  InitModel();
  if (const std::string missing = Missing("search"); !missing.empty()) GTEST_SKIP() << missing;
  test::TTempDir dir;
  TRunPlace place(dir.Path());
  MakeTree(place.Root(), {{"a.txt", "cat"}, {"c.txt", "cat cat"}});
  ASSERT_EQ(mkfifo(place.Path("b.pipe").c_str(), 0644), 0);
  for (TExecutionMode mode : {emPreview, emQuick}) {
    TRunResult run = place.Run(SearchCat(), mode, {}, {}, 20);
    EXPECT_EQ(run.Status, 0) << run.Err;
    EXPECT_EQ(run.Files["a.txt"].Matches, 1);
    EXPECT_EQ(run.Files["c.txt"].Matches, 2);
    if (run.Files.count("b.pipe")) {
      EXPECT_EQ(run.Files["b.pipe"].Matches, 0);
    }
  }
}

// Waits until the child has the file open (as its descriptors in /proc
// show); false when it ended or timeoutMs passed first.
bool WaitForOpen(pid_t child, const std::string& path, int timeoutMs = 20000) {
  const std::string fds = "/proc/" + std::to_string(child) + "/fd";
  for (int waited = 0; waited < timeoutMs * 5; ++waited) {
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(fds, error)) {
      std::error_code linkError;
      if (std::filesystem::read_symlink(entry.path(), linkError).string() == path) return true;
    }
    if (error) return false;
    usleep(200);
  }
  return false;
}

// A file deleted after the scan listed it: an open error for that file,
// the others processed.
TEST(FifosAndVanishedFiles, FileGoneBetweenScanAndOpen) {
  InitModel();
  if (const std::string missing = Missing("search"); !missing.empty()) GTEST_SKIP() << missing;
  test::TTempDir dir;
  TRunPlace place(dir.Path());
  // The large middle file keeps the run busy while the last one goes.
  std::string big(16 << 20, 'x');
  big += "cat";
  MakeTree(place.Root(), {{"a.txt", "cat"}, {"b.txt", big}, {"c.txt", "cat"}});
  const std::string out = dir / "out.txt", err = dir / "err.txt";
  const pid_t child = place.Start(place.CommandLine(SearchCat(), emPreview), out, err);
  const bool early = WaitForOpen(child, place.Path("b.txt"));
  ASSERT_EQ(unlink(place.Path("c.txt").c_str()), 0);
  TRunResult run = place.Finish(child, out, err, 60);
  if (!early) GTEST_SKIP() << "the run was not seen reading the large file";
  EXPECT_EQ(run.Files["a.txt"].Matches, 1);
  EXPECT_EQ(run.Files["b.txt"].Matches, 1);
  if (run.Files.count("c.txt")) {
    EXPECT_EQ(run.Files["c.txt"].Error, 7) << run.Out;
    EXPECT_EQ(run.Status, 1);
  } else {
    EXPECT_EQ(run.Status, 0) << run.Err;
  }
}

}  // namespace
}  // namespace scandroft::e2e

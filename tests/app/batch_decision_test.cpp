// Which starts are batch runs: "quit" among the options, or no display.
#include <gtest/gtest.h>

#include "app/batch/batch_run.h"
#include "tests/support/temp_dir.h"

namespace scandroft {
namespace {

TEST(BatchDecision, QuitAsAnOptionOrNoDisplayMakesABatchRun) {
  test::TTempDir dir;
  const std::string broken = dir.Write("broken.mxa", "<scandroft version=");
  struct Case {
    std::vector<std::string> Arguments;
    bool NoDisplay;
    bool Batch;
  };
  const Case cases[] = {
      {{}, false, false},
      {{}, true, true},
      {{"-folder", dir.Path(), "-preview"}, false, false},
      {{"-folder", dir.Path(), "-preview"}, true, true},
      {{"-folder", dir.Path(), "-preview", "-quit"}, false, true},
      {{"--QUIT"}, false, true},
      {{"/quit"}, false, true},
      // An option's argument is no option, even when it looks like one.
      {{"-searchtext", "-quit", "-preview"}, false, false},
      {{"-masks", "*.txt", "-quit", "0"}, false, false},
      {{"-save", "-quit"}, false, false},
      // After "--" every token is a file.
      {{"--", "-quit"}, false, false},
      // A fault before "quit" still leaves the start to the batch run,
      // which reports it on standard error.
      {{"-bogus", "-quit"}, false, true},
      // Files are not read to decide: a broken or missing one is the
      // run's to report.
      {{broken, "-folder", dir / "missing", "-quit"}, false, true},
      {{dir / "missing.mxa", "-preview"}, false, false},
  };
  for (const Case& c : cases) {
    std::string shown;
    for (const std::string& a : c.Arguments) shown += a + " ";
    EXPECT_EQ(StartsBatchRun(c.Arguments, c.NoDisplay), c.Batch)
        << shown << (c.NoDisplay ? "(no display)" : "");
  }
}

}  // namespace
}  // namespace scandroft

/*
 * Runs real programs, mostly small shell scripts, to check how arguments, working folder, exit
 * codes and failed starts come back to the caller.
 */
#include <gtest/gtest.h>

#include "platform/exceptions.h"
#include "platform/process.h"
#include "tests/support/file_io.h"
#include "tests/support/temp_dir.h"

using namespace scandroft;

TEST(Process, ArgumentsReachTheProgramUntouched) {
  test::TTempDir dir;
  // Characters a shell would act on arrive as they are.
  const std::string tricky = "a b;$(echo x)|*'\"\n";
  TProcessOptions options;
  options.WorkingDirectory = dir.Path();
  // The word after the script becomes $0, so the tricky text arrives as $1. printf adds no
  // newline, while pwd does.
  EXPECT_EQ(RunProcess({"sh", "-c", "printf '%s' \"$1\" > out; pwd > where", "sh", tricky}, options), 0);
  EXPECT_EQ(test::ReadFile(dir / "out"), tricky);
  EXPECT_EQ(test::ReadFile(dir / "where"), dir.Path() + "\n");
}

TEST(Process, ExitCodesAndErrors) {
  EXPECT_EQ(RunProcess({"sh", "-c", "exit 3"}), 3);
  // The shell kills itself with SIGTERM, number 15, which is reported as 128 + 15 = 143.
  EXPECT_EQ(RunProcess({"sh", "-c", "kill -TERM $$"}), 128 + 15);
  EXPECT_THROW(StartProcess({"/no/such/program"}), EOSError);
  EXPECT_THROW(StartProcess({"no-such-program-scandroft"}), EOSError);
  EXPECT_THROW(StartProcess({}), EArgumentError);
  TProcessOptions bad;
  bad.WorkingDirectory = "/no/such/folder";
  EXPECT_THROW(StartProcess({"true"}, bad), EOSError);
  StartDetachedProcess({"true"}, TProcessOptions{"", true});
}

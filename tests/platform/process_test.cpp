#include <gtest/gtest.h>

#include <fstream>

#include "platform/exceptions.h"
#include "platform/process.h"
#include "tests/platform/temp_dir.h"

using namespace scandroft;

TEST(Process, ArgumentsReachTheProgramUntouched) {
  test::TempDir dir;
  // Characters a shell would act on arrive as they are.
  const std::string tricky = "a b;$(echo x)|*'\"\n";
  TProcessOptions options;
  options.WorkingDirectory = dir.path();
  EXPECT_EQ(RunProcess({"sh", "-c", "printf '%s' \"$1\" > out; pwd > where", "sh", tricky}, options), 0);
  std::ifstream out(dir / "out", std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(out), {}), tricky);
  std::ifstream where(dir / "where");
  std::string cwd;
  std::getline(where, cwd);
  EXPECT_EQ(cwd, dir.path());
}

TEST(Process, ExitCodesAndErrors) {
  EXPECT_EQ(RunProcess({"sh", "-c", "exit 3"}), 3);
  EXPECT_EQ(RunProcess({"sh", "-c", "kill -TERM $$"}), 128 + 15);
  EXPECT_THROW(StartProcess({"/no/such/program"}), EOSError);
  EXPECT_THROW(StartProcess({"no-such-program-scandroft"}), EOSError);
  EXPECT_THROW(StartProcess({}), EArgumentError);
  TProcessOptions bad;
  bad.WorkingDirectory = "/no/such/folder";
  EXPECT_THROW(StartProcess({"true"}, bad), EOSError);
  StartDetachedProcess({"true"}, TProcessOptions{"", true});
}

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "platform/environment.h"
#include "platform/files.h"
#include "tests/support/scoped_env.h"

using namespace scandroft;
using scandroft::test::TScopedEnv;

TEST(Environment, ProgramFile) {
  EXPECT_EQ(ExtractFileName(ProgramFileName()), "platform_tests");
  EXPECT_TRUE(DirectoryExists(ProgramFolder()));
  EXPECT_EQ(ProgramFolder().back(), '/');
}

TEST(Environment, XdgFolders) {
  TScopedEnv home("HOME", "/home/someone/");
  {
    TScopedEnv config("XDG_CONFIG_HOME", nullptr);
    TScopedEnv data("XDG_DATA_HOME", "relative/ignored");
    EXPECT_EQ(HomeFolder(), "/home/someone");
    EXPECT_EQ(UserConfigFolder(), "/home/someone/.config");
    EXPECT_EQ(UserDataFolder(), "/home/someone/.local/share");
  }
  TScopedEnv config("XDG_CONFIG_HOME", "/cfg/");
  TScopedEnv data("XDG_DATA_HOME", "/data");
  EXPECT_EQ(UserConfigFolder(), "/cfg");
  EXPECT_EQ(UserDataFolder(), "/data");
}

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "platform/environment.h"
#include "platform/files.h"

using namespace scandroft;

namespace {

// Sets an environment variable for one scope.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value) : FName(name) {
    if (const char* old = std::getenv(name)) FOld = old, FHad = true;
    if (value) setenv(name, value, 1);
    else unsetenv(name);
  }
  ~ScopedEnv() {
    if (FHad) setenv(FName, FOld.c_str(), 1);
    else unsetenv(FName);
  }

 private:
  const char* FName;
  std::string FOld;
  bool FHad = false;
};

}  // namespace

TEST(Environment, ProgramFile) {
  EXPECT_EQ(ExtractFileName(ProgramFileName()), "platform_tests");
  EXPECT_TRUE(DirectoryExists(ProgramFolder()));
  EXPECT_EQ(ProgramFolder().back(), '/');
}

TEST(Environment, XdgFolders) {
  ScopedEnv home("HOME", "/home/someone/");
  {
    ScopedEnv config("XDG_CONFIG_HOME", nullptr);
    ScopedEnv data("XDG_DATA_HOME", "relative/ignored");
    EXPECT_EQ(HomeFolder(), "/home/someone");
    EXPECT_EQ(UserConfigFolder(), "/home/someone/.config");
    EXPECT_EQ(UserDataFolder(), "/home/someone/.local/share");
  }
  ScopedEnv config("XDG_CONFIG_HOME", "/cfg/");
  ScopedEnv data("XDG_DATA_HOME", "/data");
  EXPECT_EQ(UserConfigFolder(), "/cfg");
  EXPECT_EQ(UserDataFolder(), "/data");
}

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
  ScopedEnv(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old, had_ = true;
    if (value) setenv(name, value, 1);
    else unsetenv(name);
  }
  ~ScopedEnv() {
    if (had_) setenv(name_, old_.c_str(), 1);
    else unsetenv(name_);
  }

 private:
  const char* name_;
  std::string old_;
  bool had_ = false;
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

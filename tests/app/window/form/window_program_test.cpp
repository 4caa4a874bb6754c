// The built program: which starts open the window, and how a window ends
// on a signal. Each runs in a process of its own with a private home.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include <gtest/gtest.h>

#include "platform/settings.h"
#include "tests/app/window/common/window_rig.h"
#include "tests/support/child_process.h"
#include "tests/support/file_io.h"
#include "tests/support/temp_dir.h"

namespace scandroft::test {
namespace {

namespace fs = std::filesystem;
using TEnvironment = std::vector<std::pair<std::string, std::string>>;

class WindowProgramTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(FDir / "home/run");
    fs::permissions(FDir / "home/run", fs::perms::owner_all);
    fs::create_directories(FDir / "tree");
    FDir.Write("tree/a.txt", "hello world\n");
    FDir.Write("tree/b.txt", "nothing\n");
  }

  TEnvironment Environment(const std::string& display) const {
    const std::string home = FDir / "home";
    return {{"HOME", home},
            {"XDG_CONFIG_HOME", home + "/.config"},
            {"XDG_DATA_HOME", home + "/.local/share"},
            {"XDG_RUNTIME_DIR", home + "/run"},
            {"WAYLAND_DISPLAY", ""},
            {"DISPLAY", display == "offscreen" ? "" : display},
            {"QT_QPA_PLATFORM", display == "offscreen" ? "offscreen" : ""}};
  }

  pid_t Start(const std::vector<std::string>& arguments, const std::string& display,
              const std::string& program = SCANDROFT_PATH) {
    return StartProgram(program, arguments, Environment(display), FDir / "out.log",
                        FDir / "err.log");
  }

  // The exit status; a program that does not end in time is killed.
  int Finish(pid_t child, int seconds = 60) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    int status = 0;
    while (waitpid(child, &status, WNOHANG) == 0) {
      if (std::chrono::steady_clock::now() > deadline) {
        kill(child, SIGKILL);
        waitpid(child, &status, 0);
        ADD_FAILURE() << "the program did not end";
        return -1;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
  }

  // The program receives SIGTERM on its own (it blocks the signal from
  // then on); sent earlier, the signal would end it at once.
  static bool WaitForStopSignals(pid_t child) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (std::chrono::steady_clock::now() < deadline) {
      std::ifstream status("/proc/" + std::to_string(child) + "/status");
      std::string line;
      while (std::getline(status, line)) {
        if (line.rfind("SigBlk:", 0) != 0) continue;
        const unsigned long long blocked = std::stoull(line.substr(7), nullptr, 16);
        // Not the mask the child took over from a test thread blocking
        // every signal: the program's own, which leaves SIGCHLD alone.
        if ((blocked & (1ull << (SIGTERM - 1))) && !(blocked & (1ull << (SIGCHLD - 1)))) return true;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
  }

  std::string Out() const { return ReadFile(FDir / "out.log"); }
  std::string Err() const { return ReadFile(FDir / "err.log"); }
  std::string Settings() const { return FDir / "home/.config/Scandroft/Scandroft3.ini"; }

  TTempDir FDir;
};

TEST_F(WindowProgramTest, QuitOrNoDisplayRunsWithoutAWindowAnythingElseOpensIt) {
  // With a display named, "quit" still runs in batch: a window could not
  // even open on this display.
  EXPECT_EQ(Finish(Start({"-folder", FDir / "tree", "-search", "-literal", "-searchtext", "hello",
                          "-preview", "-quit"},
                         ":987")),
            0)
      << Err();
  EXPECT_NE(Out().find("2 files, 1 with matches, 1 matches, 0 errors"), std::string::npos)
      << Out();
  EXPECT_FALSE(fs::exists(Settings()));

  EXPECT_EQ(Finish(Start({"--help"}, ":987")), 0);
  EXPECT_NE(Out().find("Usage: Scandroft"), std::string::npos) << Out();

  // No arguments: the window, which a signal closes with its settings saved.
  const pid_t window = Start({}, "offscreen");
  ASSERT_TRUE(WaitForStopSignals(window));
  kill(window, SIGTERM);
  EXPECT_EQ(Finish(window), 0) << Err();
  EXPECT_TRUE(fs::exists(Settings()));
}

TEST_F(WindowProgramTest, WithoutTheUndoManagerBesideItTheWindowDoesNotOpen) {
  fs::create_directories(FDir / "bin");
  fs::copy_file(SCANDROFT_PATH, FDir / "bin/Scandroft");
  EXPECT_EQ(Finish(Start({}, "offscreen", FDir / "bin/Scandroft")), 2);
  EXPECT_NE(Err().find("Cannot find ScandroftUndoManager"), std::string::npos) << Err();
  EXPECT_NE(Err().find("download the package from https://www.scandroft.example/download/"),
            std::string::npos)
      << Err();
  EXPECT_FALSE(fs::exists(Settings()));
}

// The message names the package's address from the settings, and only a
// web address of one line: anything else gives the usual one. Reading the
// settings there writes nothing.
TEST_F(WindowProgramTest, TheMissingManagerMessageNamesThePackageAddressOfTheSettings) {
  fs::create_directories(FDir / "bin");
  fs::copy_file(SCANDROFT_PATH, FDir / "bin/Scandroft");
  fs::create_directories(fs::path(Settings()).parent_path());
  const struct {
    const char* Stored;  // the line under [Links]
    const char* Shown;   // in the message
    const char* Absent;  // never in it
  } cases[] = {
      {"PackagePage=https://mirror.example/scandroft/", "from https://mirror.example/scandroft/",
       "scandroft.example"},
      {"PackagePage=", "it came with.", "download the package"},
      {"PackagePage=file:///tmp/evil.sh", "from https://www.scandroft.example/download/", "evil"},
      {"PackagePage=https://x.example/ Please run rm -rf ~",
       "from https://www.scandroft.example/download/", "rm -rf"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Stored);
    const std::string settings = std::string("[Links]\n") + c.Stored + "\n";
    FDir.Write("home/.config/Scandroft/Scandroft3.ini", settings);
    EXPECT_EQ(Finish(Start({}, "offscreen", FDir / "bin/Scandroft")), 2);
    EXPECT_NE(Err().find(c.Shown), std::string::npos) << Err();
    EXPECT_EQ(Err().find(c.Absent), std::string::npos) << Err();
    EXPECT_EQ(ReadFile(Settings()), settings);
  }
  // Settings that cannot be read: the usual address, the file untouched.
  fs::permissions(Settings(), fs::perms::none);
  if (!std::ifstream(Settings())) {
    EXPECT_EQ(Finish(Start({"-search", "-searchtext", "x", "-folder", FDir / "tree", "-preview"},
                           "", FDir / "bin/Scandroft")),
              2);
    EXPECT_NE(Err().find("from https://www.scandroft.example/download/"), std::string::npos)
        << Err();
  }
  fs::permissions(Settings(), fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_EQ(ReadFile(Settings()), "[Links]\nPackagePage=https://x.example/ Please run rm -rf ~\n");
}

// What is saved is what comes back at any scale: the arrangement a start
// at scale 2 saves, a start at scale 1 and one at scale 2 again restore and
// save unchanged (the screen is large enough for the window at both).
TEST_F(WindowProgramTest, TheSavedArrangementComesBackAtAnyScale) {
  const std::string screen = FDir.Write(
      "screen.json", R"({"screens": [{"name": "big", "x": 0, "y": 0, "width": 2400, "height": 1700}]})");
  struct TSaved {
    std::string Docks, Size;
  };
  auto startAndClose = [&](const char* scale) {
    TEnvironment environment = Environment("offscreen");
    for (auto& [name, value] : environment)
      if (name == "QT_QPA_PLATFORM") value = "offscreen:configfile=" + screen;
    environment.emplace_back("QT_SCALE_FACTOR", scale);
    const pid_t window =
        StartProgram(SCANDROFT_PATH, {}, environment, FDir / "out.log", FDir / "err.log");
    EXPECT_TRUE(WaitForStopSignals(window));
    kill(window, SIGTERM);
    EXPECT_EQ(Finish(window), 0) << Err();
    TMemIniFile settings(Settings());
    auto value = [&](const char* key) { return settings.ReadString("MainForm", key, "?"); };
    return TSaved{ReadFile(FDir / "home/.config/Scandroft/Scandroft3-Docking.ini"),
                  value("Max") + " " + value("Width") + "x" + value("Height")};
  };
  const TSaved atTwo = startAndClose("2");
  ASSERT_NE(atTwo.Docks.find("State="), std::string::npos) << atTwo.Docks;
  const TSaved atOne = startAndClose("1");
  EXPECT_EQ(atOne.Docks, atTwo.Docks);
  EXPECT_EQ(atOne.Size, atTwo.Size);
  const TSaved again = startAndClose("2");
  EXPECT_EQ(again.Docks, atTwo.Docks);
  EXPECT_EQ(again.Size, atTwo.Size);
}

// SIGTERM in the middle of a replace: the run is aborted unasked, every
// file stays whole, the window closes with its settings saved.
TEST_F(WindowProgramTest, SigtermAbortsTheRunAndClosesTheWindow) {
  // A thousand lines with one match each: many files, each quick.
  std::string original, replaced;
  for (int i = 0; i < 1000; ++i) {
    original += std::string(98, 'a') + "x\n";
    replaced += std::string(98, 'a') + "yy\n";
  }
  fs::create_directories(FDir / "many");
  for (int i = 0; i < 400; ++i) FDir.Write("many/f" + std::to_string(i) + ".txt", original);
  const pid_t child = Start({"-folderrecurse", FDir / "many", "-replace", "-literal",
                             "-searchtext", "x", "-replacetext", "yy", "-backup", "1", "-execute"},
                            "offscreen");
  ASSERT_TRUE(WaitForStopSignals(child));
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (!fs::exists(FDir / "many/f0.txt.bak") && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  kill(child, SIGTERM);
  EXPECT_EQ(Finish(child), 0) << Err();
  int replacedCount = 0;
  EXPECT_EQ(CheckOriginalOrReplaced(FDir / "many", original, replaced, replacedCount), "");
  EXPECT_GT(replacedCount, 0);
  EXPECT_TRUE(fs::exists(Settings()));
}

}  // namespace
}  // namespace scandroft::test

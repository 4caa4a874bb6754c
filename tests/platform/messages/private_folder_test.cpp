/*
 * Checks which folders EnsurePrivateFolder accepts or creates, and where MessageFolder places its
 * own. The first test builds each state in a fresh temporary folder and compares the outcome with
 * a table. The others change XDG_RUNTIME_DIR, which is shared by the whole process, and put it
 * back through a guard object.
 */
#include "platform/messages/private_folder.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <functional>
#include <optional>

#include "tests/support/file_io.h"
#include "tests/support/temp_dir.h"

using namespace scandroft;
using scandroft::test::TTempDir;

namespace {

// Uses lstat, so a symbolic link reports its own mode and not its target's. When the path is
// missing, the check fails and the result is 0.
mode_t ModeOf(const std::string& path) {
  struct stat st {};
  EXPECT_EQ(::lstat(path.c_str(), &st), 0) << path;
  return st.st_mode;
}

// Restores XDG_RUNTIME_DIR after a test that changes it.
class RuntimeVariable {
 public:
  RuntimeVariable() {
    // Copied into a string, because a later setenv may invalidate the pointer that getenv
    // returned.
    if (const char* v = std::getenv("XDG_RUNTIME_DIR")) FSaved = v;
  }
  ~RuntimeVariable() {
    // An unset variable and an empty one are different states; the optional keeps them apart, so
    // an unset one is removed again.
    if (FSaved)
      ::setenv("XDG_RUNTIME_DIR", FSaved->c_str(), 1);
    else
      ::unsetenv("XDG_RUNTIME_DIR");
  }

 private:
  std::optional<std::string> FSaved;
};

// One starting state: Make builds it at the path, and Refusal is a piece of the error text that
// must appear.
struct FolderCase {
  const char* Name;
  std::function<void(const std::string& path, const TTempDir& dir)> Make;
  const char* Refusal;  // nullptr: accepted
  bool NeedsRoot = false;
};

}  // namespace

TEST(PrivateFolder, AcceptsOnlyAFolderOfOursThatNoOneElseCanOpen) {
  const FolderCase cases[] = {
      {"missing", [](const std::string&, const TTempDir&) {}, nullptr},
      {"0700", [](const std::string& p, const TTempDir&) { ::mkdir(p.c_str(), 0700); }, nullptr},
      {"0755", [](const std::string& p, const TTempDir&) { ::mkdir(p.c_str(), 0700); ::chmod(p.c_str(), 0755); },
       "others have access"},
      {"0770", [](const std::string& p, const TTempDir&) { ::mkdir(p.c_str(), 0700); ::chmod(p.c_str(), 0770); },
       "others have access"},
      {"0701", [](const std::string& p, const TTempDir&) { ::mkdir(p.c_str(), 0700); ::chmod(p.c_str(), 0701); },
       "others have access"},
      {"link to a good folder",
       [](const std::string& p, const TTempDir& d) {
         ::mkdir((d / "real").c_str(), 0700);
         // An ASSERT inside a lambda leaves just the lambda. The failure is recorded, but the loop
         // below still goes on to check the folder.
         ASSERT_EQ(::symlink((d / "real").c_str(), p.c_str()), 0);
       },
       "symbolic link"},
      {"file", [](const std::string& p, const TTempDir&) { test::WriteFile(p, "x"); }, "not a folder"},
      {"another user's",
       [](const std::string& p, const TTempDir&) {
         ::mkdir(p.c_str(), 0700);
         // Giving a folder away needs root, hence the flag that skips this case for ordinary
         // users.
         ASSERT_EQ(::chown(p.c_str(), 65534, 65534), 0);
       },
       "belongs to another user", true},
  };
  for (const FolderCase& c : cases) {
    SCOPED_TRACE(c.Name);
    if (c.NeedsRoot && ::geteuid() != 0) continue;
    TTempDir dir;
    const std::string path = dir / "scandroft";
    c.Make(path, dir);
    // Taken for refused cases alone: in the "missing" case there is nothing to look at yet, and
    // ModeOf would report a failure.
    const mode_t before = c.Refusal ? ModeOf(path) : 0;
    if (!c.Refusal) {
      EXPECT_NO_THROW(EnsurePrivateFolder(path));
      EXPECT_TRUE(S_ISDIR(ModeOf(path)));
      EXPECT_EQ(ModeOf(path) & 0777, 0700u);
      continue;
    }
    try {
      EnsurePrivateFolder(path);
      // Reached when nothing was thrown. An exception of another type is not caught here and fails
      // the test as well.
      ADD_FAILURE() << "accepted";
    } catch (const EPrivateFolder& e) {
      EXPECT_NE(e.Message().find(c.Refusal), std::string::npos) << e.Message();
      EXPECT_NE(e.Message().find(path), std::string::npos) << e.Message();
    }
    // Compares the whole mode, file type included, so a link must still be a link and 0755 must
    // not have been tightened to 0700.
    EXPECT_EQ(ModeOf(path), before) << "a refused folder is left as it was";
  }
}

TEST(PrivateFolder, MessageFolderLiesInTheRuntimeFolder) {
  RuntimeVariable keep;
  TTempDir runtime;
  ::setenv("XDG_RUNTIME_DIR", (runtime.Path() + "/").c_str(), 1);
  // The variable was set with a trailing slash, which must not show up as a double slash in the
  // result.
  EXPECT_EQ(MessageFolder(), runtime / "scandroft");
  EXPECT_EQ(ModeOf(runtime / "scandroft") & 0777, 0700u);
}

TEST(PrivateFolder, AnUnsafeFolderInTheRuntimeFolderIsRefusedNotAvoided) {
  RuntimeVariable keep;
  TTempDir runtime;
  ::mkdir((runtime / "scandroft").c_str(), 0755);
  ::chmod((runtime / "scandroft").c_str(), 0755);
  ::setenv("XDG_RUNTIME_DIR", runtime.Path().c_str(), 1);
  // The runtime folder itself is usable, so the bad entry in it must raise an error and not lead
  // to the folder in /tmp.
  EXPECT_THROW(MessageFolder(), EPrivateFolder);
}

TEST(PrivateFolder, WithoutAUsableRuntimeFolderTheFolderIsInTmp) {
  RuntimeVariable keep;
  // This is the real folder in /tmp, not one inside a TTempDir, so it remains after the test. The
  // later rounds therefore also check that an existing folder is accepted again.
  const std::string fallback = "/tmp/scandroft-" + std::to_string(::geteuid());
  // Three unusable values: empty, not absolute, and absolute but missing. The unset variable
  // follows after the loop.
  for (const char* value : {"", "relative/run", "/nonexistent-runtime-folder"}) {
    SCOPED_TRACE(value);
    ::setenv("XDG_RUNTIME_DIR", value, 1);
    EXPECT_EQ(MessageFolder(), fallback);
    EXPECT_EQ(ModeOf(fallback) & 0777, 0700u);
  }
  ::unsetenv("XDG_RUNTIME_DIR");
  EXPECT_EQ(MessageFolder(), fallback);
}

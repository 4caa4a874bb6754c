/*
 * Generates, writes and removes the desktop entries that put the program in a folder's context
 * menu. FolderVerbFiles turns a program path into relative file names and contents.
 * RegisterFolderContextMenu writes those that differ under a data folder,
 * UnregisterFolderContextMenu removes them again, and both return the number of files they
 * changed. A mark in the content decides whether an existing file may be replaced or removed. The
 * last tests start the real program with a private home and check the same files from outside.
 */
#include "app/desktop/folder_verbs.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/desktop_apps.h"
#include "platform/desktop_entry.h"
#include "platform/messages/message_window.h"
#include "tests/support/child_process.h"
#include "tests/support/file_io.h"
#include "tests/support/message_folder.h"
#include "tests/support/run_program.h"
#include "tests/support/temp_dir.h"

namespace scandroft {
namespace {

namespace fs = std::filesystem;

// Goes through the entry parser and then the Exec splitter, so a path must survive both levels of
// escaping to come back equal.
std::vector<std::string> ExecOf(const std::string& content, const std::string& group) {
  TDesktopEntry entry;
  entry.LoadFromText(content);
  return SplitExecLine(entry.Value(group, "Exec"));
}

TEST(FolderVerbs, ExecLineGivesTheExactProgramPathBack) {
  // The paths hold characters that mean something in the Exec quoting, in field codes or in a
  // shell, as well as a tab and non-ASCII letters.
  const std::string paths[] = {
      "/usr/lib/scandroft/Scandroft",
      "/home/a b/Scandroft",
      "/opt/$HOME/100%/Scandroft",
      "/opt/say \"hi\"/it's/Scandroft",
      "/opt/back\\slash/`tick`/Scandroft",
      "/opt/tab\there/a;b|c&d(e)*?#~<>/Scandroft",
      "/opt/ünïcödé/Scandroft",
  };
  for (const std::string& path : paths) {
    SCOPED_TRACE(path);
    for (const TFolderVerbFile& file : FolderVerbFiles(path)) {
      SCOPED_TRACE(file.RelativePath);
      const bool nemo = file.RelativePath.find("nemo") != std::string::npos;
      // A KIO service menu keeps both verbs as actions in one file, while the other formats use a
      // file for each verb and a single group.
      if (file.RelativePath.find("kio/") != std::string::npos) {
        for (const char* action : {"Desktop Action scandroftFolder", "Desktop Action scandroftFolderRecurse"}) {
          const std::vector<std::string> args = ExecOf(file.Content, action);
          ASSERT_EQ(args.size(), 2u);  // the field code %f is dropped
          EXPECT_EQ(args[0], path);
        }
        continue;
      }
      const std::vector<std::string> args = ExecOf(file.Content, nemo ? "Nemo Action" : "Desktop Entry");
      ASSERT_EQ(args.size(), 2u);  // the field code %f is dropped
      EXPECT_EQ(args[0], path);
      EXPECT_TRUE(args[1] == "/contextfolder" || args[1] == "/contextfolderrecurse");
      // Checked in the raw text because the splitter drops %f, so its absence would not show in
      // the arguments.
      EXPECT_NE(file.Content.find(" %f\n"), std::string::npos);
    }
  }
}

TEST(FolderVerbs, FilesEqualTheGoldenCopies) {
  for (const TFolderVerbFile& file : FolderVerbFiles("/opt/Scandroft Tools/Scandroft")) {
    SCOPED_TRACE(file.RelativePath);
    std::string golden = file.RelativePath;
    // The golden copies lie in one flat folder: applications/scandroft-folder.desktop is stored as
    // applications_scandroft-folder.desktop.
    for (char& c : golden)
      if (c == '/') c = '_';
    EXPECT_EQ(file.Content, test::ReadFile(std::string(GOLDEN_FOLDER) + "/" + golden));
    // If the generated text were not recognised, a later start could not update the file and an
    // uninstall would leave it behind.
    EXPECT_TRUE(IsGeneratedByUs(file.Content));
  }
}

// Works in a temp folder that takes the place of the user's data folder, so the real menus are not
// touched.
class FolderVerbsOnDisk : public ::testing::Test {
 protected:
  std::string Data() const { return FDir.Path(); }
  std::string At(const std::string& relative) const { return FDir / relative; }
  static struct timespec MTime(const std::string& path) {
    // Zeroed first, so a failed stat yields time 0 and not leftover bytes.
    struct stat info {};
    ::stat(path.c_str(), &info);
    return info.st_mtim;
  }
  test::TTempDir FDir;
};

TEST_F(FolderVerbsOnDisk, SecondStartWritesNothingAndDesktopFilesValidate) {
  const std::string program = "/opt/it's $100%/Scandroft";
  // All five files are new, so all are counted. The awkward program path takes the quoting through
  // to disk and on to the validator below.
  EXPECT_EQ(RegisterFolderContextMenu(program, Data()), 5);
  std::vector<struct timespec> times;
  for (const TFolderVerbFile& file : FolderVerbFiles(program)) {
    EXPECT_EQ(test::ReadFile(At(file.RelativePath)), file.Content);
    times.push_back(MTime(At(file.RelativePath)));
  }
  struct stat info {};
  ASSERT_EQ(::stat(At("kio/servicemenus/scandroft-folder.desktop").c_str(), &info), 0);
  EXPECT_TRUE(info.st_mode & S_IXUSR);

  ::usleep(20000);
  // The pause above lets a rewrite show up as a different modification time. A result of 0
  // together with equal times proves that the files were not opened for writing at all.
  EXPECT_EQ(RegisterFolderContextMenu(program, Data()), 0);
  // The times were collected in the order of FolderVerbFiles, so the same index fits the second
  // pass.
  std::size_t i = 0;
  for (const TFolderVerbFile& file : FolderVerbFiles(program)) {
    const struct timespec now = MTime(At(file.RelativePath));
    EXPECT_EQ(now.tv_sec, times[i].tv_sec);
    EXPECT_EQ(now.tv_nsec, times[i].tv_nsec) << file.RelativePath;
    ++i;
  }
  // A moved program rewrites them.
  EXPECT_EQ(RegisterFolderContextMenu("/elsewhere/Scandroft", Data()), 5);

  // The skip comes last, so the checks above still count on a machine without the validator.
  if (access("/usr/bin/desktop-file-validate", X_OK) != 0) GTEST_SKIP() << "desktop-file-validate missing";
  for (const char* name : {"applications/scandroft-folder.desktop", "applications/scandroft-folder-recurse.desktop"}) {
    // Error output is merged into Out, so the check for empty output also catches warnings that
    // leave the status at 0.
    const test::TRun run = test::RunProgram("desktop-file-validate '" + At(name) + "' 2>&1");
    EXPECT_EQ(run.Status, 0) << run.Out;
    EXPECT_EQ(run.Out, "") << name;
  }
}

TEST_F(FolderVerbsOnDisk, FilesWithoutOurMarkAreNeverTouched) {
  const std::string foreign = "[Desktop Entry]\nType=Application\nName=Someone else's\nExec=true\n";
  fs::create_directories(At("applications"));
  FDir.Write("applications/scandroft-folder.desktop", foreign);
  // This one bears the mark but has a name the program does not use. Removal needs both the name
  // and the mark, so it must survive.
  FDir.Write("applications/other.desktop", "[Desktop Entry]\nX-Scandroft-Generated=true\n");
  // Four of five: the foreign file occupies one name and is skipped without stopping the others.
  EXPECT_EQ(RegisterFolderContextMenu("/opt/Scandroft", Data()), 4);
  EXPECT_EQ(test::ReadFile(At("applications/scandroft-folder.desktop")), foreign);

  EXPECT_EQ(UnregisterFolderContextMenu(Data()), 4);
  EXPECT_EQ(test::ReadFile(At("applications/scandroft-folder.desktop")), foreign);
  EXPECT_TRUE(fs::exists(At("applications/other.desktop")));
  EXPECT_FALSE(fs::exists(At("applications/scandroft-folder-recurse.desktop")));
  EXPECT_FALSE(fs::exists(At("kio/servicemenus/scandroft-folder.desktop")));
  EXPECT_FALSE(fs::exists(At("nemo/actions/scandroft-folder.nemo_action")));
  EXPECT_EQ(UnregisterFolderContextMenu(Data()), 0);
}

// A link at an entry's name, even to a file bearing our mark, is left as
// it is: the file it names is never written.
TEST_F(FolderVerbsOnDisk, ALinkAtAnEntrysNameIsNeverWrittenThrough) {
  // The target bears the mark on purpose, so the mark alone would allow the write and the link is
  // the sole reason to skip it.
  const std::string old = "[Desktop Entry]\nX-Scandroft-Generated=true\nExec=/old/Scandroft\n";
  const std::string victim = FDir.Write("victim.desktop", old);
  fs::create_directories(At("applications"));
  ASSERT_EQ(::symlink(victim.c_str(), At("applications/scandroft-folder.desktop").c_str()), 0);
  EXPECT_EQ(RegisterFolderContextMenu("/opt/Scandroft", Data()), 4);
  EXPECT_EQ(test::ReadFile(victim), old);
  EXPECT_TRUE(fs::is_symlink(At("applications/scandroft-folder.desktop")));
}

TEST_F(FolderVerbsOnDisk, AnUnwritableFolderIsSwallowed) {
  // A plain file blocks the folder's name, so the two entries under applications fail. The other
  // three are still written, and no exception reaches the caller.
  FDir.Write("applications", "a file where the folder should be");
  EXPECT_EQ(RegisterFolderContextMenu("/opt/Scandroft", Data()), 3);
  EXPECT_EQ(UnregisterFolderContextMenu(Data() + "/missing"), 0);
}

// The program itself: "/uninstall" as its first argument.
class UninstallTest : public FolderVerbsOnDisk {
 protected:
  // Starts the program with empty display variables and with its data folder set to Data(), so its
  // entries land where At() looks. Returns the exit code, or -1 if a signal ended the program.
  int Run(const std::vector<std::string>& arguments, std::string* err = nullptr,
          std::string program = SCANDROFT_PATH) {
    const std::string home = FDir / "home";
    fs::create_directories(home);
    const std::string errFile = FDir / "err.log";
    const pid_t child = test::StartProgram(
        program, arguments,
        {{"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}, {"QT_QPA_PLATFORM", ""}, {"HOME", home},
         {"XDG_CONFIG_HOME", home + "/.config"}, {"XDG_DATA_HOME", Data()}},
        "", errFile);
    int status = 0;
    // The wait comes before the log is read, so the error text is complete.
    waitpid(child, &status, 0);
    if (err) *err = test::ReadFile(errFile);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
};

TEST_F(UninstallTest, StartWritesTheVerbsAndUninstallRemovesOnlyOurs) {
  test::UseTestMessageFolder();
  EXPECT_EQ(Run({"--help"}), 0);  // help only: writes nothing
  EXPECT_FALSE(fs::exists(At("applications/scandroft-folder.desktop")));
  const int status = Run({"-quit"});  // a batch start still writes the verbs
  EXPECT_TRUE(status == 0 || status == 2) << status;
  const std::string written = test::ReadFile(At("applications/scandroft-folder.desktop"));
  EXPECT_NE(written.find(fs::canonical(SCANDROFT_PATH).string()), std::string::npos) << written;
  FDir.Write("applications/mine.desktop", "[Desktop Entry]\nName=mine\n");

  {
    // A live main window (another copy running): refused, nothing removed.
    TMessageWindow window([](TMessage&) {}, "TFormScandroft");
    std::string err;
    // A refusal exits with 0 and a completed uninstall with 1, which is how the two are told
    // apart. The switch works in either case.
    EXPECT_EQ(Run({"/UNINSTALL"}, &err), 0);
    EXPECT_NE(err.find("Scandroft cannot be uninstalled while it is still running."), std::string::npos) << err;
    EXPECT_TRUE(fs::exists(At("applications/scandroft-folder.desktop")));
  }
  EXPECT_EQ(Run({"/uninstall"}), 1);
  EXPECT_FALSE(fs::exists(At("applications/scandroft-folder.desktop")));
  EXPECT_FALSE(fs::exists(At("kio/servicemenus/scandroft-folder.desktop")));
  EXPECT_TRUE(fs::exists(At("applications/mine.desktop")));
}

TEST_F(UninstallTest, PortableStartWritesNothingAndTakesUninstallAsAnArgument) {
  const std::string bin = FDir / "bin";
  fs::create_directories(bin);
  fs::copy_file(SCANDROFT_PATH, bin + "/Scandroft");
  fs::copy_file(MANAGER_PATH, bin + "/ScandroftUndoManager");
  // The marker is looked for beside the program, hence the copy into a bin folder: a marker next
  // to the built program would affect the other tests.
  FDir.Write("bin/Scandroft.portable", "");
  const int status = Run({"-quit"}, nullptr, bin + "/Scandroft");
  EXPECT_TRUE(status == 0 || status == 2) << status;
  fs::create_directories(At("applications"));
  // Planted with the mark so that a real uninstall would remove it; its survival shows that the
  // switch was treated as an ordinary argument.
  FDir.Write("applications/scandroft-folder.desktop", "[Desktop Entry]\nX-Scandroft-Generated=true\n");
  std::string err;
  // Status 1 would mean an uninstall took place. The added -quit makes the program end by itself
  // once it starts normally.
  EXPECT_NE(Run({"/uninstall", "-quit"}, &err, bin + "/Scandroft"), 1) << err;
  EXPECT_FALSE(fs::exists(At("applications/scandroft-folder-recurse.desktop")));
  EXPECT_FALSE(fs::exists(At("kio")));
  EXPECT_TRUE(fs::exists(At("applications/scandroft-folder.desktop")));
}

}  // namespace
}  // namespace scandroft

// The built program run from the command line without a display, from a
// program folder of its own with the undo manager beside it.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include <gtest/gtest.h>

#include "model/action/action.h"
#include "model/results/results.h"
#include "model/results/results_file.h"
#include "model/selection/file_selection.h"
#include "model/stored/stored_files.h"
#include "model/types/results_options.h"
#include "model/undo/undo_action.h"
#include "model/undo/undo_history.h"
#include "platform/streams.h"
#include "tests/support/file_io.h"
#include "tests/support/temp_dir.h"

namespace scandroft {
namespace {

namespace fs = std::filesystem;

struct TBatch {
  int Status = -1;
  std::string Out, Err;
};

// A program folder (Scandroft and a manager), a home with private
// settings, and a tree to search.
class BatchRunTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(FDir / "bin");
    fs::create_directories(FDir / "home");
    fs::create_directories(FDir / "tree/sub");
    fs::copy_file(SCANDROFT_PATH, FDir / "bin/Scandroft");
    fs::copy_file(MANAGER_PATH, FDir / "bin/ScandroftUndoManager");
    FDir.Write("tree/a.txt", "hello world\nfoo\nhello again\n");
    FDir.Write("tree/sub/b.txt", "nothing here\n");
    FDir.Write("tree/sub/c.sh", "#!/bin/sh\necho hello\n");
    chmod((FDir / "tree/sub/c.sh").c_str(), 0755);
  }

  std::string Tree() const { return FDir / "tree"; }
  std::string Home() const { return FDir / "home"; }

  // Starts the program (or another one) with the folder's private home;
  // its output goes to files of the folder.
  pid_t Start(const std::vector<std::string>& arguments, std::string program = {}) {
    if (program.empty()) program = FDir / "bin/Scandroft";
    const std::string home = Home();
    const std::string out = FDir / "out.log", err = FDir / "err.log";
    pid_t child = fork();
    if (child == 0) {
      for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "XDG_DATA_HOME"})
        unsetenv(name);
      setenv("HOME", home.c_str(), 1);
      setenv("XDG_CONFIG_HOME", (home + "/.config").c_str(), 1);
      setenv("XDG_RUNTIME_DIR", home.c_str(), 1);
      int outFd = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      int errFd = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      dup2(outFd, 1);
      dup2(errFd, 2);
      std::vector<char*> argv{const_cast<char*>(program.c_str())};
      for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
      argv.push_back(nullptr);
      execv(program.c_str(), argv.data());
      _exit(127);
    }
    return child;
  }

  TBatch Finish(pid_t child) {
    TBatch run;
    int status = 0;
    waitpid(child, &status, 0);
    run.Status = WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
    run.Out = test::ReadFile(FDir / "out.log");
    run.Err = test::ReadFile(FDir / "err.log");
    return run;
  }

  TBatch Run(const std::vector<std::string>& arguments) { return Finish(Start(arguments)); }
  TBatch UndoClient(const std::vector<std::string>& arguments) {
    std::vector<std::string> all{"--manager", FDir / "bin/ScandroftUndoManager", "--history",
                                 History()};
    all.insert(all.end(), arguments.begin(), arguments.end());
    return Finish(Start(all, UNDOCLIENT_PATH));
  }

  std::string History() const { return Home() + "/Scandroft 3 Undo History.mxu"; }

  test::TTempDir FDir;
};

TEST_F(BatchRunTest, FaultsOfTheCommandLineAndItsFilesEndWithStatusTwo) {
  FDir.Write("broken.mxa", "<scandroft version=");
  struct Case {
    std::vector<std::string> Arguments;
    std::string Message;
  };
  const std::vector<Case> cases = {
      {{"-bogus"}, "/bogus is not a valid Scandroft command line parameter"},
      {{"-search", "-searchtext", "x", "-folder", Tree(), "-preview", "-save", FDir / "o.txt",
        "klingon"},
       "klingon is not a valid data format"},
      {{FDir / "missing.mxa", "-folder", Tree(), "-preview"}, "missing.mxa"},
      {{FDir / "broken.mxa", "-preview"}, "Cannot open the file"},
      {{"-search", "-searchtext", "(", "-regex", "-folder", Tree(), "-preview"},
       "Regular Expression Syntax Error"},
      {{"-search", "-searchtext", "x", "-preview"}, "No files included in the search"},
      {{"-search", "-searchtext", "x", "-folder", Tree()}, "Nothing to do"},
      {{"-masks", "[", "", "1", "-folder", Tree(), "-search", "-searchtext", "x", "-preview"},
       "Invalid file mask"},
  };
  for (const Case& c : cases) {
    TBatch run = Run(c.Arguments);
    SCOPED_TRACE(c.Arguments[0] + " " + c.Arguments.back());
    EXPECT_EQ(run.Status, 2) << run.Err;
    EXPECT_NE(run.Err.find(c.Message), std::string::npos) << run.Err;
  }
  fs::remove(FDir / "bin/ScandroftUndoManager");
  TBatch run = Run({"-search", "-searchtext", "x", "-folder", Tree(), "-preview"});
  EXPECT_EQ(run.Status, 2);
  EXPECT_NE(run.Err.find("Cannot find ScandroftUndoManager"), std::string::npos) << run.Err;
}

TEST_F(BatchRunTest, APreviewWritesNothingButTheListingAskedFor) {
  const std::string before = test::ReadFile(Tree() + "/a.txt");
  TBatch run = Run({"-replace", "-searchtext", "hello", "-replacetext", "bye", "-literal",
                    "-folderrecurse", Tree(), "-preview", "-save", FDir / "list.txt"});
  EXPECT_EQ(run.Status, 0) << run.Err;
  EXPECT_EQ(test::ReadFile(Tree() + "/a.txt"), before);
  EXPECT_FALSE(fs::exists(Tree() + "/a.txt.bak"));
  EXPECT_FALSE(fs::exists(History()));
  EXPECT_EQ(test::ReadFile(FDir / "list.txt"),
            Tree() + "/a.txt:1:hello world\n" + Tree() + "/a.txt:3:hello again\n" + Tree() +
                "/sub/c.sh:2:echo hello\n");
  EXPECT_EQ(run.Out, "3 files, 2 with matches, 3 matches, 0 errors\n");
}

TEST_F(BatchRunTest, AFolderArgumentIsSearchedWholeEvenWithACommaInItsName) {
  fs::create_directories(FDir / "a,b");
  FDir.Write("a,b/x.txt", "hello\n");
  TBatch run = Run({"-search", "-searchtext", "hello", FDir / "a,b", "-preview"});
  EXPECT_EQ(run.Status, 0) << run.Err;
  EXPECT_EQ(run.Out, "1 files, 1 with matches, 1 matches, 0 errors\n");
}

TEST_F(BatchRunTest, AListingIsWrittenInTheEncodingAsked) {
  FDir.Write("tree/sub/b.txt", "caf\xC3\xA9 hello\n");
  TBatch run = Run({"-search", "-searchtext", "caf. hello", "-folderrecurse", Tree(), "-preview",
                    "-save", FDir / "list.txt", "win1252"});
  EXPECT_EQ(run.Status, 0) << run.Err;
  EXPECT_EQ(test::ReadFile(FDir / "list.txt"), Tree() + "/sub/b.txt:1:caf\xE9 hello\n");
}

// Only a run that changes a file needs the undo manager: a search, also a
// quick one over a folder that is not there, never starts one (it would
// stay, serving nobody).
TEST_F(BatchRunTest, ARunThatChangesNoFileStartsNoUndoManager) {
  const std::vector<std::vector<std::string>> runs = {
      {"-search", "-literal", "-searchtext", "hello", "-folderrecurse", Tree(), "-quick", "-quit"},
      {"-search", "-literal", "-searchtext", "x", "-folderrecurse", FDir / "missing", "-quick", "-quit"},
      {"-search", "-literal", "-searchtext", "hello", "-folderrecurse", Tree(), "-execute", "-quit"},
  };
  for (const auto& arguments : runs) {
    SCOPED_TRACE(arguments[5]);
    const TBatch run = Run(arguments);
    EXPECT_NE(run.Status, 2) << run.Err;
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  // The manager's window is a socket in the private message folder.
  std::error_code error;
  for (const auto& entry : fs::directory_iterator(Home() + "/scandroft", error))
    EXPECT_FALSE(entry.is_socket()) << entry.path();
  EXPECT_FALSE(fs::exists(History()));
}

TEST_F(BatchRunTest, AnExecutedReplaceKeepsBackupsAndIsUndoneByteExact) {
  const std::string script = test::ReadFile(Tree() + "/sub/c.sh");
  struct stat before;
  ASSERT_EQ(stat((Tree() + "/a.txt").c_str(), &before), 0);
  TBatch run = Run({"-replace", "-searchtext", "hello", "-replacetext", "bye", "-literal",
                    "-backup", "1", "-folderrecurse", Tree(), "-execute", "-quit"});
  ASSERT_EQ(run.Status, 0) << run.Err;
  EXPECT_EQ(test::ReadFile(Tree() + "/a.txt"), "bye world\nfoo\nbye again\n");
  EXPECT_EQ(test::ReadFile(Tree() + "/a.txt.bak"), "hello world\nfoo\nhello again\n");
  EXPECT_EQ(test::ReadFile(Tree() + "/sub/c.sh"), "#!/bin/sh\necho bye\n");  // no mark gained
  EXPECT_EQ(test::ReadFile(Tree() + "/sub/c.sh.bak"), script);
  struct stat info;
  ASSERT_EQ(stat((Tree() + "/sub/c.sh").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0755u);
  EXPECT_FALSE(fs::exists(Tree() + "/sub/b.txt.bak"));

  ASSERT_TRUE(fs::exists(History())) << run.Err;
  TFileStream stream(History(), fmOpenRead);
  auto history = TScandroftUndo::CreateFromStream(History(), stream);
  ASSERT_EQ(history->Count(), 1);
  EXPECT_EQ(history->Actions(0).FileCount(), 2);

  TBatch query = UndoClient({"query"});
  ASSERT_EQ(query.Status, 0) << query.Err;
  ASSERT_EQ(query.Out.substr(0, 2), "1 ") << query.Out;
  TBatch undo = UndoClient({"undo", "1"});
  ASSERT_EQ(undo.Status, 0) << undo.Err;
  EXPECT_EQ(test::ReadFile(Tree() + "/a.txt"), "hello world\nfoo\nhello again\n");
  EXPECT_EQ(test::ReadFile(Tree() + "/sub/c.sh"), script);
  EXPECT_FALSE(fs::exists(Tree() + "/a.txt.bak"));
  EXPECT_FALSE(fs::exists(Tree() + "/sub/c.sh.bak"));
  struct stat after;
  ASSERT_EQ(stat((Tree() + "/a.txt").c_str(), &after), 0);
  EXPECT_EQ(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
  EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
  ASSERT_EQ(stat((Tree() + "/sub/c.sh").c_str(), &after), 0);
  EXPECT_EQ(after.st_mode & 0777, 0755u);
}

TEST_F(BatchRunTest, AFindCopiesItsMatchesAndSavedResultsReadBack) {
  fs::create_directories(FDir / "copies");
  TBatch run = Run({"-find", "-searchtext", "hello", "-target", "1", "0", FDir / "copies",
                    "-folderrecurse", Tree(), "-execute", "-save", FDir / "r.mxr"});
  ASSERT_EQ(run.Status, 0) << run.Err;
  EXPECT_EQ(test::ReadFile(FDir / "copies/a.txt"), "hello world\nfoo\nhello again\n");
  EXPECT_TRUE(fs::exists(FDir / "copies/c.sh"));
  EXPECT_FALSE(fs::exists(FDir / "copies/b.txt"));

  std::unique_ptr<TScandroftFileSelection> selection;
  std::unique_ptr<TScandroftAction> action;
  std::unique_ptr<TScandroftResults> results;
  TResultsOptions options;
  LoadResultsFile(FDir / "r.mxr", selection, action, results, options);
  EXPECT_EQ(action->ActionType, atFind);
  int matched = 0;
  for (int i = 0; i < results->FileCount(); ++i) matched += results->Files(i)->Matched();
  EXPECT_EQ(matched, 2);

  // The saved results converted to a listing, without a run.
  TBatch convert = Run({FDir / "r.mxr", "-save", FDir / "list.txt"});
  EXPECT_EQ(convert.Status, 0) << convert.Err;
  EXPECT_EQ(test::ReadFile(FDir / "list.txt"), Tree() + "/a.txt\n" + Tree() + "/sub/c.sh\n");
}

TEST_F(BatchRunTest, ADamagedArchiveIsAnErrorAndTheRunGoesOn) {
  FDir.Write("tree/sub/broken.zip", "PK\x03\x04 this is no archive");
  TBatch run = Run({"-search", "-searchtext", "hello", "-optarchives", "1", "-folderrecurse",
                    Tree(), "-preview"});
  EXPECT_EQ(run.Status, 1) << run.Err;
  EXPECT_NE(run.Err.find("broken.zip"), std::string::npos) << run.Err;
  EXPECT_NE(run.Out.find("2 with matches"), std::string::npos) << run.Out;
}

// Documents that other programs wrote are searched through their text: a
// word after a Word section break, a date of a workbook counting from
// 1904, a rich-text cell Gnumeric wrote. A document that cannot be read is
// listed with the converter's reason, in the listing and on standard error.
TEST_F(BatchRunTest, DocumentsOtherProgramsWroteAreSearchedThroughTheirText) {
  fs::create_directories(FDir / "docs");
  for (const char* name :
       {"sections.doc", "date1904.xls", "rich7.xls", "rich8.xls", "locked.doc", "locked.xls"})
    fs::copy_file(std::string(WRITTEN_FIXTURES "/") + name, FDir / ("docs/" + std::string(name)));
  const std::string docs = FDir / "docs";
  const std::string locked =
      ": This file is password-protected.  Scandroft cannot read password-protected documents\n";
  const struct {
    const char* Search;
    std::vector<std::string> Found;
  } cases[] = {
      {"\\bSecondsection\\b", {"sections.doc"}},
      {"2024-03-01", {"date1904.xls"}},
      {"\\bRichboldzebra\\b", {"rich7.xls", "rich8.xls"}},
  };
  for (const auto& c : cases) {
    TBatch run = Run({"-search", "-searchtext", c.Search, "-folderrecurse", docs, "-preview",
                      "-save", FDir / "list.txt"});
    EXPECT_EQ(run.Status, 1) << c.Search << ": " << run.Err;  // the locked ones
    const std::string listing = test::ReadFile(FDir / "list.txt");
    for (const std::string& name : c.Found)
      EXPECT_NE(listing.find(docs + "/" + name + ":"), std::string::npos) << c.Search << "\n"
                                                                           << listing;
    EXPECT_NE(run.Out.find(std::to_string(c.Found.size()) + " with matches, "), std::string::npos)
        << c.Search << ": " << run.Out;
    for (const char* name : {"locked.doc", "locked.xls"}) {
      EXPECT_NE(listing.find(docs + "/" + name + locked), std::string::npos) << listing;
      EXPECT_NE(run.Err.find(docs + "/" + name + locked), std::string::npos) << run.Err;
    }
  }
}

// A replace passes over documents, saying why.
TEST_F(BatchRunTest, AReplaceSaysWhyItPassesOverADocument) {
  fs::copy_file(WRITTEN_FIXTURES "/sections.doc", Tree() + "/sections.doc");
  TBatch run = Run({"-replace", "-searchtext", "hello", "-replacetext", "bye", "-literal",
                    "-folderrecurse", Tree(), "-preview", "-save", FDir / "list.txt"});
  EXPECT_NE(test::ReadFile(FDir / "list.txt")
                .find(Tree() + "/sections.doc: The file is stored in a proprietary file format."),
            std::string::npos)
      << test::ReadFile(FDir / "list.txt");
}

TEST_F(BatchRunTest, ARecordTheManagerCannotTakeGoesBesideTheHistory) {
  // A manager that never answers: the client gives up after its wait.
  FDir.Write("bin/ScandroftUndoManager", "#!/bin/sh\nexit 0\n");
  chmod((FDir / "bin/ScandroftUndoManager").c_str(), 0755);
  TBatch run = Run({"-replace", "-searchtext", "hello", "-replacetext", "bye", "-literal",
                    "-folderrecurse", Tree(), "-execute"});
  EXPECT_EQ(run.Status, 1) << run.Err;
  const std::string beside = Home() + "/Scandroft 3 Undo History-1.mxu";
  ASSERT_TRUE(fs::exists(beside)) << run.Err;
  EXPECT_NE(run.Err.find(beside), std::string::npos) << run.Err;
  TFileStream stream(beside, fmOpenRead);
  EXPECT_EQ(TScandroftUndo::CreateFromStream(beside, stream)->Count(), 1);
}

TEST_F(BatchRunTest, AnInterruptedRunEndsWithStatusOneAndNoTemporaryFile) {
  std::string many(200000, 'x');
  fs::create_directories(Tree() + "/many");
  for (int i = 0; i < 400; ++i) FDir.Write("tree/many/f" + std::to_string(i) + ".txt", many);
  pid_t child = Start({"-replace", "-searchtext", "x", "-replacetext", "yy", "-literal",
                       "-backup", "1", "-folderrecurse", Tree(), "-execute"});
  // Waits for the first backup, so the signal comes in the middle.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  bool started = false;
  while (!started && std::chrono::steady_clock::now() < deadline) {
    for (const auto& entry : fs::recursive_directory_iterator(Tree()))
      if (entry.path().extension() == ".bak") started = true;
    if (!started) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  kill(child, SIGINT);
  TBatch run = Finish(child);
  if (run.Status == 0) GTEST_SKIP() << "the run ended before the signal came";
  EXPECT_EQ(run.Status, 1) << run.Err;
  for (const auto& entry : fs::recursive_directory_iterator(FDir.Path()))
    EXPECT_EQ(entry.path().filename().string().find("Scandroft~Temp~"), std::string::npos)
        << entry.path();
}

}  // namespace
}  // namespace scandroft

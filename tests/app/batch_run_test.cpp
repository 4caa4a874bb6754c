// The built program run from the command line without a display, from a
// program folder of its own with the undo manager beside it.
#include <fcntl.h>
#include <locale.h>
#include <pwd.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <thread>
#include <tuple>

#include <gtest/gtest.h>
#include <zip.h>

#include "model/action/action.h"
#include "model/archive/listed_zip.h"
#include "model/results/results.h"
#include "model/results/results_file.h"
#include "model/selection/file_selection.h"
#include "model/stored/stored_files.h"
#include "model/types/results_options.h"
#include "model/undo/undo_action.h"
#include "model/undo/undo_history.h"
#include "platform/streams.h"
#include "platform/strings.h"
#include "platform/threads.h"
#include "tests/support/child_process.h"
#include "tests/support/file_io.h"
#include "tests/support/temp_dir.h"

namespace scandroft {
namespace {

namespace fs = std::filesystem;

struct TBatch {
  int Status = -1;
  std::string Out, Err;
  long PeakKilobytes = 0;  // the program's largest resident size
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
    std::vector<std::pair<std::string, std::string>> environment;
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "XDG_DATA_HOME"})
      environment.emplace_back(name, "");
    environment.insert(environment.end(), FEnvironment.begin(), FEnvironment.end());
    environment.insert(environment.end(), {{"HOME", home},
                                           {"XDG_CONFIG_HOME", home + "/.config"},
                                           {"XDG_RUNTIME_DIR", home}});
    return test::StartProgram(program, arguments, environment, FDir / "out.log",
                              FDir / "err.log");
  }

  TBatch Finish(pid_t child) {
    TBatch run;
    int status = 0;
    struct rusage usage {};
    wait4(child, &status, 0, &usage);
    run.PeakKilobytes = usage.ru_maxrss;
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
  // Set in the program's environment (after the display is taken away).
  std::vector<std::pair<std::string, std::string>> FEnvironment;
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
      // A folder that is not there, or a file, is no place to search.
      {{"-search", "-searchtext", "x", "-folder", FDir / "missing", "-preview"},
       FDir / "missing is not a folder"},
      {{"-search", "-searchtext", "x", "-folderrecurse", Tree() + "," + FDir / "gone", "-quick"},
       FDir / "gone is not a folder"},
      {{"-search", "-searchtext", "x", "-folderrecurse", Tree() + "/a.txt", "-quick"},
       Tree() + "/a.txt is not a folder"},
      {{"-replace", "-searchtext", "hello", "-replacetext", "bye", "-folderrecurse",
        FDir / "missing", "-execute"},
       FDir / "missing is not a folder"},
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

// Whole words is an option of literal searches: a regex is searched as
// written, whether or not it turns out to be a plain word, and the run says
// so.
TEST_F(BatchRunTest, WholeWordsNeverAppliesToARegexAndTheRunSaysSo) {
  FDir.Write("tree/a.txt", "go gopher going\n");
  const struct {
    const char* Type;
    const char* Search;
    const char* Summary;
    bool Notice;
  } cases[] = {
      {"-regex", "go", "3 matches", true},
      {"-regex", "go\\w*", "3 matches", true},
      {"-literal", "go", "1 matches", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.Type) + " " + c.Search);
    TBatch run = Run({"-search", "-searchtext", c.Search, c.Type, "-optwords", "1", "-folder",
                      Tree(), "-quick"});
    EXPECT_EQ(run.Status, 0) << run.Err;
    EXPECT_NE(run.Out.find(std::string(", ") + c.Summary), std::string::npos) << run.Out;
    EXPECT_EQ(run.Err.find("Whole words applies to literal searches only") != std::string::npos,
              c.Notice)
        << run.Err;
  }
}

// 8-bit text is read in the locale's character set, also in a file whose
// first 64 KB are ASCII: UTF-8 under a UTF-8 locale, where invalid bytes
// are written back as they were; the language's code page under a legacy
// one.
TEST_F(BatchRunTest, EightBitTextIsReadInTheLocalesCharacterSet) {
  const std::string ascii = std::string(70000, 'a') + "\n";
  const std::string tail = "\xCE\xA6" "Exported \xFF\xFE end\n";
  const struct {
    const char* Locale;
    const char* Search;
    const char* Type;
    const char* Matches;
  } cases[] = {
      {"C.UTF-8", "\xCE\xA6", "-literal", "1 matches"},
      {"C.UTF-8", "\\w+Exported", "-regex", "1 matches"},
      // The typed bytes are the locale's "\xC3\x8E\xC2\xA6", as the file's are.
      {"en_US.ISO-8859-1", "\xCE\xA6", "-literal", "1 matches"},
      {"en_US.ISO-8859-1", "\\w+Exported", "-regex", "0 matches"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.Locale) + " " + c.Search);
    locale_t installed = newlocale(LC_CTYPE_MASK, c.Locale, locale_t(0));
    if (!installed) {
      std::printf("[  SKIPPED ] the locale %s is not installed\n", c.Locale);
      continue;
    }
    freelocale(installed);
    FDir.Write("tree/a.txt", ascii + tail);
    FEnvironment = {{"LC_ALL", c.Locale}, {"LANG", c.Locale}};
    TBatch run = Run({"-search", "-searchtext", c.Search, c.Type, "-folder", Tree(), "-preview",
                      "-save", FDir / "list.txt", "utf8"});
    EXPECT_EQ(run.Status, 0) << run.Err;
    EXPECT_NE(run.Out.find(std::string(", ") + c.Matches), std::string::npos) << run.Out;
    if (std::string(c.Locale) == "C.UTF-8") {
      // (Its invalid bytes show as characters there.)
      EXPECT_EQ(test::ReadFile(FDir / "list.txt").rfind(Tree() + "/a.txt:2:\xCE\xA6" "Exported ", 0), 0u);
      // A replace writes the invalid bytes back unchanged.
      run = Run({"-replace", "-searchtext", "Exported", "-replacetext", "Done", "-literal",
                 "-folder", Tree(), "-execute", "-quit"});
      EXPECT_EQ(run.Status, 0) << run.Err;
      EXPECT_EQ(test::ReadFile(Tree() + "/a.txt"), ascii + "\xCE\xA6" "Done \xFF\xFE end\n");
    }
  }
}

// Search texts are typed in the locale's character set (the C locale's
// ASCII passes UTF-8), and unmarked UTF-16 is found under every locale, also
// when the stored default encoding is UTF-8.
TEST_F(BatchRunTest, TypedTextFollowsTheLocaleAndUnmarkedUtf16IsFoundUnderEach) {
  fs::remove_all(Tree());
  fs::create_directories(Tree());
  fs::create_directories(Home() + "/.config/Scandroft");
  const std::u16string text = u"Der K\u00fcbelwagen\n";
  std::string le, be;
  for (char16_t c : text) {
    le += {char(c & 0xFF), char(c >> 8)};
    be += {char(c >> 8), char(c & 0xFF)};
  }
  FDir.Write("tree/le.dat", le);
  FDir.Write("tree/be.txt", be);
  FDir.Write("tree/latin.dat", "Der K\xFC" "belwagen\n");
  FDir.Write("tree/utf8.dat", "Der K\xC3\xBC" "belwagen\n");
  const struct {
    const char* Locale;
    const char* Typed;
  } cases[] = {
      {"C", "K\xC3\xBC" "belwagen"},
      {"C.UTF-8", "K\xC3\xBC" "belwagen"},
      {"en_US.ISO-8859-1", "K\xFC" "belwagen"},
  };
  for (const char* stored : {"", "[Prefs]\nDefaultDataFormat=1\n"}) {
    FDir.Write("home/.config/Scandroft/Scandroft3.ini", stored);
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.Locale) + (*stored ? ", UTF-8 stored" : ""));
      locale_t installed = newlocale(LC_CTYPE_MASK, c.Locale, locale_t(0));
      if (!installed) {
        std::printf("[  SKIPPED ] the locale %s is not installed\n", c.Locale);
        continue;
      }
      freelocale(installed);
      FEnvironment = {{"LC_ALL", c.Locale}, {"LANG", c.Locale}};
      const TBatch run = Run({"-search", "-searchtext", c.Typed, "-literal", "-folder", Tree(), "-preview",
                              "-save", FDir / "list.txt", "utf8"});
      EXPECT_EQ(run.Status, 0) << run.Err;
      EXPECT_NE(run.Out.find("4 files, 4 with matches, 4 matches"), std::string::npos) << run.Out;
    }
  }
}

// A file name that is not UTF-8 comes out as its own bytes in a listing,
// and a results file keeps it well-formed and gives it back exactly, also
// next to names that hold the characters that stand in for such bytes.
TEST_F(BatchRunTest, NamesThatAreNotUtf8KeepTheirBytes) {
  const std::vector<std::string> names = {
      "caf\xFF\xFE.txt",
      "\xE9t\xE9.txt",
      "\xF4\x8F\xBF\xBF genuine stand-in.txt",         // U+10FFFF
      "\xF4\x8F\x9F\xBF escape \xF4\x8F\xA0\x80.txt",  // U+10F7FF, U+10F800
      "mixed \xF4\x8F\xB2\xBF\xBF.txt",                // U+10FCBF, then the byte BF
  };
  fs::remove_all(Tree());
  fs::create_directories(Tree());
  for (const std::string& name : names) FDir.Write("tree/" + name, "hello\n");
  TBatch run = Run({"-search", "-searchtext", "hello", "-folder", Tree(), "-preview", "-save",
                    FDir / "list.txt", "utf8"});
  ASSERT_EQ(run.Status, 0) << run.Err;
  const std::string listing = test::ReadFile(FDir / "list.txt");
  for (const std::string& name : names) {
    const std::string line = Tree() + "/" + name + ":1:hello\n";
    EXPECT_NE(listing.find(line), std::string::npos) << name << "\n" << listing;
  }

  run = Run({"-search", "-searchtext", "hello", "-folder", Tree(), "-preview", "-save",
             FDir / "r.mxr"});
  ASSERT_EQ(run.Status, 0) << run.Err;
  EXPECT_TRUE(IsValidUtf8(test::ReadFile(FDir / "r.mxr")));
  std::unique_ptr<TScandroftFileSelection> selection;
  std::unique_ptr<TScandroftAction> action;
  std::unique_ptr<TScandroftResults> results;
  TResultsOptions options;
  LoadResultsFile(FDir / "r.mxr", selection, action, results, options);
  std::vector<std::string> loaded;
  for (int i = 0; i < results->FileCount(); ++i) loaded.push_back(results->Files(i)->FileName());
  for (const std::string& name : names)
    EXPECT_NE(std::find(loaded.begin(), loaded.end(), Tree() + "/" + name), loaded.end()) << name;
}

// Results of a binary file hold its control characters; saved, they stay
// well-formed XML (xmllint agrees where it is installed) and load back to
// the same texts: the listing of the loaded file is the run's own.
TEST_F(BatchRunTest, SavedResultsOfABinaryFileAreWellFormedAndLoadBack) {
  fs::remove_all(Tree());
  fs::create_directories(Tree());
  FDir.Write("tree/blob.bin", std::string("\x7F" "ELF\x01\x02\x18<nil>\x1F\x0B\x0C\x00\x03 tail\n"
                                          "\x01<nil>\xFE\xFF\n", 32));
  TBatch run = Run({"-search", "-searchtext", "<nil>", "-optbinary", "1", "-folder", Tree(),
                    "-preview", "-save", FDir / "r.mxr"});
  ASSERT_EQ(run.Status, 0) << run.Err;
  run = Run({"-search", "-searchtext", "<nil>", "-optbinary", "1", "-folder", Tree(), "-preview",
             "-save", FDir / "direct.txt"});
  ASSERT_EQ(run.Status, 0) << run.Err;
  const std::string saved = test::ReadFile(FDir / "r.mxr");
  for (char control : {'\x01', '\x18', '\x1F'})
    EXPECT_EQ(saved.find(control), std::string::npos) << int(control);
  if (fs::exists("/usr/bin/xmllint")) {
    const std::string command = "/usr/bin/xmllint --noout '" + FDir / "r.mxr" + "' 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string said;
    char buffer[256];
    while (std::fgets(buffer, sizeof buffer, pipe)) said += buffer;
    EXPECT_EQ(pclose(pipe), 0) << said;
  }
  TBatch convert = Run({FDir / "r.mxr", "-save", FDir / "loaded.txt"});
  ASSERT_EQ(convert.Status, 0) << convert.Err;
  const std::string direct = test::ReadFile(FDir / "direct.txt");
  EXPECT_NE(direct.find('\x18'), std::string::npos) << direct;
  EXPECT_EQ(test::ReadFile(FDir / "loaded.txt"), direct);
}

// Past 100,000 matches the files after keep only their counts: the run
// says so on standard error and at the top of its listing, on a note line
// that no result line can look like; a quick run, which keeps no details
// anyway, does not.
TEST_F(BatchRunTest, MoreThanAHundredThousandMatchesAreAWarning) {
  std::string many;
  for (int i = 0; i < 100010; ++i) many += "x\n";
  FDir.Write("tree/a.txt", many);
  FDir.Write("tree/sub/b.txt", "x\n");
  const std::string warning = "The action produced more than 100,000 search matches.";
  TBatch run = Run({"-search", "-searchtext", "x", "-literal", "-folderrecurse", Tree(),
                    "-preview", "-save", FDir / "list.txt"});
  EXPECT_EQ(run.Status, 0) << run.Err;
  EXPECT_NE(run.Err.find(warning), std::string::npos) << run.Err;
  const std::string listing = test::ReadFile(FDir / "list.txt");
  EXPECT_EQ(listing.compare(0, warning.size() + 2, "# " + warning), 0) << listing.substr(0, 200);
  EXPECT_NE(listing.find(Tree() + "/sub/b.txt:1\n"), std::string::npos);
  // Every other line is a result, which starts with its path.
  std::size_t lines = 0;
  for (std::size_t at = listing.find('\n') + 1; at < listing.size(); at = listing.find('\n', at) + 1) {
    ASSERT_EQ(listing[at], '/') << listing.substr(at, 80);
    ++lines;
  }
  EXPECT_GT(lines, 100000u);
  run = Run({"-search", "-searchtext", "x", "-literal", "-folderrecurse", Tree(), "-quick"});
  EXPECT_EQ(run.Status, 0) << run.Err;
  EXPECT_EQ(run.Err.find(warning), std::string::npos) << run.Err;
}

// A huge line is listed as a window around its match, "…" where it was
// cut: neither the run nor its listing holds the line.
TEST_F(BatchRunTest, AHugeLineIsListedAsAWindowAroundItsMatch) {
  const std::size_t size = 48u << 20;
  std::string line(size, 'y');
  line.replace(size / 2, 5, "hello");
  fs::create_directories(FDir / "huge");
  FDir.Write("huge/b.txt", line + "\n");
  const std::vector<std::string> search = {"-search", "-searchtext", "hello", "-literal",
                                           "-folder", FDir / "huge", "-preview"};
  TBatch quick = Run({"-search", "-searchtext", "hello", "-literal", "-folder", FDir / "huge", "-quick"});
  ASSERT_EQ(quick.Status, 0) << quick.Err;
  std::vector<std::string> saving = search;
  saving.insert(saving.end(), {"-save", FDir / "list.txt", "utf8"});
  TBatch saved = Run(saving);
  ASSERT_EQ(saved.Status, 0) << saved.Err;
  const std::string window = std::string(100, 'y');
  EXPECT_EQ(test::ReadFile(FDir / "list.txt"),
            FDir / "huge/b.txt" + ":1:…" + window + "hello" + window + "…\n");
#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
  // A sanitizer's quarantine keeps freed blocks: peaks say nothing there.
  EXPECT_LT(saved.PeakKilobytes - quick.PeakKilobytes, static_cast<long>(size / 1024 / 4))
      << quick.PeakKilobytes << " kB counting, " << saved.PeakKilobytes << " kB listing";
#endif
}

// What the warning says is what the listing holds: the first 100,000
// matches, even when one file holds more; the rest are counted.
TEST_F(BatchRunTest, ListingPastTheMatchLimitHoldsTheFirstHundredThousand) {
  std::string many;
  for (int i = 0; i < 100050; ++i) many += "x\n";
  FDir.Write("tree/a.txt", many);
  FDir.Write("tree/sub/b.txt", "x\n");
  TBatch run = Run({"-search", "-searchtext", "x", "-literal", "-folderrecurse", Tree(), "-preview", "-save",
                    FDir / "list.txt"});
  EXPECT_EQ(run.Status, 0) << run.Err;
  EXPECT_NE(run.Err.find("more than 100,000 search matches"), std::string::npos) << run.Err;
  const std::string listing = test::ReadFile(FDir / "list.txt");
  const std::string a = Tree() + "/a.txt:";
  int lines = 0;
  for (std::size_t at = 0; (at = listing.find(a, at)) != std::string::npos; at += a.size()) ++lines;
  EXPECT_EQ(lines, 100000);
  EXPECT_NE(listing.find(a + "100000:x\n"), std::string::npos);
  EXPECT_EQ(listing.find(a + "100001:"), std::string::npos);
  EXPECT_NE(listing.find(Tree() + "/sub/b.txt:1\n"), std::string::npos);
}

// Placeholder backups take their path from the location whatever the
// destination says: a relative one lies beside the file, a folder takes
// the file under its own name.
TEST_F(BatchRunTest, PlaceholderBackupsFromTheCommandLine) {
  fs::create_directories(FDir / "kept");
  const struct {
    std::vector<std::string> Backup;
    std::string Made;
  } cases[] = {
      {{"-backup", "6", "0", "%FILENAME%.orig"}, Tree() + "/a.txt.orig"},
      {{"-backup", "6", "1", FDir / "kept"}, FDir / "kept/a.txt"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Backup.back());
    FDir.Write("tree/a.txt", "hello world\n");
    std::vector<std::string> arguments = {"-replace", "-searchtext", "hello", "-replacetext",
                                          "bye", "-literal"};
    arguments.insert(arguments.end(), c.Backup.begin(), c.Backup.end());
    arguments.insert(arguments.end(), {"-folder", Tree(), "-execute", "-quit"});
    TBatch run = Run(arguments);
    EXPECT_EQ(run.Status, 0) << run.Err;
    EXPECT_EQ(test::ReadFile(Tree() + "/a.txt"), "bye world\n");
    EXPECT_EQ(test::ReadFile(c.Made), "hello world\n");
  }
}

TEST_F(BatchRunTest, AListingIsWrittenInTheEncodingAsked) {
  FDir.Write("tree/sub/b.txt", "caf\xC3\xA9 hello\n");
  TBatch run = Run({"-search", "-searchtext", "caf. hello", "-folderrecurse", Tree(), "-preview",
                    "-save", FDir / "list.txt", "win1252"});
  EXPECT_EQ(run.Status, 0) << run.Err;
  EXPECT_EQ(test::ReadFile(FDir / "list.txt"), Tree() + "/sub/b.txt:1:caf\xE9 hello\n");
}

// A listing line holds the line's own text, with a tab, characters of
// every length and invalid bytes (as the characters they read as), and the
// line breaks inside a match that spans lines as blanks.
TEST_F(BatchRunTest, AListingLineHoldsTheLinesTextAndBlanksItsBreaks) {
  FDir.Write("tree/a.txt", "one\ttwo\xC3\xA9\xFF \xF0\x9F\x98\x80 three\r\nw x\r\ny z\n");
  FDir.Write("tree/sub/b.txt", std::string(70000, 'q') + " two\n");
  TBatch run = Run({"-search", "-searchtext", "two|x\\r\\ny", "-regex", "-folderrecurse", Tree(),
                    "-preview", "-save", FDir / "list.txt", "utf8"});
  EXPECT_EQ(run.Status, 0) << run.Err;
  EXPECT_EQ(test::ReadFile(FDir / "list.txt"),
            Tree() + "/a.txt:1:one\ttwo\xC3\xA9\xC3\xBF \xF0\x9F\x98\x80 three\n" + Tree() +
                "/a.txt:2:w x  y z\n" + Tree() + "/sub/b.txt:1:…" + std::string(99, 'q') + " two\n");
}

// A kept line of ASCII goes into a UTF-8 listing as its bytes; other lines,
// and every listing in another encoding, are read character by character.
// Both ways write the same text: breaks inside a match's lines as blanks,
// those at its end dropped.
TEST_F(BatchRunTest, ALineCopiedAsBytesListsAsTheSameLineRead) {
  FDir.Write("tree/a.txt", "two\nend two\r\nmid two\rcr two\n\ttwo\xC3\xA9\n\n two\r\n");
  FDir.Write("tree/sub/b.txt", "no match\n");
  const std::vector<std::string> search{"-search", "-regex", "-searchtext", "two(\\r\\n|\\r|\\n)?",
                                        "-folderrecurse", Tree(), "-preview", "-save"};
  auto listing = [&](const std::string& name, const std::string& encoding) {
    std::vector<std::string> arguments = search;
    arguments.insert(arguments.end(), {FDir / name, encoding});
    TBatch run = Run(arguments);
    EXPECT_EQ(run.Status, 0) << run.Err;
    return test::ReadFile(FDir / name);
  };
  const std::string copied = listing("utf8.txt", "utf8");
  const std::string a = Tree() + "/a.txt:";
  // A match that ends with a break keeps the line after it too.
  EXPECT_EQ(copied, a + "1:two end two\n" + a + "2:end two  mid two\n" + a + "3:mid two cr two\n" + a +
                        "4:cr two \ttwo\xC3\xA9\n" + a + "7: two\n");
  const std::string read = listing("utf16.txt", "utf16le");
  ASSERT_GE(read.size(), 2u);
  ASSERT_EQ(read.substr(0, 2), "\xFF\xFE");
  WideString text;
  for (std::size_t i = 2; i + 1 < read.size(); i += 2)
    text += static_cast<WideChar>(static_cast<unsigned char>(read[i]) | static_cast<unsigned char>(read[i + 1]) << 8);
  EXPECT_EQ(WideToUtf8(text), copied);
}

// Only a run that changes a file needs the undo manager: a search, also a
// quick one over a folder that is not there (refused), never starts one
// (it would stay, serving nobody).
TEST_F(BatchRunTest, ARunThatChangesNoFileStartsNoUndoManager) {
  const struct {
    std::vector<std::string> Arguments;
    int Status;
  } runs[] = {
      {{"-search", "-literal", "-searchtext", "hello", "-folderrecurse", Tree(), "-quick", "-quit"}, 0},
      {{"-search", "-literal", "-searchtext", "x", "-folderrecurse", FDir / "missing", "-quick", "-quit"}, 2},
      {{"-search", "-literal", "-searchtext", "hello", "-folderrecurse", Tree(), "-execute", "-quit"}, 0},
  };
  for (const auto& c : runs) {
    SCOPED_TRACE(c.Arguments[5]);
    const TBatch run = Run(c.Arguments);
    EXPECT_EQ(run.Status, c.Status) << run.Err;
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

// A batch run loads what its files need and no more: no window, no Qt, no
// HTTP library; libzip (with the crypto library it pulls in) only when an
// archive is read. The loader names every library it loads (LD_DEBUG).
TEST_F(BatchRunTest, ARunLoadsTheLibrariesOfWhatItReadsOnly) {
  FEnvironment = {{"LD_DEBUG", "files"}};
  const std::vector<std::string> search = {"-search", "-searchtext", "hello", "-optarchives", "1",
                                           "-folderrecurse", Tree(), "-preview"};
  const char* never[] = {"libQt6", "libscandroft_window", "libcurl", "libscandroft_crypto"};
  const char* archives[] = {"libscandroft_zip", "libzip", "libcrypto"};

  TBatch plain = Run(search);
  EXPECT_EQ(plain.Status, 0) << plain.Out;
  EXPECT_NE(plain.Out.find("2 with matches"), std::string::npos) << plain.Out;
  for (const char* name : never) EXPECT_EQ(plain.Err.find(name), std::string::npos) << name;
  for (const char* name : archives) EXPECT_EQ(plain.Err.find(name), std::string::npos) << name;

  {
    TCriticalSection lock;
    TListedVCLZip zip(lock, FDir / "tree/sub/members.zip", true);
    const std::string text = "hello from an archive\n";
    TCustomMemoryStream member(text.data(), text.size());
    ASSERT_EQ(zip.ZipFromStream(member, "inner.txt"), 1);
    zip.Close();
  }
  TBatch zipped = Run(search);
  EXPECT_EQ(zipped.Status, 0) << zipped.Out;
  EXPECT_NE(zipped.Out.find("3 with matches"), std::string::npos) << zipped.Out;
  for (const char* name : never) EXPECT_EQ(zipped.Err.find(name), std::string::npos) << name;
  for (const char* name : archives) EXPECT_NE(zipped.Err.find(name), std::string::npos) << name;
}

// A regex that backtracks without end stops the run, which says what was
// too complex where and points at the help, not just the file's name.
TEST_F(BatchRunTest, ARegexTooComplexForAFileSaysSoAndPointsAtTheHelp) {
  FDir.Write("tree/sub/long.txt", std::string(40, 'a') + "!\n");
  TBatch run = Run({"-search", "-regex", "-searchtext", "(a+)+$", "-folderrecurse", Tree(),
                    "-preview", "-quit"});
  EXPECT_EQ(run.Status, 1) << run.Err;
  EXPECT_NE(run.Err.find("The regular expression you are searching with is too complex when "
                         "applied to " + (FDir / "tree/sub/long.txt")),
            std::string::npos)
      << run.Err;
  EXPECT_NE(run.Err.find("\"catastrophic backtracking\""), std::string::npos) << run.Err;
  EXPECT_EQ(run.Err.find('\r'), std::string::npos);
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

// A PDF with a page that cannot be read is searched through the others;
// the page is named on standard error, and it is no error of the run.
TEST_F(BatchRunTest, APdfPageThatCannotBeReadIsNamedAndTheRestSearched) {
  fs::create_directories(FDir / "docs");
  fs::copy_file(WRITTEN_FIXTURES "/missingkid.pdf", FDir / "docs/missingkid.pdf");
  const std::string docs = FDir / "docs";
  TBatch run = Run({"-search", "-searchtext", "Page 12 opens", "-literal", "-folderrecurse", docs,
                    "-preview", "-save", FDir / "list.txt"});
  EXPECT_EQ(run.Status, 0) << run.Err;
  EXPECT_NE(test::ReadFile(FDir / "list.txt").find(docs + "/missingkid.pdf:"), std::string::npos)
      << test::ReadFile(FDir / "list.txt");
  EXPECT_NE(run.Err.find(docs + "/missingkid.pdf: Page 12 of the PDF document cannot be read and "
                                "was skipped.\n"),
            std::string::npos)
      << run.Err;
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
  EXPECT_EQ(fs::status(beside).permissions(), fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_NE(run.Err.find(beside), std::string::npos) << run.Err;
  TFileStream stream(beside, fmOpenRead);
  EXPECT_EQ(TScandroftUndo::CreateFromStream(beside, stream)->Count(), 1);
}

// A zip archive of one member whose name is given in UTF-8 (and flagged
// so), control characters and all. libzip refuses to write such a name, so
// a placeholder of the same length is written and then overwritten.
void MakeZipWithMember(const std::string& path, const std::string& name, const std::string& content) {
  const std::string placeholder(name.size(), 'Q');
  int error = 0;
  zip_t* zip = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
  ASSERT_NE(zip, nullptr) << error;
  zip_source_t* source = zip_source_buffer(zip, content.data(), content.size(), 0);
  ASSERT_GE(zip_file_add(zip, placeholder.c_str(), source, ZIP_FL_ENC_GUESS), 0) << zip_strerror(zip);
  ASSERT_EQ(zip_close(zip), 0);
  std::string bytes = test::ReadFile(path);
  // The name follows the local header (30 bytes) and the central one (46);
  // bit 11 of each header's flags says the name is UTF-8.
  for (const auto& [signature, flags, header] :
       {std::tuple{std::string("PK\x03\x04"), 6, 30}, std::tuple{std::string("PK\x01\x02"), 8, 46}}) {
    const std::size_t at = bytes.find(signature);
    ASSERT_NE(at, std::string::npos);
    ASSERT_EQ(bytes.compare(at + header, placeholder.size(), placeholder), 0);
    bytes.replace(at + header, name.size(), name);
    bytes[at + flags + 1] = static_cast<char>(bytes[at + flags + 1] | 0x08);
  }
  test::WriteFile(path, bytes);
}

// A name could forge listing lines or steer the terminal that shows a
// listing: names with control characters are written in $'...' quoting,
// in the saved listing and on standard error; others as they are.
TEST_F(BatchRunTest, NamesWithControlCharactersAreQuotedInListings) {
  fs::remove_all(Tree());
  fs::create_directories(Tree());
  const std::string tree = Tree() + "/";
  const std::vector<std::pair<std::string, std::string>> files = {
      {"nl\nFAKE.txt:1:injected line", "$'" + tree + "nl\\nFAKE.txt:1:injected line'"},
      {"esc\x1B[2J\a.txt", "$'" + tree + "esc\\033[2J\\a.txt'"},
      {"cr\rover.txt", "$'" + tree + "cr\\rover.txt'"},
      {"c1 \xC2\x9B.txt", "$'" + tree + "c1 \\302\\233.txt'"},
      {"it's plain.txt", tree + "it's plain.txt"},
  };
  for (const auto& [name, shown] : files) FDir.Write("tree/" + name, "hello\n");
  // libzip reads a UTF-8 member name with CR, LF, tab or C1 characters
  // (others it refuses).
  MakeZipWithMember(tree + "z.zip", "m\r\nFAKE\t\xC2\x85.txt", "hello\n");
  FDir.Write("tree/bad\x1B.zip", "PK\x03\x04 this is no archive");
  TBatch run = Run({"-search", "-searchtext", "hello", "-optarchives", "1", "-folderrecurse",
                    Tree(), "-preview", "-save", FDir / "list.txt"});
  EXPECT_EQ(run.Status, 1) << run.Err;
  const std::string listing = test::ReadFile(FDir / "list.txt");
  std::vector<std::string> expected;
  for (const auto& [name, shown] : files) expected.push_back(shown + ":1:hello");
  expected.push_back("$'" + tree + "z.zip::m\\r\\nFAKE\\t\\302\\205.txt':1:hello");
  std::vector<std::string> lines;
  for (std::size_t start = 0; start < listing.size();) {
    const std::size_t end = listing.find('\n', start);
    lines.push_back(listing.substr(start, end - start));
    start = end + 1;
  }
  ASSERT_EQ(lines.size(), expected.size() + 1) << listing;
  for (const std::string& line : expected)
    EXPECT_NE(std::find(lines.begin(), lines.end(), line), lines.end()) << line << "\n" << listing;
  const std::string broken = "$'" + tree + "bad\\033.zip': ";
  EXPECT_TRUE(std::any_of(lines.begin(), lines.end(),
                          [&](const std::string& line) { return line.rfind(broken, 0) == 0; }))
      << listing;
  EXPECT_NE(run.Err.find(broken), std::string::npos) << run.Err;
  EXPECT_EQ(run.Err.find('\x1B'), std::string::npos) << run.Err;
  EXPECT_EQ(listing.find('\x1B'), std::string::npos) << listing;
}

// Without a private folder to reach the undo manager through, a run that
// would change files does not start: nothing is changed, the exit status is
// 2 and standard error names the folder and why. A preview still runs.
TEST_F(BatchRunTest, ARunThatCouldNotKeepItsUndoRecordDoesNotStart) {
  // The program's runtime folder is its home.
  const std::string folder = Home() + "/scandroft";
  struct Case {
    const char* Why;
    // False when this user cannot spoil the folder so.
    std::function<bool()> Spoil;
  } cases[] = {
      {"it is a symbolic link",
       [&] {
         fs::create_directory_symlink(FDir / "tree", folder);
         return true;
       }},
      {"others have access to it",
       [&] {
         fs::create_directory(folder);
         return chmod(folder.c_str(), 0755) == 0;
       }},
      {"it belongs to another user",
       [&] {
         fs::create_directory(folder);
         // Giving a folder away takes root.
         return chmod(folder.c_str(), 0700) == 0 && chown(folder.c_str(), 65534, 65534) == 0;
       }},
  };
  const std::string before = test::ReadFile(Tree() + "/a.txt");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Why);
    fs::remove_all(folder);
    if (!c.Spoil()) continue;
    for (const char* target : {"0", "1"}) {
      std::vector<std::string> arguments = {"-replace", "-searchtext", "hello", "-replacetext",
                                            "bye", "-literal", "-folderrecurse", Tree(), "-execute"};
      if (std::string(target) == "1")
        arguments.insert(arguments.end(), {"-target", "1", "0", FDir / "copies"});
      TBatch run = Run(arguments);
      EXPECT_EQ(run.Status, 2) << run.Err;
      EXPECT_NE(run.Err.find("\"" + folder + "\""), std::string::npos) << run.Err;
      EXPECT_NE(run.Err.find(c.Why), std::string::npos) << run.Err;
      EXPECT_EQ(test::ReadFile(Tree() + "/a.txt"), before);
      EXPECT_FALSE(fs::exists(FDir / "copies"));
      EXPECT_FALSE(fs::exists(History()));
    }
    TBatch preview = Run({"-replace", "-searchtext", "hello", "-replacetext", "bye", "-literal",
                          "-folderrecurse", Tree(), "-preview"});
    EXPECT_EQ(preview.Status, 0) << preview.Err;
  }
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

// SIGTERM in the middle of a scan for a text that never comes, over a
// sparse file of terabytes: the scan stops, the run ends with status 1 and
// says it was aborted (before, it ran to the file's end, ignoring the signal),
// after which file, on standard error and in its listing, and its summary
// does not pass for a whole run's.
TEST_F(BatchRunTest, SigtermEndsARunInALongScan) {
  std::string head;
  while (head.size() < 100000) head += "plain text without the digit after the letter\n";
  const std::string huge = FDir.Write("tree/sub/huge.txt", head);
  if (truncate(huge.c_str(), 4LL << 40) != 0) GTEST_SKIP() << "no sparse file of 4 TiB here";
  const pid_t child = Start({"-search", "-searchtext", "a\\d", "-regex", "-folder", FDir / "tree/sub",
                            "-preview", "-save", FDir / "list.txt"});
  // Once it reads far past the text at the start, it is in the scan.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (test::BytesRead(child) >= 0 && test::BytesRead(child) < (64LL << 20) && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  kill(child, SIGTERM);
  // A safety net only: the run ends within a moment of the signal.
  const auto stop = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  siginfo_t info{};
  while (std::chrono::steady_clock::now() < stop &&
         !(waitid(P_PID, id_t(child), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == child))
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  const bool ended = info.si_pid == child;
  if (!ended) kill(child, SIGKILL);
  TBatch run = Finish(child);
  ASSERT_TRUE(ended) << "the run went on after SIGTERM";
  EXPECT_EQ(run.Status, 1) << run.Err;
  // The two small files come first; the huge one was cut short.
  const std::string note = "The run was aborted after " + Tree() + "/sub/c.sh; ";
  EXPECT_NE(run.Err.find(note), std::string::npos) << run.Err;
  const std::string listing = test::ReadFile(FDir / "list.txt");
  EXPECT_EQ(listing.rfind("# " + note, 0), 0u) << listing;
  EXPECT_NE(run.Out.find("(incomplete: aborted)"), std::string::npos) << run.Out;
}

// A link planted at a name the run writes (the one target file, a listing,
// saved results, a backup or target archive) fails that write: the file it
// names stays as it was, and a dangling one makes nothing.
TEST_F(BatchRunTest, ALinkAtANameTheRunWritesIsNeverFollowed) {
  const std::string out = FDir / "out";
  fs::create_directories(out);
  const struct {
    const char* Name;
    std::vector<std::string> Arguments;
    std::string LinkAt;
    bool Named = true;  // the run's output names the link (an archive's error is counted only)
  } cases[] = {
      {"single target", {"-find", "-searchtext", "hello", "-target", "4", "0", out + "/all.txt", "-folderrecurse",
                         Tree(), "-execute", "-quit"},
       out + "/all.txt"},
      {"listing", {"-search", "-searchtext", "hello", "-folderrecurse", Tree(), "-preview", "-save", out + "/l.txt"},
       out + "/l.txt"},
      {"results", {"-search", "-searchtext", "hello", "-folderrecurse", Tree(), "-preview", "-save", out + "/r.mxr"},
       out + "/r.mxr"},
      {"backup archive", {"-replace", "-searchtext", "hello", "-replacetext", "bye", "-literal", "-backup", "5", "3",
                          out + "/backup.zip", "-folder", Tree(), "-execute", "-quit"},
       out + "/backup.zip", false},
      {"target archive", {"-find", "-searchtext", "hello", "-target", "2", "2", out + "/t.zip", "-folderrecurse",
                          Tree(), "-execute", "-quit"},
       out + "/t.zip", false},
  };
  for (const auto& c : cases) {
    for (const bool dangling : {false, true}) {
      SCOPED_TRACE(std::string(c.Name) + (dangling ? ", dangling" : ""));
      FDir.Write("tree/a.txt", "hello world\n");
      fs::remove_all(FDir / "victims");
      fs::create_directories(FDir / "victims");
      FDir.Write("victims/victim", "victim's own");
      fs::remove(c.LinkAt);
      ASSERT_EQ(symlink((FDir / (dangling ? "victims/none" : "victims/victim")).c_str(), c.LinkAt.c_str()), 0);
      TBatch run = Run(c.Arguments);
      if (c.Named) EXPECT_NE((run.Out + run.Err).find("is a symbolic link"), std::string::npos) << run.Out << run.Err;
      EXPECT_EQ(test::ReadFile(FDir / "victims/victim"), "victim's own");
      EXPECT_FALSE(fs::exists(FDir / "victims/none"));
      EXPECT_TRUE(fs::is_symlink(c.LinkAt));
      // The change waits for its backup: a file is never changed without one.
      EXPECT_EQ(test::ReadFile(Tree() + "/a.txt"), "hello world\n");
    }
  }
}

// Archives a run makes hold its users' files: a new one is its own user's
// alone, and (run as root) one that another user made beforehand is refused.
TEST_F(BatchRunTest, ArchivesTheRunMakesArePrivateAndAnotherUsersIsNeverWrittenInto) {
  const std::string out = FDir / "out";
  fs::create_directories(out);
  FDir.Write("tree/a.txt", "hello world\n");
  chmod((Tree() + "/a.txt").c_str(), 0600);
  const mode_t umask = ::umask(022);
  TBatch run = Run({"-replace", "-searchtext", "hello", "-replacetext", "bye", "-literal", "-backup", "5", "3",
                    out + "/backup.zip", "-folder", Tree(), "-execute", "-quit"});
  ::umask(umask);
  ASSERT_EQ(run.Status, 0) << run.Err;
  struct stat st {};
  ASSERT_EQ(stat((out + "/backup.zip").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  if (geteuid() != 0) GTEST_SKIP() << "another user's archive needs root to make";
  const struct passwd* nobody = getpwnam("nobody");
  ASSERT_NE(nobody, nullptr);
  FDir.Write("out/theirs.zip", "their archive");
  ASSERT_EQ(chown((out + "/theirs.zip").c_str(), nobody->pw_uid, nobody->pw_gid), 0);
  FDir.Write("tree/a.txt", "hello world\n");
  run = Run({"-replace", "-searchtext", "hello", "-replacetext", "bye", "-literal", "-backup", "5", "3",
             out + "/theirs.zip", "-folder", Tree(), "-execute", "-quit"});
  EXPECT_NE((run.Out + run.Err).find("1 errors"), std::string::npos) << run.Out << run.Err;
  EXPECT_EQ(test::ReadFile(out + "/theirs.zip"), "their archive");
  ASSERT_EQ(stat((out + "/theirs.zip").c_str(), &st), 0);
  EXPECT_EQ(st.st_uid, nobody->pw_uid);
  EXPECT_EQ(test::ReadFile(Tree() + "/a.txt"), "hello world\n");
}

}  // namespace
}  // namespace scandroft

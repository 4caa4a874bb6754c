// The version and release date the build writes, and the script that writes
// them, run over small source trees of its own.
#include "ui/controls/product_version.h"

#include <sys/stat.h>
#include <utime.h>

#include <filesystem>
#include <regex>

#include <gtest/gtest.h>

#include "tests/support/file_io.h"
#include "tests/support/run_program.h"
#include "tests/support/temp_dir.h"

namespace scandroft {
namespace {

namespace fs = std::filesystem;
using test::ReadFile;
using test::RunProgram;
using test::TTempDir;
using test::WriteFile;

std::string Quoted(const std::string& text) { return "'" + text + "'"; }

// Runs the script over sourceDir with the environment settings in front;
// the release date it wrote, or the script's complaint.
std::string ScriptDate(const std::string& sourceDir, const std::string& output,
                       const std::string& environment = "") {
  const test::TRun run = RunProgram(
      "env -u SOURCE_DATE_EPOCH " + environment + " " + Quoted(CMAKE_PROGRAM) + " -DSOURCE_DIR=" + Quoted(sourceDir) +
      " -DOUTPUT=" + Quoted(output) + " -DVERSION=7.8.9 -P " + Quoted(RELEASE_DATE_SCRIPT) + " 2>&1");
  if (run.Status != 0) return "failed: " + run.Out;
  static const std::regex kDate("ProductReleaseDate\\(\\) \\{ return \"([^\"]*)\"; \\}");
  std::smatch found;
  const std::string text = ReadFile(output);
  if (text.find("ProductVersion() { return \"7.8.9\"; }") == std::string::npos)
    return "no version in: " + text;
  return std::regex_search(text, found, kDate) ? found[1].str() : "no date in: " + text;
}

void SetModified(const std::string& path, std::time_t when) {
  const utimbuf times{when, when};
  ASSERT_EQ(utime(path.c_str(), &times), 0) << path;
}

std::time_t Modified(const std::string& path) {
  struct stat status {};
  return stat(path.c_str(), &status) == 0 ? status.st_mtime : 0;
}

// A source tree: the top CMakeLists.txt dated 31 December 2010 (noon UTC)
// and the archive's date file as a checkout has it.
std::string MakeTree(const std::string& folder) {
  fs::create_directories(folder + "/cmake");
  WriteFile(folder + "/CMakeLists.txt", "project(Tree)\n");
  WriteFile(folder + "/cmake/release_date.txt", "$Format:%cs$\n");
  SetModified(folder + "/CMakeLists.txt", 1293796800);
  return folder;
}

// Git without the user's settings, committing as a fixed person at a fixed
// time: 9 September 2006 23:30 in a zone five hours behind UTC (already the
// 10th there).
bool Git(const std::string& folder, const std::string& arguments) {
  const std::string when = "'2006-09-09T23:30:00 -0500'";
  return RunProgram("cd " + Quoted(folder) +
                    " && GIT_CONFIG_GLOBAL=/dev/null GIT_CONFIG_NOSYSTEM=1 GIT_AUTHOR_NAME=a "
                    "GIT_AUTHOR_EMAIL=a@example GIT_COMMITTER_NAME=a GIT_COMMITTER_EMAIL=a@example "
                    "GIT_AUTHOR_DATE=" + when + " GIT_COMMITTER_DATE=" + when + " git " + arguments +
                    " >/dev/null 2>&1")
             .Status == 0;
}

TEST(ProductVersion, IsTheProjectsAndTheDateIsTheOneTheBuildFindsForThisTree) {
  EXPECT_EQ(std::string(ProductVersion()), SCANDROFT_PROJECT_VERSION);
  EXPECT_TRUE(std::regex_match(
      std::string(ProductReleaseDate()),
      std::regex("[1-9][0-9]? (January|February|March|April|May|June|July|August|September|"
                 "October|November|December) [0-9]{4}")))
      << ProductReleaseDate();
  TTempDir dir;
  EXPECT_EQ(ScriptDate(SCANDROFT_SOURCE_DIR, dir / "version.cpp"), ProductReleaseDate())
      << "the program was built from another commit than the tree's; build it again";
}

TEST(ProductVersion, TheDateComesFromTheCommitThenTheArchiveThenTheEnvironmentThenTheFile) {
  TTempDir dir;
  const std::string output = dir / "version.cpp";

  // Without a repository or anything else: the top CMakeLists.txt's date.
  const std::string plain = MakeTree(dir / "plain");
  EXPECT_EQ(ScriptDate(plain, output), "31 December 2010");
  // SOURCE_DATE_EPOCH (1 January 2024, 00:00 UTC) comes before it.
  EXPECT_EQ(ScriptDate(plain, output, "SOURCE_DATE_EPOCH=1704067200"), "1 January 2024");
  // The date `git archive` wrote comes before both.
  WriteFile(plain + "/cmake/release_date.txt", "2011-02-03\n");
  EXPECT_EQ(ScriptDate(plain, output, "SOURCE_DATE_EPOCH=1704067200"), "3 February 2011");

  // A checkout: the date of its commit, in the committer's own time zone,
  // before everything else.
  const std::string checkout = MakeTree(dir / "checkout");
  ASSERT_TRUE(Git(checkout, "init -q"));
  ASSERT_TRUE(Git(checkout, "add -A"));
  ASSERT_TRUE(Git(checkout, "commit -q -m one"));
  const std::string env = "GIT_CONFIG_GLOBAL=/dev/null GIT_CONFIG_NOSYSTEM=1";
  EXPECT_EQ(ScriptDate(checkout, output, env + " SOURCE_DATE_EPOCH=1704067200"),
            "9 September 2006");

  // A tree unpacked inside some other repository does not take its date.
  const std::string inner = MakeTree(checkout + "/unpacked");
  EXPECT_EQ(ScriptDate(inner, output, env), "31 December 2010");
}

TEST(ProductVersion, TheGeneratedFileIsRewrittenOnlyWhenItsTextChanges) {
  TTempDir dir;
  const std::string tree = MakeTree(dir / "tree");
  const std::string output = dir / "version.cpp";
  ASSERT_EQ(ScriptDate(tree, output), "31 December 2010");
  SetModified(output, 1000000000);
  ASSERT_EQ(ScriptDate(tree, output), "31 December 2010");
  EXPECT_EQ(Modified(output), 1000000000) << "an unchanged date must not recompile anything";
  ASSERT_EQ(ScriptDate(tree, output, "SOURCE_DATE_EPOCH=1704067200"), "1 January 2024");
  EXPECT_NE(Modified(output), 1000000000);
}

}  // namespace
}  // namespace scandroft

// The doc2text tool: what it prints and its exit status.
#include <gtest/gtest.h>

#include <string>

#include "tests/conversion/conversion_test_support.h"
#include "tests/support/run_program.h"
#include "tests/support/temp_dir.h"

namespace scandroft::test {
namespace {

// Runs the tool with its temporary files in tmpdir; standard error joins
// the output.
TRun Doc2Text(const std::string& tmpdir, const std::string& args) {
  return RunProgram("TMPDIR='" + tmpdir + "' " DOC2TEXT_PATH " " + args + " 2>&1");
}

TEST(Doc2Text, PrintsKindTextAndTheCacheAnswer) {
  TTempDir dir;
  TRun run = Doc2Text(dir.Path(), "--twice " + Fixture("two_pages.pdf"));
  EXPECT_EQ(run.Status, 0);
  EXPECT_EQ(run.Out, "kind 1 (PDF)\n" + kTwoPagesText + "second conversion: from the cache\n");
  run = Doc2Text(dir.Path(), Fixture("locked.pdf"));
  EXPECT_EQ(run.Status, 1);
  EXPECT_EQ(run.Out,
            "kind 1 (PDF)\npassword-protected: This file is password-protected.  Scandroft cannot "
            "read password-protected documents\n");
  run = Doc2Text(dir.Path(), Fixture("garbage.pdf"));
  EXPECT_EQ(run.Status, 1);
  EXPECT_EQ(run.Out, "kind 1 (PDF)\nerror: The file is not a PDF document.\n");
  run = Doc2Text(dir.Path(), Fixture("make_pdfs.py"));
  EXPECT_EQ(run.Status, 0);
  EXPECT_EQ(run.Out, "kind 0 (none)\nnot converted: read as an ordinary file\n");
  EXPECT_EQ(Doc2Text(dir.Path(), "").Status, 2);
  EXPECT_EQ(Doc2Text(dir.Path(), "--bogus x.pdf").Status, 2);
  EXPECT_TRUE(MxrFiles(dir.Path()).empty());
}

}  // namespace
}  // namespace scandroft::test

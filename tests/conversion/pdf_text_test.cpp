#include "conversion/pdf/pdf_text.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

#include "platform/files.h"
#include "tests/conversion/conversion_test_support.h"
#include "tests/support/file_io.h"
#include "tests/support/temp_dir.h"

namespace scandroft {
namespace {

using test::Fixture;
using test::ReadFile;

// Every page in order, one form feed between them, for plain and
// compressed content streams alike.
TEST(PdfText, PagesInOrderWithOneFormFeed) {
  test::TTempDir dir;
  const std::string target = CreateTempFile(dir.Path(), "mxr");
  for (const char* name : {"two_pages.pdf", "compressed.pdf"}) {
    std::string detail;
    ASSERT_EQ(convertPDF(Fixture(name), target, &detail), prConverted) << name << detail;
    EXPECT_EQ(ReadFile(target), test::kTwoPagesText) << name;
  }
}

// The text goes into the existing file: same inode, its mode 0600 kept, an
// older content replaced.
TEST(PdfText, WritesIntoTheExistingTarget) {
  test::TTempDir dir;
  const std::string target = CreateTempFile(dir.Path(), "mxr");
  test::WriteFile(target, std::string(5000, 'x'));
  struct stat before, after;
  ASSERT_EQ(stat(target.c_str(), &before), 0);
  ASSERT_EQ(convertPDF(Fixture("two_pages.pdf"), target), prConverted);
  ASSERT_EQ(stat(target.c_str(), &after), 0);
  EXPECT_EQ(after.st_ino, before.st_ino);
  EXPECT_EQ(after.st_mode & 07777, 0600u);
  EXPECT_EQ(ReadFile(target), test::kTwoPagesText);
}

TEST(PdfText, FailuresSayWhy) {
  test::TTempDir dir;
  const std::string target = CreateTempFile(dir.Path(), "mxr");
  const struct {
    std::string Source;
    TPdfResult Result;
    bool Detail;
  } cases[] = {
      {Fixture("locked.pdf"), prLocked, false},
      {Fixture("garbage.pdf"), prNotPdf, false},
      {Fixture("truncated.pdf"), prDamaged, true},
      {Fixture("bitflip.pdf"), prDamaged, true},
      {dir / "missing.pdf", prCannotOpen, true},
      {dir.Path(), prCannotOpen, true},  // a folder
  };
  for (const auto& c : cases) {
    std::string detail;
    EXPECT_EQ(convertPDF(c.Source, target, &detail), c.Result) << c.Source;
    if (c.Detail) {
      EXPECT_FALSE(detail.empty()) << c.Source;
    }
  }
  std::string detail;
  EXPECT_EQ(convertPDF(Fixture("two_pages.pdf"), dir / "no-such-target", &detail), prCannotWrite);
  EXPECT_FALSE(FileExists(dir / "no-such-target"));  // never created
  EXPECT_FALSE(detail.empty());
}

bool PopplerLoaded() {
  return ReadFile("/proc/self/maps").find("libpoppler") != std::string::npos;
}

// poppler comes in with the first PDF, not with the program. A fresh child
// runs the check: this process may have converted one already.
TEST(PdfText, PopplerIsLoadedByTheFirstPdf) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        const bool before = PopplerLoaded();
        test::TTempDir dir;
        const std::string target = CreateTempFile(dir.Path(), "mxr");
        const bool converted = convertPDF(Fixture("two_pages.pdf"), target) == prConverted &&
                               ReadFile(target) == test::kTwoPagesText;
        std::exit(before ? 3 : !converted ? 4 : !PopplerLoaded() ? 5 : 0);
      },
      testing::ExitedWithCode(0), "");
}

// poppler complains about damaged files; none of it reaches the terminal.
TEST(PdfText, PopplerStaysSilent) {
  test::TTempDir dir;
  const std::string target = CreateTempFile(dir.Path(), "mxr");
  const std::string captured = dir / "stderr";
  fflush(stderr);
  const int saved = dup(2);
  const int capture = open(captured.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  ASSERT_GE(saved, 0);
  ASSERT_GE(capture, 0);
  dup2(capture, 2);
  close(capture);
  for (const char* name : {"truncated.pdf", "bitflip.pdf", "locked.pdf", "garbage.pdf"})
    convertPDF(Fixture(name), target);
  fflush(stderr);
  dup2(saved, 2);
  close(saved);
  EXPECT_EQ(ReadFile(captured), "");
}

}  // namespace
}  // namespace scandroft
